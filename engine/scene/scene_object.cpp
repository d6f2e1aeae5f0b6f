/*
 * Implements the scene tree: cached placements, tags, activation, parenting and component lookup.
 * A parent, or the world for a root, owns each attached object, so moving one in the tree means
 * moving its unique_ptr. Placement changes only mark matrices stale, and the next read rebuilds
 * them from the parent down. Inside a world, tag changes, activation and typed component queries
 * go through that world; detached trees handle activation themselves.
 */
#include "engine/scene/scene_object.h"

#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <glm/gtc/matrix_transform.hpp>

#include <ostream>
#include <utility>

namespace eng {

// ---- Transform ----

SceneObject* Transform::parent() const { return owner_->parent_; }

// The parent is asked first, so a refreshed matrix never sits below a stale one, which is the rule
// changed() relies on to stop early.
const Mat4& Transform::localToWorld() const {
    if (worldStale_) {
        // Scale applies first, then rotation, then translation: with scale 2, no rotation and
        // position (5,0,0), the local point (1,0,0) lands at (7,0,0) in the parent's space.
        Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                     glm::scale(Mat4(1), localScale_);
        SceneObject* p = owner_->parent_;
        world_ = p ? p->transform_.localToWorld() * local : local;
        worldStale_ = false;
    }
    return world_;
}

void Transform::changed() {
    if (worldStale_) return;
    worldStale_ = true;
    for (auto& child : owner_->children_)
        child->transform_.changed();
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
    if (SceneObject* p = owner_->parent_) return p->transform_.transformPoint(localPosition_);
    return localPosition_;
}

Quat Transform::rotation() const {
    if (SceneObject* p = owner_->parent_) return glm::normalize(p->transform_.rotation() * localRotation_);
    return localRotation_;
}

// Multiplies scales axis by axis and ignores rotations between levels: (2,1,1) above (3,1,1) gives
// (6,1,1) even if the child is turned.
Vec3 Transform::lossyScale() const {
    if (SceneObject* p = owner_->parent_) return p->transform_.lossyScale() * localScale_;
    return localScale_;
}

void Transform::setPosition(Vec3 world) {
    if (SceneObject* p = owner_->parent_)
        localPosition_ = p->transform_.inverseTransformPoint(world);
    else
        localPosition_ = world;
    changed();
}

void Transform::setRotation(Quat world) {
    world = glm::normalize(world);
    // Solves world = parent * local for the local rotation, hence the inverse on the left.
    if (SceneObject* p = owner_->parent_)
        localRotation_ = glm::normalize(glm::inverse(p->transform_.rotation()) * world);
    else
        localRotation_ = world;
    changed();
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(localToWorld() * Vec4(local, 1)); }
Vec3 Transform::inverseTransformPoint(Vec3 world) const { return Vec3(worldToLocal() * Vec4(world, 1)); }

// ---- Tag ----

Tag& Tag::operator=(std::string value) {
    if (value == value_) return *this;
    // The old value is kept because the world needs it as well as the new one to move the object
    // in its tag index.
    std::string before = std::exchange(value_, std::move(value));
    if (World* w = owner_->world()) w->retag(*owner_, before);
    return *this;
}

std::ostream& operator<<(std::ostream& out, const Tag& t) { return out << t.value_; }

// ---- SceneObject ----

SceneObject::SceneObject(std::string n) : name(std::move(n)) {}

SceneObject::~SceneObject() {
    // Children first, then our components, so nothing outlives what it hangs from.
    children_.clear();
    components_.clear();
}

void SceneObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        traceWarning("layer {} out of range on {}", layer, name);
        return;
    }
    layer_ = layer;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root counts as being under an active parent. Below an inactive one, only the own flag
    // changes and the effective state stays off.
    refreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::refreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend on this object only through its effective state, so nothing below can change
    // either.
    if (now == activeInHierarchy_) return;
    // Outside a world, or once destroyed, only the flags are carried down; otherwise the world
    // switches the whole tree.
    if (!world_ || destroyed_) {
        activeInHierarchy_ = now;
        for (auto& c : children_)
            c->refreshActive(now);
        return;
    }
    if (now)
        world_->activateTree(*this);
    else
        world_->deactivateTree(*this);
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // A cycle would leave the subtree owning itself, cut off from every root.
    if (newParent && (newParent == this || newParent->isDescendantOf(this))) {
        traceWarning("cannot put {} under its own descendant {}", name, newParent->name);
        return;
    }
    if (newParent && newParent->world_ != world_) {
        traceWarning("cannot put {} under {}: they are not in the same world", name, newParent->name);
        return;
    }
    // Read before detaching, while parent_ still leads to the old placement.
    Vec3 pos = transform_.position();
    Quat rot = transform_.rotation();
    Vec3 scale = transform_.lossyScale();

    // Detach
    std::unique_ptr<SceneObject> self;
    if (parent_) {
        auto& siblings = parent_->children_;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                siblings.erase(it);
                break;
            }
    } else if (world_) {
        for (auto it = world_->roots_.begin(); it != world_->roots_.end(); ++it)
            if (it->get() == this) {
                self = std::move(*it);
                world_->roots_.erase(it);
                break;
            }
    }
    // Reached when the caller holds the object itself, for example a detached root; nothing has
    // been changed yet, so refusing leaves it as it was.
    if (!self) {
        traceWarning("cannot re-parent {}: it is not owned by a parent or a world", name);
        return;
    }
    parent_ = newParent;
    // The cached matrices below still include the old parent, even when keepWorld is false.
    transform_.changed();
    if (newParent)
        newParent->children_.push_back(std::move(self));
    else
        world_->roots_.push_back(std::move(self));
    if (keepWorld) {
        transform_.setPosition(pos);
        transform_.setRotation(rot);
        // Divides the parent's scale out: world scale 6 under a parent of 2 gives local 3. An axis
        // where the parent is 0 takes the old world scale undivided.
        Vec3 ps = newParent ? newParent->transform_.lossyScale() : Vec3(1);
        transform_.localScale_ =
            Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                 ps.z != 0 ? scale.z / ps.z : scale.z);
        transform_.changed();
    }
    // Comes last so that a change of activation sees the new parent and the final placement.
    refreshActive(newParent ? newParent->activeInHierarchy_ : true);
}

