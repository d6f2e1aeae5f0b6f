/*
 * Drives the joystick and the buttons with simulated pointers and checks the knob's place, the
 * manager's direction and the raised events. A pointer call is queued on the input system, the
 * next frame hands it to the control under it, and the control writes to the InputManager, whose
 * events the fixture records. Each frame() clears the recordings first, so they hold the events of
 * the last frame alone. Creation order matters: the manager is made before the stick and updates
 * before it, and of two defend buttons the later one has the last word.
 */
#include "input_fixture.h"

#include "engine/scene/template.h"
#include "game/input/ui_button.h"
#include "game/input/ui_joystick.h"

#include <cmath>

namespace {

using namespace Fistline;
using eng::Vec2;
using inputtest::expectVec;
using A = INPUTACTION;

// Joystick base centred at (200, 200), 200 wide; its knob 60 wide at the base's centre.
class Joystick : public inputtest::InputTest {
protected:
    void build(bool withManager = true) {
        if (withManager) im = manager(); // before the stick: its update reads what the stick wrote last frame
        auto* c = canvas();
        base = rect("Base", c, {200, 200}, {200, 200});
        base->object().addComponent<eng::Image>();
        knob = rect("Knob", &base->object(), {100, 100}, {60, 60});
        // Anchored to the middle of the base, the knob's anchoredPosition is its offset from home,
        // with zero meaning at rest.
        knob->anchorMin = knob->anchorMax = {0.5f, 0.5f};
        knob->anchoredPosition = {0, 0};
        // The knob lies over the base; taking no pointer hits, it lets a touch on it through to
        // the base, which carries the UIJoystick.
        knob->object().addComponent<eng::Image>()->raycastTarget = false;
        stick = base->object().addComponent<UIJoystick>();
        stick->handle = knob;
        frame(); // settle the first glide
    }
    // Turns an offset from the base's centre into screen pixels: {5, 0} becomes (205, 200).
    Vec2 at(Vec2 offset) const { return Vec2(200, 200) + offset; }

