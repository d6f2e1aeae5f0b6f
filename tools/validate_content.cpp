// Loads every file under a content folder with the game's own loaders and lists every error.
#include "engine/ads/ads_config.h"
#include "engine/content/load_context.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/progress.h"
#include "game/level/level_content.h"
#include "game/ui/game_services.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;

namespace {
// Scenes that references in this document name ({"ref": ..., "scene": "Menu"}).
void namedScenes(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (j.contains("scene") && j["scene"].is_string() &&
            (j.contains("ref") || j.contains("type") || j.contains("tag")))
            out.insert(j["scene"].get<std::string>());
        for (auto& [_, v] : j.items())
            namedScenes(v, out);
    } else if (j.is_array()) {
        for (auto& v : j)
            namedScenes(v, out);
    }
}
} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Validate Fistline content"};
    std::string root = FISTLINE_CONTENT_DIR;
    app.add_option("root", root, "content folder");
    CLI11_PARSE(app, argc, argv);
    if (!fs::is_directory(root)) {
        std::fprintf(stderr, "validate_content: %s is not a folder\n", root.c_str());
        return 2;
    }
    eng::Context session;
    Fistline::installGameServices(session);
    eng::Resources& resources = eng::Resources::of(session);
    resources.setContentRoot(root);
    // Scenes that bring the ads manager need the build's advertising ids, as the game has them.
    if (auto ads = resources.resolve("Settings/Ads", ".json")) {
        eng::AdsConfig config = eng::loadAdsConfig(*ads);
        Fistline::LumoxAdsManager::adNetworkAppKey(session) = config.appKey;
        Fistline::LumoxAdsManager::secondNetworkAppId(session) = config.secondNetworkAppId;
    }
    int files = 0, bad = 0;
    std::vector<fs::path> paths;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    for (auto& p : paths) {
        ++files;
        eng::Trace::Capture cap;
        bool ok = true;
        auto rel = fs::relative(p, root);
        std::string ext = p.extension().string();
        if (ext == ".json") {
            auto top = *rel.begin();
            if (top == "Scenes") {
                eng::World w(session);
                auto& sm = eng::SceneManager::of(w);
                // The scenes it refers to are loaded first and kept, as they would be in the game.
                eng::LoadContext scan(p.string(), &resources);
                std::set<std::string> others;
                if (auto doc = eng::Resources::readJson(p, scan)) namedScenes(*doc, others);
                for (auto& other : others)
                    if (eng::SceneManager::sceneExists(resources, other) && sm.loadSceneAdditiveNow(other))
                        for (eng::SceneObject* r : w.roots())
                            w.dontDestroyOnLoad(r);
                ok = sm.loadSceneNow(rel.lexically_relative("Scenes").replace_extension().string());
            } else if (top == "Resources") {
                auto res = rel.lexically_relative("Resources").replace_extension().string();
                eng::LoadContext c(p.string(), &resources);
                if (auto doc = eng::Resources::readJson(p, c)) {
                    const eng::Resources::Kind* kind = nullptr;
                    eng::Resources::loadDocument(*doc, c, &kind);
                    // Load it once more through its path, as the game would (references, caching).
                    if (c.ok() && kind) ok = resources.loadErased(res, kind->type, nullptr) != nullptr;
                }
                c.traceErrors();
                ok = ok && c.ok();
            } else {
                std::fprintf(stdout, "%s: not under Scenes/ or Resources/\n", rel.c_str());
                ok = false;
            }
        }
        // One line per error; a file refused without one still gets a line.
        // A resource is read twice (as a document, then by path), so an error may come twice.
        bool said = false;
        std::set<std::string> printed;
        for (auto& l : cap.lines())
            if (l.level == eng::TraceLevel::Error || l.level == eng::TraceLevel::Warning) {
                if (printed.insert(l.text).second) std::fprintf(stdout, "%s\n", l.text.c_str());
                ok = false;
                said = true;
            }
        if (!ok) {
            ++bad;
            if (!said) std::fprintf(stdout, "FAILED %s\n", rel.c_str());
        }
    }
    // The levels load their waves, items, scenery and colliders by path, as templates: a file there
    // of another kind would pass above and leave a level without them.
    std::set<std::string> levelPaths;
    for (bool tournament : {false, true})
        for (int n = 1;
             n <= (tournament ? Fistline::Progress::kTournamentStages : Fistline::Progress::kLevels); ++n) {
            const auto content = Fistline::LevelContent::forLevel(std::to_string(n), tournament);
            for (const std::string& path : {content.waves, content.items, content.colliders,
                                            content.environment ? content.environment->path : std::string()})
                if (!path.empty()) levelPaths.insert(path);
        }
    for (const std::string& path : levelPaths) {
        auto file = resources.resolve(path, ".json");
        std::error_code ec;
        if (!file || !fs::exists(*file, ec)) continue; // a level without it is the levels test's to find
        eng::LoadContext c(file->string(), &resources);
        if (!resources.loadErased(path, typeid(eng::Template), &c)) {
            std::fprintf(stdout, "%s\n",
                         eng::LoadError{file->string(), "", "a level loads it as a template, which it is not"}
                             .text()
                             .c_str());
            ++bad;
        }
    }
    std::fprintf(stdout, "%d files checked, %d with errors\n", files, bad);
    return bad ? 1 : 0;
}
