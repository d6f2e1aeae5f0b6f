/*
 * Delivers events to the log of the world they happen in and subscribes that log to scene
 * activations when the system is constructed.
 */
#include "game/core/game_events.h"

#include "engine/content/scene_manager.h"

namespace Fistline {

// A scene became active.
GameEvents::GameEvents(eng::World& w)
    : eng::System(w), scenes_(eng::SceneManager::of(w).sceneActivated().subscribe(
                          [](eng::World& at, const std::string& name) {
                              raise(&at, "scene", {{"name", name}});
                          })) {}

bool GameEvents::listening(const eng::World* w) {
    // Looks the system up without asking for it to be made, so a world without a log just answers
    // false.
    const GameEvents* events = w ? w->findSystem<GameEvents>() : nullptr;
    return events && events->log_.subscriberCount() > 0;
}

void GameEvents::raise(eng::World* w, std::string_view kind, const Fields& fields) {
    if (!listening(w)) return;
    // No null check is needed here: listening() has shown that both the world and its system
    // exist.
    w->findSystem<GameEvents>()->log_.raise(std::string(kind), fields);
}

} // namespace Fistline