    InputManager* im = nullptr;
    eng::UIRect* base = nullptr;
    eng::UIRect* knob = nullptr;
    UIJoystick* stick = nullptr;
};

// Reads the initial field values of components built outside any world, so build() is not called.
TEST_F(Joystick, DefaultsOfANewStick) {
    UIJoystick s;
    EXPECT_FLOAT_EQ(s.radius, 40);
    EXPECT_FLOAT_EQ(s.autoReturnSpeed, 8);
    UIButton b;
    EXPECT_EQ(b.actionDown, A::NONE);
    EXPECT_EQ(b.actionUp, A::NONE);
    EXPECT_FALSE(b.updateEveryFrame);
}

// The knob's offset is cut to the radius of 40 while the direction is the pointer's offset scaled
// to length one, so how far the finger is from the centre does not change the strength.
TEST_F(Joystick, KnobFollowsThePointerWithinTheRadius) {
    build();
    in().pointerDown(1, at({5, 0}));
    frame();
    expectVec(knob->anchoredPosition, {5, 0}, "a small touch puts the knob under the finger");
    expectVec(im->dir, {1, 0}, "but the direction is full strength");
    ASSERT_EQ(moved.size(), 1u);
    expectVec(moved[0], {1, 0}, "the frame's movement event carries it");

    in().pointerMove(1, at({0, 100}));
    frame();
    expectVec(knob->anchoredPosition, {0, 40}, "clamped to the radius");
    expectVec(im->dir, {0, 1}, "drag");

    // This offset is 50 long, so it shrinks by 40/50 to (-24, -32); divided by its length it gives
    // (-0.6, -0.8).
    in().pointerMove(1, at({-30, -40}));
    frame();
    expectVec(knob->anchoredPosition, {-24, -32}, "clamped along the pointer's direction");
    expectVec(im->dir, {-0.6f, -0.8f}, "diagonal");

    in().pointerMove(1, at({0, 0}));
    frame();
    expectVec(im->dir, {0, 0}, "a centred touch has no direction");
}

// After release the knob covers autoReturnSpeed times the frame time of the way that is left, so
// it slows as it nears home.
TEST_F(Joystick, ReleasedKnobGlidesHomeWithZeroDirection) {
    build();
    in().pointerDown(1, at({0, 90}));
    frame();
    in().pointerUp(1, at({0, 90}));
    // The zero is written by the stick's own update, after the manager has raised this frame's
    // movement; the event carrying it comes one frame later.
    frame();
    expectVec(im->dir, {0, 0}, "zero as soon as the glide starts");
    // The factor is about 0.867, so the knob goes from 40 to 34.7 and then to 30.0.
    const float step = 1 - 8.0f / 60.0f; // about 13 % of the remaining way per frame
    expectVec(knob->anchoredPosition, {0, 40 * step}, "first glide step");
    frame();
    ASSERT_EQ(moved.size(), 1u);
    expectVec(moved[0], {0, 0}, "the next frame's event");
    expectVec(knob->anchoredPosition, {0, 40 * step * step}, "second glide step");

    // A new touch while gliding takes over at once.
    in().pointerDown(2, at({-10, 0}));
    frame();
    EXPECT_FALSE(stick->gliding());
    expectVec(knob->anchoredPosition, {-10, 0}, "held again");
    expectVec(im->dir, {-1, 0}, "held again");
    frame();
    expectVec(im->dir, {-1, 0}, "a held knob stays put");

    in().pointerUp(2, at({-10, 0}));
    // 600 frames shrink the remaining 10 by 0.867 each time, far below the 1e-20 asked for here.
    w().runSeconds(10);
    EXPECT_FALSE(stick->gliding()) << "the glide ends once the knob is home";
    EXPECT_LT(std::abs(knob->anchoredPosition.x), 1e-20f);
}

// The share covered in one frame is speed times frame time, which passes 1 for frames longer than
// 0.125 s; at 0.25 s it would be 2 and throw the knob from 40 to -40 if it were not held at 1.
TEST_F(Joystick, ALongFrameLandsTheKnobHomeWithoutPassingIt) {
    struct Case {
        double frame; // seconds
        float after;  // knob offset along y after that frame, from 40
    } cases[] = {
        {0.1, 40 * (1 - 0.8f)}, // 8 per second for 0.1 s: 80 % of the way
        {0.125, 0},             // exactly the whole way
        {0.25, 0},              // past home: stops there
        {1.0 / 3, 0},           // the longest frame the clock lets through
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "frame of " << c.frame << " s");
        // Each case builds its own world and stick; build() then points base, knob and stick at
        // the new objects.
        newSession();
        build();
        in().pointerDown(1, at({0, 90}));
        frame();
        in().pointerUp(1, at({0, 90}));
        // Stepped directly, because frame() takes no frame length.
        w().step(c.frame);
        EXPECT_NEAR(knob->anchoredPosition.y, c.after, 1e-4);
        EXPECT_GE(knob->anchoredPosition.y, 0) << "never past its anchor";
        for (int i = 0; i < 5; ++i) {
            w().step(c.frame);
            EXPECT_GE(knob->anchoredPosition.y, 0) << "no swing back and forth";
        }
        // In the first case five more frames take 8 down to about 0.003; in the others the knob
        // must still be home within 1e-4.
        EXPECT_LT(std::abs(knob->anchoredPosition.y), c.after + 1e-4f);
    }
}

// No pointer is lifted here: closing and reopening the screen must itself drop the hold, or the
// stick would stay pushed by a finger that it no longer follows.
TEST_F(Joystick, EnablingStartsAGlideFromWhereTheKnobWasLeft) {
    build();
    in().pointerDown(1, at({30, 0}));
    frame();
    base->object().setActive(false); // the screen closes with the finger still down
    frame();
    base->object().setActive(true);
    EXPECT_TRUE(stick->gliding());
    frame();
    EXPECT_LT(knob->anchoredPosition.x, 30);
    // One glide step takes 30 to 26, so the knob moves off from where it was left and does not
    // jump home.
    EXPECT_GT(knob->anchoredPosition.x, 20);
    expectVec(im->dir, {0, 0}, "gliding");
}

