// Frame-loop cost per object, the cost of copying a 50-object template, and scene loading by
// file size (which must stay linear).
#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A small component that costs something in both ways per frame, through update() and through a
// waiting routine. Its reflected fields let scene files set it; ticks is left out as it is only
// run state.
struct Spinner : eng::Component {
    float angle = 0;
    int ticks = 0;
    eng::Ref<eng::SceneObject> target;
    void start() override { startRoutine(loop()); }
    void update() override { angle += world()->time().deltaTime; }
    eng::Routine loop() {
        // Never ends by itself: it gives control back at each wait and goes on in a later frame.
        for (;;) {
            co_await eng::nextFrame();
            ++ticks;
        }
    }
    static void reflect(eng::Reflect<Spinner>& r) {
        r.field("angle", &Spinner::angle).field("target", &Spinner::target);
    }
};
// The name must match the "type" that writeScene() puts in its files.
eng::Registration<Spinner> reg("BenchSpinner");

void FrameLoop(benchmark::State& state) {
    eng::World world;
    const auto n = state.range(0);
    for (int64_t i = 0; i < n; ++i)
        world.createObject("o")->addComponent<Spinner>();
    // Done before timing, so the one-off cost of starting doesn't count as a frame.
    world.step(); // starts and first routine waits
    for (auto _ : state)
        world.step();
    // The inverted rate gives seconds per object and frame: 100 frames of 1,000 objects in 5 ms
    // give 50 ns.
    state.counters["ns_per_object_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A find by type and by tag in a world of N objects, of which one has what is looked for: the cost
// must not grow with N.
struct Sought : eng::Component {};
void FindByType(benchmark::State& state) {
    eng::World world;
    const auto n = state.range(0);
    // Starts at 1 because the sought object below is the last of the n.
    for (int64_t i = 1; i < n; ++i)
        world.createObject("o")->addComponent<Spinner>();
    eng::SceneObject* one = world.createObject("sought");
    one->addComponent<Sought>();
    one->tag = "Sought";
    world.step();
    // One iteration makes all three lookups, so the time shown is their sum.
    for (auto _ : state) {
        benchmark::DoNotOptimize(world.findObjectOfType<Sought>());
        benchmark::DoNotOptimize(world.findObjectsOfType<Sought>());
        benchmark::DoNotOptimize(world.findWithTag("Sought"));
    }
    state.counters["objects"] = static_cast<double>(n);
}
BENCHMARK(FindByType)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

void CopyTemplate(benchmark::State& state) {
    eng::World world;
    auto root = std::make_unique<eng::SceneObject>("root");
    std::vector<eng::SceneObject*> nodes{root.get()};
    for (int i = 1; i < 50; ++i) {
        auto child = std::make_unique<eng::SceneObject>("bone" + std::to_string(i));
        // References and parents both point to earlier nodes, so they exist already. For i = 4 the
        // target is node 2 and the parent node 1, which gives the copy links across branches to
        // carry over.
        child->addComponent<Spinner>()->target = nodes[static_cast<size_t>(i) / 2];
        // Taken before the move below empties child.
        eng::SceneObject* raw = child.get();
        nodes[static_cast<size_t>(i - 1) / 2]->adoptDetachedChild(std::move(child));
        nodes.push_back(raw);
    }
    eng::Template tmpl("bench", std::move(root));
    for (auto _ : state) {
        auto* copy = world.instantiate(tmpl, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
        benchmark::DoNotOptimize(copy);
        // Keeps copies from piling up in the world; its cost is part of the measured time.
        world.destroyImmediate(copy);
    }
}
BENCHMARK(CopyTemplate)->Unit(benchmark::kMicrosecond);

// A scene of about the given size: rows of objects with a child, a component and a reference to
// the object before them, as a long level would have.
std::filesystem::path writeScene(int64_t megabytes) {
    namespace fs = std::filesystem;
    // The process id keeps runs at the same time out of each other's files.
    fs::path root = fs::temp_directory_path() / ("fistline_scene_bench_" + std::to_string(::getpid()));
    fs::create_directories(root / "Scenes");
    std::ofstream out(root / "Scenes" / ("Big" + std::to_string(megabytes) + ".json"));
    out << "{\"kind\": \"scene\", \"objects\": [\n";
    const int64_t bytes = megabytes << 20;
    int64_t written = 0;
    for (int i = 0; written < bytes; ++i) {
        // Every row but the first refers to the child of the row before it, so the number of
        // references to resolve grows with the file.
        std::string o = "{\"name\": \"Row" + std::to_string(i) + "\", \"position\": [" + std::to_string(i) +
                        ", 0, 0], \"components\": [{\"type\": \"BenchSpinner\", \"angle\": 1.5" +
                        (i > 0 ? ", \"target\": {\"ref\": \"Row" + std::to_string(i - 1) + "/Child\"}" : "") +
                        "}], \"children\": [{\"name\": \"Child\", \"scale\": [1, 2, 1]}]}";
        if (i > 0) out << ",\n";
        out << o;
        // The 2 stands for the comma and line break between rows. Writing stops with the row that
        // reaches the size, so the file ends slightly above it.
        written += static_cast<int64_t>(o.size()) + 2;
    }
    out << "\n]}\n";
    return root;
}

void LoadScene(benchmark::State& state) {
    const int64_t mb = state.range(0);
    auto root = writeScene(mb);
    const std::string name = "Big" + std::to_string(mb);
    for (auto _ : state) {
        // A new world for each load, so nothing from the last one is reused; building and
        // destroying it is timed too.
        eng::World world;
        eng::Resources::of(world).setContentRoot(root);
        if (!eng::SceneManager::of(world).loadSceneNow(name)) state.SkipWithError("the scene did not load");
    }
    // Uses the nominal size, which the file exceeds by less than a row and its brackets.
    state.SetBytesProcessed(state.iterations() * (mb << 20));
    std::filesystem::remove_all(root);
}
// Sizes double, so with linear loading the time doubles too and the bytes per second stay level.
BENCHMARK(LoadScene)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
