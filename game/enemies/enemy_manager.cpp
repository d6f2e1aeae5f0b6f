/*
 * Shares out the right to attack among a world's enemies. enemyList holds the registered ones in
 * order of arrival, and activeEnemies is a snapshot of those alive and switched on, rebuilt before
 * tactics or AI switches are applied. The order decides who engages, so a death moves the next
 * enemy up. The player's death and return reach all active enemies through the same snapshot.
 */
#include "game/enemies/enemy_manager.h"

#include "game/core/foes.h"

#include "engine/content/scene_manager.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_wave_system.h"

#include <algorithm>

namespace Fistline {

namespace {

// Null both for an entry whose enemy is gone and for an object without an EnemyAI.
EnemyAI* aiOf(const eng::Ref<eng::SceneObject>& entry) {
    eng::SceneObject* o = entry.get();
    return o ? o->getComponent<EnemyAI>() : nullptr;
}

} // namespace

// Destroyed entries, kept for the whole fight, end with it.
EnemyManager::EnemyManager(eng::World& w)
    : eng::System(w), sceneLoads_(eng::SceneManager::of(w).sceneActivated().subscribe(
                          [this](eng::World&, const std::string&) { reset(); })) {}

void EnemyManager::reset() {
    enemyList.clear();
    activeEnemies.clear();
}

// The snapshot ages: enemies switched on or off later show up only at the next rebuild.
void EnemyManager::getActiveEnemies() {
    activeEnemies.clear();
    for (auto& e : enemyList)
        if (eng::SceneObject* o = e.get(); o && o->activeSelf()) activeEnemies.push_back(e);
}

int EnemyManager::MaxEnemyAttacking() {
    // While a registered enemy lives, its scene's wave driver says.
    for (auto& e : enemyList)
        if (e.get()) {
            auto* waves = world().findObjectOfType<EnemyWaveSystem>();
            return waves ? waves->MaxAttackers : 3;
        }
    return 3;
}

// The earliest registered attack: with a maximum of 3 and five active enemies, places 0 to 2
// engage while 3 and 4 keep a medium distance.
void EnemyManager::SetEnemyTactics() {
    getActiveEnemies();
    int max = MaxEnemyAttacking();
    for (size_t i = 0; i < activeEnemies.size(); ++i)
        if (EnemyAI* ai = aiOf(activeEnemies[i]))
            ai->SetEnemyTactic(static_cast<int>(i) < max ? ENEMYTACTIC::ENGAGE
                                                         : ENEMYTACTIC::KEEPMEDIUMDISTANCE);
}

void EnemyManager::RemoveEnemyFromList(eng::SceneObject* g) {
    auto it = std::find_if(enemyList.begin(), enemyList.end(), [g](const auto& e) { return e.get() == g; });
    if (it != enemyList.end()) enemyList.erase(it);
    // Runs even if nothing was erased. When an engaged enemy leaves, everyone behind it moves up
    // one place, so the first one waiting may engage.
    SetEnemyTactics();
}

void EnemyManager::setAgressive(eng::SceneObject* enemy) {
    if (!enemy) return;
    if (auto* ai = enemy->getComponent<EnemyAI>()) ai->SetEnemyTactic(ENEMYTACTIC::ENGAGE);
    // The list as last rebuilt: the first other entry steps back, whatever it was doing.
    for (auto& e : activeEnemies) {
        eng::SceneObject* o = e.get();
        if (!o || o == enemy) continue;
        if (auto* ai = o->getComponent<EnemyAI>()) ai->SetEnemyTactic(ENEMYTACTIC::KEEPMEDIUMDISTANCE);
        break;
    }
}

// Holds only until tactics are shared out again, for example at the next death.
void EnemyManager::ForceEnemyTactic(ENEMYTACTIC tactic) {
    getActiveEnemies();
    for (auto& e : activeEnemies)
        if (EnemyAI* ai = aiOf(e)) ai->SetEnemyTactic(tactic);
}

// Enemies not yet switched on are passed over and keep their own enableAI.
void EnemyManager::ChangeAllEnemyAIs(bool isActive) {
    getActiveEnemies();
    for (auto& e : activeEnemies)
        if (EnemyAI* ai = aiOf(e)) {
            ai->enableAI = isActive;
            // The old target may have gone with the player's death, so each enemy looks for the
            // player anew.
            if (isActive) ai->reTargetAfterContinue();
        }
}

void EnemyManager::PlayerHasDied() { ChangeAllEnemyAIs(false); }
void EnemyManager::PlayerHasResurrect() { ChangeAllEnemyAIs(true); }

namespace {
// Holds no state of its own: the world passed to each call picks the manager, so a single instance
// can serve every session.
class Registry final : public Foes {
public:
    // Hands out the manager's own list, not a copy, so the next rebuild changes it under the
    // caller.
    const std::vector<eng::Ref<eng::SceneObject>>& activeEnemies(eng::World& world) override {
        return EnemyManager::of(world).activeEnemies;
    }
    void PlayerHasDied(eng::World& world) override { EnemyManager::of(world).PlayerHasDied(); }
};
} // namespace

void installFoes(eng::Context& session) {
    static Registry registry;
    Foes::install(session, &registry);
}

} // namespace Fistline
