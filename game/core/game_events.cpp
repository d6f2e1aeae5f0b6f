#include "game/core/game_events.h"

#include "engine/content/scene_manager.h"

namespace Fistline {

GameEvents::Log& GameEvents::log() {
    static Log instance;
    return instance;
}

void GameEvents::raise(std::string_view kind, const Fields& fields) {
    if (!listening()) return;
    log().raise(std::string(kind), fields);
}

namespace {
// A scene became active.
const eng::Subscription sceneEvents =
    eng::SceneManager::sceneActivated().subscribe([](eng::World&, const std::string& name) {
        GameEvents::raise("scene", {{"name", name}});
    });
} // namespace

} // namespace Fistline
