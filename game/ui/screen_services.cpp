// The screens' side of what the level asks of them, through the scene's screen manager.
#include "game/core/screen_services.h"

#include "engine/scene/world.h"
#include "game/ui/hand_pointer.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

namespace Fistline {

namespace {

// Each call looks the manager up afresh, so no pointer is kept here that a destroyed UI could
// leave dangling.
class Screens final : public ScreenServices {
public:
    bool HasScreens(eng::World& world) override { return world.findObjectOfType<UIManager>() != nullptr; }
    // True means only that a manager exists: ShowMenu reports nothing back, so an unknown screen
    // name gives true as well.
    bool ShowMenu(eng::World& world, const std::string& screen) override {
        UIManager* ui = world.findObjectOfType<UIManager>();
        if (ui) ui->ShowMenu(screen);
        return ui != nullptr;
    }
    void ShowOnlyScreen(eng::World& world, const std::string& screen) override {
        if (auto* ui = world.findObjectOfType<UIManager>()) {
            ui->DisableAllScreens();
            ui->ShowMenu(screen);
        }
    }
    // A manager without a fader waits all the same.
    bool FadeOutScreen(eng::World& world, float duration) override {
        UIManager* ui = world.findObjectOfType<UIManager>();
        if (!ui) return false;
        // Fade only starts the routine, so this returns while the screen is still visible; true
        // tells the caller to wait out the duration itself.
        if (UIFader* fader = ui->UI_fader.get()) fader->Fade(FADE::FadeOut, duration, 0);
        return true;
    }
    void SetHandPointer(eng::World& world, bool active) override {
        HandPointer* hand = world.findObjectOfType<HandPointer>();
        if (!hand) return;
        if (active)
            hand->ActivateHandPointer();
        else
            hand->DeActivateHandPointer();
    }
};

Screens screens;
// The comma expression runs install during static initialisation and yields true just to have a
// value to store. It must stay below screens, which is then constructed first.
[[maybe_unused]] const bool installed = (ScreenServices::install(screens), true);

} // namespace

} // namespace Fistline
