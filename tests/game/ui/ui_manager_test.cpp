// The screen manager: screens by name, the rate-us rule, the level and tournament set-ups
// against stored counts, page switching, choosing a level, pause and the step into the fight.
#include "support/front_end_fixture.h"

#include "engine/content/scene_manager.h"
#include "engine/platform/app_services.h"
#include "engine/scene/template.h"
#include "engine/ui/button.h"
#include "engine/ui/tween.h"
#include "game/core/game_events.h"
#include "game/core/progress.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace Fistline;

// Builds a small front end around a real UIManager: eight named screens, 28 level buttons, ten
// tournament stage buttons, a fader and a pause panel, all under one root. The pointers kept here
// refer to objects made in the test world.
class UIManagerTest : public fltest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        root = canvas("UIRoot");
        // The root stays inactive while the manager gets its screens, buttons, fader and panel,
        // and is switched on only at the end. The manager therefore wakes with its lists filled;
        // woken earlier, it would find no screens to hide.
        root->setActive(false);
        ui = root->addComponent<UIManager>();
        for (const char* n : {"CharacterSelection", "LevelSelection", "TournamentSelection", "RateUsPopUp",
                              "GameOver", "LevelComplete", "HUD", "TouchScreenControls"})
            screen(n);
        auto* levels = screens["LevelSelection"];
        for (const char* c : {"Panel1", "Panel2", "Arrow1", "Arrow2"})
            w().createObject(c, levels);
        // The position in LvlButtons decides the level: index 0 is level 1 and index 27 is level
        // 28.
        for (int i = 0; i < 28; ++i) {
            auto* b = rect("Level", levels)->object().addComponent<eng::Button>();
            ui->LvlButtons.push_back(b);
        }
        auto* chars = screens["CharacterSelection"];
        for (const char* c : {"Panel1", "Panel2", "Panel3", "Arrow1", "Arrow2", "Arrow3", "Arrow4"})
            w().createObject(c, chars);
        // Each stage button shares its object with a Tween, because the tournament set-up pauses
        // or runs the highlight it finds beside the button.
        for (int i = 0; i < 10; ++i) {
            auto& o = rect("Stage", screens["TournamentSelection"])->object();
            ui->TorniButtons.push_back(o.addComponent<eng::Button>());
            o.addComponent<eng::Tween>();
        }
        auto* cover = rect("Fader", root)->object().addComponent<eng::Image>();
        fader = cover->object().addComponent<UIFader>();
        fader->img = cover;
        ui->UI_fader = fader;
        panel = w().createObject("PausePanel", root);
        ui->panel = panel;
        root->setActive(true);
    }
    // Registers one object twice: in the map the tests look it up by, and in UIMenus, which the
    // manager searches. The map holds one object per name, while UIMenus may hold several entries
    // of the same name.
    void screen(const char* name) {
        auto* o = w().createObject(name, root);
        screens[name] = o;
        ui->UIMenus.push_back({name, o});
    }
    // Reads the screen's own switch, so the state of the root above it does not matter.
    bool on(const char* name) { return screens[name]->activeSelf(); }
    eng::SceneObject* child(const char* screenName, const char* name) {
        return screens[screenName]->find(name);
    }

    eng::SceneObject* root = nullptr;
    eng::SceneObject* panel = nullptr;
    UIManager* ui = nullptr;
    UIFader* fader = nullptr;
    std::map<std::string, eng::SceneObject*> screens;
};

// No menu call is made here: the hidden screens, the surviving root and the instance pointer all
// come from the activation at the end of SetUp.
TEST_F(UIManagerTest, StartsWithEveryScreenHiddenAndSurvivesLoads) {
    for (auto& [name, o] : screens)
        EXPECT_FALSE(o->activeSelf()) << name;
    EXPECT_TRUE(root->surviveSceneLoads());
    EXPECT_EQ(UIManager::instance.get(), ui);
}

