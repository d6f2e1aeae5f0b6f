#include "game/core/game_events.h"

#include "engine/scene/trace.h"

namespace Fistline::GameEvents {

void screen(std::string_view name, bool shown) {
    eng::trace("event screen {} {}", name, shown ? "shown" : "closed");
}
void ad(std::string_view what, std::string_view format, std::string_view placement) {
    eng::trace("event ad {} {} {}", what, format, placement);
}
void purchase(std::string_view key, int price, bool ok) {
    eng::trace("event purchase {} {} {}", key, price, ok);
}
void ratepopup(std::string_view what) { eng::trace("event ratepopup {}", what); }
void pause(bool paused) { eng::trace("event pause {}", paused); }
void continued(std::string_view fighter) { eng::trace("event continue {}", fighter); }
void gameover(std::string_view what) { eng::trace("event gameover {}", what); }

} // namespace Fistline::GameEvents
