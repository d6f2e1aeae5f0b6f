#pragma once
// The narrow face a fighting unit shows to game/core: PlayerCombat for the fighter, the enemy
// body for every enemy. It sits on the unit root and is found there by component look-up
// (root.getComponent<CombatUnit>()), so the animation bridge, projectiles and anything else in
// game/core reach units without knowing the player or enemy folders.
//
// - combat: take a hit (Hit, the hit contract), IsDefending, KnockDown, Death, team, layer;
// - the clips' events the bridge forwards: Ready, CheckForHit, resetHitCount;
// - what launches read: the facing, the hand bone and the damage records handed to projectiles
//   and to thrown explosives.
#include "game/core/damage_handle.h"
#include "game/core/damage_object.h"
#include "game/core/unit_types.h"

namespace eng {
class SceneObject;
}

namespace Fistline {

enum class Team : int32_t { Player = 0, Enemy = 1 };

class CombatUnit : public IDamagable<DamageObject> {
public:
    // ---- combat ----
    // Hit(DamageObject&) comes from IDamagable.
    // Blocking now: a blow without DefenceOverride would be blocked.
    virtual bool IsDefending() const = 0;
    // Starts the unit's own knockdown away from inflictor (which may be null).
    virtual void KnockDown(eng::SceneObject* inflictor) = 0;
    // Health reached zero; the "Death" message lands here too, and repeats must be harmless.
    virtual void Death() = 0;
    virtual Team team() const = 0;
    // The physics layer the unit's colliders are on ("Player", "Enemy").
    virtual int layer() const = 0;
    // Lying on the ground after a knockdown, where a ground attack reaches it.
    virtual bool lyingDown() const { return false; }

    // ---- animation events, forwarded by the bridge ----
    virtual void Ready() = 0;
    virtual void CheckForHit() = 0;
    // Only the fighter counts its knockdown hits.
    virtual void resetHitCount() {}

    // ---- what launches read ----
    virtual DIRECTION launchDirection() const = 0;
    // The hand a projectile or explosive starts from; null when the model has none.
    virtual eng::SceneObject* launchBone() const = 0;
    // The record a projectile carries; empty for none (the fighter without a weapon).
    virtual DamageHandle projectileDamage() = 0;
    // The record a thrown grenade or molotov carries.
    virtual DamageHandle throwDamage() = 0;
};

} // namespace Fistline
