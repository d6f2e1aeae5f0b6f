#pragma once
// The player fighter's current state, read and written directly by its movement and combat.
#include "engine/scene/component.h"
#include "game/core/unit_types.h"

namespace Fistline {

class UnitState : public eng::Component {
public:
    UNITSTATE currentState = UNITSTATE::IDLE;

    // Stores anything it is given: callers own the rules.
    void SetState(UNITSTATE state) { currentState = state; }

    static void reflect(eng::Reflect<UnitState>& r);

private:
    void SetStateByNumber(int state) { SetState(static_cast<UNITSTATE>(state)); }
};

} // namespace Fistline
