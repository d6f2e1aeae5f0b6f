/*
 * Checks a running game against rules that should hold between frames and returns the first broken
 * one as text, or an empty string when all hold. Hit points, saved counters and the enemy registry
 * are judged on the spot. Scene leftovers need two calls: one notes the roots due to go, and a
 * later one looks for them after a load.
 */
#include "app/invariants.h"

#include "game/core/health_system.h"
#include "game/enemies/enemy_manager.h"

#include "engine/content/scene_manager.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"

#include <fmt/format.h>

namespace app {
namespace {

// Both ends of the range are allowed, and `absent` lies within it, so a store without the key
// passes.
struct Counter {
    const char* key;
    int absent, min, max;
};
// The saved-progress keys that count, with the value a fresh store reads and their range.
constexpr Counter kCounters[] = {
    {"totalCoins", 0, 0, 2147483647},       {"newUnlock", 1, 1, 28},  {"newTorniUnlock", 1, 1, 10},
    {"TotalFightPlayed", 0, 0, 2147483647}, {"issuspended", 0, 0, 1}, {"isRatingGiven", 0, 0, 1},
};

} // namespace

std::string Invariants::check(eng::World& world, const eng::KeyValueStore& store) {
    for (auto* h : world.findObjectsOfType<Fistline::HealthSystem>())
        if (h->CurrentHp < 0 || h->CurrentHp > h->MaxHp)
            return fmt::format("{} has {} hit points of {}", h->object().name, h->CurrentHp, h->MaxHp);
    for (const Counter& c : kCounters) {
        int v = store.getInt(c.key, c.absent);
        if (v < c.min || v > c.max)
            return fmt::format("saved progress \"{}\" is {}, outside {}..{}", c.key, v, c.min, c.max);
    }
    for (auto& e : Fistline::EnemyManager::of(world).activeEnemies) {
        eng::SceneObject* o = e.get();
        if (!o) return "the enemy registry holds a destroyed enemy as active";
        if (auto* h = o->getComponent<Fistline::HealthSystem>(); h && h->isDead())
            return fmt::format("the enemy registry holds the dead {} as active", o->name);
    }
    auto& scenes = eng::SceneManager::of(world);
    if (scenes.activations() != activations_) {
        // A scene loaded this frame: what belonged to the scene before it is gone.
        if (activations_ != 0)
            for (auto& [root, name] : doomed_)
                if (root.get()) return fmt::format("\"{}\" was left over after the scene load", name);
        activations_ = scenes.activations();
    }
    // Refilled only after the comparison above; done earlier, it would replace the old scene's
    // roots with the new one's.
    doomed_.clear();
    for (eng::SceneObject* r : world.roots())
        if (!r->surviveSceneLoads()) doomed_.emplace_back(eng::Ref<eng::SceneObject>(r), r->name);
    return {};
}

} // namespace app
