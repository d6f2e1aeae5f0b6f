/*
 * Runs a game world: it owns the object trees and drives them through the fixed phases of a frame.
 * adopt enters a tree into flat lists and lookup indexes and then activates it; startPending later
 * starts what became live, and only started components get the update calls. Component callbacks
 * may create or destroy things in the middle of a phase, so removal only blanks a list slot or
 * marks a record dead, and compact closes the gaps when the frame ends. Routines and delayed calls
 * are records of the world tied to an owning component, and they end when it is released.
 */
#include "engine/scene/world.h"

#include "engine/scene/template.h"
#include "engine/scene/trace.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace eng {

namespace {
// Slack for clocks built by adding up rounded steps: something due at 1.0 already counts as due
// when the clock reads 0.9999995.
constexpr double kTimeEpsilon = 1e-6;

// Turns a wait kind into a mask bit, so one resumeWaiting pass can serve several kinds in list
// order.
int bit(Wait::Kind k) { return 1 << static_cast<int>(k); }
} // namespace

// One started coroutine. A routine that waits for another has kind Routine, which no phase of step
// asks for; it goes on only when runRoutine sees its child finish.
struct World::RoutineEntry {
    RoutineId id = 0;
    Ref<Component> owner;
    const Component* ownerRaw = nullptr; // identity only, never dereferenced
    std::string name;
    Routine::Handle handle;
    Wait::Kind kind = Wait::Kind::None;
    double until = 0;
    int64_t sinceFrame = 0; // frame and time waits never resume in the frame they began
    RoutineId child = 0;    // waiting for this routine to end
    RoutineId parent = 0;   // resumes this one when we end
    // Set while the coroutine is executing. retire then leaves the frame alone and compact keeps
    // the record, because runRoutine still needs both after the resume returns.
    bool running = false;
    bool dead = false;
};

// One requested delayed call. The raw pointer is compared to find a component's calls, while the
// Ref tells whether the component still exists.
struct World::Invocation {
    Ref<Component> target;
    const Component* targetRaw = nullptr;
    std::string method;
    double due = 0;
    // Only a value above zero repeats; zero or less means a single call.
    double repeat = -1;
    // Identifies the request while the list changes, and orders calls that are due at the same
    // time.
    unsigned long long seq = 0;
    bool cancelled = false;
};

struct World::PendingDestroy {
    Ref<Object> target;
    bool isComponent = false;
    double due = 0; // game time; end of frame when already due
};

World::World(WorldOptions options) : World(std::make_unique<Context>(), nullptr, options) {}

World::World(Context& context, WorldOptions options) : World(nullptr, &context, options) {}

// The two public constructors pass either an owned context or a borrowed one, never both; a
// borrowed one is not freed here.
World::World(std::unique_ptr<Context> own, Context* borrowed, WorldOptions options)
    : ownContext_(std::move(own)), context_(borrowed ? borrowed : ownContext_.get()), options_(options),
      random_(options.seed) {
    time_.targetFrameRate = options.fps;
}

World::~World() {
    // Everything is destroyed, survivors too, with the usual calls.
    while (!roots_.empty())
        destroyTreeNow(*roots_.back());
    // Retired routines have mostly freed their frames already; what still holds a handle is freed
    // here. Systems go last, so the callbacks made by the trees above can still use them.
    for (auto& r : routines_)
        if (r->handle) r->handle.destroy();
    routines_.clear();
    systemById_.clear();
    systems_.clear();
}

// ---- frame loop ----

void World::step() { step(1.0 / std::max(1, options_.fps)); }

// Calls f on the started, live components in list order. The flags are tested again for each one,
// because an earlier call in the same pass may have disabled or destroyed it.
template <class F> void World::eachLive(F&& f) {
    // Only a start pass starts a component, so the started ones now are all this pass can reach;
    // components created during it have not started and are skipped.
    if (runningStale_) rebuildRunning();
    for (size_t i = 0; i < running_.size(); ++i) {
        Component* c = running_[i];
        if (c && c->started_ && c->live_ && !c->destroyed_) f(*c);
    }
}

// Disabled components stay in this list and eachLive passes over them, so enabling and disabling
// need no rebuild. The stored index lets releaseComponent blank the slot without a search.
void World::rebuildRunning() {
    runningStale_ = false;
    running_.clear();
    for (Component* c : components_)
        if (c && c->started_ && !c->destroyed_) {
            c->runningIndex_ = running_.size();
            running_.push_back(c);
        }
}

