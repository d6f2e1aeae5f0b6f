#pragma once
#include "engine/math/types.h"
#include "engine/scene/component.h"

#include <fmt/format.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

class SceneObject;

// An object's tag. It reads and compares as a string; assigning one tells the world, which keeps
// its objects indexed by tag.
class Tag {
public:
    explicit Tag(SceneObject& owner) : owner_(&owner) {}
    Tag(const Tag&) = delete;
    Tag& operator=(const Tag& other) { return *this = other.value_; }
    Tag& operator=(std::string value);
    Tag& operator=(const char* value) { return *this = std::string(value); }
    Tag& operator=(std::string_view value) { return *this = std::string(value); }

    const std::string& str() const { return value_; }
    operator const std::string&() const { return value_; }
    bool empty() const { return value_.empty(); }
    bool operator==(std::string_view other) const { return value_ == other; }
    bool operator==(const Tag& other) const { return value_ == other.value_; }
    friend std::ostream& operator<<(std::ostream& out, const Tag& t);

private:
    SceneObject* owner_;
    std::string value_ = "Untagged";
};

// Placement of a scene object: local position, rotation and scale under its parent. The world
// matrix is kept once computed and recomputed only after this placement or one above it changed:
// the renderer and every query read it many times a frame while few objects move.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) {
        localPosition_ = p;
        changed();
    }
    void setLocalRotation(Quat q) {
        localRotation_ = glm::normalize(q);
        changed();
    }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        changed();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    // The delta runs along world axes: it is added to the world position, so the parent's rotation
    // does not turn it.
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

    const Mat4& localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    SceneObject& object() const { return *owner_; }
    SceneObject* parent() const;

private:
    friend class SceneObject;
    friend class World;
    // Marks the kept world matrix of this object and of everything below it as out of date. A
    // stale matrix never has a fresh one below it, so the walk stops at the first stale one.
    void changed();

    SceneObject* owner_;
    Vec3 localPosition_{0, 0, 0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1, 1, 1};
    mutable Mat4 world_{1};
    mutable bool worldStale_ = true;
};

class SceneObject : public Object {
public:
    explicit SceneObject(std::string name = "Object");
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    Tag tag{*this};

    int layer() const { return layer_; }
    void setLayer(int layer);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    // Activation: own flag, and the effective state under the parents.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    World* world() const { return world_; }
    bool destroyed() const { return destroyed_; }
    bool surviveSceneLoads() const { return survive_; }

    // Hierarchy
    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    // Keeps the world placement when keepWorld is set, as moving a real object would.
    void setParent(SceneObject* parent, bool keepWorld = true);
    // Path of child names separated by '/', relative to this object ("" is this object).
    SceneObject* find(std::string_view path) const;
    SceneObject* root();
    // Builds detached trees (loaders, copies); objects in a world use setParent.
    void adoptDetachedChild(std::unique_ptr<SceneObject> child);
    bool isDescendantOf(const SceneObject* other) const;

    // Components
    template <class T, class... A> T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        // The pointer is taken before ownership moves away. The call below reaches the unique_ptr
        // overload, not this template again, because T cannot be deduced from its argument.
        T* raw = c.get();
        addComponent(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // In a world, the world's index of types answers which components are a T, with no
    // dynamic_cast; outside one, the components are asked.
    template <class T> T* getComponent() const {
        if (world_)
            return detail::componentAs<T>(firstOfType(detail::typeQueryId<T>(), &detail::componentIsA<T>));
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        if (world_) {
            forEachOfType(detail::typeQueryId<T>(), &detail::componentIsA<T>,
                          [&](Component* c) { out.push_back(detail::componentAs<T>(c)); });
            return out;
        }
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object first.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && world_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && world_) return;
        for (auto* t : getComponents<T>())
            out.push_back(t);
        for (auto& ch : children_)
            ch->getComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        getComponentsInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    Component* getComponentByName(std::string_view typeName) const;

    // Calls the method on every component that has it; no receiver is fine. Inactive objects get
    // nothing. C++ sends a declared Message; names from content go by name.
    void sendMessage(const Message<>& m) { sendMessageByName(m.name); }
    template <class A, class V> void sendMessage(const Message<A>& m, V&& arg) {
        if constexpr (std::is_enum_v<A>)
            sendMessageByName(m.name, MethodArg::of(static_cast<int>(A(arg))));
        else
            sendMessageByName(m.name, MethodArg::of(A(std::forward<V>(arg))));
    }
    void sendMessageByName(std::string_view method, const MethodArg& arg = {});

    // Walks the tree depth first, this object first.
    template <class F> void visit(F&& f) {
        f(*this);
        for (size_t i = 0; i < children_.size(); ++i)
            children_[i]->visit(f);
    }

private:
    friend class World;
    friend class Transform;
    friend class Component;
    void refreshActive(bool parentActive);
    Component* firstOfType(size_t queryId, bool (*isA)(const Component&)) const;
    void forEachOfType(size_t queryId, bool (*isA)(const Component&),
                       const std::function<void(Component*)>& f) const;

    Transform transform_{*this};
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool survive_ = false;
    World* world_ = nullptr;
    size_t worldIndex_ = SIZE_MAX;
    uint64_t seq_ = 0;        // order of entry into the world
    bool tagIndexed_ = false; // listed in the world's tag index (active, not destroyed)
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace eng

template <> struct fmt::formatter<eng::Tag> : fmt::formatter<std::string_view> {
    auto format(const eng::Tag& t, format_context& ctx) const {
        return fmt::formatter<std::string_view>::format(t.str(), ctx);
    }
};
