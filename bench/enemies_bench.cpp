// The CPU cost of one headless frame with many enemies fighting one fighter who cannot die, on a
// floor of the shipped levels' size (65 by 10, walled at its ends): one wave of them, whose
// tactics send three to attack and keep the rest at a distance, as in a level. Counters say how
// many enemies walked and how many attacked while it was measured, so a stage where nobody fights
// shows. The cost should grow in step with the enemy count.
//
//   build/release/bench/enemies_bench
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/enemies/enemy_wave_system.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using Fistline::UNITSTATE;

struct Stage {
    std::unique_ptr<eng::World> world;
    eng::Ref<eng::SceneObject> fighter;
    std::vector<eng::Ref<Fistline::EnemyAI>> enemies;
};

Stage stage(benchmark::State& state, int enemies) {
    Stage s;
    s.world = std::make_unique<eng::World>(eng::WorldOptions{1, 60}); // a session of its own
    eng::World& w = *s.world;
    const int env = eng::Layers::of(w).byName("Environment");
    auto block = [&](const char* name, eng::Vec3 at, eng::Vec3 size) {
        auto* o = w.createObject(name);
        o->setLayer(env);
        o->transform().setPosition(at);
        o->addComponent<eng::BoxCollider>()->setSize(size);
    };
    block("Floor", {0, -0.5f, 0}, {65, 1, 10});
    block("LeftEnd", {33, 2, 0}, {1, 4, 10});
    block("RightEnd", {-33, 2, 0}, {1, 4, 10});
    auto fighter = eng::Resources::of(w).load<eng::Template>("Fighters/Fighter1");
    auto enemy = eng::Resources::of(w).load<eng::Template>("Enemies/Enemy1");
    if (!fighter || !enemy) {
        state.SkipWithError("cannot load the fighter or the enemy template");
        return {};
    }
    s.fighter = w.instantiate(*fighter, eng::Vec3(0, 0, 0), eng::Quat(1, 0, 0, 0));
    if (auto* hp = s.fighter->getComponent<Fistline::HealthSystem>()) hp->invulnerable = true;
    Fistline::EnemyWave wave;
    for (int i = 0; i < enemies; ++i) {
        // Both sides of the fighter in rows of five across the floor's depth, 1.4 apart.
        float side = i % 2 ? 1.f : -1.f;
        int k = i / 2;
        eng::Vec3 at(side * (3 + 1.4f * static_cast<float>(k / 5)), 0,
                     static_cast<float>(k % 5) * 1.1f - 2.2f);
        eng::SceneObject* e = w.instantiate(*enemy, at, eng::Quat(1, 0, 0, 0));
        auto* ai = e->getComponent<Fistline::EnemyAI>();
        ai->sightDistance = 1e4f; // all of them come
        s.enemies.emplace_back(ai);
        wave.EnemyList.emplace_back(e);
    }
    // The wave system takes them in, as a level's does: its first wave starts them and sets the
    // tactics a moment later.
    auto* waves = w.createObject("Waves")->addComponent<Fistline::EnemyWaveSystem>();
    waves->EnemyWaves.push_back(std::move(wave));
    for (int i = 0; i < 120; ++i) // past start-up and the tactics, into the fight
        w.step();
    return s;
}

bool attacking(UNITSTATE s) {
    return s == UNITSTATE::ATTACK || s == UNITSTATE::PUNCH || s == UNITSTATE::KICK ||
           s == UNITSTATE::JUMPKICK || s == UNITSTATE::USEWEAPON || s == UNITSTATE::THROW;
}

void EnemiesEngagingOneFighter(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    Stage s = stage(state, n);
    if (!s.world) return;
    std::vector<char> walked(s.enemies.size()), attacked(s.enemies.size());
    for (auto _ : state) {
        s.world->step();
        for (size_t i = 0; i < s.enemies.size(); ++i)
            if (auto* ai = s.enemies[i].get()) {
                walked[i] |= ai->enemyState == UNITSTATE::WALK;
                attacked[i] |= attacking(ai->enemyState);
            }
    }
    state.SetComplexityN(n);
    state.counters["enemies"] = n;
    state.counters["walked"] = static_cast<double>(std::count(walked.begin(), walked.end(), 1));
    state.counters["attacked"] = static_cast<double>(std::count(attacked.begin(), attacked.end(), 1));
    int engaging = 0;
    for (auto& e : Fistline::EnemyManager::activeEnemies)
        if (auto* ai = e ? e->getComponent<Fistline::EnemyAI>() : nullptr)
            engaging += ai->enemyTactic == Fistline::ENEMYTACTIC::ENGAGE;
    state.counters["engaging"] = engaging;
    state.counters["fighter_alive"] = s.fighter ? 1 : 0;
    s.world.reset();
    Fistline::EnemyManager::reset();
}

BENCHMARK(EnemiesEngagingOneFighter)
    ->Arg(12)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
