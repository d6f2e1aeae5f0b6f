/*
 * Builds a fight when its scene awakes: picks a fighter, counts the fight, then copies in the
 * level's parts. awake chooses the template and loadPlayer does the rest, taking the level text
 * and tournament flag from GlobalGameData, the start offset from spawnOffset and the paths from
 * LevelContent. A part that cannot be found is logged and skipped, so the others still load.
 * checkLoaded tests such paths for each number the offset list covers.
 */
#include "game/level/player_spawn_point.h"

#include "engine/content/load_context.h"
#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/progress.h"
#include "game/level/content_loading.h"
#include "game/level/level_content.h"

#include <charconv>
#include <filesystem>

namespace Fistline {

// A fighter held in GlobalGameData wins over the template set on the component. With neither,
// loadPlayer does not run, so no fight is counted and no level content appears.
void PlayerSpawnPoint::awake() {
    if (GlobalGameData::of(*world()).Player1Prefab)
        loadPlayer(*GlobalGameData::of(*world()).Player1Prefab);
    else if (defaultPlayerTemplate)
        loadPlayer(*defaultPlayerTemplate);
    else
        eng::traceError("Please assign a default player template to the PlayerSpawnPoint {}", name());
}

eng::Vec3 PlayerSpawnPoint::spawnOffset(const std::string& level) const {
    int n = 0;
    // The whole text has to be consumed: "12a" stops early and an empty text is an error, so both
    // end in the zero offset. "07" parses as 7 and takes element 6, although LevelContent keeps
    // the leading zero in its paths.
    auto [end, ec] = std::from_chars(level.data(), level.data() + level.size(), n);
    // The n < 1 test is what keeps out 0, which would pass the size test and then index far
    // outside the list as n - 1.
    if (ec != std::errc() || end != level.data() + level.size() || n < 1 ||
        static_cast<size_t>(n) > spawnPostion.size()) {
        eng::Trace::log(eng::TraceLevel::Debug,
                        fmt::format("no spawn offset for level \"{}\" ({} listed); using (0, 0, 0)", level,
                                    spawnPostion.size()));
        return {0, 0, 0};
    }
    return spawnPostion[static_cast<size_t>(n - 1)];
}

void PlayerSpawnPoint::loadPlayer(const eng::Template& playerTemplate) {
    eng::World& w = *world();
    // Counted and saved before anything is created, so the stored total already includes this
    // fight while the level loads.
    const int fights = Progress::fightStarted(w);
    Progress::save(w);
    eng::Trace::log(eng::TraceLevel::Debug, fmt::format("TotalFightPlayed: {}", fights));

    const std::string& level = GlobalGameData::of(*world()).CurrentLevel;
    const bool tournament = GlobalGameData::of(*world()).Tournament;
    // A template without a root creates no fighter, but the level's parts are still loaded. The
    // offset is added to this object's position: at (1, 0, 0) with offset (2, 0, 0) the fighter
    // starts at (3, 0, 0).
    if (playerTemplate.root)
        w.instantiate(playerTemplate, transform().position() + spawnOffset(level),
                      playerTemplate.root->transform().localRotation());
    eng::Trace::log(eng::TraceLevel::Debug, fmt::format("player: {}", playerTemplate.name()));
    eng::Trace::log(eng::TraceLevel::Debug,
                    fmt::format("scene: {}", eng::SceneManager::of(w).activeSceneName()));
    eng::Trace::log(eng::TraceLevel::Debug, fmt::format("level: {}", level));

    LevelContent content = LevelContent::forLevel(level, tournament);
    auto place = [&](const std::string& path, eng::Vec3 at, std::optional<eng::Quat> rotation = std::nullopt,
                     std::optional<eng::Vec3> scale = std::nullopt) {
        if (auto t = requestTemplate(w, path, name())) copyTemplate(w, *t, at, rotation, scale);
    };
    place(content.waves, LevelContent::kWavesPosition);
    place(content.items, {0, 0, 0});
    if (content.environment)
        place(content.environment->path, content.environment->position, content.environment->rotation,
              content.environment->scale);
    place(content.colliders, {0, 0, 0});
    if (content.sky) {
        auto sky = eng::Resources::of(w).load<eng::Material>(*content.sky);
        // The load event is raised whether or not the sky was found; the sky event follows only
        // once it has been applied.
        reportLoad(*world(), *content.sky, sky != nullptr);
        if (sky) {
            eng::RenderSettings::of(w).setSky(sky);
            GameEvents::raise(world(), "sky", {{"name", *content.sky}});
        } else {
            eng::trace("{}: sky \"{}\" not found; the scene keeps its own", name(), *content.sky);
        }
    }
}

void PlayerSpawnPoint::checkLoaded(eng::LoadContext& c) const {
    eng::Resources* resources = c.resources();
    if (!resources) return; // no session to look the templates up in
    // Tests only that the path resolves to a regular file; the file is not opened or parsed here.
    auto missing = [resources](const std::string& path) {
        auto file = resources->resolve(path, ".json");
        return !file || !std::filesystem::is_regular_file(*file);
    };
    auto s = c.at("spawnPostion");
    for (size_t i = 0; i < spawnPostion.size(); ++i) {
        auto si = c.at(i);
        // Entry i stands for number i + 1, so a list of 12 checks levels 1 to 12 and stages 1 to
        // 10.
        const std::string n = std::to_string(i + 1);
        for (bool tournament : {false, true}) {
            if (tournament && i >= kTournamentStages) continue;
            // The paths come from the same function that loadPlayer uses, so a change to its
            // tables reaches the check as well.
            LevelContent l = LevelContent::forLevel(n, tournament);
            std::vector<std::string> paths = {l.waves, l.items, l.colliders};
            if (l.environment) paths.push_back(l.environment->path);
            if (l.sky) paths.push_back(*l.sky);
            for (const auto& p : paths)
                if (missing(p))
                    c.error(fmt::format("{} {} has no \"{}\" in the content", tournament ? "stage" : "level",
                                        n, p));
        }
    }
}

void PlayerSpawnPoint::reflect(eng::Reflect<PlayerSpawnPoint>& r) {
    r.field("defaultPlayerTemplate", &PlayerSpawnPoint::defaultPlayerTemplate)
        .field("spawnPostion", &PlayerSpawnPoint::spawnPostion);
}

static eng::Registration<PlayerSpawnPoint> regPlayerSpawnPoint("PlayerSpawnPoint");

} // namespace Fistline
