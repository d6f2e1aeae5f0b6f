#pragma once
// Scene loading by name: synchronous (finished at the start of the next frame) or asynchronous
// (built over several frames, activation held back until allowed).
#include "engine/scene/event.h"
#include "engine/scene/world.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class LoadContext;
class Resources;

class SceneLoad {
public:
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    bool failed() const { return failed_; }
    const std::string& sceneName() const { return name_; }
    // While false the load stops at 0.9 with everything built but nothing active.
    bool allowActivation = true;

private:
    friend class SceneManager;
    std::string name_;
    float progress_ = 0;
    bool done_ = false;
    bool failed_ = false;
};

// Scene-wide settings written in a scene file under "properties" (the sky, for instance). The
// reader checks the value at load time and returns what to apply when the scene activates.
using ScenePropertyReader = std::function<std::function<void(World&)>(const nlohmann::json&, LoadContext&)>;

class SceneManager : public System {
public:
    explicit SceneManager(World& w);
    ~SceneManager() override;
    int priority() const override { return -100; }
    void frameStart() override;

    static SceneManager& of(World& w) { return w.system<SceneManager>(); }

    // False (traced) when no such scene exists; the current scene then stays.
    bool loadScene(const std::string& name);
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    // Loads now, in the middle of a frame (tests and start-up).
    bool loadSceneNow(const std::string& name);
    // Adds a scene's objects beside those loaded, now; the active scene stays.
    bool loadSceneAdditiveNow(const std::string& name);
    // The scene a root was loaded from; empty for objects made by code.
    std::string sceneOf(const SceneObject* root) const;
    const std::string& activeSceneName() const { return active_; }
    // Counts scene activations (a reload of the same scene counts too).
    uint64_t activations() const { return activations_; }
    static bool sceneExists(const Resources& resources, const std::string& name);
    // Names of the scenes under the content folder, sorted.
    static std::vector<std::string> sceneNames(const Resources& resources);
    // Frames an asynchronous load spends building objects per top-level object batch.
    int objectsPerFrame = 4;

    static void addProperty(const std::string& key, ScenePropertyReader reader);

    // Raised once a scene's objects are in this world, before any of them has started. The
    // world's state that must not outlive a fight resets here.
    using Activated = Event<World&, const std::string&>;
    Activated& sceneActivated() { return sceneActivated_; }
    // Raised when a scene is about to replace this world's current one, before the old scene's
    // objects go: what survives the load can put itself in order for the next scene.
    Activated& sceneReplacing() { return sceneReplacing_; }

private:
    struct Staged;
    std::unique_ptr<Staged> stage(const std::string& name);
    std::unique_ptr<Staged> buildAll(const std::string& name, bool additive = false);
    void activate(Staged& s);
    void advance(Staged& s);

    Activated sceneActivated_, sceneReplacing_;
    std::string active_;
    std::vector<std::pair<Ref<SceneObject>, std::string>> origins_;
    uint64_t activations_ = 0;
    std::unique_ptr<Staged> pendingSync_;
    std::string pendingSyncName_;
    std::unique_ptr<Staged> async_;
    std::shared_ptr<SceneLoad> asyncOp_;
};

template <class Unused = void> struct SceneProperty {
    SceneProperty(const char* key, ScenePropertyReader reader) {
        SceneManager::addProperty(key, std::move(reader));
    }
};

} // namespace eng