TEST_F(Joystick, KnobIsTakenUnderTheBaseKeepingItsPlace) {
    im = manager();
    auto* c = canvas();
    base = rect("Base", c, {200, 200}, {200, 200});
    knob = rect("Knob", c, {230, 200}, {60, 60}); // authored beside the base, not under it
    // The base is switched off while the handle is assigned, so that enabling it finds the knob
    // already set.
    base->object().setActive(false);
    stick = base->object().addComponent<UIJoystick>();
    stick->handle = knob;
    base->object().setActive(true);
    // Checked before any frame has run: the move under the base happens on enabling, not in an
    // update.
    EXPECT_EQ(knob->object().parent(), &base->object());
    expectVec(knob->pivotScreenPosition(), {230, 200}, "same place on screen");
    frame();
    EXPECT_LT(knob->pivotScreenPosition().x, 230) << "and it glides toward its anchor";
}

TEST_F(Joystick, WithoutAManagerTheKnobStillMoves) {
    // Leaves im null, so the stick has nowhere to write its direction.
    build(false);
    in().pointerDown(1, at({0, -90}));
    frame();
    expectVec(knob->anchoredPosition, {0, -40}, "held");
    in().pointerUp(1, at({0, -90}));
    frame();
    EXPECT_TRUE(stick->gliding());
    EXPECT_GT(knob->anchoredPosition.y, -40);

    // A manager created later is found on use.
    auto* late = manager();
    frame();
    in().pointerDown(1, at({50, 0}));
    frame();
    expectVec(late->dir, {1, 0}, "late manager");
}

class Buttons : public inputtest::InputTest {
protected:
    // Makes a 100 x 100 button on a canvas shared by all buttons of the test, which the first call
    // creates. With defend set the button writes its held state to the manager every frame instead
    // of only raising actions.
    UIButton* button(const char* name, Vec2 centre, A down, A up, bool defend = false) {
        if (!root) root = canvas();
        auto* r = rect(name, root, centre, {100, 100});
        r->object().addComponent<eng::Image>();
        auto* b = r->object().addComponent<UIButton>();
        b->actionDown = down;
        b->actionUp = up;
        b->updateEveryFrame = defend;
        return b;
    }
    eng::SceneObject* root = nullptr;
};

// A press and a release each raise one event, even when the configured action is NONE, so
// listeners have to expect that value.
TEST_F(Buttons, PressAndReleaseRaiseTheirActions) {
    button("Punch", {1000, 100}, A::PUNCH, A::NONE);
    button("Kick", {1150, 100}, A::KICK, A::JUMP);
    frame();
    in().pointerDown(1, {1000, 100});
    frame();
    EXPECT_EQ(acted, (std::vector<A>{A::PUNCH}));
    frame();
    EXPECT_TRUE(acted.empty()) << "holding raises nothing more";
    in().pointerUp(1, {1000, 100});
    frame();
    EXPECT_EQ(acted, (std::vector<A>{A::NONE})) << "a release configured with NONE raises no real action";

    // Both calls fall into one frame; the press must still be handled, and before the release.
    in().pointerDown(2, {1150, 100});
    in().pointerUp(2, {1150, 100});
    frame();
    EXPECT_EQ(acted, (std::vector<A>{A::KICK, A::JUMP}));
    EXPECT_FALSE(InputManager::defendKeyDown(w())) << "plain buttons leave the defend state alone";
}

TEST_F(Buttons, ACopyOfAPressedButtonIsNotPressed) {
    auto* b = button("Defend", {1000, 300}, A::PUNCH, A::KICK, true);
    frame();
    in().pointerDown(1, {1000, 300});
    frame();
    ASSERT_TRUE(b->isPressed());
    // Copied while the original is held. A copy that took over the pressed state would get no
    // release of its own and would go on writing true after the original is let go.
    auto* copy = w().instantiate(b->object(), root)->getComponent<UIButton>();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isPressed()) << "run-time state stays with the original";
    EXPECT_EQ(copy->actionDown, A::PUNCH) << "content travels";
    EXPECT_EQ(copy->actionUp, A::KICK);
    EXPECT_TRUE(copy->updateEveryFrame);
    in().pointerUp(1, {1000, 300});
    frame();
    EXPECT_FALSE(InputManager::defendKeyDown(w())) << "the copy does not hold the defend state";
}