void World::step(double realSeconds) {
    // A system created during a phase joins from the next phase on.
    auto systemsDo = [this](auto fn) {
        // The pointers are copied first because a system's call may add another system, and that
        // insertion can move the entries of systems_.
        systemSnapshot_.clear();
        for (auto& e : systems_)
            systemSnapshot_.push_back(e.system.get());
        for (System* s : systemSnapshot_)
            fn(*s);
    };
    // 1. scene loads
    systemsDo([](System& s) { s.frameStart(); });

    float unscaled = static_cast<float>(std::max(0.0, realSeconds));
    // The limit applies before the time scale. A frame of 0.5 s at scale 1 advances game time by
    // about 0.333 s, at scale 2 by about 0.667 s, while the real-time clock takes the full 0.5 s.
    float scaled = std::min(unscaled, Time::kMaxFrameStep) * std::max(0.f, time_.timeScale);
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = scaled;
    time_.time += scaled;
    time_.realtimeSinceStartup += unscaled;
    ++time_.frameCount;

    // 2. input, to components that have all started (a scene's first frame included); then
    // 3. start for whatever input handlers created
    startPending();
    systemsDo([](System& s) { s.input(); });
    startPending();

    // 4. physics
    fixedAccumulator_ += scaled;
    // Runs as many fixed steps as the saved-up time holds and carries the rest over. With nothing
    // saved and a step of 0.02, a frame of 0.05 s gives two steps and leaves 0.01; a frame of
    // 0.016 s gives none until the next one adds to it.
    while (fixedAccumulator_ + kTimeEpsilon >= time_.fixedDeltaTime) {
        fixedAccumulator_ -= time_.fixedDeltaTime;
        time_.fixedTime += time_.fixedDeltaTime;
        time_.inFixedStep = true;
        float frameDelta = time_.deltaTime;
        // Code called inside a physics step reads the fixed step as its deltaTime; the frame's own
        // value is put back before the later phases use it.
        time_.deltaTime = time_.fixedDeltaTime;
        eachLive([](Component& c) { c.fixedUpdate(); });
        systemsDo([this](System& s) { s.physicsStep(time_.fixedDeltaTime); });
        // These waits have no later-frame condition, so a routine can resume once per fixed step,
        // several times in one frame.
        resumeWaiting(bit(Wait::Kind::PhysicsStep));
        time_.deltaTime = frameDelta;
        time_.inFixedStep = false;
    }
    // The slack in the loop test can let a step run slightly early and leave a tiny negative rest,
    // such as 0.0199995 - 0.02.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    // 5. update
    eachLive([](Component& c) { c.update(); });

    // 6. delayed calls, then routines waiting for the frame or for time
    runDueInvokes();
    resumeWaiting(bit(Wait::Kind::NextFrame) | bit(Wait::Kind::Seconds) | bit(Wait::Kind::RealSeconds));

    // 7. animation
    systemsDo([this](System& s) { s.animate(time_.deltaTime); });

    // 8. late update
    eachLive([](Component& c) { c.lateUpdate(); });

    // 9. drawing
    systemsDo([](System& s) { s.render(); });

    // 10. end of frame
    resumeWaiting(bit(Wait::Kind::EndOfFrame));
    // Comes after the end-of-frame routines, so an undelayed destroy they ask for still happens in
    // this frame.
    processDestroys(true);
    systemsDo([](System& s) { s.frameEnd(); });
    // Has to be last: the phases above walk the lists by index and rely on entries keeping their
    // places.
    compact();
}

void World::startPending() {
    // Cleared first: one made live during the pass, behind it in the list, sets it again.
    const bool walk = mayStart_;
    mayStart_ = false;
    // Components made by a start join this pass, as they join the list's end.
    for (size_t i = 0; walk && i < unstarted_.size(); ++i) {
        Component* c = unstarted_[i];
        if (c && !c->started_ && c->live_ && !c->destroyed_) {
            // Set before the call, so start runs once even if it leads back here.
            c->started_ = true;
            unstartedChanged_ = true;
            runningStale_ = true;
            c->start();
        }
    }
    // releaseComponent sets this flag too, so blanked slots are cleared even in a pass that
    // started nothing.
    if (!unstartedChanged_) return;
    unstartedChanged_ = false;
    size_t n = 0;
    // Keeps the components still waiting, such as those on inactive objects, and renumbers them.
    // From A started, B inactive, C started, only B remains, at index 0.
    for (Component* c : unstarted_)
        if (c && !c->started_ && !c->destroyed_) {
            c->unstartedIndex_ = n;
            unstarted_[n++] = c;
        } else if (c) {
            // No longer in the list, so the index is set to a value that can match no slot in
            // releaseComponent.
            c->unstartedIndex_ = SIZE_MAX;
        }
    unstarted_.resize(n);
}

void World::runFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        step();
}

// Measured in game time, so the time scale changes how many frames it takes. At 50 frames per
// second and scale 1, one second takes 50 steps; the slack keeps rounding from asking for a 51st.
void World::runSeconds(double gameSeconds) {
    double until = time_.time + gameSeconds - kTimeEpsilon;
    while (time_.time < until)
        step();
}

