#pragma once
// The level's wave driver. For now the part the enemy registry needs: how many enemies may
// engage the player at once, and the tactics handed out 0.1 s after the (single) wave is
// released at start.
#include "engine/scene/component.h"

namespace Fistline {

class EnemyWaveSystem : public eng::Component {
public:
    int MaxAttackers = 3;

    void start() override { invoke(&EnemyWaveSystem::SetEnemyTactics, 0.1f); }
    void SetEnemyTactics();

    static void reflect(eng::Reflect<EnemyWaveSystem>& r);
};

} // namespace Fistline
