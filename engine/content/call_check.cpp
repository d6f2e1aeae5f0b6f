/*
 * Looks through the target's components for one that has the named method and accepts the
 * argument, and stops at the first that does. If none does, the reason given is the one closest to
 * success: a missing component type, then a refused argument, then a missing method.
 */
#include "engine/content/call_check.h"

#include "engine/scene/scene_object.h"

#include <fmt/format.h>

namespace eng {

CallProblem callProblem(const SceneObject& target, std::string_view componentType, std::string_view method,
                        const MethodArg& arg) {
    bool typeFound = componentType.empty();
    std::string argProblem;
    for (auto& c : target.components()) {
        const TypeInfo* t = c->typeInfo();
        if (!t || (!componentType.empty() && t->name != componentType)) continue;
        typeFound = true;
        const MethodInfo* m = t->findMethod(method);
        if (!m) continue;
        // A refusal is only remembered, since a later component may have a method of the same name
        // that accepts the argument.
        argProblem = m->argumentProblem(arg);
        if (argProblem.empty()) return {};
    }
    if (!typeFound)
        return {CallProblem::NoMethod, fmt::format("\"{}\" has no component {}", target.name, componentType)};
    if (!argProblem.empty()) return {CallProblem::WrongArgument, argProblem};
    if (componentType.empty())
        return {CallProblem::NoMethod,
                fmt::format("no component on \"{}\" has a method \"{}\"", target.name, method)};
    return {CallProblem::NoMethod,
            fmt::format("{} on \"{}\" has no method \"{}\"", componentType, target.name, method)};
}

} // namespace eng
