// Frame-loop cost per object, and the cost of copying a 50-object template.
#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"

#include <benchmark/benchmark.h>

namespace {

struct Spinner : eng::Component {
    float angle = 0;
    int ticks = 0;
    eng::Ref<eng::SceneObject> target;
    void start() override { startRoutine(loop()); }
    void update() override { angle += world()->time().deltaTime; }
    eng::Routine loop() {
        for (;;) {
            co_await eng::nextFrame();
            ++ticks;
        }
    }
    static void reflect(eng::Reflect<Spinner>& r) {
        r.field("angle", &Spinner::angle).field("target", &Spinner::target);
    }
};
eng::Registration<Spinner> reg("BenchSpinner");

void FrameLoop(benchmark::State& state) {
    eng::World world;
    const auto n = state.range(0);
    for (int64_t i = 0; i < n; ++i)
        world.createObject("o")->addComponent<Spinner>();
    world.step(); // starts and first routine waits
    for (auto _ : state)
        world.step();
    state.counters["ns_per_object_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(n),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameLoop)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void CopyTemplate(benchmark::State& state) {
    eng::World world;
    auto root = std::make_unique<eng::SceneObject>("root");
    std::vector<eng::SceneObject*> nodes{root.get()};
    for (int i = 1; i < 50; ++i) {
        auto child = std::make_unique<eng::SceneObject>("bone" + std::to_string(i));
        child->addComponent<Spinner>()->target = nodes[static_cast<size_t>(i) / 2];
        eng::SceneObject* raw = child.get();
        nodes[static_cast<size_t>(i - 1) / 2]->adoptDetachedChild(std::move(child));
        nodes.push_back(raw);
    }
    eng::Template tmpl("bench", std::move(root));
    for (auto _ : state) {
        auto* copy = world.instantiate(tmpl, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
        benchmark::DoNotOptimize(copy);
        world.destroyImmediate(copy);
    }
}
BENCHMARK(CopyTemplate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
