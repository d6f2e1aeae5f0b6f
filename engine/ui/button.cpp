/*
 * Turns a click into direct method calls on other objects' components. Loading fills the call list
 * through the reflected fields, the codec turning each JSON argument into a typed one;
 * checkLoaded() then reports wirings that cannot work, allowing for the same SetActive fallback as
 * click(). Pointer clicks and calls from code both go through click().
 */
#include "engine/ui/button.h"

#include "engine/content/call_check.h"
#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/ui/ui_system.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace eng {

void Codec<MethodArg>::read(const json& j, MethodArg& v, LoadContext& c) {
    // Reset first, so null, an out-of-range integer or an unsupported type leaves no argument.
    v = MethodArg::none();
    if (j.is_null()) return;
    if (j.is_string())
        v = MethodArg::of(j.get<std::string>());
    else if (j.is_boolean())
        v = MethodArg::of(j.get<bool>() ? 1 : 0);
    else if (j.is_number_integer()) {
        auto n = j.get<int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
            c.error(fmt::format("integer {} out of range", n));
        else
            v = MethodArg::of(static_cast<int>(n));
    } else if (float f = 0; j.is_number()) {
        // Integers were taken above, so 3 arrives as an int but 3.0 as a float.
        if (readFinite(j, f, c)) v = MethodArg::of(f);
    } else
        c.error(fmt::format("expected a string, number or boolean argument, found {}", jsonTypeName(j)));
}

void ButtonCall::reflect(Reflect<ButtonCall>& r) {
    r.field("target", &ButtonCall::target)
        .field("component", &ButtonCall::component)
        .field("method", &ButtonCall::method)
        .field("argument", &ButtonCall::argument);
}

void Button::awake() {
    if (World* w = world()) w->system<UISystem>();
}

void Button::onPointerClick(const PointerEvent&) { click(); }

bool Button::click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    Ref<Button> self(this);
    // Handlers may change the wiring or destroy this button: run a copy, and stop once gone.
    auto calls = onClick;
    // Copied because a warning below may be traced after a handler has destroyed this button.
    std::string me = name();
    for (auto& call : calls) {
        SceneObject* target = call.target.get();
        if (!target) {
            traceWarning("button {}: the target of \"{}\" is missing", me, call.method);
        } else {
            // Gathered before the first call, since a method may add or remove components and
            // upset the loop over them. Refs let the next loop skip a component that an earlier
            // call destroyed.
            std::vector<Ref<Component>> receivers;
            for (auto& c : target->components())
                if (!c->destroyed() && (call.component.empty() || c->typeName() == call.component))
                    receivers.emplace_back(c.get());
            bool reached = false;
            for (auto& r : receivers)
                if (Component* c = r.get(); c && !c->destroyed())
                    reached |= c->call(call.method, call.argument);
            // The codec turns true into 1 and false into 0, so a plain 0 hides the target too; a
            // float or string argument ends in the warning.
            if (!reached && call.method == "SetActive" && call.component.empty() &&
                call.argument.given == ArgKind::Int) {
                target->setActive(call.argument.i != 0);
                reached = true;
            }
            if (!reached) traceWarning("button {}: no method \"{}\" on {}", me, call.method, target->name);
        }
        if (!self) break;
    }
    // True even when no call reached a method or the button was destroyed midway.
    return true;
}

void Button::checkLoaded(LoadContext& c) const {
    // These locals are held for the error path: a bad argument in the second call is reported
    // under onClick, 1, argument.
    auto s = c.at("onClick");
    for (size_t i = 0; i < onClick.size(); ++i) {
        auto si = c.at(i);
        const ButtonCall& call = onClick[i];
        const SceneObject* target = call.target.get();
        if (!target) continue; // a missing reference is reported where it is resolved
        CallProblem problem = callProblem(*target, call.component, call.method, call.argument);
        if (!problem) continue;
        // With no component to take it, "SetActive" shows or hides the target itself.
        if (problem.kind == CallProblem::NoMethod && call.method == "SetActive" && call.component.empty()) {
            if (call.argument.given == ArgKind::Int) continue;
            // Changing the kind also moves the error from "method" to "argument" below.
            problem = {CallProblem::WrongArgument, "SetActive on an object takes true or false"};
        }
        auto sk = c.at(problem.kind == CallProblem::WrongArgument ? "argument" : "method");
        c.error(problem.reason);
    }
}

void Button::reflect(Reflect<Button>& r) {
    r.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

static Registration<Button> regButton("Button");

} // namespace eng
