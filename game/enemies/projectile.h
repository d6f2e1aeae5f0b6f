#pragma once
// Things units shoot: straight-flying projectiles (knives, bullets, shurikens) that hurt what
// carries their target tag and pass through everything else. Their thrower hands them a flight
// direction and the damage record they carry. ProjectileSpawnPos marks where a weapon's
// projectiles start.
#include "engine/scene/component.h"
#include "game/core/damage_handle.h"
#include "game/core/unit_types.h"

#include <memory>
#include <string>

namespace eng {
class Context;
class Template;
} // namespace eng

namespace Fistline {

class Projectile : public eng::Component {
public:
    float speed = 10;
    DIRECTION direction = DIRECTION::Right;
    bool destroyOnHit = false;
    std::shared_ptr<eng::Template> EffectOnSpawn;
    DamageHandle damage; // handed over by the thrower
    std::string TargetTag;

    void start() override;
    void onTriggerEnter(eng::Collider& other) override;
    void onDestroy() override;
    void SetDamage(DamageHandle d) { damage = std::move(d); }

    // The tag this projectile hurts.
    virtual const std::string& targetTag() const { return TargetTag; }

    static void reflect(eng::Reflect<Projectile>& r);

private:
    bool struck_ = false;
};

// An enemy's projectile: the same flight, always aimed at the fighter. The enemy projectile
// event configures it like a Projectile, so it carries the thrower's ranged record.
class ProjectileEnemy : public Projectile {
public:
    const std::string& targetTag() const override;
    static void reflect(eng::Reflect<ProjectileEnemy>& r);
};

// A marker on a child of a weapon bone.
class ProjectileSpawnPos : public eng::Component {
public:
    static void reflect(eng::Reflect<ProjectileSpawnPos>&) {}
};

// The blow of a projectile or explosive: what collider's object it strikes, if it carries tag and
// can be hit. False when nothing was struck (another tag, nothing hittable, no record).
bool strikeTagged(eng::SceneObject& target, const std::string& tag, const DamageHandle& damage,
                  const eng::SceneObject& by);

// Projectiles, grenades and molotovs as the session's Launchers.
void installLaunchers(eng::Context& session);

} // namespace Fistline