TEST_F(UIManagerTest, ShowMenuHidesTheOthersShowsTheLastMatchAndFadesIn) {
    ui->ShowMenu("HUD");
    // A second object is listed under the name HUD, behind the first. It starts inactive, so
    // finding it active later proves that ShowMenu chose it.
    auto* later = w().createObject("HUD2", root);
    later->setActive(false);
    ui->UIMenus.push_back({"HUD", later});
    ui->ShowMenu("GameOver");
    ui->ShowMenu("HUD", true);
    EXPECT_FALSE(on("GameOver"));
    EXPECT_FALSE(on("HUD")) << "the later entry of the same name wins";
    EXPECT_TRUE(later->activeSelf());
    EXPECT_TRUE(fader->img->enabled());
    // Long enough for the whole fade in, after which the fader switches its image off.
    seconds(0.8);
    EXPECT_FALSE(fader->img->enabled()) << "faded in";
    ui->ShowMenu("TouchScreenControls", false);
    EXPECT_TRUE(later->activeSelf()) << "shown without hiding the others";
    // The first HUD entry is hidden at this point, so it is switched on by hand. With both entries
    // showing, CloseMenu has to go past the first match to pass.
    screens["HUD"]->setActive(true);
    ui->CloseMenu("HUD");
    EXPECT_FALSE(on("HUD"));
    EXPECT_FALSE(later->activeSelf()) << "CloseMenu closes every entry of the name";
}

TEST_F(UIManagerTest, UnknownScreenIsTracedAndStillFades) {
    ui->ShowMenu("Nowhere");
    EXPECT_TRUE(traces.contains("no menu found with name: Nowhere"));
    EXPECT_TRUE(fader->img->enabled());
    // A listed screen without an object must be traced and passed over, not dereferenced.
    ui->UIMenus.push_back({"Lost", nullptr});
    ui->DisableAllScreens();
    EXPECT_TRUE(traces.contains("Null ref found in UI with name: Lost"));
}

TEST_F(UIManagerTest, RateUsRuleAgainstStoredCounts) {
    // A count of -1 leaves TotalFightPlayed unwritten. With both flags at 0 the popup comes after
    // 4 and 8 fights but not after 5, and either flag alone holds it back.
    struct Case {
        int fights, given, suspended;
        bool popup;
    } cases[] = {{4, 0, 0, true},  {8, 0, 0, true},  {8, 1, 0, false},
                 {4, 0, 1, false}, {5, 0, 0, false}, {-1, 0, 0, false}};
    for (auto& k : cases) {
        for (const char* selection : {"LevelSelection", "TournamentSelection"}) {
            // Every case needs its own store, because showing the popup writes issuspended and
            // would silence the cases that follow.
            eng::KeyValueStore& fresh = freshStore();
            if (k.fights >= 0) fresh.setInt("TotalFightPlayed", k.fights);
            fresh.setInt("isRatingGiven", k.given);
            fresh.setInt("issuspended", k.suspended);
            ui->ShowMenu(selection);
            std::string what = std::string(selection) + " after " + std::to_string(k.fights) + " fights";
            EXPECT_EQ(on("RateUsPopUp"), k.popup) << what;
            EXPECT_TRUE(on(selection)) << what << ": the selection shows too";
            // The flag ends at 1 if the popup showed or if it was 1 before. Case {4, 0, 0} goes
            // from 0 to 1, {4, 0, 1} stays at 1, and {8, 1, 0} stays at 0.
            EXPECT_EQ(fresh.getInt("issuspended", 0), k.popup || k.suspended ? 1 : 0) << what;
            if (k.popup) {
                // The fight count has not changed, so only the issuspended flag set by the first
                // showing can stop the second one.
                ui->ShowMenu(selection);
                EXPECT_FALSE(on("RateUsPopUp")) << what << ": not again before another fight";
            }
        }
    }
}

TEST_F(UIManagerTest, LevelButtonsOpenByTheStoredCount) {
    // A stored value of -1 means the key is missing, and level 1 must be open even then. A stored
    // 3 opens indices 0 to 2, and 28 opens them all.
    struct Case {
        int stored;
        int open;
    } cases[] = {{-1, 1}, {3, 3}, {28, 28}};
    for (auto& k : cases) {
        eng::KeyValueStore& fresh = freshStore();
        if (k.stored >= 0) fresh.setInt("newUnlock", k.stored);
        ui->ShowMenu("LevelSelection");
        for (int i = 0; i < 28; ++i)
            EXPECT_EQ(ui->LvlButtons[i]->interactable, i < k.open)
                << "newUnlock " << k.stored << " button " << i + 1;
    }
    // All buttons are switched off first, so a set-up that ran in spite of the count of 29 would
    // show itself by opening button 0.
    store().setInt("newUnlock", 29);
    for (auto& b : ui->LvlButtons)
        b->interactable = false;
    ui->ShowMenu("LevelSelection");
    EXPECT_FALSE(ui->LvlButtons[0]->interactable) << "above 28 the buttons are left alone";
}

