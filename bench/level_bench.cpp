// Loading a fight scene: every object built from content, activated and through its first frame,
// in a fresh world each time (the resource cache kept, as it is between fights).
//
//   build/release/bench/level_bench
//   FISTLINE_BENCH_SCENE=Name picks the scene (default "SandboxEnemies").
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/context.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_manager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::string sceneName() {
    if (const char* s = std::getenv("FISTLINE_BENCH_SCENE")) return s;
    return "SandboxEnemies";
}

void LevelLoad(benchmark::State& state) {
    const std::string scene = sceneName();
    eng::Trace::Capture quiet;
    // One session: its resource cache stays warm between fights, as in the game.
    eng::Context session;
    if (!eng::SceneManager::sceneExists(eng::Resources::of(session), scene)) {
        state.SkipWithError(("no scene \"" + scene + "\"").c_str());
        return;
    }
    for (auto _ : state) {
        Fistline::EnemyManager::reset();
        auto world = std::make_unique<eng::World>(session, eng::WorldOptions{1, 60});
        if (!eng::SceneManager::of(*world).loadSceneNow(scene)) {
            state.SkipWithError(("cannot load \"" + scene + "\"").c_str());
            return;
        }
        world->step();
        state.PauseTiming(); // tearing down is not loading
        world.reset();
        state.ResumeTiming();
    }
    state.SetLabel(scene);
}

BENCHMARK(LevelLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
