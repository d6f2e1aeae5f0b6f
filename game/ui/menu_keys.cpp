/*
 * Gives each key press to a single taker, tried in a fixed order that ends at the first match.
 * Ctrl+Q comes first, then Escape goes to an open advert, the UIManager, the main menu and last a
 * bare fight.
 */
#include "game/ui/menu_keys.h"

#include "engine/input/input.h"
#include "engine/platform/app_services.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/front_end_events.h"
#include "game/ui/scene_flow.h"
#include "game/ui/ui_manager.h"

namespace Fistline {

void MenuKeys::input() {
    eng::World& w = world();
    auto& in = w.system<eng::Input>();
    const bool ctrl = in.held(eng::Key::LeftControl) || in.held(eng::Key::RightControl);
    if (ctrl && in.pressedThisFrame(eng::Key::Q)) {
        w.system<eng::AppServices>().requestQuit();
        return;
    }
    if (!in.pressedThisFrame(eng::Key::Escape)) return;
    eng::AdsSdk& sdk = eng::AdsSdk::of(w);
    const eng::AdScreenView ad = sdk.screen();
    if (ad.interstitialShowing || ad.rewardedShowing) {
        // Returns afterwards, so the same press does not also act on the screen beneath the
        // advert.
        sdk.closeCurrent();
        return;
    }
    if (auto* ui = w.findObjectOfType<UIManager>(); ui && ui->OnBackKey()) return;
    // The main menu quits on Escape.
    if (auto* menu = w.findObjectOfType<Manager>()) {
        menu->OnExitButton();
        return;
    }
    // A fight without screens (a practice stage): Esc pauses and resumes it all the same.
    if (!w.findWithTag("Player")) return;
    eng::Time& time = w.time();
    const bool pausing = time.timeScale != 0;
    // Resuming sets the scale to 1, not to its value before the pause: a fight paused at 0.5 goes
    // on at full speed.
    time.timeScale = pausing ? 0.f : 1.f;
    FrontEndEvents::pause(pausing);
}

} // namespace Fistline
