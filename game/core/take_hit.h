#pragma once
// A blow landing on a unit, as the fighter and every enemy take it: the "hit" event is raised
// first, with the hit points the blow leaves, and only then is the damage taken, so a killing
// blow logs its "hit" before the "death" and whatever the death brings ("levelcomplete").
#include "game/core/damage_object.h"

namespace eng {
class SceneObject;
}

namespace Fistline {

// Takes d.damage from the unit's HealthSystem, when it has one. True when the unit is dead
// after it; its death came through the "Death" message.
bool takeHit(eng::SceneObject& unit, const DamageObject& d, eng::SceneObject* attacker);

} // namespace Fistline