TEST_F(UIManagerTest, TilesMarkTheLevelsWonAndTheLevelsStillLocked) {
    // Marks on a few tiles; the others have none, and set-up leaves them be.
    std::vector<eng::SceneObject*> lock, won;
    // The vectors are filled side by side, so position k means the same tile in both; position 4
    // is button 27, the last level.
    for (int i : {0, 1, 2, 3, 27}) {
        lock.push_back(w().createObject("Lock", &ui->LvlButtons[i]->object()));
        won.push_back(w().createObject("Won", &ui->LvlButtons[i]->object()));
    }
    auto* stageWon = w().createObject("Won", &ui->TorniButtons[0]->object());
    auto* stageLock = w().createObject("Lock", &ui->TorniButtons[1]->object());
    // With a count of 3, levels 1 and 2 are won, level 3 is open and carries neither mark, and
    // level 4 onwards is locked.
    store().setInt("newUnlock", 3);
    ui->ShowMenu("LevelSelection");
    const bool wantWon[] = {true, true, false, false, false};
    const bool wantLock[] = {false, false, false, true, true};
    for (size_t k = 0; k < lock.size(); ++k) {
        EXPECT_EQ(won[k]->activeSelf(), wantWon[k]) << "tile " << k;
        EXPECT_EQ(lock[k]->activeSelf(), wantLock[k]) << "tile " << k;
    }
    // The same rule holds for stages: a count of 2 means stage 1 is won and stage 2 is open but
    // not yet won.
    store().setInt("newTorniUnlock", 2);
    ui->ShowMenu("TournamentSelection");
    EXPECT_TRUE(stageWon->activeSelf());
    EXPECT_FALSE(stageLock->activeSelf()) << "stage 2 is open";
}

TEST_F(UIManagerTest, TournamentStagesOpenAndTheNewestHighlightRestarts) {
    frames(1); // the tweens start
    store().setInt("newTorniUnlock", 4);
    // Set by hand to the opposite of what a count of 4 would give stage 10, so the check below
    // notices if the set-up touches this button.
    ui->TorniButtons[9]->interactable = true; // its authored state
    ui->ShowMenu("TournamentSelection");
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ui->TorniButtons[i]->interactable, i < 4) << "stage " << i + 1;
    EXPECT_TRUE(ui->TorniButtons[9]->interactable) << "the last keeps its authored state";
    auto tween = [&](int i) { return ui->TorniButtons[i]->object().getComponent<eng::Tween>(); };
    EXPECT_TRUE(tween(0)->paused());
    EXPECT_FALSE(tween(3)->paused()) << "the newest open stage highlights";
    // At the full count the highlight must move to the last stage, index 9.
    store().setInt("newTorniUnlock", 10);
    ui->ShowMenu("TournamentSelection");
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(ui->TorniButtons[i]->interactable) << "stage " << i + 1;
    EXPECT_FALSE(tween(9)->paused());
    EXPECT_EQ(ui->openTournamentStages(), 10);
    // One more than there are stages. Button 0 keeps the open state that the previous set-up gave
    // it.
    store().setInt("newTorniUnlock", 11);
    ui->ShowMenu("TournamentSelection");
    EXPECT_TRUE(ui->TorniButtons[0]->interactable) << "above the count: set-up skipped";
}