// ---- objects ----

SceneObject* World::createObject(std::string name, SceneObject* parent) {
    return adopt(std::make_unique<SceneObject>(std::move(name)), parent);
}

// Gives the objects and components their sequence numbers and list places. adopt has marked the
// tree inactive by now, so nothing enters the lookup indexes yet.
void World::enterWorld(SceneObject& root) {
    root.visit([this](SceneObject& o) {
        o.world_ = this;
        o.seq_ = nextSeq_++;
        o.worldIndex_ = objects_.size();
        objects_.push_back(&o);
        ++liveObjects_;
        for (auto& c : o.components_)
            registerComponent(*c);
    });
}

void World::registerComponent(Component& c) {
    c.worldIndex_ = components_.size();
    c.seq_ = nextSeq_++;
    components_.push_back(&c);
    if (!c.started_) {
        c.unstartedIndex_ = unstarted_.size();
        unstarted_.push_back(&c);
    }
    // Components are grouped by their exact type. A type query can then be answered per group,
    // with one isA test for a type instead of one for each component.
    auto& bucket = buckets_[std::type_index(typeid(c))];
    if (!bucket) {
        bucket = std::make_unique<TypeBucket>(typeid(c));
        bucketList_.push_back(bucket.get());
        // The first component of a new type settles that type for the queries that exist; a query
        // made later starts from bucketList_ instead.
        for (auto& q : queries_)
            if (q && q->isA(c)) q->matches.push_back(bucket.get());
    }
    // settle needs a real instance to test a type, so a new one takes over when the earlier sample
    // is gone.
    if (!bucket->sample) bucket->sample = &c;
    c.bucket_ = bucket.get();
    // Last, because the index entry needs both the sequence number and the bucket set above.
    refreshIndex(c);
}

// ---- the index ----

size_t detail::nextTypeQueryId() {
    // The numbers are shared by the whole process, so a world that never ran some query has an
    // empty slot for it in queries_.
    static std::atomic<size_t> next{0};
    return next++;
}

// Works out whether the component belongs in its type's live list and touches the list only when
// that changes, so repeated calls cost little. It must be called after a change to any flag it
// reads.
void World::refreshIndex(Component& c) {
    bool now = c.enabled_ && !c.destroyed_ && c.object_ && c.object_->world_ == this &&
               c.object_->activeInHierarchy_;
    if (now == c.activeAndEnabled_) return;
    c.activeAndEnabled_ = now;
    if (!c.bucket_) return;
    if (now)
        c.bucket_->live.add(c.seq_, &c);
    else
        c.bucket_->live.remove(c.seq_, &c);
}

// Does the same for the tag lists. tagIndexed_ records whether the object is filed now, which
// keeps it from being added or removed twice.
void World::refreshIndex(SceneObject& o) {
    bool now = !o.destroyed_ && o.world_ == this && o.activeInHierarchy_;
    if (now == o.tagIndexed_) return;
    o.tagIndexed_ = now;
    if (now) {
        auto it = tags_.find(o.tag.str());
        if (it == tags_.end()) it = tags_.emplace(o.tag.str(), LiveList<SceneObject>{}).first;
        it->second.add(o.seq_, &o);
    } else if (auto it = tags_.find(o.tag.str()); it != tags_.end()) {
        it->second.remove(o.seq_, &o);
    }
}

// The object is filed under its old tag, so the caller must have set the new tag already and pass
// the old one. An object that is not indexed needs nothing: refreshIndex will use the new tag when
// it becomes active.
void World::retag(SceneObject& o, const std::string& before) {
    if (!o.tagIndexed_) return;
    if (auto it = tags_.find(before); it != tags_.end()) it->second.remove(o.seq_, &o);
    auto it = tags_.find(o.tag.str());
    if (it == tags_.end()) it = tags_.emplace(o.tag.str(), LiveList<SceneObject>{}).first;
    it->second.add(o.seq_, &o);
}

const World::TypeQuery& World::queryById(size_t id, bool (*isA)(const Component&)) const {
    if (id >= queries_.size() || !queries_[id]) makeQuery(id, isA);
    TypeQuery& q = *queries_[id];
    // Types that had no instance to test earlier get another try on each use of the query.
    if (!q.unknown.empty()) settle(q);
    return q;
}

// Tells whether the query accepts the component, mostly by comparing buckets. An unregistered
// component has no bucket and is tested directly.
bool World::covers(const TypeQuery& query, const Component& c) const {
    if (!c.bucket_) return query.isA(c);
    for (const TypeBucket* b : query.matches)
        if (b == c.bucket_) return true;
    // With no undecided types left, a bucket that is not among the matches has already been
    // refused.
    if (query.unknown.empty()) return false;
    // A type none of whose components was at hand to test: c is one.
    auto& q = const_cast<TypeQuery&>(query);
    auto it = std::find(q.unknown.begin(), q.unknown.end(), c.bucket_);
    if (it == q.unknown.end()) return false;
    q.unknown.erase(it);
    bool yes = q.isA(c);
    if (yes) q.matches.push_back(c.bucket_);
    return yes;
}

