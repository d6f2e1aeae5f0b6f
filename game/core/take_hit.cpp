/*
 * Reports a blow as an event and then takes its damage from the unit's health. A unit without
 * health still raises the event, with "hp" null, and is never reported dead.
 */
#include "game/core/take_hit.h"

#include "engine/scene/scene_object.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"

namespace Fistline {

bool takeHit(eng::SceneObject& unit, const DamageObject& d, eng::SceneObject* attacker) {
    auto* health = unit.getComponent<HealthSystem>();
    GameEvents::raise(unit.world(), "hit",
                      {{"target", unit.name},
                       {"attacker", attacker ? nlohmann::ordered_json(attacker->name) : nullptr},
                       {"damage", d.damage},
                       {"hp", health ? nlohmann::ordered_json(health->hpAfter(d.damage)) : nullptr}});
    if (!health) return false;
    health->SubstractHealth(d.damage);
    return health->CurrentHp == 0;
}

} // namespace Fistline
