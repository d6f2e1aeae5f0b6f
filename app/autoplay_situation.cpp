/*
 * Turns the live world into the plain values the bot decides on. Each readSituation call empties
 * the lists of the Situation it is given and fills them again, with readMe taking the fighter and
 * readFoes the enemies still able to fight, so no entry outlives its frame. It leaves `street` and
 * `stickHeld` as they were. The street comes from readStreet, which measures it from wall
 * colliders around a given position, and whose result the caller has to store itself.
 */
#include "app/autoplay_situation.h"

#include "game/core/health_system.h"
#include "game/core/unit_state.h"
#include "game/core/unit_types.h"
#include "game/enemies/breakable_object.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/explosives.h"
#include "game/enemies/projectile.h"
#include "game/player/pickups.h"
#include "game/player/player_combat.h"
#include "game/player/player_movement.h"

#include "engine/content/layers.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <algorithm>

namespace app::bot {
namespace {

using Fistline::UNITSTATE;

constexpr float kFallenOut = -3; // below this an enemy has fallen out of the stage
// A street wall runs along the street, longer than any prop, and stands on the ground.
constexpr float kWallLength = 10, kWallDepth = 2, kWallTop = 0.5f;
// A boss shows its name and a long health bar.
constexpr int kBossHp = 60;

// A knife counts only until it is thrown; after that its owner is treated as a melee enemy. Types
// not named here count as ranged.
bool ranged(const Fistline::EnemyActions& e) {
    using Fistline::EnemyAttackType;
    switch (e.enemyAttackType) {
    case EnemyAttackType::None:
        return false;
    case EnemyAttackType::Knife:
        return !e.knifeThrown;
    default:
        return true;
    }
}

// Guns, spears and stars fly even from point-blank; the defence does not stop a shot.
bool shootsClose(const Fistline::EnemyActions& e) {
    using Fistline::EnemyAttackType;
    switch (e.enemyAttackType) {
    case EnemyAttackType::MachineGun:
    case EnemyAttackType::LaserGun:
    case EnemyAttackType::Spear:
    case EnemyAttackType::Shuriken:
        return true;
    default:
        return false;
    }
}

// An enemy without a HealthSystem is still listed, but never as a boss; one without EnemyActions
// is dropped, since its pose, facing and reach come from there.
void readFoes(eng::World& w, std::vector<Foe>& out) {
    for (eng::SceneObject* o : w.findAllWithTag("Enemy")) {
        if (!o->activeInHierarchy()) continue;
        auto* h = o->getComponent<Fistline::HealthSystem>();
        if (h && h->CurrentHp <= 0) continue;
        auto* e = o->getComponent<Fistline::EnemyActions>();
        if (!e || e->isDead) continue;
        Foe f;
        f.id = o;
        f.at = o->transform().position();
        if (f.at.y < kFallenOut) continue;
        f.state = e->enemyState;
        f.facing = static_cast<int>(e->currentDirection);
        // Short ranges are raised to 1.4 before the margin is added: a range of 1 gives 1.75, the
        // default in Foe, and a range of 2 gives 2.35.
        f.reach = std::max(e->attackRangeDistance, 1.4f) + 0.35f;
        f.ranged = ranged(*e);
        f.shootsClose = shootsClose(*e);
        f.down = e->enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
        // DEATH belongs here because the pose can be set while `isDead` is not; such an enemy
        // stays listed but out of reach.
        f.flying =
            f.state == UNITSTATE::KNOCKDOWN || f.state == UNITSTATE::GROUNDHIT || f.state == UNITSTATE::DEATH;
        f.boss = h && h->MaxHp >= kBossHp;
        out.push_back(f);
    }
}

// A missing component gives a harmless default instead of a failure: idle, facing -x, no climb, 1
// hit point of 0, unarmed.
void readMe(eng::SceneObject& me, Me& out) {
    out.at = me.transform().position();
    auto* unit = me.getComponent<Fistline::UnitState>();
    out.state = unit ? unit->currentState : UNITSTATE::IDLE;
    auto* moves = me.getComponent<Fistline::PlayerMovement>();
    out.facing = moves ? static_cast<int>(moves->currentDirection) : -1;
    // Turned toward +z is facing -x.
    out.bodyFacing = me.transform().forward().z > 0 ? -1 : 1;
    auto* rb = me.getComponent<eng::Rigidbody>();
    out.climb = rb ? rb->velocity().y : 0;
    auto* health = me.getComponent<Fistline::HealthSystem>();
    out.hp = health ? health->CurrentHp : 1;
    out.maxHp = health ? health->MaxHp : 0;
    auto* combat = me.getComponent<Fistline::PlayerCombat>();
    out.armed = combat && combat->GetCurrentWeapon();
}

} // namespace

// Keeps the nearest wall face on each side: with the fighter at z 0 and inner faces at -5 and -3
// behind it, `back` becomes -3. A side where no wall is found keeps its default from Street.
Street readStreet(eng::World& w, eng::Vec3 fighter) {
    Street street;
    const int environment = eng::Layers::of(w).byName("Environment");
    float back = -1e9f, front = 1e9f;
    for (auto* c : w.findObjectsOfType<eng::BoxCollider>()) {
        // Triggers do not block, and a box attached to a rigidbody may move, so neither can bound
        // the street.
        if (c->isTrigger() || c->attachedRigidbody() || c->object().layer() != environment) continue;
        const eng::Bounds b = c->bounds();
        const eng::Vec3 size = b.size();
        // Sizes are those of the bounds: a box 12 long, 0.3 deep and 2 high passes, while one 3
        // long is taken for a prop.
        if (size.x < kWallLength || size.z > kWallDepth || b.max().y < kWallTop) continue;
        // A box whose depth spans the fighter's own z fits neither branch and is ignored.
        if (b.max().z <= fighter.z)
            back = std::max(back, b.max().z);
        else if (b.min().z >= fighter.z)
            front = std::min(front, b.min().z);
    }
    if (back > -1e9f) street.back = back;
    if (front < 1e9f) street.front = front;
    return street;
}

void readSituation(eng::World& w, eng::SceneObject& me, long frame, Situation& s) {
    s.frame = frame;
    readMe(me, s.me);
    s.foes.clear();
    readFoes(w, s.foes);
    s.items.clear();
    for (auto* p : w.findObjectsOfType<Fistline::HealthPickup>())
        if (p->object().activeInHierarchy())
            s.items.push_back({&p->object(), p->object().transform().position(), true});
    for (auto* p : w.findObjectsOfType<Fistline::WeaponPickup>())
        if (p->object().activeInHierarchy())
            s.items.push_back({&p->object(), p->object().transform().position(), false});
    s.crates.clear();
    // Crates that drop nothing are left out, as breaking them gains the bot no item.
    for (auto* b : w.findObjectsOfType<Fistline::BreakableObject>())
        if (b->spawnItem && b->object().activeInHierarchy())
            s.crates.push_back({&b->object(), b->object().transform().position()});
    s.shots.clear();
    for (auto* p : w.findObjectsOfType<Fistline::Projectile>())
        if (p->targetTag() == "Player" && p->object().activeInHierarchy())
            s.shots.push_back({p->object().transform().position(), static_cast<int>(p->direction), p->speed});
    s.fires.clear();
    for (auto* g : w.findObjectsOfType<Fistline::Grenade>()) {
        const eng::Vec3 q = g->object().transform().position();
        s.fires.push_back({{q.x, q.z}, g->blastRadius, true});
    }
    // A molotov counts only while it burns; before that it has no fire to keep out of.
    for (auto* m : w.findObjectsOfType<Fistline::Molotov>())
        if (m->burning()) {
            const eng::Vec3 q = m->object().transform().position();
            s.fires.push_back({{q.x, q.z}, m->fireRadius, false});
        }
}

} // namespace app::bot
