#include "game/core/front_end_events.h"

#include "game/core/game_events.h"

#include <string>

namespace Fistline::FrontEndEvents {

void screen(std::string_view name, bool shown) {
    GameEvents::raise("screen", {{"name", std::string(name)}, {"what", shown ? "shown" : "closed"}});
}

void ad(std::string_view what, std::string_view format, std::string_view placement) {
    GameEvents::Fields f = {{"what", std::string(what)}, {"format", std::string(format)}};
    if (!placement.empty()) f["placement"] = std::string(placement);
    GameEvents::raise("ad", f);
}

void purchase(std::string_view key, int price, bool ok) {
    GameEvents::raise("purchase", {{"key", std::string(key)}, {"price", price}, {"ok", ok}});
}

void ratepopup(std::string_view what) { GameEvents::raise("ratepopup", {{"what", std::string(what)}}); }

void pause(bool paused) { GameEvents::raise("pause", {{"paused", paused}}); }

void continued(std::string_view fighter) {
    GameEvents::raise("continue", {{"fighter", std::string(fighter)}});
}

void gameover(std::string_view what) { GameEvents::raise("gameover", {{"what", std::string(what)}}); }

} // namespace Fistline::FrontEndEvents
