#pragma once
#include "engine/scene/handle.h"
#include "engine/scene/registry.h"
#include "engine/scene/routine.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class SceneObject;
class Transform;
class World;
class Collider;
struct Contact;
struct TypeBucket;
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
    // Kept up to date by the world as flags change, so asking costs nothing.
    bool isActiveAndEnabled() const { return activeAndEnabled_; }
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
    // Loaded from content, references resolved: report names that do not fit (a wired method
    // the target lacks, an argument of the wrong kind) to c, at the component's pointer.
    virtual void checkLoaded(LoadContext& c) const {}

    // A value content gave this component that it cannot have (a size, radius or mass out of its
    // range): the field's name and why. Asked as soon as its fields are read, before references
    // exist; a problem there means it is not built.
    struct ContentProblem {
        std::string field;
        std::string reason;
    };
    virtual std::vector<ContentProblem> contentProblems() const { return {}; }

    // Calls by name through this type's method table (names that come from content). False when
    // it has no such method.
    bool call(std::string_view method, const MethodArg& arg = {});

    // Delayed calls, in game time. C++ names the method by member pointer, so a misspelling does
    // not compile; the method must be in the type's table (a missing entry is traced).
    template <class C, class... A> void invoke(void (C::*fn)(A...), float delay) {
        if (auto n = tableName(fn)) invokeByName(*n, delay);
    }
    template <class C, class... A> void invokeRepeating(void (C::*fn)(A...), float delay, float rate) {
        if (auto n = tableName(fn)) invokeRepeatingByName(*n, delay, rate);
    }
    template <class C, class... A> void cancelInvoke(void (C::*fn)(A...)) {
        if (auto n = tableName(fn)) cancelInvokeByName(*n);
    }
    template <class C, class... A> bool isInvoking(void (C::*fn)(A...)) const {
        auto n = tableName(fn);
        return n && isInvokingByName(*n);
    }
    void cancelInvoke();
    // The same by name, for names that come from content.
    void invokeByName(std::string_view method, float delay);
    void invokeRepeatingByName(std::string_view method, float delay, float rate);
    void cancelInvokeByName(std::string_view method);
    bool isInvokingByName(std::string_view method) const;

    // The table name of one of this type's methods.
    template <class M> const std::string* tableName(M fn) const {
        const TypeInfo* t = typeInfo();
        const MethodInfo* m = t ? t->findMethod(fn) : nullptr;
        if (!m) missingTableEntry();
        return m ? &m->name : nullptr;
    }

    // Waiting routines; they end with the component or when its object is deactivated.
    RoutineId startRoutine(Routine routine, std::string name = {});
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineId id);
    void stopAllRoutines();
    bool isRoutineRunning(std::string_view name) const;

private:
    void missingTableEntry() const;
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    size_t worldIndex_ = SIZE_MAX;
    uint64_t seq_ = 0;                 // order of registration in the world
    TypeBucket* bucket_ = nullptr;     // the world's index entry for this exact type
    size_t unstartedIndex_ = SIZE_MAX; // place in the world's list of those yet to start
    size_t runningIndex_ = SIZE_MAX;   // place in the world's list of started ones
    bool enabled_ = true;
    bool activeAndEnabled_ = false; // enabled, not destroyed, on an active object in a world
    bool awoken_ = false;
    bool live_ = false; // onEnable called, onDisable not yet
    bool started_ = false;
    bool destroyed_ = false;
    int routines_ = 0; // live routines owned, so most components skip routine scans
    mutable const TypeInfo* type_ = nullptr;
};

namespace detail {
// A small number per searched-for class, for the world's index of types.
size_t nextTypeQueryId();
template <class T> size_t typeQueryId() {
    static const size_t id = nextTypeQueryId();
    return id;
}
template <class T> bool componentIsA(const Component& c) {
    if constexpr (std::is_base_of_v<T, Component>)
        return true;
    else
        return dynamic_cast<const T*>(&c) != nullptr;
}
template <class T> T* componentAs(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>)
        return static_cast<T*>(c);
    else
        return dynamic_cast<T*>(c);
}
} // namespace detail

} // namespace eng
