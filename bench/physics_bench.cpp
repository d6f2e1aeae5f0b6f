// Cost of our physics layer against the same workload written directly against Bullet, in the
// same program and run:
// - 200 unit capsules (rotation locked, never sleeping, velocity set every step) on a floor,
//   1,000 steps, placements read back every step;
// - box overlaps (attack boxes), capsule tests (ground checks) and ray casts (drop probes) among
//   those 200 bodies.
// The summary at the end gives the cost per body per step and per query for both, and the ratio.
#include "unit_arena.h"

#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace eng;
using namespace benchunits;

// At 20 to a row, spot() lays 200 bodies out in ten rows, so from kRowsFrom they reach z = -4.5 +
// 9 * 0.9 = 3.6, well inside the floor.
constexpr int kBodies = 200;
// Also the mark by which registerRounds() tells the step runs from the query runs, so it must
// differ from kQueries.
constexpr int kSteps = 1000;
// The rows stand around z = 0.
constexpr float kRowsFrom = -4.5f;

// Every run's cost per item for each measurement; the summary takes the median.
std::map<std::string, std::vector<double>>& runs() {
    // Built at first use and kept to the end of the program, so the benchmarks can add to it and
    // summary() can still read it after they finish.
    static std::map<std::string, std::vector<double>> m;
    return m;
}
// The key must be a workload name from summary() followed by " ours" or " bullet"; a result under
// any other key is left out of the table.
void note(const std::string& key, double nsPerItem) { runs()[key].push_back(nsPerItem); }
// Sorts its own copy, so the recorded order stays as it was. The list must not be empty. Five runs
// give index 2, the middle one; an even count would give the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Starts at construction, so it is declared after the scene is built and right before the timed
// loop. The steady clock can't jump when the system time is changed.
struct Stopwatch {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    double ns() const {
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
};

// ---- through our layer ----

struct OurScene {
    LayerBits layers;
    // Owns the floor and the units; bodies and units below are plain pointers to what was created
    // in it.
    std::unique_ptr<World> world = std::make_unique<World>();
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody*> bodies;
    std::vector<SceneObject*> units;

    OurScene() {
        // One unit high and centred at y = -0.5, so its top is at y = 0, where spot() puts the
        // units' feet.
        addBox(*world, "Floor", layers.env, {0, -0.5f, 0}, {100, 1, 100});
        for (int i = 0; i < kBodies; ++i) {
            Rigidbody* rb = addUnit(*world, layers.enemy, spot(i, kRowsFrom));
            bodies.push_back(rb);
            units.push_back(&rb->object());
        }
        physics = &PhysicsWorld::of(*world);
    }

    // k is the step number that walk() turns into a sideways speed between -0.5 and 0.5. The
    // current y speed is read first and written back, so that setting the walk doesn't cancel
    // falling.
    void step(int k) {
        for (int i = 0; i < kBodies; ++i) {
            Vec3 v = bodies[i]->velocity();
            bodies[i]->setVelocity({walk(i, k), v.y, 0});
        }
        // Calls the physics step itself and not World::step(), so the rest of the frame loop stays
        // out of the measurement.
        physics->physicsStep(kDt);
    }
    Vec3 position(int i) const { return units[i]->transform().position(); }
};

// ---- directly against Bullet ----

struct RawScene {
    LayerBits layers;
    // The world keeps pointers to the configuration, dispatcher, broadphase and solver, so they
    // are declared before it: they are built first and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet takes half extents here, so this is the same 100 x 1 x 100 floor as in OurScene.
    btBoxShape floorShape{btVector3(50, 0.5f, 50)};
    btCollisionObject floor;
    // Declared before bodies so that the bodies, which hold plain pointers to these shapes, are
    // destroyed first.
    std::vector<std::unique_ptr<btCapsuleShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<Vec3> positions; // what the game reads back each step
    // Reused by the box and capsule queries. It is never added to the world, so it takes no part
    // in the steps.
    btCollisionObject query;

    RawScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // The group is the one bit of the layer and the mask of -1 has all bits set, so the
        // queries can select by layer while nothing is filtered out of the simulation.
        world.addCollisionObject(&floor, int(1u << layers.env), -1);
        for (int i = 0; i < kBodies; ++i) {
            // Bullet wants the length between the centres of the two end spheres, not the full
            // height: 1.8 - 2 * 0.4 = 1.0.
            auto shape = std::make_unique<btCapsuleShape>(kRadius, kHeight - 2 * kRadius);
            btVector3 inertia;
            shape->calculateLocalInertia(1, inertia);
            // Mass 1 and no motion state: the placement is set and read on the body itself.
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape.get(), inertia);
            info.m_friction = 0;
            auto body = std::make_unique<btRigidBody>(info);
            Vec3 p = spot(i, kRowsFrom);
            // A Bullet body's origin is the middle of the capsule while spot() gives the feet,
            // hence the 0.9 added here and taken off again in step().
            body->setWorldTransform(
                btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y + kHeight / 2, p.z)));
            // No torque can turn the body, which matches the frozen rotation of the units in
            // OurScene.
            body->setAngularFactor(btVector3(0, 0, 0));
            // Without this Bullet would put slow bodies to sleep and skip their work, and the two
            // sides would no longer do the same job.
            body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(body.get(), int(1u << layers.enemy), -1);
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
        positions.resize(kBodies);
    }
    // The bodies and the floor are destroyed before the world, as they are declared after it. They
    // must be taken out first, or the world's own destructor would reach for objects that are
    // gone.
    ~RawScene() {
        for (auto& b : bodies)
            world.removeRigidBody(b.get());
        world.removeCollisionObject(&floor);
    }

    void step(int k) {
        for (int i = 0; i < kBodies; ++i) {
            btVector3 v = bodies[i]->getLinearVelocity();
            bodies[i]->setLinearVelocity(btVector3(walk(i, k), v.y(), 0));
        }
        // With 0 as the maximum of substeps Bullet does exactly one step of the time given, with
        // no leftover time carried over and no interpolation.
        world.stepSimulation(kDt, 0, kDt);
        // Copying the placements out is part of the timed work, since a game needs them after each
        // step.
        for (int i = 0; i < kBodies; ++i) {
            const btVector3& o = bodies[i]->getWorldTransform().getOrigin();
            positions[i] = {o.x(), o.y() - kHeight / 2, o.z()};
        }
    }
    Vec3 position(int i) const { return positions[i]; }

    // Receives the contacts of one query. It either lists the bodies touched in out, or with
    // stopAtFirst only sets any.
    struct Collect : btCollisionWorld::ContactResultCallback {
        std::vector<const btCollisionObject*>& out;
        const btCollisionObject* self;
        bool stopAtFirst;
        bool any = false;
        Collect(std::vector<const btCollisionObject*>& o, const btCollisionObject* s, uint32_t mask,
                bool first)
            : out(o), self(s), stopAtFirst(first) {
            // All group bits are set, so a body's own mask can't refuse the query and the layer
            // mask alone decides.
            m_collisionFilterGroup = -1;
            m_collisionFilterMask = int(mask);
        }
        // contactTest() can't be told to stop, so after the first hit a yes/no query refuses the
        // remaining candidates here, which spares their exact tests.
        bool needsCollision(btBroadphaseProxy* p) const override {
            return !(stopAtFirst && any) && ContactResultCallback::needsCollision(p);
        }
        btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper* b, int, int) override {
            // The query object may come as either side of the pair, so the body found is the one
            // that isn't self.
            const btCollisionObject* o =
                a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject();
            any = true;
            // Called once per contact point, and one body can give several. The points of a pair
            // arrive together, so comparing with the last entry is enough to list a body once.
            if (!stopAtFirst && (out.empty() || out.back() != o)) out.push_back(o);
            return 0;
        }
    };

    std::vector<const btCollisionObject*> found;
    // h holds half extents. The box lives only for this call, so query is given its shape anew in
    // each query.
    size_t overlapBox(Vec3 c, Vec3 h, uint32_t mask) {
        btBoxShape box(btVector3(h.x, h.y, h.z));
        query.setCollisionShape(&box);
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        found.clear();
        Collect cb(found, &query, mask, false);
        world.contactTest(&query, cb);
        return found.size();
    }
    bool checkCapsule(Vec3 p0, Vec3 p1, float r, uint32_t mask) {
        // p0 and p1 are the centres of the end spheres. The benchmark's ends at 0.9 and 0.3 above
        // the feet give a length of 0.6 around a middle at 0.6.
        btCapsuleShape cap(r, std::abs(p0.y - p1.y)); // upright, as ground checks are
        query.setCollisionShape(&cap);
        Vec3 mid = (p0 + p1) * 0.5f;
        query.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(mid.x, mid.y, mid.z)));
        found.clear();
        Collect cb(found, &query, mask, true);
        world.contactTest(&query, cb);
        return cb.any;
    }
    // dir must have length 1 for dist to be a distance: a ray from 0.3 above the floor with len 1
    // hits at fraction 0.3, so dist is 0.3. On a miss dist is left unset.
    bool raycast(Vec3 from, Vec3 dir, float len, uint32_t mask, float& dist) {
        btVector3 a(from.x, from.y, from.z), b = a + btVector3(dir.x, dir.y, dir.z) * len;
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        cb.m_collisionFilterGroup = -1;
        cb.m_collisionFilterMask = int(mask);
        world.rayTest(a, b, cb);
        if (!cb.hasHit()) return false;
        dist = cb.m_closestHitFraction * len;
        return true;
    }
};

