#pragma once
// The boss fight of a level's last wave: wakes the boss, closes the arena once the boss has seen
// the fighter, sends in groups of minions whenever the boss is left alone, and when the boss is
// gone opens the arena and finishes off the minions.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

#include <memory>
#include <vector>

namespace eng {
class Template;
}

namespace Fistline {

class EnemyAI;

class BossWaveSystem : public eng::Component {
public:
    eng::Ref<EnemyAI> Boss; // set by the wave driver
    std::vector<eng::Ref<eng::SceneObject>> spawnPoints;
    std::vector<std::shared_ptr<eng::Template>> enemies; // minion templates, used in turn
    int EnemyGroupCount = 0;
    std::vector<eng::Ref<eng::SceneObject>> AreaColliders; // the arena walls
    int eCounter = 0;
    int sCounter = 0;

    void start() override;
    void SpawnEnemies();
    void DestroyAllEnemies();
    eng::Routine BossStatus();
    eng::Routine CheckEnemies();

    static void reflect(eng::Reflect<BossWaveSystem>& r);

private:
    void setArena(bool closed);
    bool woken_ = false;
};

} // namespace Fistline
