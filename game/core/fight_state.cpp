/*
 * Clears the win lazily, whenever the scene manager's activation count differs from the one last
 * seen.
 */
#include "game/core/fight_state.h"

#include "engine/content/scene_manager.h"

namespace Fistline {

void FightState::follow() {
    uint64_t a = eng::SceneManager::of(world()).activations();
    if (a == sceneActivations_) return;
    sceneActivations_ = a;
    levelComplete_ = false;
}

} // namespace Fistline
