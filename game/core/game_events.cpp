#include "game/core/game_events.h"

namespace Fistline {

GameEvents::Log& GameEvents::log() {
    static Log instance;
    return instance;
}

void GameEvents::raise(std::string_view kind, const Fields& fields) {
    if (!listening()) return;
    log().raise(std::string(kind), fields);
}

} // namespace Fistline
