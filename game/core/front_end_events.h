#pragma once
// The front end's entries in the game's event log: screens, adverts, purchases, the rate-us
// prompt, pause, continue and game over, in the world they happen in.
#include <string_view>

namespace eng {
class World;
}

namespace Fistline::FrontEndEvents {

void screen(eng::World& world, std::string_view name, bool shown);
// what: requested, loaded, shown, closed or failed; format: banner, interstitial or rewarded.
void ad(eng::World& world, std::string_view what, std::string_view format, std::string_view placement = {});
void purchase(eng::World& world, std::string_view key, int price, bool ok);
// what: shown, yes or no.
void ratepopup(eng::World& world, std::string_view what);
void pause(eng::World& world, bool paused);
void continued(eng::World& world, std::string_view fighter);
// what: shown, continue, novideo, restart or menu.
void gameover(eng::World& world, std::string_view what);

} // namespace Fistline::FrontEndEvents