TEST_F(UIManagerTest, PageTables) {
    using States = std::vector<std::pair<const char*, bool>>;
    struct Case {
        int i;
        States want;
    } levels[] = {
        {1, {{"Panel1", false}, {"Panel2", true}, {"Arrow1", false}, {"Arrow2", true}}},
        {2, {{"Panel1", true}, {"Panel2", false}, {"Arrow1", true}, {"Arrow2", false}}},
    };
    for (auto& k : levels) {
        ui->OnSwitchPanel(k.i);
        for (auto& [c, s] : k.want)
            EXPECT_EQ(child("LevelSelection", c)->activeSelf(), s) << "OnSwitchPanel(" << k.i << ") " << c;
    }
    // The last valid call was 2, which shows Panel1, so an unchanged page means Panel1 is still
    // on.
    ui->OnSwitchPanel(3);
    EXPECT_TRUE(child("LevelSelection", "Panel1")->activeSelf()) << "any other number changes nothing";

    const char* names[] = {"Panel1", "Panel2", "Panel3", "Arrow1", "Arrow2", "Arrow3", "Arrow4"};
    // Row i - 1 holds the states after OnSwitchPanelcountry(i), in the column order of names. Rows
    // 1 and 4 both show Panel2, but only row 4 shows Arrow1. The calls run in sequence on the same
    // objects, and row 3 has just hidden Arrow1, so call 4 must switch it on itself.
    const bool table[4][7] = {
        {false, true, false, false, true, true, false},
        {true, false, false, true, false, false, false},
        {false, false, true, false, false, false, true},
        {false, true, false, true, true, true, false},
    };
    for (int i = 1; i <= 4; ++i) {
        ui->OnSwitchPanelcountry(i);
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(child("CharacterSelection", names[c])->activeSelf(), table[i - 1][c])
                << "OnSwitchPanelcountry(" << i << ") " << names[c];
    }
    // Call 4 left Panel1 hidden, and a number outside 1 to 4 must not bring it back.
    ui->OnSwitchPanelcountry(0);
    EXPECT_FALSE(child("CharacterSelection", "Panel1")->activeSelf());
}

TEST_F(UIManagerTest, ChoosingALevelStoresItsNumberAndTheDefaultFighter) {
    // CurrentLevel keeps the chosen number, while outside a tournament the scene to load starts
    // again from 1 after 9: level 9 loads "9", 10 loads "1" and 12 loads "3". In a tournament, 12
    // stays "12".
    struct Case {
        bool tournament;
        int i;
        const char* level;
        const char* onExit;
    } cases[] = {
        {false, 12, "12", "3"}, {false, 9, "9", "9"}, {false, 10, "10", "1"}, {true, 12, "12", "12"}};
    // Given a real template so that the comparison below cannot pass on two null pointers.
    ui->playerPrefab = std::make_shared<eng::Template>();
    for (auto& k : cases) {
        GlobalGameData::Tournament = k.tournament;
        ui->LoadCharacterSelection(k.i);
        EXPECT_EQ(GlobalGameData::CurrentLevel, k.level);
        EXPECT_EQ(CharSelection::loadLevelOnExit, k.onExit)
            << k.i << (k.tournament ? " tournament" : " levels");
        EXPECT_EQ(GlobalGameData::Player1Prefab, ui->playerPrefab);
        EXPECT_TRUE(on("CharacterSelection"));
    }
}

TEST_F(UIManagerTest, PauseStopsGameTimeWhileTheUIKeepsWorking) {
    auto* resume = rect("Resume", panel, {640, 360}, {200, 80});
    auto* button = resume->object().addComponent<eng::Button>();
    // The listener is stored by names: the target object, the component on it and the method to
    // call. The tap therefore goes through the same lookup as an authored button.
    button->onClick.push_back({root, "UIManager", "OnResume", {}});
    ui->ShowMenu("HUD");
    frames(1);
    ui->OnPause();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(w().time().timeScale, 0);
    // Sampled after the pause, so the exact comparison is fair: at a scale of 0, thirty frames add
    // nothing to game time.
    double t = w().time().time;
    frames(30);
    EXPECT_EQ(w().time().time, t) << "game time stands still";
    tap(resume);
    frames(1);
    EXPECT_EQ(w().time().timeScale, 1) << "the resume button still works";
    EXPECT_FALSE(panel->activeSelf());
    // Resuming sets the scale to 1 outright and does not go back to the value in force before, so
    // a leftover 0.3 does not survive.
    w().time().timeScale = 0.3f; // slow motion
    ui->OnResume();
    EXPECT_EQ(w().time().timeScale, 1);
}