TEST_F(Buttons, DefendButtonHoldsTheDefendState) {
    button("Defend", {1000, 300}, A::NONE, A::NONE, true);
    frame();
    EXPECT_FALSE(InputManager::defendKeyDown(w()));
    in().pointerDown(1, {1000, 300});
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w()));
    // Plays another writer that clears the state; the held button sets it again in its next
    // update.
    InputManager::OnDefendButtonPress(w(), false);
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w())) << "written again every frame while held";
    in().pointerUp(1, {1000, 300});
    frame();
    EXPECT_FALSE(InputManager::defendKeyDown(w()));
}

// Each defend button writes its own state every frame, an unpressed one writes false, and the last
// write stands.
TEST_F(Buttons, TheDefendButtonUpdatedLastDecides) {
    button("DefendA", {1000, 300}, A::NONE, A::NONE, true);
    button("DefendB", {1150, 300}, A::NONE, A::NONE, true);
    in().pointerDown(1, {1000, 300}); // A held, B not: B runs later and clears it
    frame();
    EXPECT_FALSE(InputManager::defendKeyDown(w()));
    // Now the pressed button is the one that writes last, so its true remains.
    in().pointerUp(1, {1000, 300});
    in().pointerDown(2, {1150, 300});
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w()));
}

class ShippedControls : public inputtest::InputTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

// Goes through the shipped templates from touch to event. The manager is instantiated before the
// screen, so it updates before the controls do.
TEST_F(ShippedControls, TouchesOnTheScreenReachTheManager) {
    auto imt = resources().load<eng::Template>("InputManager");
    auto t = resources().load<eng::Template>("UI/TouchScreenControls");
    ASSERT_TRUE(imt && t) << traces.dump();
    auto* im = w().instantiate(*imt)->getComponent<InputManager>();
    auto* screen = w().instantiate(*t);
    EXPECT_EQ(screen->name, "TouchScreenControls");
    frame();

    auto* stick = screen->getComponentInChildren<UIJoystick>();
    ASSERT_TRUE(stick && stick->handle);
    // 640 is the middle of the 1280 pixel wide screen set by the fixture.
    EXPECT_LT(stick->handle->pivotScreenPosition().x, 640) << "joystick on the left";

    // Every action has its button on the right half.
    auto buttons = screen->getComponentsInChildren<UIButton>();
    auto centre = [](UIButton* b) { return b->object().getComponent<eng::UIRect>()->screenRect().center(); };
    UIButton* defend = nullptr;
    std::vector<A> downs;
    for (auto* b : buttons) {
        EXPECT_GT(centre(b).x, 640) << b->name();
        // The defend button is told apart by its every-frame flag, as it works through the held
        // state and not through an action.
        if (b->updateEveryFrame)
            defend = b;
        else
            downs.push_back(b->actionDown);
    }
    // The comparison also fixes the order in which the buttons are found under the screen.
    EXPECT_EQ(downs, (std::vector<A>{A::PUNCH, A::KICK, A::JUMP}));
    ASSERT_NE(defend, nullptr);

    int id = 1;
    for (auto* b : buttons) {
        if (b->updateEveryFrame) continue;
        // A tap inside one frame, with a new pointer id for each button so that no tap is taken
        // for part of an earlier one.
        in().pointerDown(id, centre(b));
        in().pointerUp(id, centre(b));
        ++id;
        frame();
        ASSERT_FALSE(acted.empty()) << b->name();
        // Only the first event is the press; the release may add its own behind it.
        EXPECT_EQ(acted[0], b->actionDown) << b->name();
    }
    in().pointerDown(9, centre(defend));
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w()));

    // The touch begins on the resting knob, where it has no direction, and a drag of 25 pixels
    // gives full strength. Pointer 9 still holds the defend button, so two pointers are at work at
    // once.
    Vec2 anchor = stick->handle->pivotScreenPosition();
    in().pointerDown(10, anchor);
    in().pointerMove(10, anchor + Vec2(25, 0));
    frame();
    expectVec(im->dir, {1, 0}, "stick to the right");
    ASSERT_EQ(moved.size(), 1u);
    expectVec(moved[0], {1, 0}, "movement event");
}

} // namespace
