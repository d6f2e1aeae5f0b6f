#pragma once
// The world: every live scene object, the frame loop, time, random numbers, routines, delayed
// calls, destruction and the engine's systems.
#include "engine/scene/context.h"
#include "engine/scene/live_list.h"
#include "engine/scene/random.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/time.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

class Template;

// An engine service stepped by the frame loop. Within a phase, systems run by priority.
class System {
public:
    explicit System(World& world) : world_(world) {}
    virtual ~System() = default;
    virtual int priority() const { return 0; }
    virtual void frameStart() {}          // scene loads finish here
    virtual void input() {}               // device events, pointer dispatch
    virtual void physicsStep(float dt) {} // after fixedUpdate, before physics-step routines
    virtual void animate(float dt) {}     // after update and delayed calls
    virtual void render() {}              // after lateUpdate
    virtual void frameEnd() {}            // after end-of-frame routines and removals
    World& world() const { return world_; }

private:
    World& world_;
};

// The world's index entry for one exact component type: its active and enabled components in
// creation order.
struct TypeBucket {
    explicit TypeBucket(std::type_index t) : type(t) {}
    std::type_index type;
    LiveList<Component> live;
    Ref<Component> sample; // one of the type, to learn which classes it derives from
};

struct WorldOptions {
    uint64_t seed = 1;
    int fps = 60; // the simulated clock's frame rate
};

class World {
public:
    // A world of its own session: it owns a fresh context.
    explicit World(WorldOptions options = {});
    // A world of the session that owns context; the context must outlive the world.
    explicit World(Context& context, WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The session's services (resources, layers, store, adverts) hang off it.
    Context& context() const { return *context_; }

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    const WorldOptions& options() const { return options_; }

    // One frame. With no argument the simulated clock advances by 1/fps of real time.
    void step();
    void step(double realSeconds);
    void runFrames(int frames);
    void runSeconds(double gameSeconds);

    // Objects
    SceneObject* createObject(std::string name = "Object", SceneObject* parent = nullptr);
    // Takes a detached tree (built by a loader or a copy) into the world and activates it.
    SceneObject* adopt(std::unique_ptr<SceneObject> root, SceneObject* parent = nullptr);
    // A copy of a template finds what it refers to outside its file in this world; when one is
    // missing, the errors are traced and nothing is made (null).
    SceneObject* instantiate(const Template& tmpl, Vec3 position, Quat rotation);
    SceneObject* instantiate(const Template& tmpl, SceneObject* parent = nullptr);
    // A copy of another tree; references it holds to objects outside it are kept.
    SceneObject* instantiate(const SceneObject& original, Vec3 position, Quat rotation);
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);

    // Destruction: at the end of this frame, or once delay seconds of game time have passed.
    void destroy(SceneObject* object, float delay = 0);
    void destroy(Component* component, float delay = 0);
    void destroyImmediate(SceneObject* object);
    void destroyImmediate(Component* component);
    void dontDestroyOnLoad(SceneObject* object);
    // Destroys every root object not marked to survive (a scene change).
    void clearScene();

    // Searches; only active objects and enabled components are found, in creation order. The
    // world keeps them indexed by type and tag, so a search costs what it finds.
    template <class T> T* findObjectOfType() const {
        const TypeQuery& q = query<T>();
        Component* best = nullptr;
        for (const TypeBucket* b : q.matches)
            if (Component* c = b->live.first(); c && (!best || c->seq_ < best->seq_)) best = c;
        return best ? as<T>(best) : nullptr;
    }
    template <class T> std::vector<T*> findObjectsOfType() const {
        const TypeQuery& q = query<T>();
        std::vector<T*> out;
        if (q.matches.size() == 1) {
            out.reserve(q.matches[0]->live.size());
            q.matches[0]->live.each([&](Component* c, uint64_t) { out.push_back(as<T>(c)); });
            return out;
        }
        // Several exact types: merged back into creation order.
        std::vector<std::pair<uint64_t, Component*>> all;
        for (const TypeBucket* b : q.matches)
            b->live.each([&](Component* c, uint64_t seq) { all.emplace_back(seq, c); });
        std::sort(all.begin(), all.end());
        out.reserve(all.size());
        for (auto& [seq, c] : all)
            out.push_back(as<T>(c));
        return out;
    }
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* findByName(std::string_view name) const;
    std::vector<SceneObject*> roots() const;
    size_t objectCount() const;

    // Systems, created on first use.
    template <class T> T& system() {
        if (auto* s = findSystem<T>()) return *s;
        auto owned = std::make_unique<T>(*this);
        T* raw = owned.get();
        addSystem(std::move(owned), typeid(T), detail::typeQueryId<T>());
        return *raw;
    }
    // By the type's small id, not by comparing type names: game code asks for its systems
    // hundreds of thousands of times a fight.
    template <class T> T* findSystem() const {
        size_t id = detail::typeQueryId<T>();
        return id < systemById_.size() ? static_cast<T*>(systemById_[id]) : nullptr;
    }

