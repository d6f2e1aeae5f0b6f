#pragma once
#include "engine/scene/handle.h"
#include "engine/scene/registry.h"
#include "engine/scene/routine.h"

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class SceneObject;
class Transform;
class World;
class Collider;
struct Contact;
template <class T> class Reflect;

class Component : public Object {
public:
    Component() = default;
    // Copies carry content only, never run-time state.
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    SceneObject* objectPtr() const { return object_; }
    Transform& transform() const;
    World* world() const;
    const std::string& name() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    bool destroyed() const { return destroyed_; }

    const TypeInfo* typeInfo() const;
    std::string typeName() const;

    // Life cycle, called by the world.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDestroy() {}
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onContactBegin(const Contact& contact) {}
    // The application lost or regained focus.
    virtual void onApplicationPause(bool paused) {}

    // A value content gave this component that it cannot work with: the field's name and why.
    struct ContentProblem {
        std::string field;
        std::string reason;
    };
    // Checked once its fields are read from content; a problem there means it is not built.
    virtual std::vector<ContentProblem> contentProblems() const { return {}; }

    // Calls by name through this type's method table. False when it has no such method.
    bool call(std::string_view method, const MethodArg& arg = {});

    // Delayed calls by name, in game time.
    void invoke(std::string_view method, float delay);
    void invokeRepeating(std::string_view method, float delay, float rate);
    void cancelInvoke(std::string_view method);
    void cancelInvoke();
    bool isInvoking(std::string_view method) const;

    // Waiting routines; they end with the component or when its object is deactivated.
    RoutineId startRoutine(Routine routine, std::string name = {});
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    size_t worldIndex_ = SIZE_MAX;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false; // onEnable called, onDisable not yet
    bool started_ = false;
    bool destroyed_ = false;
    int routines_ = 0; // live routines owned, so most components skip routine scans
    mutable const TypeInfo* type_ = nullptr;
};

} // namespace eng
