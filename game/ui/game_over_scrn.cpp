/*
 * Runs the end-of-fight screen as a race between a countdown to the menus, a restart and a
 * rewarded video. onEnable() subscribes to combat input and advert events and, on a game over,
 * starts CountDown(); update() animates the screen and watches countDownSeconds to start
 * EndOfCountDown(), which leads to BackToMenu(). ContinueForFree() sets videoPending_, which holds
 * both routines until videoOver() clears it.
 */
#include "game/ui/game_over_scrn.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"
#include "engine/ui/graphic.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/front_end_events.h"
#include "game/core/global_game_data.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/input/input_manager.h"
#include "game/ui/button_flicker.h"
#include "game/ui/ui_fader.h"

#include <cmath>
#include <string>

namespace Fistline {
namespace {

void showObject(eng::Component* c, bool on) {
    if (c) c->object().setActive(on);
}

// 0 up to length and back, as time goes on.
float pingPong(double t, float length) {
    // A zero length would make fmod divide by zero and return NaN.
    if (length <= 0) return 0;
    double m = std::fmod(t, 2.0 * length);
    // fmod keeps the sign of t, so a negative time is moved up into the cycle. With length 1, t =
    // 1.3 gives 0.7 and t = 2.2 gives 0.2.
    if (m < 0) m += 2.0 * length;
    return static_cast<float>(m <= length ? m : 2.0 * length - m);
}

} // namespace

void GameOverScrn::onEnable() {
    actionSubscription_ =
        InputManager::onCombatInputEvent(*world()).subscribe([this](INPUTACTION a) { InputEvent(a); });
    eng::AdEvents& ads = eng::AdsSdk::of(*world()).events();
    closedSubscription_ = ads.rewardedClosed.subscribe([this] { videoOver(); });
    failedSubscription_ = ads.rewardedShowFailed.subscribe([this](const std::string&) { videoOver(); });
    // Cleared so that each showing of the screen can start its ending once.
    endStarted_ = false;
    videoPending_ = false;
    if (isGameOver) {
        showObject(noVideosAvailableText.get(), false);
        if (eng::SceneObject* b = continueButton.get()) b->setActive(true);
        showObject(countDownText.get(), true);
        startRoutine(CountDown(), "CountDown");
        FrontEndEvents::gameover(*world(), "shown");
    }
}

// The countdown is put back to 5 here, not in onEnable(), so the next showing starts from a full
// count. A pending video is forgotten too, because its close or failure can no longer be heard
// once the subscriptions are dropped.
void GameOverScrn::onDisable() {
    actionSubscription_.reset();
    closedSubscription_.reset();
    failedSubscription_.reset();
    countDownSeconds = 5;
    videoPending_ = false;
    if (isGameOver)
        if (eng::Text* t = countDownText.get()) t->text = "5";
}

// Closing and failing are treated alike: either one just lets the countdown go on.
void GameOverScrn::videoOver() { videoPending_ = false; }

eng::Routine GameOverScrn::CountDown() {
    for (;;) {
        // The countdown stands still while the rewarded video plays.
        while (videoPending_)
            co_await eng::nextFrame();
        if (countDownSeconds < 0) co_return;
        if (eng::Text* t = countDownText.get()) t->text = std::to_string(countDownSeconds);
        // Lowered right after it is shown, so the field runs one ahead of the text: 4 while "5" is
        // on screen, and -1 once "0" is, which ends the loop on the next pass.
        --countDownSeconds;
        co_await eng::waitSeconds(1);
    }
}

eng::Routine GameOverScrn::EndOfCountDown() {
    co_await eng::waitSeconds(2);
    // Checked after the two seconds, so a video asked for during them still holds back the menus.
    while (videoPending_)
        co_await eng::nextFrame();
    BackToMenu();
}

void GameOverScrn::update() {
    const double now = world()->time().time;
    if (eng::Text* t = countDownText.get(); t && t->object().activeInHierarchy())
        t->color = ColorTransition.evaluate(pingPong(now * speed, 1));
    // Zero here means "1" is on screen. Without a video, "5" shows at 0 s, "1" at 4 s and "0" at 5
    // s, and the menus follow at about 6 s. The zero lasts for many frames, so endStarted_ keeps
    // the ending from being started on each of them.
    if (countDownSeconds == 0 && !endStarted_) {
        endStarted_ = true;
        startRoutine(EndOfCountDown(), "EndOfCountDown");
    }
    if (isGameOver)
        if (eng::SceneObject* b = continueButton.get()) {
            // Swings the scale between 1 and 1.2, there and back in 0.4 / 0.75, about 0.53 s.
            const float p = 1 + pingPong(now * 0.75, 0.2f);
            b->transform().setLocalScale({p, p, p});
        }
}

void GameOverScrn::BackToMenu() {
    eng::World* w = world();
    if (!w) return;
    // Done before the scene load, while the Tournament flag still tells which kind of run has
    // ended.
    if (GlobalGameData::of(*world()).Tournament) Progress::tournamentRestarted(*w);
    if (LumoxAdsManager::interstitialReady(*world()))
        LumoxAdsManager::get(*world())->showInterstitialAdLumox();
    eng::trace("GameOverScrn: back to the menus");
    FrontEndEvents::gameover(*world(), "menu");
    eng::SceneManager::of(*w).loadScene("CharacterSelection");
}

void GameOverScrn::ContinueForFree() {
    eng::trace("GameOverScrn: continue for free");
    // One video at a time: a second press while it plays asks for nothing more.
    if (videoPending_) return;
    if (LumoxAdsManager::rewardedAvailable(*world())) {
        // Set before the video is asked for: if the close or failure came during that call,
        // setting it afterwards would leave the countdown waiting for good.
        videoPending_ = true;
        FrontEndEvents::gameover(*world(), "continue");
        LumoxAdsManager::get(*world())->showRewardedVideoAdLumox(kPlacement);
        return;
    }
    // With no video to offer, the notice takes the place of the button and the number.
    // countDownSeconds is left as it is, so this does not cancel the return to the menus.
    showObject(noVideosAvailableText.get(), true);
    if (eng::SceneObject* b = continueButton.get()) b->setActive(false);
    showObject(countDownText.get(), false);
    FrontEndEvents::gameover(*world(), "novideo");
}

void GameOverScrn::InputEvent(INPUTACTION action) {
    if (action == INPUTACTION::PUNCH || action == INPUTACTION::KICK) RestartLevel();
}

void GameOverScrn::RestartLevel() {
    if (LumoxAdsManager::interstitialReady(*world())) {
        LumoxAdsManager::get(*world())->showInterstitialAdLumox();
        eng::trace("GameOverScrn: interstitial before the restart");
    }
    // Further presses during the one-second delay stop here, so one restart is scheduled and the
    // sound, flicker and fade play once.
    if (restartInProgress) return;
    restartInProgress = true;
    LevelServices::of(*world()).PlaySFX(*world(), "ButtonStart");
    if (auto* flicker = object().getComponentInChildren<ButtonFlicker>()) flicker->StartButtonFlicker();
    if (UIFader* f = fader.get()) f->Fade(FADE::FadeOut, 0.5f, 0.5f);
    invoke(&GameOverScrn::RestartScene, 1);
    FrontEndEvents::gameover(*world(), "restart");
}

void GameOverScrn::RestartScene() {
    restartInProgress = false;
    auto& scenes = eng::SceneManager::of(*world());
    // Reloads whichever scene is active when the delay ends, so the restart needs no level name of
    // its own.
    scenes.loadScene(scenes.activeSceneName());
}

void GameOverScrn::reflect(eng::Reflect<GameOverScrn>& r) {
    r.field("countDownText", &GameOverScrn::countDownText)
        .field("noVideosAvailableText", &GameOverScrn::noVideosAvailableText)
        .field("ColorTransition", &GameOverScrn::ColorTransition)
        .field("speed", &GameOverScrn::speed)
        .field("fader", &GameOverScrn::fader)
        .field("continueButton", &GameOverScrn::continueButton)
        .field("isGameOver", &GameOverScrn::isGameOver)
        .method("BackToMenu", &GameOverScrn::BackToMenu)
        .method("ContinueForFree", &GameOverScrn::ContinueForFree)
        .method("RestartLevel", &GameOverScrn::RestartLevel)
        .method("RestartScene", &GameOverScrn::RestartScene);
}

static eng::Registration<GameOverScrn> regGameOverScrn("GameOverScrn");

} // namespace Fistline
