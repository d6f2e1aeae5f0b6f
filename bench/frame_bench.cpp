// The CPU cost of one frame of a scene, headless (null drawing and sound) and in a window (GL
// drawing of the scene, its UI and adverts, and the swap), side by side. The window needs a
// display: with none set, the benchmark starts a virtual one (Xvfb) itself; where none can be had
// the window rows report the reason instead.
//
//   build/release/bench/frame_bench [--benchmark_filter=Window]
//   FISTLINE_BENCH_SCENE=Name picks the scene (default "Sandbox").
#include "tests/support/xvfb.h"

#include "engine/ads/ads_pump.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/window.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_system.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"
#include "game/ui/game_services.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

std::string sceneName() {
    if (const char* s = std::getenv("FISTLINE_BENCH_SCENE")) return s;
    return "Sandbox";
}

// A session with saved progress in a scratch folder, as a run of the game has it.
struct Progress {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fistline-bench-" + std::to_string(getpid()));
    eng::Context session;
    Progress() { session.set<eng::KeyValueStore>(std::make_unique<eng::KeyValueStore>(dir)); }
    ~Progress() {
        eng::KeyValueStore::of(session).close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

std::unique_ptr<eng::World> openScene(benchmark::State& state, eng::Context& session,
                                      const std::string& scene) {
    Fistline::installGameServices(session);
    auto world = std::make_unique<eng::World>(session, eng::WorldOptions{1, 60});
    world->system<eng::AdsPump>();
    if (!eng::SceneManager::of(*world).loadSceneNow(scene)) {
        state.SkipWithError(("cannot load scene " + scene).c_str());
        return nullptr;
    }
    // Past the first frames' start-up work.
    for (int i = 0; i < 30; ++i)
        world->step();
    return world;
}

void FrameHeadless(benchmark::State& state) {
    Progress progress;
    std::string scene = sceneName();
    auto world = openScene(state, progress.session, scene);
    if (!world) return;
    for (auto _ : state)
        world->step();
    state.SetLabel(scene);
}

// The display for the window rows: the one given, else a virtual one of our own.
struct Display {
    fltest::VirtualDisplay virtualDisplay;
    std::string why;
    bool ok = false;
    Display() {
        const char* d = std::getenv("DISPLAY");
        if (d && *d) {
            ok = true;
            return;
        }
        ok = virtualDisplay.start(1280, 720);
        if (ok)
            setenv("DISPLAY", virtualDisplay.display().c_str(), 1);
        else
            why = virtualDisplay.why();
    }
};

Display& display() {
    static Display d;
    return d;
}

void FrameInWindow(benchmark::State& state) {
    if (!display().ok) {
        state.SkipWithError(("no display: " + display().why).c_str());
        return;
    }
    Progress progress;
    std::string err;
    eng::WindowOptions wo;
    wo.vsync = false; // the cost of a frame, not the display's pace
    wo.sound = false;
    wo.ignoreFocus = true;
    auto window = eng::Window::open(wo, &err);
    if (!window) {
        state.SkipWithError(err.c_str());
        return;
    }
    window->installBackends(progress.session);
    std::string scene = sceneName();
    {
        auto world = openScene(state, progress.session, scene);
        if (!world) return;
        window->attach(*world);
        for (auto _ : state) {
            window->pollEvents();
            world->step();
            window->drawOverlay();
            window->swap();
        }
        const auto& s = window->renderer().lastStats();
        state.counters["meshes"] = static_cast<double>(s.meshDraws);
        state.counters["ui_quads"] = static_cast<double>(s.uiQuads);
        window->detach();
    }
    state.SetLabel(scene + " " + std::to_string(window->width()) + "x" + std::to_string(window->height()));
}

// Process CPU time: the software rasteriser's threads count too.
BENCHMARK(FrameHeadless)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(FrameInWindow)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace

BENCHMARK_MAIN();
