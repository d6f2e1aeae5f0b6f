// The game-over screen: the countdown and its end, restart once per press, the continue with
// and without a rewarded video.
#include "support/front_end_fixture.h"

#include "engine/ui/graphic.h"
#include "game/core/continuable.h"
#include "game/ui/button_flicker.h"
#include "game/ui/game_over_scrn.h"
#include "game/ui/ui_fader.h"

#include <gtest/gtest.h>

namespace {

using namespace Fistline;

// The game-over screen is driven here through its public calls, broadcast input and simulated
// time, then judged by the text it shows, the active scene and the calls the ads SDK logged. The
// fixture builds the screen hidden and fully wired, and each test starts it by activating it.
// Tests that need adverts create the ads manager before that. The screen outlives scene loads, so
// a test can still read its labels after the countdown has switched scenes.
class GameOverTest : public fltest::FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        eng::SceneManager::of(w()).loadSceneNow("1");
        screen = canvas("GameOver");
        // Hidden before the component is added, so the countdown can't start until show() and
        // every reference below is set by then.
        screen->setActive(false);
        w().dontDestroyOnLoad(screen); // as the UI root does
        go = screen->addComponent<GameOverScrn>();
        go->isGameOver = true;
        count = rect("Count", screen)->object().addComponent<eng::Text>();
        noVideo = rect("NoVideo", screen)->object().addComponent<eng::Text>();
        auto* cont = rect("Continue", screen);
        flicker = cont->object().addComponent<ButtonFlicker>();
        flicker->buttonText = count;
        auto* cover = rect("Fader", screen)->object().addComponent<eng::Image>();
        go->fader = cover->object().addComponent<UIFader>();
        go->fader->img = cover;
        go->countDownText = count;
        go->noVideosAvailableText = noVideo;
        go->continueButton = &cont->object();
    }
    void show() { screen->setActive(true); }
    void withAds() {
        w().createObject("Ads")->addComponent<LumoxAdsManager>();
        seconds(0.3); // the SDK fills its first requests
    }

    // Set anew by SetUp for each test. These only observe: the objects belong to the world.
    eng::SceneObject* screen = nullptr;
    GameOverScrn* go = nullptr;
    eng::Text* count = nullptr;
    eng::Text* noVideo = nullptr;
    ButtonFlicker* flicker = nullptr;
};

TEST_F(GameOverTest, CountsDownFromFiveAndGoesBackToTheMenusAfterAboutSixSeconds) {
    for (bool tournament : {false, true}) {
        eng::SceneManager::of(w()).loadSceneNow("1");
        GlobalGameData::Tournament = tournament;
        // A value other than the default 1 read back below, so the reset in tournament mode can be
        // told from the untouched 6 in the normal mode.
        store().setInt("newTorniUnlock", 6);
        show();
        std::vector<std::string> seen;
        // Seven seconds of frames at most, one more than the countdown needs. A text is recorded
        // only when it differs from the last one, so a digit shown for a whole second counts once.
        for (int i = 0; i < 60 * 7 && activeScene() == "1"; ++i) {
            frames(1);
            if (seen.empty() || seen.back() != count->text) seen.push_back(count->text);
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"5", "4", "3", "2", "1", "0"}));
        EXPECT_EQ(activeScene(), "CharacterSelection");
        EXPECT_EQ(store().getInt("newTorniUnlock", 1), tournament ? 1 : 6);
        // Needed by the second pass too: it shows the same screen again and must start from 5.
        screen->setActive(false);
        EXPECT_EQ(count->text, "5") << "hiding resets the counter";
        EXPECT_EQ(go->countDown(), 5);
    }
}

TEST_F(GameOverTest, LeavesForTheMenusSixSecondsAfterOpening) {
    show();
    double opened = w().time().time;
    // The ten-second limit only ends the loop if the screen never leaves; the check below then
    // fails.
    while (activeScene() == "1" && w().time().time < opened + 10)
        frames(1);
    EXPECT_NEAR(w().time().time - opened, 6, 0.1);
}

TEST_F(GameOverTest, KickTwiceRestartsOnceButAsksForAnInterstitialEachTime) {
    withAds();
    show();
    auto& scenes = eng::SceneManager::of(w());
    // The restart loads scene "1" again, so the scene's name can't prove it. The activation count
    // can, and it also shows that the second kick added no load.
    uint64_t before = scenes.activations();
    // Drops the calls logged while the manager started, so the totals below come from the four
    // inputs alone. A query caused by JUMP or DEFEND would push them past 3.
    sdk->clearCalls();
    InputManager::CombatInputEvent(INPUTACTION::KICK);
    InputManager::CombatInputEvent(INPUTACTION::KICK);
    InputManager::CombatInputEvent(INPUTACTION::JUMP);
    InputManager::CombatInputEvent(INPUTACTION::DEFEND);
    int queries = 0, shows = 0;
    for (auto& c : sdk->calls()) {
        queries += c == "isInterstitialReady";
        shows += c == "showInterstitial";
    }
    EXPECT_EQ(shows, 1) << "the one ready interstitial";
    EXPECT_EQ(queries, 3) << "asked on both presses (and once more by the manager before showing)";
    seconds(1.1);
    frames(1);
    EXPECT_EQ(scenes.activations(), before + 1);
    EXPECT_EQ(activeScene(), "1") << "the fight scene again";
}