void World::makeQuery(size_t id, bool (*isA)(const Component&)) const {
    if (queries_.size() <= id) queries_.resize(id + 1);
    auto q = std::make_unique<TypeQuery>();
    q->isA = isA;
    // Every type known so far starts undecided; queryById calls settle straight afterwards to sort
    // them.
    q->unknown = bucketList_;
    queries_[id] = std::move(q);
}

// Tests each undecided type on its sample, or on its first live component if the sample is gone.
// With neither at hand, the type stays undecided.
void World::settle(TypeQuery& q) const {
    // A type none of whose components is left is decided once one comes.
    std::erase_if(q.unknown, [&](const TypeBucket* b) {
        const Component* sample = b->sample.get();
        if (!sample) sample = b->live.first();
        if (!sample) return false;
        if (q.isA(*sample)) q.matches.push_back(b);
        return true;
    });
}

SceneObject* World::adopt(std::unique_ptr<SceneObject> root, SceneObject* parent) {
    if (!root) return nullptr;
    SceneObject* raw = root.get();
    // A parent from another world is not fatal: the tree becomes a root of this world, with a
    // warning.
    if (parent && parent->world_ != this) {
        traceWarning("cannot adopt {} under {}: different world", raw->name, parent->name);
        parent = nullptr;
    }
    // Activation states are computed before entering, then the calls happen once for the tree.
    bool parentActive = parent ? parent->activeInHierarchy_ : true;
    raw->parent_ = parent;
    raw->transform_.changed();
    std::function<void(SceneObject&, bool)> markInactive = [&](SceneObject& o, bool pa) {
        o.activeInHierarchy_ = false;
        for (auto& ch : o.children_)
            markInactive(*ch, pa && o.activeSelf_);
    };
    // Clears the active flag throughout the tree, so activateTree takes every object in it for one
    // not yet activated.
    markInactive(*raw, parentActive);
    if (parent)
        parent->children_.push_back(std::move(root));
    else
        roots_.push_back(std::move(root));
    // The whole tree is registered before the first awake, so callbacks meet objects that already
    // belong to this world.
    enterWorld(*raw);
    // Otherwise the tree stays registered but dormant, and its awake calls wait until it is
    // activated.
    if (parentActive && raw->activeSelf_) activateTree(*raw);
    return raw;
}

// Wakes an object before its children. Each component gets awake, once in its life, and then
// onEnable before the next component has its turn. The object and its components are indexed
// first, so lookups made from those calls find them.
void World::activateTree(SceneObject& o) {
    o.activeInHierarchy_ = true;
    refreshIndex(o);
    for (auto& c : o.components_)
        refreshIndex(*c);
    // Goes by index because a callback may add components, which would upset an iterator; the size
    // is read again each time for the same reason.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->destroyed_ || !o.activeInHierarchy_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->awake();
        }
        // Checked afresh because awake itself may have disabled the component or deactivated the
        // object.
        if (c->enabled_ && !c->live_ && !c->destroyed_ && o.activeInHierarchy_) {
            c->live_ = true;
            // Tells startPending there is something to do; without it the next pass would not walk
            // the list.
            if (!c->started_) mayStart_ = true;
            c->onEnable();
        }
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        SceneObject& ch = *o.children_[i];
        // A callback may have activated this child already, and it must not be entered twice.
        if (ch.activeSelf_ && !ch.activeInHierarchy_ && o.activeInHierarchy_) activateTree(ch);
    }
}

void World::deactivateTree(SceneObject& o) {
    o.activeInHierarchy_ = false;
    refreshIndex(o);
    for (auto& c : o.components_)
        refreshIndex(*c);
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component* c = o.components_[i].get();
        if (c->live_) {
            c->live_ = false;
            c->onDisable();
        }
        // Routines are ended, not paused: activating the object again does not bring them back.
        // Delayed calls are left alone and can still come due.
        stopAllRoutines(*c);
    }
    for (size_t i = 0; i < o.children_.size(); ++i) {
        SceneObject& ch = *o.children_[i];
        if (ch.activeInHierarchy_) deactivateTree(ch);
    }
}

