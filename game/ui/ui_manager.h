#pragma once
// The UI's screen manager: a named list of screens shown by activating their objects and
// hidden by deactivating them, and the handlers of the menu buttons. It sits on the UI root,
// which survives scene loads, so one UI serves the menu scene and the fight scene in turn.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "game/ui/pending_load.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {
class Button;
class Template;
} // namespace eng

namespace Fistline {

class UIFader;

class UI_Screen {
public:
    std::string UI_Name;
    eng::Ref<eng::SceneObject> UI_Gameobject;
    static void reflect(eng::Reflect<UI_Screen>& r);
};

class UIManager : public eng::Component {
public:
    static constexpr int kLevelButtons = 28;

    // The most recently created manager.
    static eng::Ref<UIManager> instance;

    std::shared_ptr<eng::Template> playerPrefab;
    eng::Ref<UIFader> UI_fader;
    std::vector<UI_Screen> UIMenus;
    std::string ContinueButtonSFXOnClick;
    std::string Music;
    eng::Ref<eng::SceneObject> panel;
    std::vector<eng::Ref<eng::Button>> LvlButtons;
    std::vector<eng::Ref<eng::Button>> TorniButtons;

    void awake() override;

    void ShowMenu(const std::string& name, bool disableAllScreens);
    void ShowMenu(const std::string& name) { ShowMenu(name, true); }
    void CloseMenu(const std::string& name);
    void DisableAllScreens();
    void restartGameplay();

    void onPlay();
    void OnSwitchPanel(int i);
    void OnSwitchPanelcountry(int i);
    void OnPause();
    void OnResume();
    void gotoMain();
    void LoadCharacterSelection(int i);
    void OnContinueButtonClick();
    void loadLevel();
    void OnRateusYes();
    void OnRateusNo();
    void OnBackPressLevelSelection();
    void OnBackCharacterSelection();

    // The back key: closes the pause panel, or leaves the topmost screen the way its back button
    // would. False when no screen of this UI has a way back.
    bool OnBackKey();
    // A screen of this name is shown.
    bool isShown(const std::string& name) const;
    bool paused() const { return isPause; }
    // A press that loads the fight waits for that load; further presses are ignored meanwhile.
    bool loadPending() const;
    PendingLoad& fightLoad() { return fightLoad_; }
    int openTournamentStages() const { return newtorniunlock; }

    static void reflect(eng::Reflect<UIManager>& r);

private:
    void rateUsTest();
    void tournamentSetUp();
    void levelSetUp();
    static void showTileMarks(const std::vector<eng::Ref<eng::Button>>& tiles, int open);
    eng::SceneObject* screenObject(const std::string& name) const;
    void switchChildren(const std::string& screen, const std::vector<std::pair<const char*, bool>>& states);
    void loadScene(const std::string& name);
    void playerHasResurrect();

    bool isPause = false;
    eng::Ref<eng::SceneObject> gb, gb2, gb3, gb4, gb5, gb6, gb7;
    int32_t k = 0;
    int32_t newtorniunlock = 0;
    PendingLoad fightLoad_;
};

// Sits on the rate-us panel; no behaviour.
class OnRateUsPanelShown : public eng::Component {
public:
    static void reflect(eng::Reflect<OnRateUsPanelShown>& r) {}
};

} // namespace Fistline
