/*
 * Binds the state component to the engine by name; SetState goes through the private wrapper that
 * casts a number to UNITSTATE unchecked.
 */
#include "game/core/unit_state.h"

#include "engine/content/reflect.h"

namespace Fistline {

void UnitState::reflect(eng::Reflect<UnitState>& r) {
    r.field("currentState", &UnitState::currentState).method("SetState", &UnitState::SetStateByNumber);
}

static eng::Registration<UnitState> reg("UnitState");

} // namespace Fistline
