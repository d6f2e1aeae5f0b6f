#pragma once
// The front end's entries in the game's event log: screens, adverts, purchases, the rate-us
// prompt, pause, continue and game over.
#include <string_view>

namespace Fistline::FrontEndEvents {

void screen(std::string_view name, bool shown);
// what: requested, loaded, shown, closed or failed; format: banner, interstitial or rewarded.
void ad(std::string_view what, std::string_view format, std::string_view placement = {});
void purchase(std::string_view key, int price, bool ok);
// what: shown, yes or no.
void ratepopup(std::string_view what);
void pause(bool paused);
void continued(std::string_view fighter);
// what: shown, continue, novideo, restart or menu.
void gameover(std::string_view what);

} // namespace Fistline::FrontEndEvents