// Pausing is a break in play: an interstitial shows if one is ready, and nothing is asked otherwise.
class PauseAds : public UIManagerTest {
protected:
    // Sets how often the simulated SDK fills a request (0 or 1 here), pauses once and returns the
    // number of interstitials reported as shown. The settings go in before the ads manager exists,
    // so that its first requests already meet them.
    int interstitialsOnPause(double fill) {
        eng::AdsSimulation sim = sdk->settings();
        sim.interstitial.fill = fill;
        sdk->configure(sim);
        w().createObject("Ads")->addComponent<LumoxAdsManager>();
        seconds(0.3); // the SDK answers its first requests
        EXPECT_EQ(sdk->isInterstitialReady(), fill > 0);
        int shown = 0;
        auto sub = GameEvents::log().subscribe([&](const std::string& kind, const GameEvents::Fields& f) {
            shown += kind == "ad" && f["what"] == "shown" && f["format"] == "interstitial";
        });
        // The count is returned without another frame, so the interstitial has to be reported
        // during OnPause itself.
        ui->OnPause();
        return shown;
    }
};

TEST_F(PauseAds, PauseShowsAReadyInterstitial) { EXPECT_EQ(interstitialsOnPause(1), 1); }
TEST_F(PauseAds, PauseWithoutAReadyInterstitialShowsNone) { EXPECT_EQ(interstitialsOnPause(0), 0); }

TEST_F(UIManagerTest, BackToTheMenusFromPauseRunsAtNormalSpeed) {
    ui->OnPause();
    // Leaving by way of the menu skips OnResume, so gotoMain has to close the panel and restore
    // the scale itself. Otherwise the next scene would start with game time stopped.
    ui->gotoMain();
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(w().time().timeScale, 1);
    frames(1);
    EXPECT_EQ(activeScene(), "CharacterSelection");
}

TEST_F(UIManagerTest, TheFightLoadsOnceHoweverOftenContinueIsPressed) {
    // The three presses are five frames apart and all fall within the fade out, before the scene
    // changes.
    for (int i = 0; i < 3; ++i) {
        ui->OnContinueButtonClick();
        frames(5);
    }
    EXPECT_TRUE(fader->img->enabled()) << "faded out";
    EXPECT_TRUE(GlobalGameData::gamestarted);
    auto& scenes = eng::SceneManager::of(w());
    // Read after all three presses but before the load, so the rise of exactly one shows that the
    // later presses queued nothing more.
    uint64_t before = scenes.activations();
    seconds(0.5);
    frames(2);
    EXPECT_EQ(activeScene(), "1");
    EXPECT_EQ(scenes.activations(), before + 1) << "one load";
    seconds(1);
    EXPECT_EQ(scenes.activations(), before + 1);
    // The guard against repeated presses must be released once the load is done, or a second fight
    // could never start.
    ui->OnContinueButtonClick();
    seconds(0.6);
    EXPECT_EQ(scenes.activations(), before + 2) << "after the load, a new press loads again";
}

TEST_F(UIManagerTest, RestartGameplayShowsTheFightScreensOnly) {
    ui->ShowMenu("GameOver");
    // HUD and touch controls must end up visible together, so showing the second may not hide the
    // first.
    ui->restartGameplay();
    EXPECT_FALSE(on("GameOver"));
    EXPECT_TRUE(on("HUD"));
    EXPECT_TRUE(on("TouchScreenControls"));
}

TEST_F(UIManagerTest, RateUsAnswersAreSavedAndYesOpensTheStorePage) {
    GlobalGameData::gameLink = "https://play.example.com/store/apps/details?id=test";
    // These two answers write the same keys that the rate-us rule reads before showing the popup.
    // Only one address is expected after both calls, so No must not open the store page.
    ui->OnRateusNo();
    EXPECT_EQ(store().getInt("issuspended", 0), 1);
    ui->OnRateusYes();
    EXPECT_EQ(store().getInt("isRatingGiven", 0), 1);
    auto& opened = w().system<eng::AppServices>().openedAddresses();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], GlobalGameData::gameLink);
}

TEST_F(UIManagerTest, BackButtonsFollowTheMode) {
    GlobalGameData::Tournament = true;
    ui->OnBackCharacterSelection();
    EXPECT_TRUE(on("TournamentSelection"));
    GlobalGameData::Tournament = false;
    ui->OnBackCharacterSelection();
    EXPECT_TRUE(on("LevelSelection"));
    // The screen closes at once, but the new scene is active only after the next frame.
    ui->OnBackPressLevelSelection();
    EXPECT_FALSE(on("LevelSelection"));
    frames(1);
    EXPECT_EQ(activeScene(), "StartLoading");
}

} // namespace
