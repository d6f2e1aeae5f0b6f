/*
 * Stores a unit's state and exposes the field and its setter by name through reflection.
 */
#include "game/core/unit_state.h"

#include "engine/content/reflect.h"

#include "engine/scene/trace.h"

namespace Fistline {

void UnitState::SetState(UNITSTATE state) {
    // A number cast to UNITSTATE may match no enumerator; rejecting it keeps the old state.
    if (!eng::isEnumValue(state)) {
        eng::traceWarning("SetState on {}: {} is not a unit state", name(), static_cast<int>(state));
        return;
    }
    currentState = state;
}

void UnitState::reflect(eng::Reflect<UnitState>& r) {
    r.field("currentState", &UnitState::currentState).method("SetState", &UnitState::SetState);
}

static eng::Registration<UnitState> regUnitState("UnitState");

} // namespace Fistline