    // Routines and delayed calls (reached through Component).
    RoutineId startRoutine(Component& owner, Routine routine, std::string name);
    void stopRoutines(const Component& owner, std::string_view name);
    void stopRoutine(RoutineId id);
    void stopAllRoutines(const Component& owner);
    bool isRoutineRunning(const Component& owner, std::string_view name) const;
    size_t routineCount() const;
    void invoke(Component& target, std::string_view method, float delay, float repeat);
    void cancelInvoke(const Component& target, std::string_view method);
    void cancelAllInvokes(const Component& target);
    bool isInvoking(const Component& target, std::string_view method) const;

    // The application lost or regained focus; every component is told.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }

    // Internal: membership bookkeeping.
    void registerComponent(Component& c);
    // A flag the index depends on changed (enabled, active, destroyed; a tag).
    void refreshIndex(Component& c);
    void refreshIndex(SceneObject& o);
    void retag(SceneObject& o, const std::string& before);
    void activateTree(SceneObject& o);
    void deactivateTree(SceneObject& o);

private:
    friend class SceneObject;
    friend class Component;
    struct SystemEntry {
        std::unique_ptr<System> system;
        std::type_index type;
    };
    struct RoutineEntry;
    struct Invocation;
    struct PendingDestroy;
    // Which exact types a searched-for class covers; decided once per pair of types.
    struct TypeQuery {
        bool (*isA)(const Component&);
        std::vector<const TypeBucket*> matches;
        std::vector<const TypeBucket*> unknown; // none of the type was at hand to test
    };
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    template <class T> static T* as(Component* c) { return detail::componentAs<T>(c); }
    template <class T> const TypeQuery& query() const {
        return queryById(detail::typeQueryId<T>(), &detail::componentIsA<T>);
    }
    const TypeQuery& queryById(size_t id, bool (*isA)(const Component&)) const;
    void makeQuery(size_t id, bool (*isA)(const Component&)) const;
    void settle(TypeQuery& q) const;
    // Whether c's exact type is one the query covers (SceneObject's getComponent).
    bool covers(const TypeQuery& q, const Component& c) const;

    World(std::unique_ptr<Context> own, Context* borrowed, WorldOptions options);
    void addSystem(std::unique_ptr<System> s, std::type_index type, size_t id);
    std::unique_ptr<SceneObject> copyOf(const Template& tmpl);
    void enterWorld(SceneObject& root);
    void lifeCycleOnAdopt(SceneObject& root);
    // detach false leaves a destroyed root in roots_ for the caller to remove with the others.
    void destroyTreeNow(SceneObject& o, bool detach = true);
    void releaseComponent(Component& c);
    void startPending();
    void runRoutine(RoutineEntry& e);
    void retire(RoutineEntry& r);
    void resumeWaiting(int kindMask);
    void runDueInvokes();
    void processDestroys(bool endOfFrame);
    void compact();
    template <class F> void eachLive(F&& f);

    std::unique_ptr<Context> ownContext_; // declared first: it goes after everything else
    Context* context_;
    WorldOptions options_;
    Time time_;
    Random random_;
    bool paused_ = false;
    double fixedAccumulator_ = 0;

    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::vector<SceneObject*> objects_;  // creation order, null once removed
    std::vector<Component*> components_; // creation order, null once removed
    size_t liveObjects_ = 0;
    // Components not started yet, in creation order (null once gone), so a frame's start pass
    // walks only them.
    std::vector<Component*> unstarted_;
    bool unstartedChanged_ = false;
    // Whether an unstarted component may have become live since the last start pass: most of the
    // list is inactive screens, not worth walking twice a frame when nothing changed.
    bool mayStart_ = false;
    // Started components, in creation order (null once gone): the update passes walk these rather
    // than every component, most of which belong to screens never shown. Rebuilt from components_
    // when a component starts or the list is compacted, never during a pass.
    std::vector<Component*> running_;
    bool runningStale_ = false;
    void rebuildRunning();
    template <class T> static void dropGone(std::vector<T*>& list, size_t T::*place);
    uint64_t nextSeq_ = 1;
    std::unordered_map<std::type_index, std::unique_ptr<TypeBucket>> buckets_;
    std::vector<const TypeBucket*> bucketList_;
    mutable std::vector<std::unique_ptr<TypeQuery>> queries_; // by detail::typeQueryId
    std::unordered_map<std::string, LiveList<SceneObject>, StringHash, std::equal_to<>> tags_;
    std::vector<SystemEntry> systems_;
    std::vector<System*> systemById_; // by detail::typeQueryId, null where none
    std::vector<System*> systemSnapshot_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::unordered_map<RoutineId, RoutineEntry*> routineIndex_;
    std::vector<Invocation> invokes_;
    std::vector<PendingDestroy> destroys_;
    RoutineId nextRoutineId_ = 1;
    unsigned long long invokeSeq_ = 0;
    bool compactNeeded_ = false;
};

} // namespace eng