std::unique_ptr<SceneObject> World::copyOf(const Template& tmpl) {
    if (!tmpl.root) return nullptr;
    if (!tmpl.outside) return cloneTree(*tmpl.root);
    // What it names outside its file is looked up in this world, for every copy; a copy that
    // would miss one is not made, as a scene that misses one does not load.
    OpenTargets targets;
    if (!tmpl.outside->find(*this, targets)) return nullptr;
    std::unordered_map<const Component*, Component*> copies;
    auto copy = cloneTree(*tmpl.root, &targets, &copies);
    // The check runs while the copy is still outside the world, so a refused copy is dropped
    // without any of its components having been awoken.
    bool checked = tmpl.outside->check(*this, [&](const Component* c) -> Component* {
        auto it = copies.find(c);
        return it == copies.end() ? nullptr : it->second;
    });
    // The explicit move is needed: the conditional expression makes a new unique_ptr, and those
    // cannot be copied.
    return checked ? std::move(copy) : nullptr;
}

SceneObject* World::instantiate(const Template& tmpl, Vec3 position, Quat rotation) {
    auto copy = copyOf(tmpl);
    if (!copy) return nullptr;
    // Placed before adopt, so awake and onEnable already see the final position.
    copy->transform().setLocalPosition(position);
    copy->transform().setLocalRotation(rotation);
    return adopt(std::move(copy));
}

SceneObject* World::instantiate(const Template& tmpl, SceneObject* parent) {
    auto copy = copyOf(tmpl);
    return copy ? adopt(std::move(copy), parent) : nullptr;
}

SceneObject* World::instantiate(const SceneObject& original, Vec3 position, Quat rotation) {
    auto copy = cloneTree(original);
    copy->transform().setLocalPosition(position);
    copy->transform().setLocalRotation(rotation);
    return adopt(std::move(copy));
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
    auto copy = cloneTree(original);
    return adopt(std::move(copy), parent);
}

// Only queues the object; processDestroys does the work. A negative delay counts as zero. With
// delay 2 at game time 10, it goes at the end of the first frame whose time reaches 12.
void World::destroy(SceneObject* object, float delay) {
    if (!object || object->destroyed_) return;
    destroys_.push_back({Ref<Object>(object), false, time_.time + std::max(0.f, delay)});
}

void World::destroy(Component* component, float delay) {
    if (!component || component->destroyed_) return;
    destroys_.push_back({Ref<Object>(component), true, time_.time + std::max(0.f, delay)});
}

// Ends a component in a fixed order: onDisable if it was live, routines and delayed calls stopped,
// then onDestroy if it was ever awoken. The memory stays; the callers free it.
void World::releaseComponent(Component& c) {
    if (c.live_) {
        c.live_ = false;
        c.onDisable();
    }
    stopAllRoutines(c);
    cancelAllInvokes(c);
    if (c.awoken_) c.onDestroy();
    // Set after onDestroy, so the component does not yet count as destroyed during its own last
    // call.
    c.destroyed_ = true;
    refreshIndex(c);
    // The slot must still hold this component before it is blanked, since a stored index may be
    // out of date. Erasing it would shift the entries under a loop in progress.
    if (c.unstartedIndex_ < unstarted_.size() && unstarted_[c.unstartedIndex_] == &c) {
        unstarted_[c.unstartedIndex_] = nullptr;
        unstartedChanged_ = true;
    }
    c.unstartedIndex_ = SIZE_MAX;
    if (c.worldIndex_ < components_.size() && components_[c.worldIndex_] == &c)
        components_[c.worldIndex_] = nullptr;
    if (c.runningIndex_ < running_.size() && running_[c.runningIndex_] == &c)
        running_[c.runningIndex_] = nullptr;
    c.runningIndex_ = SIZE_MAX;
    compactNeeded_ = true;
}

void World::destroyTreeNow(SceneObject& o, bool detach) {
    if (o.destroyed_) return;
    // Disable the whole tree first, then tell every component it is going.
    std::vector<SceneObject*> tree;
    // Gathered into a separate list first, so the callbacks below cannot disturb the walk.
    o.visit([&](SceneObject& x) { tree.push_back(&x); });
    for (SceneObject* x : tree) {
        // Marked before the callbacks of this object, so one that asks to destroy it again returns
        // at the top.
        x->destroyed_ = true;
        refreshIndex(*x);
        for (auto& c : x->components_)
            if (c->live_) {
                c->live_ = false;
                c->onDisable();
            }
    }
    for (SceneObject* x : tree)
        for (size_t i = 0; i < x->components_.size(); ++i)
            releaseComponent(*x->components_[i]);
    for (SceneObject* x : tree) {
        if (x->worldIndex_ < objects_.size() && objects_[x->worldIndex_] == x)
            objects_[x->worldIndex_] = nullptr;
        --liveObjects_;
    }
    compactNeeded_ = true;
    // Release ownership; destructors run here.
    if (SceneObject* p = o.parent_) {
        auto& sib = p->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& u) { return u.get() == &o; });
        if (it != sib.end()) {
            // Taken out of the list before it is freed: the destructors run when holder goes out
            // of scope, and by then the list no longer has the entry.
            auto holder = std::move(*it);
            sib.erase(it);
        }
    } else if (detach) {
        // From the back: the world's own teardown goes that way, so it stays linear.
        auto it = std::find_if(roots_.rbegin(), roots_.rend(), [&](auto& u) { return u.get() == &o; });
        if (it != roots_.rend()) {
            auto holder = std::move(*it);
            // Turns the reverse iterator into a forward one for the same element. With roots A, B,
            // C and it at B, it.base() would be C, while std::next(it).base() is B.
            roots_.erase(std::next(it).base());
        }
    }
}

