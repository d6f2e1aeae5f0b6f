/*
 * Drives the follow camera, the camera shake and the slow motion through whole world frames and
 * checks where the camera stands or how fast time runs. Each fixture builds its small scene in a
 * helper, and the tests then move the player or start an effect and step on by frames or seconds.
 * Both count real time, 60 frames to the second, whatever the time scale, which is how durations
 * in real and in game time are told apart. Expected positions are worked out from the components'
 * default values.
 */
#include "level_fixture.h"

#include "engine/physics/physics.h"
#include "game/level/cam_shake.h"
#include "game/level/cam_slow_motion_delay.h"
#include "game/level/camera_follow.h"

#include <cmath>

namespace leveltest {
namespace {

using namespace Fistline;

class Follow : public LevelTest {
protected:
    // A rig and a player, the camera not started yet.
    CameraFollow* rig(eng::Vec3 playerAt = {0, 0, 0}) {
        player = w().createObject("Fighter");
        player->tag = "Player";
        player->transform().setPosition(playerAt);
        auto* o = w().createObject("GameCamera");
        auto* f = o->addComponent<CameraFollow>();
        // The view looks along world -z, so scrolling right lowers x: MinLeft is the upper bound
        // of x and MaxRight the lower one.
        f->MinLeft = 10;
        f->MaxRight = -30;
        return f;
    }
    eng::Vec3 at(CameraFollow* f) { return f->transform().position(); }
    eng::SceneObject* player = nullptr;
};

TEST_F(Follow, FirstPlacementHasNoDampingLimitsOrOffset) {
    CameraFollow* f = rig({40, 2, 1});
    f->AdditionalOffset = {0, 1, 0};
    // The player's x of 40 lies beyond MinLeft (10) and the extra offset would raise y by 1, so a
    // limit or offset applied here would show in the result.
    f->start();
    EXPECT_EQ(f->target.get(), player);
    EXPECT_EQ(at(f), eng::Vec3(40, 2 - 5, 1 + 5)) << "(p.x, p.y - heightOffset, p.z + distanceToTarget)";
}

TEST_F(Follow, DampsEachAxisAndKeepsItsDepth) {
    CameraFollow* f = rig();
    frames(1); // placed on the player
    player->transform().setPosition({-6, 1, 3});
    frames(1);
    // Read after the step, so it is the same frame time the camera has just used. At 1/60 s the
    // factor 3 * dt is 0.05: x goes from 0 to -0.3 and y from -5 to -4.95.
    float dt = static_cast<float>(w().time().deltaTime);
    eng::Vec3 c = at(f);
    EXPECT_NEAR(c.x, -6 * 3 * dt, 1e-4) << "5 % of the way at 60 frames per second";
    EXPECT_NEAR(c.y, -5 + 1 * 3 * dt, 1e-4);
    EXPECT_FLOAT_EQ(c.z, 5) << "without FollowZAxis z is distanceToTarget, whatever the target";
    f->FollowZAxis = true;
    frames(1);
    EXPECT_NEAR(at(f).z, 5 + (8 - 5) * 3 * dt, 1e-4);

    eng::Quat q = f->transform().rotation();
    eng::Vec3 right = q * eng::Vec3(1, 0, 0);
    eng::Vec3 view = q * eng::Vec3(0, 0, 1);
    EXPECT_NEAR(right.x, -1, 1e-5) << "the screen's right is world -x";
    // The expected view is that of a half turn about the axis (0, 180, 10) brought to length 1: z
    // turns into (0, 2ab, 2bb - 1), about (0, 0.111, -0.994), so the camera looks back along z and
    // slightly up.
    float n = std::sqrt(180.f * 180.f + 100.f), a = 180 / n, b = 10 / n;
    EXPECT_NEAR(view.y, 2 * a * b, 1e-5);
    EXPECT_NEAR(view.z, 2 * b * b - 1, 1e-5);
}

TEST_F(Follow, ClampTestsTheLowerBoundFirst) {
    struct Case {
        float x, lo, hi, out;
    } cases[] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {3, 5, 0, 5}, {7, 5, 0, 0}, {-2, 5, 0, 5}};
    // The last three cases have the bounds swapped. 3 is below 5 and gives 5 at once, without a
    // look at the upper bound; 7 passes the lower test and is then cut to 0.
    for (const auto& c : cases)
        EXPECT_EQ(CameraFollow::Clamp(c.x, c.lo, c.hi), c.out) << c.x << " in " << c.lo << ".." << c.hi;

