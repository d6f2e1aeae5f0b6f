// Cost of advancing animators by one frame: 500 models on the shared 20-bone humanoid rig, each
// playing a looping clip that keys every bone, with events and root motion, half of them in a
// cross-fade (two poses sampled and blended).
#include "engine/anim/animator.h"
#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using eng::json;

// Target for the clips' events: they name "Step", which reflect() exposes under that name.
class Receiver : public eng::Component {
public:
    int steps = 0;
    void Step() { ++steps; }
    static void reflect(eng::Reflect<Receiver>& r) { r.method("Step", &Receiver::Step); }
};
static eng::Registration<Receiver> receiverReg("AnimBenchReceiver");

// Lists every object below root depth first, parents before children, as slash-joined paths. The
// root itself is left out: a child A holding B gives "A", then "A/B".
std::vector<std::string> bonePaths(const eng::SceneObject& root) {
    std::vector<std::string> out;
    // The lambda takes itself as a parameter because it cannot call itself by its own name while
    // its type is being deduced.
    auto walk = [&](auto& self, const eng::SceneObject& o, const std::string& prefix) -> void {
        for (auto& ch : o.children()) {
            std::string p = prefix.empty() ? ch->name : prefix + "/" + ch->name;
            out.push_back(p);
            self(self, *ch, p);
        }
    };
    walk(walk, root, "");
    return out;
}

// Builds a looping clip with one track per bone path. With length 1 and swing 20, each bone turns
// to (20, 10, 0) at 0.5 and is back at zero at 1, so the rotation has no jump where the loop
// restarts. The event falls at 0.5, and root motion covers 1 along z per loop.
json clipFor(const std::vector<std::string>& bones, float length, float swing) {
    json tracks = json::array();
    for (auto& b : bones)
        tracks.push_back(
            {{"bone", b},
             {"interpolation", "smooth"},
             {"rotation", {{0, {0, 0, 0}}, {length / 2, {swing, swing / 2, 0}}, {length, {0, 0, 0}}}},
             {"position", {{0, {0, 0, 0}}, {length, {0, 0.01, 0}}}}});
    return {{"length", length},
            {"loop", true},
            {"tracks", tracks},
            {"events", {{{"time", length / 2}, {"method", "Step"}}}},
            {"rootMotion", {{0, {0, 0, 0}}, {length, {0, 0, 1}}}}};
}

// The animators sit on objects of world, so the pointers are usable only while it lives.
struct Scene {
    std::unique_ptr<eng::World> world;
    std::vector<eng::Animator*> animators;
};

Scene build(int count) {
    Scene s;
    s.world = std::make_unique<eng::World>(eng::WorldOptions{1, 60});
    eng::Resources& resources = eng::Resources::of(*s.world);
    auto rig = resources.load<eng::Template>("Rigs/Humanoid");
    if (!rig) throw std::runtime_error("no Rigs/Humanoid");
    auto bones = bonePaths(*rig->root);
    // Only Idle has a transition, so an animator with Move set goes to Walk and has no way back.
    json doc = {
        {"parameters", {{"Move", "bool"}}},
        {"states",
         {{{"name", "Idle"},
           {"clip", clipFor(bones, 1.0f, 20)},
           {"transitions",
            {{{"to", "Walk"}, {"when", json::array({json::array({"Move", true})})}, {"fade", 1000}}}}},
          {{"name", "Walk"}, {"clip", clipFor(bones, 0.8f, 40)}}}}};
    eng::LoadContext c = resources.loadContext("bench");
    auto ctl = eng::AnimController::read(doc, c);
    if (!ctl) throw std::runtime_error(c.errors().front().text());
    // Every animator shares the one controller. Odd indexes get Move, so a count of 500 puts 250
    // in the fade.
    for (int i = 0; i < count; ++i) {
        eng::SceneObject* o = s.world->instantiate(*rig);
        o->addComponent<Receiver>();
        auto* a = o->addComponent<eng::Animator>();
        a->controller = ctl;
        a->applyRootMotion = true;
        // Half of them stay in a very long cross-fade.
        if (i % 2) a->setBool("Move", true);
        s.animators.push_back(a);
    }
    s.world->runFrames(2); // started, bound, fades begun
    return s;
}

// Calls the animation system directly, so the rest of a world frame stays out of the timing, as
// does building the scene.
void BM_AdvanceAnimators(benchmark::State& state) {
    int count = static_cast<int>(state.range(0));
    Scene s = build(count);
    auto& system = s.world->system<eng::AnimationSystem>();
    for (auto _ : state)
        system.animate(1 / 60.f);
    state.SetItemsProcessed(state.iterations() * count);
    // The two flags together turn the count into time per animator: 500 animators advanced in 1 ms
    // per iteration give 2 µs.
    state.counters["per_animator"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bones"] = static_cast<double>(s.animators.front()->controller->bones.size());
}
BENCHMARK(BM_AdvanceAnimators)->Arg(500)->Unit(benchmark::kMicrosecond);

// Game code sets parameters by name every frame.
void BM_SetParametersByName(benchmark::State& state) {
    Scene s = build(500);
    float v = 0;
    for (auto _ : state) {
        // Writes back the value just read, so the parameters stay as build() left them while each
        // pass still pays for a read and a write by name.
        for (auto* a : s.animators)
            a->setBool("Move", a->getBool("Move"));
        v += 1;
    }
    benchmark::DoNotOptimize(v);
    // One item is one animator's read and write together.
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_SetParametersByName)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
