/*
 * Runs the boss fight as two polling routines that follow each other, each looking once a second.
 * start() launches BossStatus, which waits for Boss to be set, activates it and, once the boss has
 * spotted its target, closes the walls, hands over to CheckEnemies and ends. CheckEnemies then
 * calls SpawnEnemies when the boss is the sole enemy left, until the Boss handle comes back null;
 * that is its sign to open the arena, strike the remaining enemies and stop. The two spawn
 * counters live in the component, so they outlast a single group.
 */
#include "game/enemies/boss_wave_system.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_ai.h"

namespace Fistline {

namespace {

using eng::debugTrace;

} // namespace

void BossWaveSystem::start() {
    startRoutine(BossStatus(), "BossStatus");
    setArena(false);
}

void BossWaveSystem::setArena(bool closed) {
    for (auto& wall : AreaColliders)
        if (eng::SceneObject* o = wall.get()) o->setActive(closed);
}

eng::Routine BossWaveSystem::BossStatus() {
    for (;;) {
        if (EnemyAI* boss = Boss.get()) {
            // Kept inactive with the rest of its wave until now.
            boss->object().setActive(true);
            // The poll repeats until the target is spotted, so this flag keeps the "woken" event
            // to one raise while setActive runs on each pass.
            if (!woken_) {
                woken_ = true;
                GameEvents::raise(world(), "boss", {{"state", "woken"}, {"name", boss->object().name}});
            }
            if (boss->targetSpotted) {
                setArena(true);
                GameEvents::raise(world(), "boss",
                                  {{"state", "arena closed"}, {"name", boss->object().name}});
                startRoutine(CheckEnemies(), "CheckEnemies");
                co_return;
            }
        }
        co_await eng::waitSeconds(1);
    }
}

eng::Routine BossWaveSystem::CheckEnemies() {
    for (;;) {
        eng::World* w = world();
        EnemyAI* boss = Boss.get();
        if (!boss) {
            debugTrace("the boss is gone: the arena opens");
            setArena(false);
            DestroyAllEnemies();
            GameEvents::raise(world(), "boss", {{"state", "cleared"}});
            stopAllRoutines();
            co_return;
        }
        // The boss alone, and alive: its dead body still counts as an enemy until it is removed.
        if (w && !boss->isDead && w->findObjectsOfType<EnemyAI>().size() == 1) {
            debugTrace("the boss is alone: minions come");
            SpawnEnemies();
        }
        co_await eng::waitSeconds(1);
    }
}

void BossWaveSystem::SpawnEnemies() {
    eng::World* w = world();
    if (!w) return;
    if (spawnPoints.empty() || enemies.empty()) {
        debugTrace(object().name + " has no spawn points or no minions; none sent in");
        return;
    }
    const int points = static_cast<int>(spawnPoints.size());
    const int kinds = static_cast<int>(enemies.size());
    for (int i = 0; i < EnemyGroupCount; ++i) {
        // The counters advance before use and carry on across groups.
        sCounter = (sCounter + 1) % points;
        eCounter = (eCounter + 1) % kinds;
        eng::SceneObject* at = spawnPoints[static_cast<size_t>(sCounter)].get();
        const auto& tmpl = enemies[static_cast<size_t>(eCounter)];
        if (!at || !tmpl || !tmpl->root) {
            debugTrace(object().name + ": spawn point " + std::to_string(sCounter) + " or minion " +
                       std::to_string(eCounter) + " is missing");
            // A missing entry still uses up its turn in the loop, so the group comes out smaller.
            continue;
        }
        w->instantiate(*tmpl, at->transform().position(), eng::Quat(1, 0, 0, 0));
    }
}

void BossWaveSystem::DestroyAllEnemies() {
    eng::World* w = world();
    if (!w) return;
    // A death may end other objects: hold each by handle.
    std::vector<eng::Ref<EnemyAI>> all;
    for (EnemyAI* e : w->findObjectsOfType<EnemyAI>())
        all.emplace_back(e);
    for (auto& e : all)
        if (EnemyAI* ai = e.get())
            if (auto* h = ai->object().getComponent<HealthSystem>()) h->SubstractHealth(100);
}

void BossWaveSystem::reflect(eng::Reflect<BossWaveSystem>& r) {
    r.field("Boss", &BossWaveSystem::Boss)
        .field("spawnPoints", &BossWaveSystem::spawnPoints)
        .field("enemies", &BossWaveSystem::enemies)
        .field("EnemyGroupCount", &BossWaveSystem::EnemyGroupCount)
        .field("AreaColliders", &BossWaveSystem::AreaColliders)
        .method("SpawnEnemies", &BossWaveSystem::SpawnEnemies)
        .method("DestroyAllEnemies", &BossWaveSystem::DestroyAllEnemies);
}

static eng::Registration<BossWaveSystem> regBossWaveSystem("BossWaveSystem");

} // namespace Fistline
