// A brawler's per-unit physics work at 12, 50, 200 and 1,000 units. Each unit, each physics step:
// a ground capsule test, a wall sphere test, a drop ray, an attack-box overlap toward its target,
// then its velocity set. Measured two ways:
// - Layer: the queries straight through PhysicsWorld, then one step;
// - Frame: the full frame loop, one component per unit doing its queries in its fixedUpdate.
// Units stand in a crowd about as deep as it is wide at a fixed density, whatever their number, so
// each attack box meets the units ahead of it and beside it in depth at every count (and the cost
// per unit should not depend on how many there are), with a crate every ten units to make wall
// tests find something. The summary gives the median of the measured runs (the library's
// calibration runs left out).
//
//   build/release/bench/brawl_bench [--benchmark_filter=Layer] [--benchmark_repetitions=5]
//
// The counters give µs per frame (one physics step per frame), µs per unit, and ns per query of
// each kind; the summary at the end lists them by unit count.
#include "unit_arena.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

using namespace eng;
using namespace benchunits;

enum Kind { Ground, Wall, Drop, Attack, Velocity, Step, kKinds };
const char* const kKindNames[kKinds] = {"ground", "wall", "drop", "attack", "velocity", "step"};

using Clock = std::chrono::steady_clock;
double nsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

// Time spent per kind over a run.
struct Split {
    std::array<double, kKinds> ns{};
    void add(Kind k, Clock::time_point t0) { ns[k] += nsSince(t0); }
};

// One unit's checks, as a unit motor and its attack make them.
long long unitRuns = 0;   // for instruction counts per query under callgrind
long long attackHits = 0; // colliders met by attack boxes (the attacker's own included)
struct UnitWork {
    static void run(PhysicsWorld& ph, const LayerBits& m, Rigidbody& rb, Vec3 p, Vec3 target, int i, int k,
                    Split* split) {
        ++unitRuns;
        float facing = target.x >= p.x ? 1.f : -1.f;
        auto t0 = Clock::now();
        bool grounded = ph.checkCapsule(p + Vec3(0, kHeight / 2, 0), p + Vec3(0, kRadius - 0.1f, 0), kRadius,
                                        m.groundMask());
        if (split) split->add(Ground, t0), t0 = Clock::now();
        bool wall = ph.checkSphere(p + Vec3(facing * (kRadius + 0.2f), 1, 0), 0.3f, m.groundMask());
        if (split) split->add(Wall, t0), t0 = Clock::now();
        bool floorAhead = ph.raycastAny(p + Vec3(facing * 0.9f, 0.3f, 0), {0, -1, 0}, 1, m.groundMask());
        if (split) split->add(Drop, t0), t0 = Clock::now();
        auto hits = ph.overlapBox(p + Vec3(facing * 0.8f, 1, 0), {0.5f, 0.5f, 1}, m.hitMask());
        attackHits += static_cast<long long>(hits.size());
        if (split) split->add(Attack, t0), t0 = Clock::now();
        Vec3 v = rb.velocity();
        float vx = grounded && floorAhead && !wall ? walk(i, k) : 0.f;
        rb.setVelocity({vx + 0.001f * float(hits.size()), v.y, 0});
        if (split) split->add(Velocity, t0);
    }
};

struct Arena {
    LayerBits masks;
    std::unique_ptr<World> world = std::make_unique<World>();
    std::vector<SceneObject*> units;
    std::vector<Rigidbody*> bodies;

    int columns;
    // Columns 1 apart, rows 0.9 apart in depth: a unit's attack box reaches the next one ahead and
    // the ones beside that in depth.
    Vec3 place(int i) const {
        return {float(i % columns) - 0.5f * float(columns), 0, float(i / columns) * 0.9f};
    }

    explicit Arena(int n) : columns(std::max(4, int(std::ceil(std::sqrt(double(n)))))) {
        int rows = (n + columns - 1) / columns;
        addBox(*world, "Floor", masks.env, {0, -0.5f, rows * 0.45f}, {columns + 10.f, 1, rows * 0.9f + 10});
        for (int i = 0; i < n; ++i) {
            if (i % 10 == 5)
                addBox(*world, "Crate", masks.env, place(i) + Vec3(0.5f, 0.5f, 0.45f), {0.2f, 1, 0.2f});
            Rigidbody* rb = addUnit(*world, masks.enemy, place(i));
            units.push_back(&rb->object());
            bodies.push_back(rb);
        }
    }
    // Each unit goes for its neighbour in the row (the row has at least four).
    SceneObject* targetOf(int i) const {
        int j = i ^ 1;
        return units[j < int(units.size()) ? j : 0];
    }
};

