#include "game/enemies/enemy_wave_system.h"

#include "engine/content/reflect.h"
#include "game/enemies/enemy_manager.h"

namespace Fistline {

void EnemyWaveSystem::SetEnemyTactics() { EnemyManager::SetEnemyTactics(); }

void EnemyWaveSystem::reflect(eng::Reflect<EnemyWaveSystem>& r) {
    r.field("MaxAttackers", &EnemyWaveSystem::MaxAttackers)
        .method("SetEnemyTactics", &EnemyWaveSystem::SetEnemyTactics);
}

static eng::Registration<EnemyWaveSystem> reg("EnemyWaveSystem");

} // namespace Fistline
