#pragma once
// The game-over screen: a countdown in a colour-cycling number, a pulsing continue button paid
// for by a rewarded video, a restart on punch or kick, and the way back to the menus.
#include "engine/anim/gradient.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"

#include <cstdint>

namespace eng {
class Text;
}

namespace Fistline {

enum class INPUTACTION : int32_t;
class UIFader;

class GameOverScrn : public eng::Component {
public:
    static constexpr const char* kPlacement = "continue-free";

    eng::Ref<eng::Text> countDownText;
    eng::Ref<eng::Text> noVideosAvailableText;
    eng::Gradient ColorTransition;
    float speed = 3.5f;
    eng::Ref<UIFader> fader;
    eng::Ref<eng::SceneObject> continueButton;
    bool isGameOver = false;

    void onEnable() override;
    void onDisable() override;
    void update() override;

    void BackToMenu();
    void ContinueForFree();
    void InputEvent(INPUTACTION action);
    void RestartLevel();
    void RestartScene();

    int32_t countDown() const { return countDownSeconds; }
    // A rewarded video was asked for and has not closed or failed yet: the countdown waits.
    bool videoPending() const { return videoPending_; }

    static void reflect(eng::Reflect<GameOverScrn>& r);

private:
    eng::Routine CountDown();
    eng::Routine EndOfCountDown();
    void videoOver();

    int32_t countDownSeconds = 5;
    bool restartInProgress = false;
    bool endStarted_ = false;
    bool videoPending_ = false;
    eng::Subscription actionSubscription_;
    eng::Subscription closedSubscription_, failedSubscription_;
};

} // namespace Fistline
