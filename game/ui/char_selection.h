#pragma once
// The fighter selection screen: which fighters are bought, buying them with coins, stepping
// through the portraits and going into the fight.
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class Template;
}

namespace Fistline {

enum class INPUTACTION : int32_t;
class UICharSelectionPortrait;

// A buyable fighter's price and the display model shown while it is offered.
struct FighterPrice {
    int price;
    int displayEntry;
};
// "Wolve2" to "Wolve15" (exactly): 500 + 1000 x (N - 2) coins, display entry N - 1.
std::optional<FighterPrice> fighterPrice(std::string_view key);

class CharSelection : public eng::Component {
public:
    eng::Ref<eng::SceneObject> ContinueButton;
    eng::Ref<eng::SceneObject> BuyButton;
    std::string ContinueButtonSFXOnClick;
    static std::string loadLevelOnExit;
    eng::Ref<eng::SceneObject> CoinError;

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void CheckPlayers();
    void SelectPlayer(const std::shared_ptr<eng::Template>& playerPrefab);
    void setContinueButtonVisible();
    void OnContinueButtonClick();
    void loadLevel();
    void onUnlockCharacter(const std::string& s);
    void UnlockButton();
    void UnlockAllLevels();
    void OnWatchVideo() {}
    void InputEvent(eng::Vec2 dir);
    void CombatInputEvent(INPUTACTION action);

    const std::string& offered() const { return selectedchar; }
    const std::vector<UICharSelectionPortrait*>& portraitList() const { return portraits; }

    static void reflect(eng::Reflect<CharSelection>& r);

private:
    void step(int by);
    void setChild(const std::string& name, bool on);
    // The selection frame on the lock of `key` (a locked fighter being previewed), off every other
    // lock; an empty key takes it off them all.
    void frameLock(const std::string& key);
    void clearFightLoad();

    bool rightButtonDown = false;
    bool leftButtonDown = false;
    std::vector<UICharSelectionPortrait*> portraits;
    std::string selectedchar;
    eng::Subscription moveSubscription_, actionSubscription_;
};

} // namespace Fistline