// Fighting units in the frame loop.
class BrawlUnit : public Component {
public:
    PhysicsWorld* physics = nullptr;
    const LayerBits* masks = nullptr;
    Rigidbody* body = nullptr;
    SceneObject* target = nullptr;
    Split* split = nullptr;
    int index = 0, steps = 0;
    void fixedUpdate() override {
        UnitWork::run(*physics, *masks, *body, transform().position(), target->transform().position(), index,
                      steps++, split);
    }
};

struct Row {
    double frameUs = 0;
    std::array<double, kKinds> kindNsPerUnit{};
    benchmark::IterationCount iterations = 0;
};
// Every run of each way and count; the measured ones share the largest iteration count.
std::map<std::pair<std::string, int>, std::vector<Row>>& rows() {
    static std::map<std::pair<std::string, int>, std::vector<Row>> r;
    return r;
}

void report(benchmark::State& state, const char* way, int n, double totalNs, const Split& split, int frames) {
    Row r;
    r.frameUs = totalNs / frames / 1000;
    for (int k = 0; k < kKinds; ++k)
        r.kindNsPerUnit[k] = split.ns[k] / frames / n;
    state.counters["us_per_frame"] = r.frameUs;
    state.counters["us_per_unit"] = r.frameUs / n;
    for (int k = 0; k < kKinds; ++k)
        state.counters[std::string(kKindNames[k]) + "_ns"] = r.kindNsPerUnit[k];
    r.iterations = state.iterations();
    state.counters["met_per_attack"] = double(attackHits) / double(std::max(1, frames * n));
    attackHits = 0;
    rows()[{std::string(way), n}].push_back(r);
}

void BM_BrawlLayer(benchmark::State& state) {
    int n = int(state.range(0));
    Arena a(n);
    PhysicsWorld& ph = PhysicsWorld::of(*a.world);
    for (int k = 0; k < 30; ++k)
        ph.physicsStep(kDt); // settle on the floor
    Split split;
    int k = 0;
    attackHits = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            UnitWork::run(ph, a.masks, *a.bodies[i], a.units[i]->transform().position(),
                          a.targetOf(i)->transform().position(), i, k, &split);
        auto ts = Clock::now();
        ph.physicsStep(kDt);
        split.add(Step, ts);
        ++k;
    }
    report(state, "layer", n, nsSince(t0), split, k);
}

void BM_BrawlFrame(benchmark::State& state) {
    int n = int(state.range(0));
    Arena a(n);
    PhysicsWorld& ph = PhysicsWorld::of(*a.world);
    Split split;
    for (int i = 0; i < n; ++i) {
        auto* u = a.units[i]->addComponent<BrawlUnit>();
        u->physics = &ph;
        u->masks = &a.masks;
        u->body = a.bodies[i];
        u->target = a.targetOf(i);
        u->split = &split;
        u->index = i;
    }
    for (int k = 0; k < 30; ++k)
        a.world->step(kDt);
    split = {};
    int k = 0;
    attackHits = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        a.world->step(kDt); // exactly one physics step per frame
        ++k;
    }
    double total = nsSince(t0);
    // What the frame spends outside the units' queries: the step and the loop itself.
    double inUnits = 0;
    for (int q = Ground; q <= Velocity; ++q)
        inUnits += split.ns[q];
    split.ns[Step] = total - inUnits;
    report(state, "frame", n, total, split, k);
}

void counts(benchmark::internal::Benchmark* b) {
    for (int n : {12, 50, 200, 1000})
        b->Arg(n);
}
BENCHMARK(BM_BrawlLayer)->Apply(counts)->MinTime(0.5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrawlFrame)->Apply(counts)->MinTime(0.5)->Unit(benchmark::kMicrosecond);

void summary() {
    std::printf("\nunit runs (each: one query of each kind): %lld\n", unitRuns);
    std::printf("\n%-6s %6s %5s %12s %10s | ns per unit per frame: %s\n", "way", "units", "runs", "us/frame",
                "us/unit", "ground wall drop attack velocity step+rest");
    for (auto& [key, all] : rows()) {
        benchmark::IterationCount most = 0;
        for (const Row& r : all)
            most = std::max(most, r.iterations);
        std::vector<Row> measured;
        for (const Row& r : all)
            if (r.iterations == most) measured.push_back(r);
        std::sort(measured.begin(), measured.end(),
                  [](const Row& a, const Row& b) { return a.frameUs < b.frameUs; });
        const Row& r = measured[measured.size() / 2];
        std::printf("%-6s %6d %5zu %12.1f %10.2f |", key.first.c_str(), key.second, measured.size(),
                    r.frameUs, r.frameUs / key.second);
        for (int k = 0; k < kKinds; ++k)
            std::printf(" %8.0f", r.kindNsPerUnit[k]);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char** argv) { return benchunits::runThenSummarise(argc, argv, summary); }
