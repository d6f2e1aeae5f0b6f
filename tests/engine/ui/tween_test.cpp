/*
 * Checks how a tween moves a scale or an alpha between two values over time. pulse() sets one up
 * on a fresh image, the world then runs a known number of frames, and the value is read back and
 * compared with the eased curve. A frame is 1/60 second, so the 0.5-second duration passed to
 * pulse() is 30 frames each way.
 */
#include "ui_fixture.h"

namespace {

class Tweens : public uitest::UiTest {
protected:
    eng::Tween* pulse(eng::TweenProperty p, float from, float to, float duration) {
        auto* r = image("Highlight", nullptr, {});
        auto* t = r->object().addComponent<eng::Tween>();
        t->property = p;
        t->from = from;
        t->to = to;
        t->duration = duration;
        return t;
    }
    float scaleOf(eng::Tween* t) { return t->transform().localScale().x; }
};

TEST_F(Tweens, PulsesThereAndBackForEver) {
    auto* t = pulse(eng::TweenProperty::Scale, 1, 2, 0.5f); // 60 frames per second: 30 frames one way
    w().step();
    float u = (1 / 60.f) / 0.5f; // eased: a slow start
    EXPECT_NEAR(scaleOf(t), 1 + u * u * (3 - 2 * u), 1e-6);
    struct Point {
        int frames;
        float scale;
    };
    // Frames are counted on from the single step above: 1 + 14 is half way up, where the easing
    // gives exactly half, 45 is half way down and 60 is back at the start.
    const Point points[] = {{14, 1.5f}, {15, 2.f}, {15, 1.5f}, {15, 1.f}, {30, 2.f}, {30, 1.f}};
    int done = 1;
    for (auto& p : points) {
        w().runFrames(p.frames);
        done += p.frames;
        EXPECT_NEAR(scaleOf(t), p.scale, 1e-3) << "after " << done << " frames";
    }
    EXPECT_FLOAT_EQ(t->transform().localScale().z, 1.f); // depth untouched
}

TEST_F(Tweens, PauseHoldsAndRestartStartsOver) {
    auto* t = pulse(eng::TweenProperty::Scale, 1, 2, 0.5f);
    w().runFrames(16); // just past the middle of the way up
    float held = scaleOf(t);
    EXPECT_GT(held, 1.5f);
    t->pause();
    w().runFrames(20);
    EXPECT_FLOAT_EQ(scaleOf(t), held);
    EXPECT_TRUE(t->paused());

    t->restart();
    EXPECT_FALSE(t->paused());
    EXPECT_FLOAT_EQ(scaleOf(t), 1.f); // at once, before the next frame
    EXPECT_FLOAT_EQ(t->elapsed(), 0.f);
    w().runFrames(15);
    EXPECT_NEAR(scaleOf(t), 1.5f, 1e-3);

    // Paused then restarted within one frame (the stage set-up does both): it plays from the start.
    t->pause();
    t->restart();
    w().runFrames(30);
    EXPECT_NEAR(scaleOf(t), 2.f, 1e-3);
    t->pause();
    t->resume();
    w().runFrames(15);
    EXPECT_NEAR(scaleOf(t), 1.5f, 1e-3);
}

// A time scale of 0 stops only the tween that follows game time. By default a tween runs on real
// time, so its alpha still reaches 0 after 30 frames.
TEST_F(Tweens, MenusPulseWhileTheGameIsPaused) {
    auto* real = pulse(eng::TweenProperty::Alpha, 1, 0, 0.5f);
    auto* game = pulse(eng::TweenProperty::Alpha, 1, 0, 0.5f);
    game->useGameTime = true;
    w().time().timeScale = 0;
    w().runFrames(30);
    EXPECT_NEAR(real->object().getComponent<eng::Image>()->color.a, 0.f, 1e-3);
    EXPECT_FLOAT_EQ(game->object().getComponent<eng::Image>()->color.a, 1.f);
}

TEST_F(Tweens, NotPlayingOnStartWaitsForRestart) {
    auto* r = image("Quiet", nullptr, {});
    auto* t = r->object().addComponent<eng::Tween>();
    t->playOnStart = false;
    t->from = 0.8f;
    w().runFrames(10);
    EXPECT_TRUE(t->paused());
    // The from value is applied even though the tween doesn't play, so the object shows it while
    // waiting.
    EXPECT_FLOAT_EQ(scaleOf(t), 0.8f);
    EXPECT_TRUE(t->call("Restart"));
    EXPECT_FALSE(t->paused());
}

} // namespace
