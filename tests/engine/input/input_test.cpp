/*
 * Drives the input system through a running world: the tests queue key, axis and pointer events,
 * call step() to advance one frame, then read the state back. A queued key is not visible before
 * that step, so what an expectation means depends on the step it follows. One-frame facts, such as
 * a key press or an ended pointer, are gone after the next step, while held keys and axis values
 * stay.
 */
#include "support/world_fixture.h"

#include "engine/input/input.h"

#include <cmath>
#include <limits>

namespace {

class InputTest : public fltest::WorldTest {
protected:
    eng::Input& in() { return w().system<eng::Input>(); }
};

TEST_F(InputTest, InjectedKeysTakeEffectAtTheNextFrame) {
    in().injectKeyDown(eng::Key::Z);
    EXPECT_FALSE(in().held(eng::Key::Z));
    EXPECT_FALSE(in().pressedThisFrame(eng::Key::Z));
    w().step();
    EXPECT_TRUE(in().held(eng::Key::Z));
    EXPECT_TRUE(in().pressedThisFrame(eng::Key::Z));
    EXPECT_FALSE(in().held(eng::Key::X));
}

TEST_F(InputTest, PressedOnlyInTheFrameTheKeyWentDown) {
    struct Frame {
        const char* what;
        std::vector<std::pair<bool, eng::Key>> inject; // true: down
        bool held, pressed, released;
    };
    // The rows are one continuous story, not separate cases: each starts from the key state the
    // row before it left, so they cannot be reordered. A tap within a frame ends with the key up,
    // yet reports both pressed and released, so a quick tap is not lost.
    const Frame frames[] = {
        {"goes down", {{true, eng::Key::Space}}, true, true, false},
        {"still held", {}, true, false, false},
        {"device repeat", {{true, eng::Key::Space}}, true, false, false},
        {"goes up", {{false, eng::Key::Space}}, false, false, true},
        {"stays up", {}, false, false, false},
        {"stray release", {{false, eng::Key::Space}}, false, false, false},
        {"tap within a frame", {{true, eng::Key::Space}, {false, eng::Key::Space}}, false, true, true},
        {"after the tap", {}, false, false, false},
    };
    for (auto& f : frames) {
        for (auto& [down, key] : f.inject)
            down ? in().injectKeyDown(key) : in().injectKeyUp(key);
        w().step();
        EXPECT_EQ(in().held(eng::Key::Space), f.held) << f.what;
        EXPECT_EQ(in().pressedThisFrame(eng::Key::Space), f.pressed) << f.what;
        EXPECT_EQ(in().releasedThisFrame(eng::Key::Space), f.released) << f.what;
    }
}

TEST_F(InputTest, KeysAreIndependentAndNamed) {
    in().injectKeyDown(eng::Key::Left);
    in().injectKeyDown(eng::Key::Return);
    w().step();
    in().injectKeyUp(eng::Key::Left);
    in().injectKeyDown(eng::Key::Escape);
    w().step();
    EXPECT_FALSE(in().held(eng::Key::Left));
    EXPECT_TRUE(in().held(eng::Key::Return));
    // Return went down a frame earlier, so it is still held but no longer newly pressed.
    EXPECT_FALSE(in().pressedThisFrame(eng::Key::Return));
    EXPECT_TRUE(in().pressedThisFrame(eng::Key::Escape));
    EXPECT_STREQ(eng::keyName(eng::Key::PadButton2), "PadButton2");
    EXPECT_EQ(eng::keyByName("C"), eng::Key::C);
    EXPECT_EQ(eng::keyByName("Digit7"), eng::Key::Digit7);
    EXPECT_FALSE(eng::keyByName("NoSuchKey"));
    // Out-of-range codes read as not held rather than past the tables.
    EXPECT_FALSE(in().held(static_cast<eng::Key>(100000)));
    // No expectation follows: the check is that queuing and applying a negative code gets through
    // the step.
    in().injectKeyDown(static_cast<eng::Key>(-3));
    w().step();
}

TEST_F(InputTest, AxesAreClampedAndKeepTheirLastValue) {
    struct Case {
        float set, read;
    };
    // Values are limited to -1 to 1, infinity included. NaN needs its own rule, since it compares
    // false with both limits, and reads as 0.
    const Case cases[] = {{0.25f, 0.25f},
                          {-0.6f, -0.6f},
                          {3.f, 1.f},
                          {-7.f, -1.f},
                          {1.f, 1.f},
                          {std::numeric_limits<float>::infinity(), 1.f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.f}};
    for (auto& c : cases) {
        in().setAxis(eng::kAxisPadHorizontal, c.set);
        w().step();
        // Set through the constant but read by the written-out name, so this also pins the text of
        // kAxisPadHorizontal.
        EXPECT_FLOAT_EQ(in().axis("Joypad Left-Right"), c.read) << c.set;
        // A second step with nothing set shows that an axis is not reset between frames.
        w().step();
        EXPECT_FLOAT_EQ(in().axis("Joypad Left-Right"), c.read) << "kept " << c.set;
    }
    // An axis nobody has set reads as 0, whether or not its name is known.
    EXPECT_FLOAT_EQ(in().axis(eng::kAxisPadVertical), 0.f);
    EXPECT_FLOAT_EQ(in().axis("Never Set"), 0.f);
}

TEST_F(InputTest, PointerPhasesFollowDownMoveUp) {
    using P = eng::PointerPhase;
    in().pointerDown(1, {100, 50});
    w().step();
    // Stops the test here if the pointer is missing, as the next lines dereference pointer(1).
    ASSERT_EQ(in().pointers().size(), 1u);
    EXPECT_EQ(in().pointer(1)->phase, P::Began);
    EXPECT_EQ(in().pointer(1)->position, eng::Vec2(100, 50));

    w().step();
    EXPECT_EQ(in().pointer(1)->phase, P::Stationary);

    in().pointerMove(1, {110, 50});
    in().pointerMove(1, {130, 60});
    w().step();
    const eng::Pointer* p = in().pointer(1);
    EXPECT_EQ(p->phase, P::Moved);
    EXPECT_EQ(p->position, eng::Vec2(130, 60));
    // From (100, 50) to (130, 60) over both moves, while the second change below counts only from
    // (110, 50).
    EXPECT_EQ(p->delta, eng::Vec2(30, 10)); // the whole frame's movement
    EXPECT_EQ(p->pressPosition, eng::Vec2(100, 50));
    ASSERT_EQ(in().pointerChanges().size(), 2u);
    EXPECT_EQ(in().pointerChanges()[1].delta, eng::Vec2(20, 10)); // each change its own step

    in().pointerUp(1, {130, 60});
    w().step();
    // An ended pointer stays listed for one frame, so that readers can see the release, and is
    // dropped by the next step.
    EXPECT_EQ(in().pointer(1)->phase, P::Ended);
    w().step();
    EXPECT_TRUE(in().pointers().empty());
}

TEST_F(InputTest, SeveralPointersAndOrderWithinAFrame) {
    in().pointerDown(1, {10, 10});
    in().pointerDown(2, {20, 20});
    in().pointerUp(1, {12, 10});
    in().pointerMove(7, {0, 0}); // never went down: ignored
    w().step();
    // Pointer 1 went down and up within one frame and is still listed, as Ended.
    ASSERT_EQ(in().pointers().size(), 2u);
    EXPECT_EQ(in().pointer(1)->phase, eng::PointerPhase::Ended);
    EXPECT_EQ(in().pointer(2)->phase, eng::PointerPhase::Began);
    using K = eng::PointerChange::Kind;
    auto& ch = in().pointerChanges();
    ASSERT_EQ(ch.size(), 3u);
    EXPECT_EQ(ch[0].kind, K::Down);
    EXPECT_EQ(ch[0].id, 1);
    EXPECT_EQ(ch[1].kind, K::Down);
    EXPECT_EQ(ch[1].id, 2);
    EXPECT_EQ(ch[2].kind, K::Up);
    EXPECT_EQ(ch[2].id, 1);
    // Four events were queued but only three became changes; the move of pointer 7 is the
    // difference.
    EXPECT_EQ(in().appliedEvents().size(), 4u); // what a replay records, the ignored move too

    // A second down on a held pointer is ignored; after an up in the same frame it is a new touch.
    in().pointerDown(2, {90, 90});
    in().pointerUp(2, {25, 20});
    in().pointerDown(2, {60, 60});
    w().step();
    ASSERT_EQ(in().pointers().size(), 1u);
    EXPECT_EQ(in().pointer(2)->phase, eng::PointerPhase::Began);
    EXPECT_EQ(in().pointer(2)->pressPosition, eng::Vec2(60, 60));
    // Three events give two changes, the up and the second down. The press position is (60, 60),
    // not (90, 90), which shows that the first down had no effect.
    EXPECT_EQ(in().pointerChanges().size(), 2u);
    EXPECT_TRUE(traces.contains("pointer 2 went down twice"));
}

TEST_F(InputTest, EventsInjectedDuringAFrameWaitForTheNext) {
    // done limits it to one key, so exactly one event is pending after the first step even though
    // update() runs again in the second.
    struct Injector : eng::Component {
        void update() override {
            if (!done) world()->system<eng::Input>().injectKeyDown(eng::Key::A);
            done = true;
        }
        bool done = false;
    };
    w().createObject("I")->addComponent<Injector>();
    w().step();
    // The key was queued from inside this step, after the frame's own events had been taken, so it
    // waits in the queue.
    EXPECT_FALSE(in().held(eng::Key::A));
    EXPECT_EQ(in().pendingEvents(), 1u);
    w().step();
    EXPECT_TRUE(in().pressedThisFrame(eng::Key::A));
}

} // namespace
