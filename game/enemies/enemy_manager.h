#pragma once
// A world's registry of enemies: every enemy registers when it starts and leaves when it dies.
// It decides which of them may engage the player at once, and switches every enemy's AI off
// while the player is dead. Entries are weak: an enemy destroyed without dying stays in
// enemyList as an entry that reads as gone, and is skipped. Each world has its own, emptied
// whenever a scene becomes active in it.
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "game/enemies/enemy_actions.h"

#include <vector>

namespace eng {
class Context;
}

namespace Fistline {

class EnemyManager : public eng::System {
public:
    explicit EnemyManager(eng::World& w);
    static EnemyManager& of(eng::World& w) { return w.system<EnemyManager>(); }

    std::vector<eng::Ref<eng::SceneObject>> enemyList;
    std::vector<eng::Ref<eng::SceneObject>> activeEnemies;

    void getActiveEnemies();
    void SetEnemyTactics();
    int MaxEnemyAttacking();
    void RemoveEnemyFromList(eng::SceneObject* g);
    void setAgressive(eng::SceneObject* enemy);
    void ForceEnemyTactic(ENEMYTACTIC tactic);
    void ChangeAllEnemyAIs(bool isActive);
    void PlayerHasDied();
    void PlayerHasResurrect();

    // EnemyActions::OnUnitDestroy of this world.
    eng::Event<eng::SceneObject*> unitDestroyed;

    // Empties both lists; runs when a scene becomes active, so a new fight starts clean.
    void reset();

private:
    eng::Subscription sceneLoads_;
};

// The registry as the session's Foes.
void installFoes(eng::Context& session);

} // namespace Fistline