    CameraFollow* f = rig();
    f->MinLeft = f->MaxRight = 0;
    frames(1);
    for (float x : {-20.f, 15.f}) {
        player->transform().setPosition({x, 0, 0});
        frames(10);
        EXPECT_EQ(at(f).x, 0) << "both ends at 0 pin the camera";
    }
}

TEST_F(Follow, AWaveAreaLimitsScrollingRight) {
    CameraFollow* f = rig();
    auto* area = w().createObject("Area");
    area->transform().setPosition({-8, 0, 0});
    auto* box = area->addComponent<eng::BoxCollider>();
    box->setSize({1, 5, 10});
    box->setCenter({-50, 0, 0}); // the object's origin counts, not the box
    f->UseWaveAreaCollider = true;
    f->CurrentAreaCollider = box;
    // The right-hand limit becomes -8 + 2 = -6 in place of MaxRight's -30.
    f->AreaColliderViewOffset = 2;
    frames(1);
    player->transform().setPosition({-20, 0, 0});
    // Each frame leaves 95 % of the gap, so after 600 frames nothing measurable is left of it and
    // the camera rests on its limit or on the player.
    frames(600);
    EXPECT_NEAR(at(f).x, -6, 1e-4) << "area x + view offset";
    player->transform().setPosition({20, 0, 0});
    frames(600);
    EXPECT_NEAR(at(f).x, 10, 1e-4) << "still up to MinLeft";

    f->CurrentAreaCollider.reset();
    frames(1);
    EXPECT_FALSE(f->UseWaveAreaCollider) << "a frame without an area clears it for good";
    // Giving the area back is not enough: the flag went off in the frame without one, and it has
    // to be set again for the area to count.
    f->CurrentAreaCollider = box;
    player->transform().setPosition({-20, 0, 0});
    frames(600);
    EXPECT_NEAR(at(f).x, -20, 1e-3) << "back to MaxRight's limit (-30), so it reaches the player";
}

TEST_F(Follow, WithoutAPlayerItWaitsAndPicksUpTheNextOne) {
    auto* o = w().createObject("GameCamera");
    o->transform().setPosition({1, 2, 3});
    auto* f = o->addComponent<CameraFollow>();
    f->MinLeft = 10;
    f->MaxRight = -10;
    frames(3);
    EXPECT_EQ(at(f), eng::Vec3(1, 2, 3)) << "no target: it stays";
    auto* p = w().createObject("Fighter");
    p->tag = "Player";
    p->transform().setPosition({4, 0, 0});
    frames(1);
    EXPECT_EQ(f->target.get(), p);
    EXPECT_EQ(at(f), eng::Vec3(1, 2, 3)) << "found this frame, followed from the next";
    frames(1);
    EXPECT_GT(at(f).x, 1);
    // The object is gone before the next step, so both frames run without a target and the camera
    // must hold its place.
    w().destroyImmediate(p);
    eng::Vec3 before = at(f);
    frames(2);
    EXPECT_EQ(at(f), before);
}

class Shake : public LevelTest {
protected:
    // The curves are set while the object is inactive, so they are in place before the component
    // wakes. Each is flat, so the offset stays the same for the whole shake and its first return
    // to zero marks the end.
    CamShake* shake() {
        auto* rig = w().createObject("GameCamera");
        auto* cam = w().createObject("Main Camera", rig);
        cam->setActive(false);
        auto* s = cam->addComponent<CamShake>();
        s->camShakeX = eng::Curve::linear(0, 1, 0.5f, 1);
        s->camShakeY = eng::Curve::linear(0, 2, 0.5f, 2);
        s->camShakeZ = eng::Curve::constant(-1);
        cam->setActive(true);
        return s;
    }
};

// The length is time squared: 0.5 gives 0.25 s or 15 frames, 1 gives 60, and 0.25 gives 0.0625 s,
// about 4.
TEST_F(Shake, LastsTimeTimesTimeAndEndsAtZero) {
    struct Case {
        float time;
        int frames; // at 60 frames per second
    } cases[] = {{0.5f, 15}, {1, 60}, {0.25f, 4}};
    for (auto c : cases) {
        SCOPED_TRACE(c.time);
        fresh();
        CamShake* s = shake();
        s->time = c.time;
        s->multiplier = 2;
        s->Shake(0.5f);
        EXPECT_EQ(s->transform().localPosition(), eng::Vec3(1, 2, -1)) << "curve x scale x multiplier";
        int n = 0;
        while (s->transform().localPosition() != eng::Vec3(0, 0, 0) && n < 1000) {
            frames(1);
            ++n;
        }
        EXPECT_NEAR(n, c.frames, 2) << "the first step reads the frame time of the call";
    }
}

TEST_F(Shake, ZeroIntensityAndZeroTime) {
    CamShake* s = shake();
    s->Shake(0);
    EXPECT_EQ(s->transform().localPosition(), eng::Vec3(0, 0, 0));
    EXPECT_EQ(w().routineCount(), 1u) << "still runs its frames";
    frames(20);
    EXPECT_EQ(w().routineCount(), 0u);
    s->time = 0;
    // A position other than zero, so that the zero checked below must come from the call itself.
    s->transform().setLocalPosition({1, 1, 1});
    s->Shake(1);
    EXPECT_EQ(s->transform().localPosition(), eng::Vec3(0, 0, 0)) << "at once";
}

TEST_F(Shake, RandomizeFlipsEachAxisOnItsOwn) {
    CamShake* s = shake();
    int flipped[3] = {0, 0, 0};
    for (int i = 0; i < 200; ++i) {
        s->Shake(1);
        eng::Vec3 p = s->transform().localPosition();
        EXPECT_EQ(p, eng::Vec3(1, 2, -1)) << "off: the curves' own signs";
        // Lets the shake run out before the next one starts.
        frames(20);
    }
    s->randomize = true;
    for (int i = 0; i < 200; ++i) {
        s->Shake(1);
        eng::Vec3 p = s->transform().localPosition();
        flipped[0] += p.x < 0;
        flipped[1] += p.y < 0;
        // The z curve is negative, so a flipped z is a positive one.
        flipped[2] += p.z > 0;
        frames(20);
    }
    // With even odds 200 shakes flip an axis about 100 times, with a standard deviation near 7, so
    // chance alone practically never leaves 60 to 140.
    for (int a = 0; a < 3; ++a) {
        EXPECT_GT(flipped[a], 60) << "axis " << a;
        EXPECT_LT(flipped[a], 140) << "axis " << a;
    }
}

class SlowMotion : public LevelTest {
protected:
    CamSlowMotionDelay* slow() { return w().createObject("Main Camera")->addComponent<CamSlowMotionDelay>(); }
    float scale() { return w().time().timeScale; }
};

TEST_F(SlowMotion, LastsInRealTimeThenRestoresTheSettingsScale) {
    CamSlowMotionDelay* s = slow();
    s->StartSlowMotionDelay(0.5f);
    EXPECT_FLOAT_EQ(scale(), 0.2f);
    seconds(0.45);
    EXPECT_FLOAT_EQ(scale(), 0.2f) << "0.45 s of real time is 0.09 s of game time";
    seconds(0.1);
    // The scale to go back to is read from the settings, not remembered from before the call;
    // without settings it is 1, as the last test shows.
    EXPECT_FLOAT_EQ(scale(), 0.9f) << "the settings' time scale";
}

TEST_F(SlowMotion, ASecondCallCutsTheFirstShort) {
    CamSlowMotionDelay* s = slow();
    s->StartSlowMotionDelay(0.2f);
    seconds(0.1);
    // The new call starts its own 0.2 s at 0.1 s and so ends at 0.3 s. Had the first kept running,
    // it would have restored the scale at 0.2 s.
    s->StartSlowMotionDelay(0.2f);
    seconds(0.15);
    EXPECT_FLOAT_EQ(scale(), 0.2f) << "0.25 s in: the first would have ended";
    seconds(0.1);
    EXPECT_FLOAT_EQ(scale(), 0.9f) << "0.3 s in all";
}

TEST_F(SlowMotion, APauseMeanwhileIsLeftAlone) {
    CamSlowMotionDelay* s = slow();
    s->StartSlowMotionDelay(0.2f);
    seconds(0.1);
    w().time().timeScale = 0; // the pause panel
    // The slow motion runs out during this wait, since real time goes on at scale 0. It finds a
    // scale it did not set and leaves it.
    seconds(0.5);
    EXPECT_FLOAT_EQ(scale(), 0) << "the fight stays paused behind the panel";
    EXPECT_EQ(w().routineCount(), 0u);
}

class SlowMotionWithoutSettings : public SlowMotion {
protected:
    std::string contentRoot() const override { return fltest::fixturesDir(); }
};

TEST_F(SlowMotionWithoutSettings, RestoresOne) {
    slow()->StartSlowMotionDelay(0.1f);
    seconds(0.2);
    EXPECT_FLOAT_EQ(scale(), 1);
}

} // namespace
} // namespace leveltest
