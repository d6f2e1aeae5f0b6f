#pragma once
// Whether a unit is in the middle of a jump, for attackers that hold back while their target is
// in the air. The fighter's movement answers it; units that never jump carry none.
#include "engine/scene/scene_object.h"

namespace Fistline {

class JumpState {
public:
    virtual ~JumpState() = default;
    virtual bool jumpInProgressNow() const = 0;
};

// The first component of the unit root that answers, or null.
inline const JumpState* jumpStateOf(const eng::SceneObject& unit) {
    for (auto& c : unit.components())
        if (!c->destroyed())
            if (auto* j = dynamic_cast<const JumpState*>(c.get())) return j;
    return nullptr;
}

} // namespace Fistline