// ---- benchmarks ----

template <class Scene> void stepBench(benchmark::State& state, const char* key) {
    Scene scene;
    int k = 0;
    Stopwatch sw;
    for (auto _ : state)
        scene.step(k++);
    double ns = sw.ns();
    // k has counted the steps: 1,000 steps of 200 bodies are 200,000 body steps, so a run of 40 ms
    // is noted as 200 ns.
    note(key, ns / (double(k) * kBodies));
    benchmark::DoNotOptimize(scene.position(0));
    state.counters["ns_per_body_step"] = ns / (double(k) * kBodies);
}

void BM_StepOurs(benchmark::State& s) { stepBench<OurScene>(s, "step ours"); }
void BM_StepBullet(benchmark::State& s) { stepBench<RawScene>(s, "step bullet"); }

enum class Q { Box, Capsule, Ray };

// Each query is aimed at a different unit in turn, as each unit makes its own checks.
template <class Scene> void queryBench(benchmark::State& state, Q q, const char* key) {
    Scene scene;
    for (int k = 0; k < 50; ++k)
        scene.step(k); // settle on the floor
    // Read once before timing. The queries never step the scene, so these placements stay right
    // throughout.
    std::vector<Vec3> at(kBodies);
    for (int i = 0; i < kBodies; ++i)
        at[i] = scene.position(i);
    uint32_t hit = scene.layers.hitMask(), ground = scene.layers.groundMask();
    size_t i = 0, found = 0;
    Stopwatch sw;
    for (auto _ : state) {
        Vec3 p = at[i++ % kBodies];
        // Decided at compile time, since each scene lacks the members that the other branch uses.
        if constexpr (std::is_same_v<Scene, OurScene>) {
            auto& ph = *scene.physics;
            switch (q) {
            case Q::Box:
                found += ph.overlapBox(p + Vec3(0.8f, 1, 0), {0.5f, 0.5f, 1}, hit).size();
                break;
            case Q::Capsule:
                // The lower sphere's centre is 0.3 above the feet with radius 0.4, so it reaches
                // 0.1 below them and touches the floor under a standing unit.
                found += ph.checkCapsule(p + Vec3(0, kHeight / 2, 0), p + Vec3(0, kRadius - 0.1f, 0), kRadius,
                                         ground);
                break;
            case Q::Ray: {
                // Starts 0.9 to the side, beyond the unit's own radius of 0.4, and ends 0.7 below
                // the feet.
                auto h = ph.raycast(p + Vec3(0.9f, 0.3f, 0), {0, -1, 0}, 1, ground);
                found += h.has_value();
                break;
            }
            }
        } else {
            switch (q) {
            case Q::Box:
                found += scene.overlapBox(p + Vec3(0.8f, 1, 0), {0.5f, 0.5f, 1}, hit);
                break;
            case Q::Capsule:
                found += scene.checkCapsule(p + Vec3(0, kHeight / 2, 0), p + Vec3(0, kRadius - 0.1f, 0),
                                            kRadius, ground);
                break;
            case Q::Ray: {
                float d;
                found += scene.raycast(p + Vec3(0.9f, 0.3f, 0), {0, -1, 0}, 1, ground, d);
                break;
            }
            }
        }
    }
    double ns = sw.ns();
    benchmark::DoNotOptimize(found);
    note(key, ns / double(state.iterations()));
    state.counters["ns_per_query"] = ns / double(state.iterations());
    // Comparing this counter between the two sides shows whether their queries find the same
    // amount.
    state.counters["found_per_query"] = double(found) / double(state.iterations());
}

