#pragma once
// Thrown explosives: a grenade bursts when its fuse runs out, wherever it has rolled; a molotov
// bursts on touching the environment and burns what stands in its fire once a second.
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "game/core/damage_handle.h"

#include <string>

namespace Fistline {

class Grenade : public eng::Component {
public:
    float blastRadius = 0;
    float blastTime = 0; // the fuse, seconds
    DamageHandle damage;
    eng::Ref<eng::SceneObject> blastParticle; // a child, inactive until the burst
    std::string targetTag;

    void start() override;
    void SetDamage(DamageHandle d) { damage = std::move(d); }
    void Boom();
    eng::Routine CountBlastTime();

    static void reflect(eng::Reflect<Grenade>& r);
};

class Molotov : public eng::Component {
public:
    std::string TargetTag;
    float fireRadius = 0;
    float fireTime = 0; // seconds the fire lasts
    eng::LayerMask enviromnentLayer;
    DamageHandle damage;
    eng::Ref<eng::SceneObject> fire;
    eng::Ref<eng::SceneObject> trail;
    eng::Ref<eng::SceneObject> explosion;
    eng::Ref<eng::SceneObject> GFX; // the bottle

    void onContactBegin(const eng::Contact& contact) override;
    void SetDamage(DamageHandle d) { damage = std::move(d); }
    void blast();
    eng::Routine CheckForHit();
    bool burning() const { return burning_; }

    static void reflect(eng::Reflect<Molotov>& r);

private:
    bool burning_ = false;
};

} // namespace Fistline
