// The CPU cost of one headless frame with many enemies engaging one fighter on a wide stage:
// every enemy decides, walks and checks its terrain each frame, three attack at a time and the
// rest keep their distance. The cost should grow in step with the enemy count.
//
//   build/release/bench/enemies_bench
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/enemies/enemy_wave_system.h"
#include "game/ui/game_services.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<eng::World> stage(benchmark::State& state, int enemies) {
    auto world = std::make_unique<eng::World>(eng::WorldOptions{1, 60}); // a session of its own
    Fistline::installGameServices(world->context());
    auto* floor = world->createObject("Floor");
    floor->setLayer(eng::Layers::of(*world).byName("Environment"));
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<eng::BoxCollider>()->setSize({2000, 1, 10});
    world->createObject("Waves")->addComponent<Fistline::EnemyWaveSystem>();
    auto fighter = eng::Resources::of(*world).load<eng::Template>("Fighters/Fighter1");
    auto enemy = eng::Resources::of(*world).load<eng::Template>("Enemies/Enemy1");
    if (!fighter || !enemy) {
        state.SkipWithError("cannot load the fighter or the enemy template");
        return nullptr;
    }
    world->instantiate(*fighter, eng::Vec3(0, 0, 0), eng::Quat(1, 0, 0, 0));
    for (int i = 0; i < enemies; ++i) {
        // Both sides of the fighter, a metre and a half apart, spread a little in depth.
        float side = i % 2 ? 1.f : -1.f;
        eng::Vec3 at(side * (3 + 1.5f * static_cast<float>(i / 2)), 0,
                     static_cast<float>(i % 5) * 0.6f - 1.2f);
        eng::SceneObject* e = world->instantiate(*enemy, at, eng::Quat(1, 0, 0, 0));
        e->getComponent<Fistline::EnemyAI>()->sightDistance = 1e4f; // all of them come
    }
    // Past start-up and the tactics, into the fight.
    for (int i = 0; i < 120; ++i)
        world->step();
    return world;
}

void EnemiesEngagingOneFighter(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    auto world = stage(state, n);
    if (!world) return;
    for (auto _ : state)
        world->step();
    state.SetComplexityN(n);
    state.counters["enemies"] = n;
    state.counters["engaging"] = [&] {
        int k = 0;
        for (auto& e : Fistline::EnemyManager::of(*world).activeEnemies)
            if (auto* ai = e ? e->getComponent<Fistline::EnemyAI>() : nullptr)
                k += ai->enemyTactic == Fistline::ENEMYTACTIC::ENGAGE;
        return k;
    }();
    world.reset();
}

BENCHMARK(EnemiesEngagingOneFighter)
    ->Arg(12)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