void World::destroyImmediate(SceneObject* object) {
    if (object && object->world_ == this) destroyTreeNow(*object);
}

void World::destroyImmediate(Component* component) {
    if (!component || component->destroyed_) return;
    SceneObject* o = component->object_;
    releaseComponent(*component);
    auto& list = o->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& u) { return u.get() == component; });
    if (it != list.end()) {
        auto holder = std::move(*it);
        list.erase(it);
    }
}

void World::processDestroys(bool) {
    if (destroys_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_)
        (d.due <= time_.time + kTimeEpsilon ? due : later).push_back(d);
    // The list is replaced before anything is destroyed, so a destroy requested by a callback
    // below joins the new list and waits for the end of the next frame.
    destroys_ = std::move(later);
    for (auto& d : due) {
        Object* o = d.target.get();
        // The target may have gone since the request, for example with its parent.
        if (!o) continue;
        if (d.isComponent)
            destroyImmediate(static_cast<Component*>(o));
        else
            destroyImmediate(static_cast<SceneObject*>(o));
    }
}

void World::dontDestroyOnLoad(SceneObject* object) {
    if (!object) return;
    // Survival is decided per root, so marking a child keeps the whole tree it belongs to.
    SceneObject* r = object->root();
    r->survive_ = true;
}

void World::clearScene() {
    // Held as Refs, because the callbacks of one tree may destroy another before its turn.
    std::vector<Ref<SceneObject>> doomed;
    for (auto& r : roots_)
        if (!r->survive_) doomed.emplace_back(r.get());
    for (auto& d : doomed)
        if (SceneObject* o = d.get()) destroyTreeNow(*o, false);
    // One pass for all: erasing each from the front would cost the square of their number.
    std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& r) { return r->destroyed_; });
}

SceneObject* World::findWithTag(std::string_view tag) const {
    auto it = tags_.find(tag);
    return it == tags_.end() ? nullptr : it->second.first();
}

std::vector<SceneObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    auto it = tags_.find(tag);
    if (it == tags_.end()) return out;
    out.reserve(it->second.size());
    it->second.each([&](SceneObject* o, uint64_t) { out.push_back(o); });
    return out;
}

// Walks the whole object list, so the cost grows with the world. Of several active objects with
// the name, the one that entered first is returned.
SceneObject* World::findByName(std::string_view name) const {
    for (SceneObject* o : objects_)
        if (o && !o->destroyed_ && o->activeInHierarchy_ && o->name == name) return o;
    return nullptr;
}

std::vector<SceneObject*> World::roots() const {
    std::vector<SceneObject*> out;
    for (auto& r : roots_)
        out.push_back(r.get());
    return out;
}

// Kept as a counter because objects_ can hold blank slots until compact. Inactive objects are
// included.
size_t World::objectCount() const { return liveObjects_; }

// Drops the nulls of a list whose entries know their place in it, keeping the order.
template <class T> void World::dropGone(std::vector<T*>& list, size_t T::*place) {
    size_t n = 0;
    for (T* e : list)
        if (e) {
            // The entry learns its new place as it moves down: A, null, B becomes A at 0 and B at
            // 1.
            e->*place = n;
            list[n++] = e;
        }
    list.resize(n);
}

void World::compact() {
    if (!compactNeeded_) return;
    compactNeeded_ = false;
    dropGone(components_, &Component::worldIndex_);
    dropGone(running_, &Component::runningIndex_);
    dropGone(objects_, &SceneObject::worldIndex_);
    std::erase_if(routines_, [this](auto& r) {
        bool gone = r->dead && !r->running;
        // The id stays in the index as long as the record exists, so no lookup can reach a freed
        // record.
        if (gone) routineIndex_.erase(r->id);
        return gone;
    });
}

// ---- systems ----

void World::addSystem(std::unique_ptr<System> s, std::type_index type, size_t id) {
    if (id >= systemById_.size()) systemById_.resize(id + 1, nullptr);
    systemById_[id] = s.get();
    int p = s->priority();
    // Lower priorities run first and equal ones keep the order in which they were added: with 0,
    // 10, 10 present, a new 5 goes second and a new 10 goes last.
    auto it =
        std::find_if(systems_.begin(), systems_.end(), [&](auto& e) { return e.system->priority() > p; });
    systems_.insert(it, SystemEntry{std::move(s), type});
}

