#pragma once
// Load-time checks of calls by name that content wires to other objects (button clicks,
// animation events): the method must exist on the target and take the argument given.
#include "engine/scene/registry.h"

#include <string>
#include <string_view>

namespace eng {

class SceneObject;

struct CallProblem {
    enum Kind { None, NoMethod, WrongArgument } kind = None;
    std::string reason;
    explicit operator bool() const { return kind != None; }
};

// Why calling method with arg on target's components (narrowed to componentType when not empty)
// cannot work; nothing when at least one component takes it.
CallProblem callProblem(const SceneObject& target, std::string_view componentType, std::string_view method,
                        const MethodArg& arg);

} // namespace eng
