#pragma once
// The player fighter's current state, read and written directly by its movement and combat.
#include "engine/scene/component.h"
#include "game/core/unit_types.h"

namespace Fistline {

class UnitState : public eng::Component {
public:
    UNITSTATE currentState = UNITSTATE::IDLE;

    // Stores any state it is given (callers own the rules), but not a number outside UNITSTATE.
    void SetState(UNITSTATE state);

    static void reflect(eng::Reflect<UnitState>& r);
};

} // namespace Fistline