// ---- application focus ----

void World::setApplicationPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // Inactive components are not told. The list is read by index because a handler may create
    // components.
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]; c && c->live_) c->onApplicationPause(paused);
}

// ---- routines ----

RoutineId World::startRoutine(Component& owner, Routine routine, std::string name) {
    auto h = routine.release();
    // An empty routine gives 0, the value the records use for no routine.
    if (!h) return 0;
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextRoutineId_++;
    e->owner = &owner;
    e->ownerRaw = &owner;
    e->name = std::move(name);
    e->handle = h;
    RoutineEntry* raw = e.get();
    // This count lets the stop and query functions return at once for an owner without routines.
    ++owner.routines_;
    routineIndex_[raw->id] = raw;
    routines_.push_back(std::move(e));
    RoutineId id = raw->id;
    // Runs up to the first wait before returning, so the id handed back may belong to a routine
    // that has already ended.
    runRoutine(*raw);
    return id;
}

// Resumes the coroutine until it waits or ends. If it ended, or was stopped while running, the
// record is retired, its frame freed and a waiting parent resumed. Otherwise the new wait is
// recorded for resumeWaiting.
void World::runRoutine(RoutineEntry& entryRef) {
    RoutineId id = entryRef.id;
    auto find = [this](RoutineId rid) -> RoutineEntry* {
        auto it = routineIndex_.find(rid);
        return it == routineIndex_.end() ? nullptr : it->second;
    };
    RoutineEntry* e = &entryRef; // entries are heap records: growth of the list never moves them
    if (e->dead || !e->handle) return;
    e->running = true;
    e->kind = Wait::Kind::None;
    e->handle.promise().wait = {Wait::Kind::None, 0};
    e->handle.resume();
    e->running = false;
    auto& promise = e->handle.promise();
    if (e->handle.done() || e->dead) {
        // An exception ends only this routine: it is traced here and does not reach the frame
        // loop.
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& ex) {
                traceError("routine {} on {} failed: {}", e->name, e->ownerRaw ? "component" : "?",
                           ex.what());
            } catch (...) {
                traceError("routine {} failed", e->name);
            }
        }
        // Read before retire, which sets dead. A routine that ended with an exception counts as
        // finished too, so its parent goes on; one that was stopped does not wake its parent.
        bool finished = e->handle.done() && !e->dead;
        retire(*e);
        // retire returns early for a routine stopped during its own run, so its frame is still
        // here to be freed.
        if (e->handle) {
            e->handle.destroy();
            e->handle = {};
        }
        if (finished && e->parent) {
            RoutineEntry* p = find(e->parent);
            if (p && !p->dead && p->kind == Wait::Kind::Routine && p->child == id) runRoutine(*p);
        }
        return;
    }
    Wait w = promise.wait;
    e->kind = w.kind;
    e->sinceFrame = time_.frameCount;
    switch (w.kind) {
    case Wait::Kind::Seconds:
        e->until = time_.time + w.amount;
        break;
    case Wait::Kind::RealSeconds:
        // Measured on the real clock, so the time scale neither stretches nor shortens this wait.
        e->until = time_.realtimeSinceStartup + w.amount;
        break;
    case Wait::Kind::Routine: {
        // Takes the nested handle out of the promise, so from here on this code must either store
        // it or destroy it.
        Routine::Handle child = std::exchange(promise.nested, {});
        Component* owner = e->owner.get();
        if (!owner) {
            child.destroy();
            retire(*e);
            return;
        }
        auto ce = std::make_unique<RoutineEntry>();
        ce->id = nextRoutineId_++;
        ce->owner = owner;
        ce->ownerRaw = owner;
        // Sharing the name and owner makes stopRoutines end the child together with its parent.
        ce->name = e->name;
        ce->handle = child;
        ce->parent = id;
        e->child = ce->id;
        RoutineEntry* craw = ce.get();
        ++owner->routines_;
        routineIndex_[craw->id] = craw;
        routines_.push_back(std::move(ce));
        // The child may finish without waiting and resume the parent from inside this call, so the
        // parent's kind and child have to be set by now.
        runRoutine(*craw);
        break;
    }
    default:
        break;
    }
}

