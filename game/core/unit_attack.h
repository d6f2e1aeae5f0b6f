#pragma once
// The attack core: how every unit, the fighter and each enemy, starts an attack on one of its
// records and checks whether it lands. The record under way and its start stay fields of the
// unit's combat component (lastAttack, lastAttackTime); these act on them, so the fighter's and the
// enemy's own rules (which record, when Ready comes, what a hit changes) stay with them.
//
//   BeginAttack(*this, DamageHandle(record, *this), lastAttack, lastAttackTime);
//   invoke(&Unit::Ready, record.duration);
//   ...
//   HitCheck hit = CheckAttackBox(*this, lastAttack, currentDirection, hitZRange, HitLayerMask);
#include "engine/physics/layer_mask.h"
#include "game/core/damage_handle.h"
#include "game/core/damage_object.h"
#include "game/core/unit_types.h"

#include <cstddef>
#include <functional>

namespace eng {
class Component;
class SceneObject;
} // namespace eng

namespace Fistline {

// Makes `record` the attack under way: lastAttack holds it (reading empty once its owner is
// gone), the attacker's unit root becomes its inflictor and lastAttackTime is the game time now.
void BeginAttack(eng::Component& attacker, DamageHandle record, DamageHandle& lastAttack,
                 float& lastAttackTime);

// What one hit check found.
struct HitCheck {
    size_t colliders = 0; // everything the box touched on the mask, damageable or not
    int blows = 0;        // blows handed out
};

// Hands one blow to a target; the plain form calls its Hit.
using DeliverBlow = std::function<void(IDamagable<DamageObject>& target, DamageObject& record)>;
// Whether the object of a collider in the box may be struck at all (the jump kick's list).
using AdmitStruck = std::function<bool(eng::SceneObject& struck)>;

// The melee hit check: the attack box of lastAttack in front of the attacker, aimed with `facing`
// and hitZRange deep, against `mask`. For each collider in the order found, the first live
// damageable component on its object takes lastAttack, once per collider; the attacker itself is
// never struck. Targets are held by handle, since a blow may destroy what a later one would strike,
// and the check ends once lastAttack reads empty. Nothing happens without a record under way or
// outside a world.
HitCheck CheckAttackBox(eng::Component& attacker, const DamageHandle& lastAttack, DIRECTION facing,
                        float hitZRange, eng::LayerMask mask, const DeliverBlow& deliver = {},
                        const AdmitStruck& admit = {});

} // namespace Fistline