SceneObject* SceneObject::find(std::string_view path) const {
    const SceneObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skips empty parts and ".", so "/arm//hand/" finds the same object as "arm/hand". There
        // is no special case for "..".
        if (part.empty() || part == ".") continue;
        const SceneObject* next = nullptr;
        // The first living child of that name is taken for good: if two are called "arm", only the
        // first is searched for "hand".
        for (auto& c : cur->children_)
            if (c->name == part && !c->destroyed_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<SceneObject*>(cur);
}

// Takes ownership even when it refuses: a rejected child is destroyed when the parameter goes.
void SceneObject::adoptDetachedChild(std::unique_ptr<SceneObject> child) {
    if (!child || world_ || child->world_) {
        traceWarning("adoptDetachedChild is for trees outside a world");
        return;
    }
    child->parent_ = this;
    child->transform_.changed();
    child->activeInHierarchy_ = activeInHierarchy_ && child->activeSelf_;
    children_.push_back(std::move(child));
}

SceneObject* SceneObject::root() {
    SceneObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

bool SceneObject::isDescendantOf(const SceneObject* other) const {
    for (const SceneObject* p = parent_; p; p = p->parent_)
        if (p == other) return true;
    return false;
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // Set before registration and awake(), so both can reach the object through the component.
    raw->object_ = this;
    components_.push_back(std::move(c));
    if (world_) {
        world_->registerComponent(*raw);
        if (activeInHierarchy_) {
            raw->awoken_ = true;
            raw->awake();
            // Checked again because awake() may have disabled or destroyed the component, or
            // deactivated the object.
            if (raw->enabled_ && !raw->destroyed_ && activeInHierarchy_) {
                raw->live_ = true;
                world_->mayStart_ = true;
                raw->onEnable();
            }
        }
    }
    return raw;
}

Component* SceneObject::firstOfType(size_t queryId, bool (*isA)(const Component&)) const {
    const auto& q = world_->queryById(queryId, isA);
    // Settled to one exact type (or none), as most asks are: compare the type's bucket alone.
    if (q.unknown.empty() && q.matches.size() <= 1) {
        // With no match this stays null, so a component that has a bucket never compares equal;
        // one without a bucket is asked through isA.
        const TypeBucket* only = q.matches.empty() ? nullptr : q.matches[0];
        for (auto& c : components_) {
            if (c->destroyed_) continue;
            if (c->bucket_ ? c->bucket_ == only : q.isA(*c)) return c.get();
        }
        return nullptr;
    }
    for (auto& c : components_)
        if (!c->destroyed_ && world_->covers(q, *c)) return c.get();
    return nullptr;
}

// Needs a world, as firstOfType does. It walks the live vector, so f must not add or remove
// components.
void SceneObject::forEachOfType(size_t queryId, bool (*isA)(const Component&),
                                const std::function<void(Component*)>& f) const {
    const auto& q = world_->queryById(queryId, isA);
    for (auto& c : components_)
        if (!c->destroyed_ && world_->covers(q, *c)) f(c.get());
}

Component* SceneObject::getComponentByName(std::string_view typeName) const {
    for (auto& c : components_)
        if (!c->destroyed_ && c->typeName() == typeName) return c.get();
    return nullptr;
}

void SceneObject::sendMessageByName(std::string_view method, const MethodArg& arg) {
    // Outside a world, the active state is not considered.
    if (world_ && !activeInHierarchy_) return;
    // Receivers may add or remove components: walk handles, not the live vector.
    std::vector<Ref<Component>> receivers;
    receivers.reserve(components_.size());
    for (auto& c : components_)
        receivers.emplace_back(c.get());
    // Components added by a receiver are not called in this round, and those destroyed meanwhile
    // are skipped.
    for (auto& r : receivers)
        if (Component* c = r.get(); c && !c->destroyed_) c->call(method, arg);
}

} // namespace eng