void World::resumeWaiting(int kindMask) {
    // Only routines waiting before this point resume now; new ones wait for the next turn.
    std::vector<size_t> ready;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry* r = routines_[i].get();
        if (r->dead || r->running || !(kindMask & bit(r->kind))) continue;
        bool go = false;
        // A wait of 0 seconds begun in frame 7 resumes in frame 8 at the earliest.
        bool laterFrame = time_.frameCount > r->sinceFrame;
        switch (r->kind) {
        case Wait::Kind::Seconds:
            go = laterFrame && time_.time + kTimeEpsilon >= r->until;
            break;
        case Wait::Kind::RealSeconds:
            go = laterFrame && time_.realtimeSinceStartup + kTimeEpsilon >= r->until;
            break;
        case Wait::Kind::NextFrame:
            go = laterFrame;
            break;
        default:
            // Physics-step and end-of-frame waits go on at the next such point, even within the
            // frame they began in.
            go = true;
        }
        if (go) ready.push_back(i);
    }
    // Nothing is removed from the list before the frame ends, so indices stay valid.
    for (size_t i : ready) {
        RoutineEntry* r = routines_[i].get();
        // Tested again because a routine resumed earlier in this pass may have stopped this one or
        // destroyed its owner.
        if (!r->dead && r->owner.get())
            runRoutine(*r);
        else if (!r->owner.get())
            retire(*r);
    }
}

void World::retire(RoutineEntry& r) {
    if (r.dead) return;
    r.dead = true;
    if (Component* o = r.owner.get()) --o->routines_;
    // A coroutine cannot be destroyed while it is executing; runRoutine frees the frame once
    // control is back.
    if (!r.running && r.handle) {
        r.handle.destroy();
        r.handle = {};
    }
    compactNeeded_ = true;
}

void World::stopRoutines(const Component& owner, std::string_view name) {
    if (owner.routines_ == 0) return;
    for (auto& r : routines_)
        if (r->ownerRaw == &owner && r->name == name) retire(*r);
}

// An id that is unknown or has already ended does nothing.
void World::stopRoutine(RoutineId id) {
    auto it = routineIndex_.find(id);
    if (it != routineIndex_.end()) retire(*it->second);
}

void World::stopAllRoutines(const Component& owner) {
    if (owner.routines_ == 0) return;
    for (auto& r : routines_)
        if (r->ownerRaw == &owner) retire(*r);
}

bool World::isRoutineRunning(const Component& owner, std::string_view name) const {
    if (owner.routines_ == 0) return false;
    for (auto& r : routines_)
        if (r->ownerRaw == &owner && r->name == name && !r->dead) return true;
    return false;
}

size_t World::routineCount() const {
    size_t n = 0;
    // Ended routines stay in the list until compact, so they are left out; a parent waiting for a
    // child counts as well as the child.
    for (auto& r : routines_)
        n += r->dead ? 0 : 1;
    return n;
}

// ---- delayed calls ----

void World::invoke(Component& target, std::string_view method, float delay, float repeat) {
    // Even a delay of 0 does not call at once. Requested in update, the call comes later in the
    // same frame; requested in lateUpdate, it comes in the next.
    invokes_.push_back({Ref<Component>(&target), &target, std::string(method),
                        time_.time + std::max(0.f, delay), repeat, invokeSeq_++, false});
}

void World::cancelInvoke(const Component& target, std::string_view method) {
    // Only marks the entries, because this may be called from a delayed call while runDueInvokes
    // is working through them.
    for (auto& i : invokes_)
        if (i.targetRaw == &target && i.method == method) i.cancelled = true;
}

void World::cancelAllInvokes(const Component& target) {
    if (invokes_.empty()) return;
    for (auto& i : invokes_)
        if (i.targetRaw == &target) i.cancelled = true;
}

bool World::isInvoking(const Component& target, std::string_view method) const {
    for (auto& i : invokes_)
        if (!i.cancelled && i.targetRaw == &target && i.method == method && i.target.get()) return true;
    return false;
}

void World::runDueInvokes() {
    std::erase_if(invokes_, [](const Invocation& i) { return i.cancelled || !i.target.get(); });
    // Due calls in order of due time, then of request.
    std::vector<Invocation> due;
    // Copies are collected, since the calls below may add to invokes_ and move its entries.
    for (auto& i : invokes_)
        if (i.due <= time_.time + kTimeEpsilon) due.push_back(i);
    if (due.empty()) return;
    std::sort(due.begin(), due.end(),
              [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (auto& d : due) {
        // It may have been cancelled by an earlier call this frame.
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](auto& i) { return i.seq == d.seq; });
        if (it == invokes_.end() || it->cancelled) continue;
        if (d.repeat > 0) {
            // Counted from the previous due time, so repeats do not drift. With due 1.0, repeat
            // 0.1 and a frame at 1.25, one call is made and due becomes 1.1; the backlog is worked
            // off one call per frame.
            it->due += d.repeat;
        } else {
            // Marked before the call, so the method can request itself again and isInvoking no
            // longer reports this request.
            it->cancelled = true;
        }
        Component* c = d.target.get();
        if (!c || c->destroyed_) continue;
        if (!c->call(d.method)) trace("delayed call {} found no method on {}", d.method, c->name());
    }
    std::erase_if(invokes_, [](const Invocation& i) { return i.cancelled; });
}

} // namespace eng
