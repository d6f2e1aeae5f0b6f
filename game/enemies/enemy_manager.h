#pragma once
// The game-wide registry of enemies: every enemy registers when it starts and leaves when it
// dies. It decides which of them may engage the player at once, and switches every enemy's AI
// off while the player is dead. Entries are weak: an enemy destroyed without dying stays in
// enemyList as an entry that reads as gone, and is skipped.
#include "engine/scene/handle.h"
#include "engine/scene/scene_object.h"
#include "game/enemies/enemy_actions.h"

#include <vector>

namespace Fistline {

class EnemyManager {
public:
    EnemyManager() = delete;

    static std::vector<eng::Ref<eng::SceneObject>> enemyList;
    static std::vector<eng::Ref<eng::SceneObject>> activeEnemies;

    static void getActiveEnemies();
    static void SetEnemyTactics();
    static int MaxEnemyAttacking();
    static void RemoveEnemyFromList(eng::SceneObject* g);
    static void setAgressive(eng::SceneObject* enemy);
    static void ForceEnemyTactic(ENEMYTACTIC tactic);
    static void ChangeAllEnemyAIs(bool isActive);
    static void PlayerHasDied();
    static void PlayerHasResurrect();

    // Empties both lists; runs when a scene becomes active, so a new fight starts clean.
    static void reset();
};

} // namespace Fistline