void BM_OverlapBoxOurs(benchmark::State& s) { queryBench<OurScene>(s, Q::Box, "overlapBox ours"); }
void BM_OverlapBoxBullet(benchmark::State& s) { queryBench<RawScene>(s, Q::Box, "overlapBox bullet"); }
void BM_CheckCapsuleOurs(benchmark::State& s) { queryBench<OurScene>(s, Q::Capsule, "checkCapsule ours"); }
void BM_CheckCapsuleBullet(benchmark::State& s) {
    queryBench<RawScene>(s, Q::Capsule, "checkCapsule bullet");
}
void BM_RaycastOurs(benchmark::State& s) { queryBench<OurScene>(s, Q::Ray, "raycast ours"); }
void BM_RaycastBullet(benchmark::State& s) { queryBench<RawScene>(s, Q::Ray, "raycast bullet"); }

// Rounds of ours and Bullet's in turn, so drifts in machine speed hit both alike; each run has a
// fixed count, so no calibration run is counted.
constexpr int kRounds = 5;
constexpr benchmark::IterationCount kQueries = 200000;
void registerRounds() {
    struct Pair {
        const char* name;
        void (*bullet)(benchmark::State&);
        void (*ours)(benchmark::State&);
        benchmark::IterationCount iterations;
    };
    const Pair pairs[] = {{"Step", BM_StepBullet, BM_StepOurs, kSteps},
                          {"OverlapBox", BM_OverlapBoxBullet, BM_OverlapBoxOurs, kQueries},
                          {"CheckCapsule", BM_CheckCapsuleBullet, BM_CheckCapsuleOurs, kQueries},
                          {"Raycast", BM_RaycastBullet, BM_RaycastOurs, kQueries}};
    for (const Pair& p : pairs)
        for (int r = 0; r < kRounds; ++r) {
            // Only the unit of the library's own report; the summary works from the nanoseconds
            // noted.
            auto unit = p.iterations == kSteps ? benchmark::kMillisecond : benchmark::kNanosecond;
            benchmark::RegisterBenchmark((std::string("BM_") + p.name + "Bullet").c_str(), p.bullet)
                ->Iterations(p.iterations)
                ->Unit(unit);
            benchmark::RegisterBenchmark((std::string("BM_") + p.name + "Ours").c_str(), p.ours)
                ->Iterations(p.iterations)
                ->Unit(unit);
        }
}

// Turns the noted runs into one median per key and prints a row for each workload that has both
// sides.
void summary() {
    std::map<std::string, double> b;
    for (auto& [key, all] : runs())
        b[key] = median(all);
    std::printf("\n%-14s %18s %18s %8s   medians of %d alternating runs\n", "workload", "ours (ns)",
                "Bullet (ns)", "ratio", kRounds);
    const char* rows[][2] = {{"step", "per body per step"},
                             {"overlapBox", "per query"},
                             {"checkCapsule", "per query"},
                             {"raycast", "per query"}};
    bool ok = true;
    for (auto& r : rows) {
        std::string name = r[0];
        auto o = b.find(name + " ours"), w = b.find(name + " bullet");
        // A filter on the command line can leave one side or both without runs; such a workload
        // gets no row.
        if (o == b.end() || w == b.end()) continue;
        double ratio = o->second / w->second;
        // One workload at or over the limit fails the whole target: 250 ns against 200 ns is 1.25
        // and doesn't pass.
        ok = ok && ratio < 1.25;
        std::printf("%-14s %18.1f %18.1f %8.3f  (%s)\n", r[0], o->second, w->second, ratio, r[1]);
    }
    std::printf("target: ours < 1.25 x Bullet alone: %s\n", ok ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv) {
    // Must come first, since runThenSummarise() runs only what is registered by then.
    registerRounds();
    return benchunits::runThenSummarise(argc, argv, summary);
}
