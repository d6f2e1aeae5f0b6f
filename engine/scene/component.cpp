/*
 * Switches a component on and off, calls its methods by name through its type's table, and passes
 * delayed calls and routines on to the world, which runs them. Outside a world those requests do
 * nothing or answer false or 0.
 */
#include "engine/scene/component.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

namespace eng {

Transform& Component::transform() const { return object_->transform(); }
World* Component::world() const { return object_ ? object_->world() : nullptr; }
// Returns a reference, so the nameless case needs a string that outlives the call.
const std::string& Component::name() const {
    static const std::string none;
    return object_ ? object_->name : none;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Comes before the early return and the callbacks, so the index follows the flag even on an
    // inactive object.
    if (object_ && object_->world()) object_->world()->refreshIndex(*this);
    if (!object_ || !object_->world() || destroyed_ || !object_->activeInHierarchy()) return;
    if (enabled && !live_) {
        // live_ changes before the callback, so an onEnable that disables its own component still
        // gets the matching onDisable.
        live_ = true;
        if (!started_) object_->world()->mayStart_ = true;
        onEnable();
    } else if (!enabled && live_) {
        live_ = false;
        onDisable();
    }
}

// Call it only on a fully built object: inside a constructor typeid names the class under
// construction, and a match is cached. A failed lookup is retried next time.
const TypeInfo* Component::typeInfo() const {
    if (!type_) type_ = Registry::byType(typeid(*this));
    return type_;
}

std::string Component::typeName() const {
    const TypeInfo* t = typeInfo();
    return t ? t->name : std::string(typeid(*this).name());
}

// True means the method was found and called, nothing about its outcome.
bool Component::call(std::string_view method, const MethodArg& arg) {
    const TypeInfo* t = typeInfo();
    if (!t) return false;
    const MethodInfo* m = t->findMethod(method);
    if (!m) return false;
    m->call(*this, arg);
    return true;
}

void Component::missingTableEntry() const {
    traceError("{} on {}: the method called is not in its type's method table", typeName(), name());
}

void Component::invokeByName(std::string_view method, float delay) {
    // The -1 stands where a repeating call passes its rate.
    if (World* w = world()) w->invoke(*this, method, delay, -1);
}
void Component::invokeRepeatingByName(std::string_view method, float delay, float rate) {
    if (World* w = world()) w->invoke(*this, method, delay, rate);
}
void Component::cancelInvokeByName(std::string_view method) {
    if (World* w = world()) w->cancelInvoke(*this, method);
}
void Component::cancelInvoke() {
    if (World* w = world()) w->cancelAllInvokes(*this);
}
bool Component::isInvokingByName(std::string_view method) const {
    World* w = world();
    return w && w->isInvoking(*this, method);
}

RoutineId Component::startRoutine(Routine routine, std::string name) {
    World* w = world();
    // A disabled component on an active object ends up here too, and 0 is the id for "not
    // started".
    if (!w || !isActiveAndEnabled()) {
        // An inactive object cannot run routines; the frame is dropped unrun.
        traceWarning("routine {} not started: {} is inactive", name, object_ ? object_->name : "?");
        return 0;
    }
    return w->startRoutine(*this, std::move(routine), std::move(name));
}
void Component::stopRoutine(std::string_view name) {
    if (World* w = world()) w->stopRoutines(*this, name);
}
// Passes only the id, while the overload by name also passes this component.
void Component::stopRoutine(RoutineId id) {
    if (World* w = world()) w->stopRoutine(id);
}
void Component::stopAllRoutines() {
    if (World* w = world()) w->stopAllRoutines(*this);
}
bool Component::isRoutineRunning(std::string_view name) const {
    World* w = world();
    return w && w->isRoutineRunning(*this, name);
}

} // namespace eng
