#pragma once
// The enemy unit's body. For now what the HUD and the animation bridge read: the name on the
// enemy health bar, the ranged attack record, the state and the facing, and the two calls the
// clips' events make.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/core/damage_object.h"
#include "game/core/unit_types.h"

#include <string>

namespace Fistline {

class UnitAnimator;

class EnemyActions : public eng::Component {
public:
    eng::Ref<UnitAnimator> animator;
    DamageObject rangeAttack;
    std::string enemyName;
    UNITSTATE enemyState = UNITSTATE::IDLE;
    DIRECTION currentDirection = DIRECTION::Right;

    // Animation events: the end of an action and the frame an attack lands.
    virtual void Ready();
    virtual void CheckForHit() {}

    static void reflect(eng::Reflect<EnemyActions>& r);
};

} // namespace Fistline
