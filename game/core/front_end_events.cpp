/*
 * Turns each front-end happening into one GameEvents::raise() call with a fixed kind and a small
 * set of named values. The functions keep no state and copy every string view into a std::string,
 * so callers may pass temporaries. The values are built even when nobody listens; raise() drops
 * them afterwards.
 */
#include "game/core/front_end_events.h"

#include "game/core/game_events.h"

#include <string>

namespace Fistline::FrontEndEvents {

void screen(eng::World& world, std::string_view name, bool shown) {
    GameEvents::raise(&world, "screen", {{"name", std::string(name)}, {"what", shown ? "shown" : "closed"}});
}

void ad(eng::World& world, std::string_view what, std::string_view format, std::string_view placement) {
    GameEvents::Fields f = {{"what", std::string(what)}, {"format", std::string(format)}};
    // An empty placement leaves the key out instead of writing an empty text, so a listener must
    // test for it before reading.
    if (!placement.empty()) f["placement"] = std::string(placement);
    GameEvents::raise(&world, "ad", f);
}

void purchase(eng::World& world, std::string_view key, int price, bool ok) {
    GameEvents::raise(&world, "purchase", {{"key", std::string(key)}, {"price", price}, {"ok", ok}});
}

void ratepopup(eng::World& world, std::string_view what) {
    GameEvents::raise(&world, "ratepopup", {{"what", std::string(what)}});
}

void pause(eng::World& world, bool paused) { GameEvents::raise(&world, "pause", {{"paused", paused}}); }

void continued(eng::World& world, std::string_view fighter) {
    GameEvents::raise(&world, "continue", {{"fighter", std::string(fighter)}});
}

void gameover(eng::World& world, std::string_view what) {
    GameEvents::raise(&world, "gameover", {{"what", std::string(what)}});
}

} // namespace Fistline::FrontEndEvents