TEST_F(GameOverTest, ContinueWithoutAVideoShowsTheMessageAndTheCountdownGoesOnUnseen) {
    show();
    frames(1);
    go->ContinueForFree();
    EXPECT_TRUE(noVideo->object().activeSelf());
    EXPECT_FALSE(go->continueButton->activeSelf());
    EXPECT_FALSE(count->object().activeSelf());
    // Past the six seconds, though the counter's text is hidden.
    seconds(6.2);
    EXPECT_EQ(activeScene(), "CharacterSelection");
}

class Fighter : public eng::Component, public Continuable {
public:
    std::string fighter = "Hero";
    bool dead = true;
    int continued = 0;
    eng::SceneObject* hides = nullptr; // a screen the continue's restart of play hides
    const std::string& continueName() const override { return fighter; }
    bool continueDead() const override { return dead; }
    void ContinueForFree() override {
        ++continued;
        dead = false;
        if (hides) hides->setActive(false);
    }
};

TEST_F(GameOverTest, TheCountdownWaitsWhileTheRewardedVideoPlaysThenTheFighterContinues) {
    withAds();
    auto* player = w().createObject("Player");
    player->tag = "Player";
    auto* fighter = player->addComponent<Fighter>();
    // A copy of the current settings, so only the changed field differs once it is handed back.
    eng::AdsSimulation sim = sdk->settings();
    sim.rewarded.duration = 10; // longer than the countdown
    sdk->configure(sim);
    show();
    // The text is "2" here: 5 at the start, 4 after one second, 3 after two, 2 after three.
    seconds(3.5);
    go->ContinueForFree();
    EXPECT_TRUE(go->videoPending());
    std::string shownAtRequest = count->text;
    // 11.5 s after opening, well past the normal end at 6 s, while the video runs until about 13.5
    // s.
    seconds(8);
    EXPECT_EQ(activeScene(), "1") << "no menus while the video plays";
    EXPECT_EQ(count->text, shownAtRequest);
    // About 14 s: the video has closed, but the countdown still has some two seconds left, so the
    // scene can't have changed yet.
    seconds(2.5);
    EXPECT_EQ(fighter->continued, 1) << "continued when the video closed";
    EXPECT_EQ(activeScene(), "1");
}

// Asked for during the last second ("0" showing), the video still holds the way back to the menus.
TEST_F(GameOverTest, TheWaitAfterZeroWaitsForAVideoThatPlays) {
    withAds();
    auto* player = w().createObject("Player");
    player->tag = "Player";
    auto* fighter = player->addComponent<Fighter>();
    // With the screen hidden on continue, the half second left after "0" must not run out and open
    // the menus.
    fighter->hides = screen;
    eng::AdsSimulation sim = sdk->settings();
    sim.rewarded.duration = 4;
    sdk->configure(sim);
    show();
    seconds(5.5);
    ASSERT_EQ(count->text, "0");
    go->ContinueForFree();
    ASSERT_TRUE(go->videoPending());
    // 7.5 s after opening: without the hold the menus would have come at 6 s.
    seconds(2);
    EXPECT_EQ(activeScene(), "1") << "not while the video plays";
    for (int i = 0; i < 4 * 60 && !fighter->continued; ++i)
        frames(1);
    ASSERT_EQ(fighter->continued, 1);
    // Twice the half second that was left, so a wait that went on would show here.
    seconds(1);
    EXPECT_EQ(activeScene(), "1");
}

TEST_F(GameOverTest, AFailedVideoLetsTheCountdownEnd) {
    withAds();
    eng::AdsSimulation sim = sdk->settings();
    sim.rewarded.outcome = eng::AdOutcome::FailsToShow;
    sdk->configure(sim);
    show();
    frames(1);
    go->ContinueForFree();
    // The failure has to clear the pending state within two frames, or the countdown would stay
    // held.
    frames(2);
    EXPECT_FALSE(go->videoPending());
    seconds(6.5);
    EXPECT_EQ(activeScene(), "CharacterSelection");
}

} // namespace
