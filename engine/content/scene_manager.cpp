/*
 * Builds a scene's objects apart from the world and moves them in only once everything has loaded
 * without errors, so a broken scene leaves the current one in place. stage() reads the document
 * and its properties, advance() builds objects in batches and links their references, and
 * activate() hands the roots to the world. The synchronous loads run the first two steps at once
 * through buildAll(), while loadSceneAsync() leaves advance() to frameStart(), one batch a frame.
 * A Staged carries the state between the steps and serves one activation.
 */
#include "engine/content/scene_manager.h"

#include "engine/content/codec.h"
#include "engine/content/object_loader.h"
#include "engine/content/outside_refs.h"
#include "engine/content/resources.h"
#include "engine/scene/trace.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>

namespace eng {
using json = nlohmann::json;

namespace {
std::map<std::string, ScenePropertyReader>& properties() {
    static std::map<std::string, ScenePropertyReader> p;
    return p;
}
} // namespace

// It owns its roots until activate() passes them on, so dropping it also destroys what was built.
// ctx lives as long as it does, because errors may gather over several frames.
struct SceneManager::Staged {
    std::string name;
    std::string file;
    json doc;
    size_t next = 0; // next top-level object to build
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<std::function<void(World&)>> appliers;
    std::unique_ptr<LoadContext> ctx;
    bool built = false;
    bool failed = false;
    bool additive = false;
};

SceneManager::SceneManager(World& w) : System(w) {}
// Defined here, where Staged is complete: the unique_ptr members could not delete it from the
// header.
SceneManager::~SceneManager() = default;

void SceneManager::addProperty(const std::string& key, ScenePropertyReader reader) {
    // A later reader for the same key replaces the earlier one, unlike Resources::addKind(), which
    // keeps the first.
    properties()[key] = std::move(reader);
}

bool SceneManager::sceneExists(const Resources& resources, const std::string& name) {
    auto file = resources.resolve(name, ".json", "Scenes");
    return file && std::filesystem::exists(*file);
}

std::vector<std::string> SceneManager::sceneNames(const Resources& resources) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    for (const fs::path& root : {resources.contentRoot(), resources.overlayRoot()}) {
        // Without an overlay the path is empty, and joined with "Scenes" it would search the
        // working directory.
        if (root.empty()) continue;
        std::error_code ec;
        fs::path dir = root / "Scenes";
        for (auto it = fs::recursive_directory_iterator(dir, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".json" && it->is_regular_file(ec))
                out.push_back(it->path().lexically_relative(dir).replace_extension().generic_string());
    }
    // A scene present in both roots was added twice; unique() drops only neighbours, so the sort
    // must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Null means that there is no such file, which is already traced. Otherwise a Staged comes back
// even on failure, with failed set and its errors left in ctx for the caller to trace.
std::unique_ptr<SceneManager::Staged> SceneManager::stage(const std::string& name) {
    Resources& resources = Resources::of(world());
    auto file = resources.resolve(name, ".json", "Scenes");
    if (!file || !std::filesystem::exists(*file)) {
        traceError("scene \"{}\" not found", name);
        return nullptr;
    }
    auto s = std::make_unique<Staged>();
    s->name = name;
    s->file = file->string();
    s->ctx = std::make_unique<LoadContext>(s->file, &resources);
    auto doc = Resources::readJson(*file, *s->ctx);
    if (!doc) {
        s->failed = true;
        return s;
    }
    s->doc = std::move(*doc);
    auto& c = *s->ctx;
    // The object test comes first because value() throws on any other JSON type.
    if (!s->doc.is_object() || s->doc.value("kind", "") != "scene") {
        c.error("the document is not a scene");
        s->failed = true;
        return s;
    }
    rejectUnknownKeys(s->doc, {"kind", "objects", "properties"}, c);
    if (s->doc.contains("properties")) {
        auto sc = c.at("properties");
        auto& props = s->doc["properties"];
        if (!props.is_object())
            c.error("expected an object");
        else
            for (auto& [k, v] : props.items()) {
                auto sk = c.at(k);
                auto it = properties().find(k);
                if (it == properties().end()) {
                    c.error(fmt::format("unknown scene property \"{}\"", k));
                    continue;
                }
                // An empty function is not kept, since calling it at activation would throw.
                if (auto apply = it->second(v, c)) s->appliers.push_back(std::move(apply));
            }
    }
    if (!s->doc.contains("objects") || !s->doc["objects"].is_array()) {
        auto sc = c.at("objects");
        c.error("a scene needs an array of objects");
    }
    // Tested last, so that one attempt gathers the errors of the properties and of the object list
    // together.
    if (!c.ok()) s->failed = true;
    return s;
}

void SceneManager::advance(Staged& s) {
    if (s.failed || s.built) return;
    auto& list = s.doc["objects"];
    auto& c = *s.ctx;
    auto sc = c.at("objects");
    // With 10 objects and batches of 4, next goes to 4, 8 and 10. The max() keeps a zero or
    // negative setting from making buildAll() loop for ever.
    size_t end = std::min(list.size(), s.next + static_cast<size_t>(std::max(1, objectsPerFrame)));
    for (; s.next < end; ++s.next) {
        auto si = c.at(s.next);
        if (auto o = buildObject(list[s.next], c)) s.roots.push_back(std::move(o));
    }
    // References wait until all objects exist, since one may point to an object later in the list.
    // An empty list gets here on the first call.
    if (s.next >= list.size()) {
        std::vector<SceneObject*> raw;
        for (auto& r : s.roots)
            raw.push_back(r.get());
        // What stays loaded beside this scene: survivors, or everything when it is added.
        auto outside = TemplateOutsideRefs::rootsOf(world());
        // activate() clears the current scene before these objects arrive, so a link to a root
        // that does not survive would lead to an object already gone.
        if (!s.additive) std::erase_if(outside, [](auto& o) { return !o.survives; });
        c.resolve(nullptr, raw, outside);
        s.built = true;
    }
    // Tested after the whole batch, so its other objects report their errors too. A scene can be
    // both built and failed, so callers must test failed.
    if (!c.ok()) s.failed = true;
}

void SceneManager::activate(Staged& s) {
    World& w = world();
    if (!s.additive) {
        sceneReplacing().raise(w, s.name);
        w.clearScene();
        active_ = s.name;
        ++activations_;
        // Properties of an added scene are checked in stage() but not applied: the active scene's
        // settings stay.
        for (auto& apply : s.appliers)
            apply(w);
    }
    // Done after clearScene(), so that the entries of roots it removed are dropped as well.
    std::erase_if(origins_, [](auto& o) { return !o.first; });
    for (auto& r : s.roots)
        origins_.emplace_back(w.adopt(std::move(r)), s.name);
    s.roots.clear();
    trace("scene \"{}\" loaded", s.name);
    sceneActivated().raise(w, s.name);
}

std::string SceneManager::sceneOf(const SceneObject* root) const {
    for (auto& [r, name] : origins_)
        if (r.get() == root) return name;
    return {};
}

bool SceneManager::loadSceneAdditiveNow(const std::string& name) {
    auto s = buildAll(name, true);
    if (s) activate(*s);
    return s != nullptr;
}

std::unique_ptr<SceneManager::Staged> SceneManager::buildAll(const std::string& name, bool additive) {
    auto s = stage(name);
    if (!s) return nullptr;
    s->additive = additive;
    while (!s->failed && !s->built)
        advance(*s);
    if (s->failed) {
        s->ctx->traceErrors();
        return nullptr;
    }
    return s;
}

bool SceneManager::loadSceneNow(const std::string& name) {
    auto s = buildAll(name);
    if (s) activate(*s);
    return s != nullptr;
}

// The scene is fully built before this returns; only activation waits for frameStart(). A second
// call before then replaces the waiting scene, while a failed one leaves it waiting.
bool SceneManager::loadScene(const std::string& name) {
    auto s = buildAll(name);
    if (!s) return false;
    pendingSync_ = std::move(s);
    return true;
}

std::shared_ptr<SceneLoad> SceneManager::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoad>();
    op->name_ = name;
    auto s = stage(name);
    // The caller gets a handle even on failure, already done and failed. Returning here, before
    // the replacement below, lets a load in progress go on.
    if (!s || s->failed) {
        if (s) s->ctx->traceErrors();
        op->failed_ = true;
        op->done_ = true;
        return op;
    }
    // A newer request replaces one still in progress.
    if (asyncOp_ && !asyncOp_->done_) {
        asyncOp_->failed_ = true;
        asyncOp_->done_ = true;
    }
    async_ = std::move(s);
    asyncOp_ = op;
    return op;
}

void SceneManager::frameStart() {
    if (pendingSync_) {
        // Moved out first, so that a handler calling loadScene() during activation fills an empty
        // slot for the next frame instead of destroying the scene in use.
        auto s = std::move(pendingSync_);
        activate(*s);
    }
    if (async_) {
        Staged& s = *async_;
        if (!s.built && !s.failed) {
            advance(s);
            size_t total = std::max<size_t>(1, s.doc["objects"].size());
            // For 10 objects in batches of 4 this reads 0.36, then 0.72, then 0.9 once built.
            asyncOp_->progress_ =
                s.built ? 0.9f : 0.9f * static_cast<float>(s.next) / static_cast<float>(total);
        }
        if (s.failed) {
            s.ctx->traceErrors();
            asyncOp_->failed_ = true;
            asyncOp_->done_ = true;
            async_.reset();
        } else if (s.built && asyncOp_->allowActivation) {
            // This can follow in the same frame as the last batch. While activation is held back,
            // later frames skip the building and test only the flag.
            activate(s);
            asyncOp_->progress_ = 1;
            asyncOp_->done_ = true;
            async_.reset();
        }
    }
}

} // namespace eng
