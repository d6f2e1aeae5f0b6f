/*
 * Shows and hides the UI's named screens and turns button presses and the back key into screen
 * changes, progress updates and scene loads. ShowMenu is the centre: it prepares the selection
 * screens from saved progress, activates the match and starts the cover's fade in. A level choice
 * goes from LoadCharacterSelection, which stores the level and fighter, to OnContinueButtonClick,
 * which fades out and has loadLevel load the fight half a second later. OnPause, OnResume and
 * gotoMain change isPause together with the world's time scale, and OnBackKey tests isPause before
 * it looks at the screens.
 */
#include "game/ui/ui_manager.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/app_services.h"
#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/tween.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/front_end_events.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/sound_names.h"
#include "game/enemies/enemy_manager.h"
#include "game/ui/char_selection.h"
#include "game/ui/game_over_scrn.h"
#include "game/ui/menu_keys.h"
#include "game/ui/ui_fader.h"

namespace Fistline {

namespace {
// Kept as a world system, so each world has its own latest manager; awake overwrites the handle,
// and a later manager replaces an earlier one.
struct LastUIManager : eng::System {
    using eng::System::System;
    eng::Ref<UIManager> instance;
};
} // namespace

eng::Ref<UIManager>& UIManager::instance(eng::World& world) { return world.system<LastUIManager>().instance; }

void UI_Screen::reflect(eng::Reflect<UI_Screen>& r) {
    r.field("UI_Name", &UI_Screen::UI_Name).field("UI_Gameobject", &UI_Screen::UI_Gameobject);
}

void UIManager::awake() {
    if (eng::World* w = world()) instance(*w) = this;
    DisableAllScreens();
    if (eng::World* w = world()) {
        // The UI outlives scene loads: a screen left open (a menu, the pause panel) would take
        // the next scene's touches, so every screen is hidden before the next scene comes.
        sceneReplacing_ =
            eng::SceneManager::of(*w).sceneReplacing().subscribe([this](eng::World&, const std::string&) {
                // A manager that is disabled or inactive leaves its screens as they are.
                if (isActiveAndEnabled()) DisableAllScreens();
            });
        // One UI serves the menu scene and the fight scene in turn.
        w->dontDestroyOnLoad(object().root());
        w->system<MenuKeys>();
    }
}

// With an unknown name the other screens are still hidden when disableAllScreens is set, so
// nothing is left showing but the trace. The preparation below goes by the name of the scene
// object, not by UI_Name, so renaming the object in the scene silently drops it.
void UIManager::ShowMenu(const std::string& name, bool disableAllScreens) {
    if (disableAllScreens) DisableAllScreens();
    eng::SceneObject* target = nullptr;
    bool found = false;
    for (auto& s : UIMenus)
        if (s.UI_Name == name) {
            target = s.UI_Gameobject.get(); // the last match wins
            found = true;
        }
    if (!found) {
        eng::trace("no menu found with name: {}", name);
    } else if (target) {
        if (target->name == "RateUsPopUp") {
            Progress::rateUsPutOff(*world());
            FrontEndEvents::ratepopup(*world(), "shown");
        }
        if (target->name == "TournamentSelection") {
            // This must come before the setActive below. When the rating is due, rateUsTest calls
            // ShowMenu for the pop-up, which hides every screen; the selection is activated
            // afterwards, so both end up active. Run later, it would hide the selection just
            // shown.
            rateUsTest();
            tournamentSetUp();
        }
        if (target->name == "LevelSelection") {
            rateUsTest();
            levelSetUp();
        }
        target->setActive(true);
        FrontEndEvents::screen(*world(), name, true);
    }
    // The fade in runs even when no screen matched, so a cover left opaque by an earlier fade out
    // is lifted either way. The fader's object is activated first because it may have been
    // switched off.
    if (UIFader* fader = UI_fader.get()) {
        fader->object().setActive(true);
        fader->Fade(FADE::FadeIn, 0.5f, 0.1f);
    }
}

// Closes every entry of that name, unlike ShowMenu, which opens one. The event is sent only for a
// screen that was active, so closing a closed screen reports nothing.
void UIManager::CloseMenu(const std::string& name) {
    for (auto& s : UIMenus)
        if (s.UI_Name == name)
            if (eng::SceneObject* o = s.UI_Gameobject.get()) {
                if (o->activeSelf()) FrontEndEvents::screen(*world(), s.UI_Name, false);
                o->setActive(false);
            }
}

void UIManager::DisableAllScreens() {
    for (auto& s : UIMenus) {
        eng::SceneObject* o = s.UI_Gameobject.get();
        if (!o) {
            eng::trace("Null ref found in UI with name: {}", s.UI_Name);
            continue;
        }
        // The active test comes before setActive, which would otherwise erase the answer. It keeps
        // repeated calls from reporting the same screen as closed twice.
        if (o->activeSelf()) FrontEndEvents::screen(*world(), s.UI_Name, false);
        o->setActive(false);
    }
}

// Brings up the rating pop-up when the fight count is a multiple of four and the player has
// neither rated nor been suspended from asking. The count defaults to 1, so a fresh save does not
// ask; 4, 8 and 12 do.
void UIManager::rateUsTest() {
    eng::World& w = *world();
    if (Progress::getInt(w, Progress::kTotalFightPlayed, 1) % 4 == 0 &&
        Progress::getInt(w, Progress::kIsRatingGiven, 0) == 0 &&
        Progress::getInt(w, Progress::kIsSuspended, 0) == 0)
        ShowMenu("RateUsPopUp", true);
}

// A tile's marks, where it has them: a lock until its level opens, a star once it is won (every
// open level but the newest).
void UIManager::showTileMarks(const std::vector<eng::Ref<eng::Button>>& tiles, int open) {
    for (size_t i = 0; i < tiles.size(); ++i) {
        eng::Button* b = tiles[i].get();
        if (!b) continue;
        // Tiles count from 0 and levels from 1. With open = 3, levels 1 and 2 show the star, level
        // 3 shows neither mark, and level 4 onwards shows the lock.
        const int level = static_cast<int>(i) + 1;
        if (eng::SceneObject* lock = b->object().find("Lock")) lock->setActive(level > open);
        if (eng::SceneObject* won = b->object().find("Won")) won->setActive(level < open);
    }
}

void UIManager::tournamentSetUp() {
    const int n = Progress::getInt(*world(), Progress::kNewTorniUnlock, 1);
    newtorniunlock = n;
    eng::trace("newTorniUnlock: {}", n);
    const int count = static_cast<int>(TorniButtons.size());
    if (n <= count) {
        for (int i = 0; i + 1 < count; ++i)
            if (eng::Button* b = TorniButtons[i].get()) {
                b->interactable = false;
                if (auto* tw = b->object().getComponent<eng::Tween>()) tw->pause();
            }
        for (k = 0; k < n; ++k)
            if (eng::Button* b = TorniButtons[k].get()) b->interactable = true;
        showTileMarks(TorniButtons, n);
        eng::trace("tournament stages open: {}", n);
    }
    // The newest open stage gets its tween restarted, after the loop above has paused the tweens
    // it reached. With n = 2 that is the button at index 1. The lower bound keeps a saved 0 from
    // indexing before the list.
    if (n >= 1 && n <= count)
        if (eng::Button* b = TorniButtons[n - 1].get())
            if (auto* tw = b->object().getComponent<eng::Tween>()) tw->restart();
}

// Opens the first n level buttons and closes the rest. With n = 16, indexes 0 to 15 become
// interactable and 16 onwards do not. A saved value above kLevelButtons returns early and leaves
// buttons and marks as they were; a list shorter than kLevelButtons is handled by the count
// checks.
void UIManager::levelSetUp() {
    const int n = Progress::getInt(*world(), Progress::kNewUnlock, 1);
    if (n > kLevelButtons) return;
    const int count = static_cast<int>(LvlButtons.size());
    for (int i = 0; i < kLevelButtons && i < count; ++i)
        if (eng::Button* b = LvlButtons[i].get()) b->interactable = false;
    for (int i = 0; i < n && i < count; ++i)
        if (eng::Button* b = LvlButtons[i].get()) b->interactable = true;
    showTileMarks(LvlButtons, n);
    eng::trace("levels open: {}", n);
}

void UIManager::restartGameplay() {
    eng::trace("UIManager: restartGameplay");
    DisableAllScreens();
    // The two fight screens are activated directly because they must show together: ShowMenu in
    // its one-name form would hide the HUD again when it came to the touch controls. It would also
    // start a fade in.
    for (auto& s : UIMenus) {
        eng::SceneObject* o = s.UI_Gameobject.get();
        if (!o || (s.UI_Name != "HUD" && s.UI_Name != "TouchScreenControls")) continue;
        eng::trace("UIManager: showing {}", s.UI_Name);
        o->setActive(true);
        FrontEndEvents::screen(*world(), s.UI_Name, true);
    }
    playerHasResurrect();
}

// Every active enemy switches its AI back on and takes the new fighter as its target.
void UIManager::playerHasResurrect() {
    if (eng::World* w = world()) EnemyManager::of(*w).PlayerHasResurrect();
}

void UIManager::onPlay() {
    LevelServices::of(*world()).PlayMusic(*world(), Music);
    ShowMenu("CharacterSelection", true);
}

// Picks the last entry of that name, as ShowMenu does, so both act on the same object. Null means
// no such entry, or an entry whose object is gone.
eng::SceneObject* UIManager::screenObject(const std::string& name) const {
    eng::SceneObject* found = nullptr;
    for (auto& s : UIMenus)
        if (s.UI_Name == name) {
            eng::trace("UIManager: page switch on {}", name);
            found = s.UI_Gameobject.get();
        }
    return found;
}

// Sets the active state of named direct children of a screen; deeper descendants are not searched,
// and the first child of a name wins. The i-th child found is also kept in the i-th gb slot, and a
// missing child clears its slot. Entries past the seventh are ignored, and slots past the end of
// states keep what they held.
void UIManager::switchChildren(const std::string& screen,
                               const std::vector<std::pair<const char*, bool>>& states) {
    eng::SceneObject* root = screenObject(screen);
    eng::Ref<eng::SceneObject>* slots[] = {&gb, &gb2, &gb3, &gb4, &gb5, &gb6, &gb7};
    for (size_t i = 0; i < states.size() && i < std::size(slots); ++i) {
        eng::SceneObject* child = nullptr;
        if (root)
            for (auto& c : root->children())
                if (c->name == states[i].first) {
                    child = c.get();
                    break;
                }
        *slots[i] = child;
        if (child) child->setActive(states[i].second);
    }
}

// The argument is not the panel to show: 1 shows Panel2 with Arrow2, and 2 shows Panel1 with
// Arrow1. Other values change nothing.
void UIManager::OnSwitchPanel(int i) {
    if (i == 1)
        switchChildren("LevelSelection",
                       {{"Panel1", false}, {"Panel2", true}, {"Arrow1", false}, {"Arrow2", true}});
    else if (i == 2)
        switchChildren("LevelSelection",
                       {{"Panel1", true}, {"Panel2", false}, {"Arrow1", true}, {"Arrow2", false}});
}

void UIManager::OnSwitchPanelcountry(int i) {
    // One row per argument from 1 to 4, with columns in the order of names below, so the two must
    // be edited together. For i = 3 the row switches on Panel3 and Arrow4 and switches the other
    // five off.
    static const bool table[4][7] = {
        {false, true, false, false, true, true, false},
        {true, false, false, true, false, false, false},
        {false, false, true, false, false, false, true},
        {false, true, false, true, true, true, false},
    };
    if (i < 1 || i > 4) return;
    static const char* names[7] = {"Panel1", "Panel2", "Panel3", "Arrow1", "Arrow2", "Arrow3", "Arrow4"};
    std::vector<std::pair<const char*, bool>> states;
    for (int c = 0; c < 7; ++c)
        states.emplace_back(names[c], table[i - 1][c]);
    switchChildren("CharacterSelection", states);
}

void UIManager::OnPause() {
    isPause = true;
    if (LumoxAdsManager::interstitialReady(*world()))
        LumoxAdsManager::get(*world())->showInterstitialAdLumox();
    if (eng::SceneObject* p = panel.get()) p->setActive(true);
    // A scale of 0 stops scaled game time, so each way out of the pause has to set it back to 1,
    // as OnResume and gotoMain do.
    world()->time().timeScale = 0;
    FrontEndEvents::pause(*world(), true);
}

void UIManager::OnResume() {
    // The speed returns to 1, not to whatever it was before the pause, so a slow-motion effect
    // running at that moment is not restored.
    world()->time().timeScale = 1;
    if (eng::SceneObject* p = panel.get()) p->setActive(false);
    isPause = false;
    FrontEndEvents::pause(*world(), false);
}

void UIManager::loadScene(const std::string& name) { eng::SceneManager::of(*world()).loadScene(name); }

void UIManager::gotoMain() {
    if (eng::SceneObject* p = panel.get()) p->setActive(false);
    // The menus run at normal speed even when left from the pause panel.
    world()->time().timeScale = 1;
    isPause = false;
    loadScene("CharacterSelection");
}

void UIManager::LoadCharacterSelection(int i) {
    GlobalGameData::of(*world()).CurrentLevel = std::to_string(i);
    // CurrentLevel keeps the number as given, while the level to load is folded outside the
    // tournament: above 9, nine is taken off. Level 9 stays 9, 10 becomes 1 and 16 becomes 7;
    // tournament stage 10 stays 10. The Tournament flag must therefore be set before this is
    // called.
    CharSelection::loadLevelOnExit(*world()) =
        std::to_string(!GlobalGameData::of(*world()).Tournament && i > 9 ? i - 9 : i);
    LevelServices::of(*world()).PlaySFX(*world(), ContinueButtonSFXOnClick);
    GlobalGameData::of(*world()).Player1Prefab = playerPrefab;
    ShowMenu("CharacterSelection", true);
    eng::trace("level to load on exit: {}", CharSelection::loadLevelOnExit(*world()));
}

bool UIManager::loadPending() const { return world() && fightLoad_.pending(*world()); }

// Starts the fight after a short fade. The 0.3 s fade out ends before the load at 0.5 s, so the
// screen is covered when the scene changes. The request is marked now rather than at the load,
// which makes the check at the top drop a second press during the wait.
void UIManager::OnContinueButtonClick() {
    if (loadPending()) return;
    LevelServices::of(*world()).PlaySFX(*world(), ContinueButtonSFXOnClick);
    UIManager* manager = world()->findObjectOfType<UIManager>();
    if (!manager) return;
    if (UIFader* fader = manager->UI_fader.get()) fader->Fade(FADE::FadeOut, 0.3f, 0);
    invoke(&UIManager::loadLevel, 0.5f);
    fightLoad_.request(*world());
    GlobalGameData::of(*world()).gamestarted = true;
}

void UIManager::loadLevel() {
    // A refused load clears the request; otherwise loadPending could stay true and the continue
    // button would ignore further presses.
    if (!eng::SceneManager::of(*world()).loadScene("1")) fightLoad_.clear();
}

void UIManager::OnRateusYes() {
    Progress::ratingGiven(*world());
    // The answer is saved before the address is opened, since that can take the player out of the
    // game.
    Progress::save(*world());
    FrontEndEvents::ratepopup(*world(), "yes");
    world()->system<eng::AppServices>().openAddress(GlobalGameData::of(*world()).gameLink);
}

void UIManager::OnRateusNo() {
    Progress::rateUsPutOff(*world());
    Progress::save(*world());
    FrontEndEvents::ratepopup(*world(), "no");
}

void UIManager::OnBackPressLevelSelection() {
    DisableAllScreens();
    // Leaving for another scene resets the speed, so the next one does not start frozen or slowed.
    world()->time().timeScale = 1;
    loadScene("StartLoading");
}

void UIManager::OnBackCharacterSelection() {
    // Tournament remembers which selection the player came from. Going through ShowMenu also
    // refreshes that screen's locks and may bring up the rating pop-up.
    ShowMenu(GlobalGameData::of(*world()).Tournament ? "TournamentSelection" : "LevelSelection", true);
}

bool UIManager::isShown(const std::string& name) const {
    // Tests activeInHierarchy rather than the object's own flag, so a screen under an inactive
    // parent does not count as shown. One visible entry of the name is enough, even if it is not
    // the last.
    for (auto& s : UIMenus)
        if (s.UI_Name == name)
            if (eng::SceneObject* o = s.UI_Gameobject.get(); o && o->activeInHierarchy()) return true;
    return false;
}

// The first match handles the key, so the order matters. Pause is tested first because OnPause
// leaves the HUD active, and the HUD branch would pause again instead of resuming. The rating
// pop-up comes before the selections because it can be active together with one of them.
bool UIManager::OnBackKey() {
    if (isPause) {
        OnResume();
        return true;
    }
    if (isShown("RateUsPopUp")) {
        OnRateusNo();
        // OnRateusNo only records the answer, so the pop-up is closed here; the selection
        // underneath stays open.
        CloseMenu("RateUsPopUp");
        return true;
    }
    if (isShown("GameOver")) {
        // The key counts as handled even when no GameOverScrn is found, so the caller does not
        // treat it as unused.
        if (auto* go = world()->findObjectOfType<GameOverScrn>()) go->BackToMenu();
        return true;
    }
    if (isShown("LevelComplete")) {
        gotoMain();
        return true;
    }
    if (isShown("HUD")) {
        OnPause();
        return true;
    }
    if (isShown("CharacterSelection")) {
        OnBackCharacterSelection();
        return true;
    }
    if (isShown("LevelSelection") || isShown("TournamentSelection")) {
        OnBackPressLevelSelection();
        return true;
    }
    return false;
}

void UIManager::reflect(eng::Reflect<UIManager>& r) {
    // ShowMenu is overloaded, so the cast below selects the one-name form; a call bound through
    // reflection therefore hides the other screens first. Both sound fields are registered with
    // unknownSound as an extra argument, unlike the other fields.
    r.field("playerPrefab", &UIManager::playerPrefab)
        .field("UI_fader", &UIManager::UI_fader)
        .field("UIMenus", &UIManager::UIMenus)
        .field("ContinueButtonSFXOnClick", &UIManager::ContinueButtonSFXOnClick, unknownSound)
        .field("Music", &UIManager::Music, unknownSound)
        .field("panel", &UIManager::panel)
        .field("LvlButtons", &UIManager::LvlButtons)
        .field("TorniButtons", &UIManager::TorniButtons)
        .method("ShowMenu", static_cast<void (UIManager::*)(const std::string&)>(&UIManager::ShowMenu))
        .method("CloseMenu", &UIManager::CloseMenu)
        .method("DisableAllScreens", &UIManager::DisableAllScreens)
        .method("restartGameplay", &UIManager::restartGameplay)
        .method("onPlay", &UIManager::onPlay)
        .method("OnSwitchPanel", &UIManager::OnSwitchPanel)
        .method("OnSwitchPanelcountry", &UIManager::OnSwitchPanelcountry)
        .method("OnPause", &UIManager::OnPause)
        .method("OnResume", &UIManager::OnResume)
        .method("gotoMain", &UIManager::gotoMain)
        .method("LoadCharacterSelection", &UIManager::LoadCharacterSelection)
        .method("OnContinueButtonClick", &UIManager::OnContinueButtonClick)
        .method("loadLevel", &UIManager::loadLevel)
        .method("OnRateusYes", &UIManager::OnRateusYes)
        .method("OnRateusNo", &UIManager::OnRateusNo)
        .method("OnBackPressLevelSelection", &UIManager::OnBackPressLevelSelection)
        .method("OnBackCharacterSelection", &UIManager::OnBackCharacterSelection);
}

static eng::Registration<UIManager> regUIManager("UIManager");
static eng::Registration<OnRateUsPanelShown> regRate("OnRateUsPanelShown");

} // namespace Fistline
