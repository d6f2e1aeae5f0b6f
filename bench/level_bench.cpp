// A whole headless fight of level 1, one frame of it and the draw lists it builds, the load of
// the fight scene "1" with level 1's content, and LevelLoad: a fight started as the game starts it,
// through its first frame (the row scripts/bench prints).
// The fight walks the fighter right through every wave to the level-complete screen; each enemy
// that comes within reach is finished through its health. The fight reports simulated seconds
// per wall second ("sim_per_wall").
//
//   build/release/bench/level_bench
//   FISTLINE_BENCH_SCENE=Name loads that scene in LevelLoad instead of level 1 and SandboxEnemies.
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/render/render_system.h"
#include "engine/scene/context.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_ai.h"
#include "game/input/input_manager.h"

#include <benchmark/benchmark.h>

#include <glm/geometric.hpp>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace Fistline;

std::unique_ptr<eng::World> levelOne() {
    auto world = std::make_unique<eng::World>(eng::WorldOptions{1, 60});
    GlobalGameData::CurrentLevel = "1";
    eng::SceneManager::of(*world).loadSceneNow("1");
    return world;
}

// Frames until the level-complete screen, or a cap of 90 s.
int fight(eng::World& w) {
    bool done = false;
    auto sub = GameEvents::log().subscribe([&](const std::string& kind, const GameEvents::Fields& f) {
        done |= kind == "screen" && f["name"] == "LevelComplete";
    });
    int frames = 0;
    for (; frames < 60 * 90 && !done; ++frames) {
        w.step();
        eng::SceneObject* fighter = w.findWithTag("Player");
        if (!fighter) continue;
        InputManager::onInputEvent.raise({1.f, 0.f});
        for (EnemyAI* e : w.findObjectsOfType<EnemyAI>()) {
            auto* hp = e->object().getComponent<HealthSystem>();
            if (hp && hp->CurrentHp > 0 &&
                glm::length(e->transform().position() - fighter->transform().position()) < 2.5f)
                hp->SubstractHealth(100);
        }
    }
    return frames;
}

void BM_LevelOneFight(benchmark::State& state) {
    double simulated = 0, wall = 0;
    int frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = levelOne();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        frames = fight(*w);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += w->time().realtimeSinceStartup;
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["sim_per_wall"] = wall > 0 ? simulated / wall : 0;
}
BENCHMARK(BM_LevelOneFight)->Unit(benchmark::kMillisecond);

// One frame of level 1 with its first wave fighting the standing fighter, and the two lists a
// frame builds for drawing: the in-game UI's (every screen of its template is in the scene) and
// the meshes'. Costs per frame, as the fight pays them.
void BM_LevelOneFrame(benchmark::State& state) {
    auto w = levelOne();
    for (int i = 0; i < 120; ++i)
        w->step(); // the wave is out and walking in; 600 frames are measured
    for (auto _ : state)
        w->step();
}
BENCHMARK(BM_LevelOneFrame)->Iterations(600)->Unit(benchmark::kMicrosecond);

void BM_LevelOneUiDrawList(benchmark::State& state) {
    auto w = levelOne();
    w->step();
    eng::UiDrawList list;
    for (auto _ : state) {
        w->system<eng::UISystem>().buildDrawList(list);
        benchmark::DoNotOptimize(list.items.data());
    }
    state.counters["items"] = static_cast<double>(list.items.size());
}
BENCHMARK(BM_LevelOneUiDrawList)->Unit(benchmark::kMicrosecond);

void BM_LevelOneMeshList(benchmark::State& state) {
    auto w = levelOne();
    w->step();
    auto& rs = w->system<eng::RenderSystem>();
    rs.lastDrawList(); // someone looks: every render builds the list
    for (auto _ : state)
        rs.render();
}
BENCHMARK(BM_LevelOneMeshList)->Unit(benchmark::kMicrosecond);

void BM_LoadFightSceneLevelOne(benchmark::State& state) {
    for (auto _ : state) {
        auto w = std::make_unique<eng::World>(eng::WorldOptions{1, 60});
        GlobalGameData::CurrentLevel = "1";
        benchmark::DoNotOptimize(eng::SceneManager::of(*w).loadSceneNow("1"));
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFightSceneLevelOne)->Unit(benchmark::kMillisecond);

// A fight as a session starts it: level N (empty: a plain scene) with the first fighter, the
// scene loaded in a fresh world and through its first frame. Warm: one session for all of them,
// so the resource cache stays warm between fights as it does in the game. Cold: a fresh session
// each time, the first fight of a game (the fighter chosen before it is not timed). Tearing down
// is not timed.
void LevelLoad(benchmark::State& state, const std::string& scene, const std::string& level, bool cold) {
    eng::Trace::Capture quiet;
    auto session = std::make_unique<eng::Context>();
    if (!eng::SceneManager::sceneExists(eng::Resources::of(*session), scene)) {
        state.SkipWithError(("no scene \"" + scene + "\"").c_str());
        return;
    }
    // The choices hold the session's fighter: cleared before the session goes, on every way out.
    struct Choices {
        Choices() { GlobalGameData::reset(); }
        ~Choices() { GlobalGameData::reset(); }
    } choices;
    auto choose = [&] {
        if (level.empty()) return;
        GlobalGameData::CurrentLevel = level;
        GlobalGameData::Player1Prefab = eng::Resources::of(*session).load<eng::Template>("Fighters/Fighter1");
        GlobalGameData::gamestarted = true;
    };
    choose();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            GlobalGameData::reset();
            session = std::make_unique<eng::Context>();
            choose();
            state.ResumeTiming();
        }
        auto world = std::make_unique<eng::World>(*session, eng::WorldOptions{1, 60});
        if (!eng::SceneManager::of(*world).loadSceneNow(scene)) {
            state.SkipWithError(("cannot load \"" + scene + "\"").c_str());
            return;
        }
        world->step();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetLabel((level.empty() ? scene : "level " + level) + (cold ? ", cold" : ", warm"));
    GlobalGameData::reset();
}

void registerLevelLoads() {
    auto add = [](std::string name, std::string scene, std::string level) {
        for (bool cold : {true, false})
            benchmark::RegisterBenchmark(
                (name + (cold ? "/cold" : "/warm")).c_str(),
                [scene, level, cold](benchmark::State& s) { LevelLoad(s, scene, level, cold); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
    };
    if (const char* s = std::getenv("FISTLINE_BENCH_SCENE")) {
        add("LevelLoad/scene", s, "");
        return;
    }
    add("LevelLoad/level1", "1", "1");
    add("LevelLoad/SandboxEnemies", "SandboxEnemies", "");
}

} // namespace

int main(int argc, char** argv) {
    registerLevelLoads();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
