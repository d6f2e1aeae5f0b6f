/*
 * Injects keys and checks the pointer events that on-screen elements receive in their place. In
 * one step a component turns its key into a pointer with an id of its own, and in the next the
 * element hears that pointer, so the tests step two frames before they read what a Touched
 * recorder kept. The fixture holds a button bound to Z and a stick with its default keys, on a
 * screen of two pixels per canvas unit. Positions are compared in screen pixels, while element
 * sizes and the stick's radius are in canvas units.
 */
#include "ui_fixture.h"

#include "engine/content/object_loader.h"
#include "engine/ui/key_touch.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>

namespace {

using eng::Key;
using eng::Vec2;
using uitest::RectSpec;

// One event as the element heard it, with the position in screen pixels.
struct Got {
    std::string what;
    int id;
    Vec2 at;
};

// Keeps the pointer events its element receives.
struct Touched : eng::Component, eng::PointerHandler {
    std::vector<Got> got;
    void onPointerDown(const eng::PointerEvent& e) override {
        got.push_back({"down", e.pointerId, e.position});
    }
    void onDrag(const eng::PointerEvent& e) override { got.push_back({"drag", e.pointerId, e.position}); }
    void onPointerUp(const eng::PointerEvent& e) override { got.push_back({"up", e.pointerId, e.position}); }
    void onPointerClick(const eng::PointerEvent& e) override {
        got.push_back({"click", e.pointerId, e.position});
    }
    // Keeps only the order of events, so a test can compare a whole sequence without ids or
    // positions.
    std::vector<std::string> kinds() const {
        std::vector<std::string> out;
        for (auto& g : got)
            out.push_back(g.what);
        return out;
    }
};

using Kinds = std::vector<std::string>;

class KeyTouch : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Two screen pixels per canvas unit, so unit conversions show.
        screen().setSize(2560, 1440);
        // Anchored to the lower-right corner with its centre 100 units in from both edges: (1180,
        // 100) in units, (2360, 200) in pixels.
        punchRect = rect("Punch", nullptr, {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-100, 100}, {80, 80}});
        punch = punchRect->object().addComponent<Touched>();
        punchKeys = punchRect->object().addComponent<eng::KeyToTouchButton>();
        punchKeys->key = Key::Z;
        // Spans 60 to 260 units on both axes, so a drag of the default 40 units from the centre
        // stays inside and its release can click.
        stickRect = rect("Stick", nullptr, {{0, 0}, {0, 0}, {0.5f, 0.5f}, {160, 160}, {200, 200}});
        stick = stickRect->object().addComponent<Touched>();
        stickKeys = stickRect->object().addComponent<eng::KeyToTouchStick>();
    }
    // Keys reach the component in one frame, its pointer the element in the next.
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i)
            w().step();
    }
    // A lifted pointer is still listed, as ended, in the frame it went up.
    bool noneHeld() {
        // An empty list counts as nothing held too.
        for (auto& p : in().pointers())
            if (p.phase != eng::PointerPhase::Ended) return false;
        return true;
    }
    // Forgets recorded events only; keys and pointers that are down stay down.
    void clear() {
        punch->got.clear();
        stick->got.clear();
    }

    eng::UIRect* punchRect = nullptr;
    eng::UIRect* stickRect = nullptr;
    Touched* punch = nullptr;
    Touched* stick = nullptr;
    eng::KeyToTouchButton* punchKeys = nullptr;
    eng::KeyToTouchStick* stickKeys = nullptr;
};

TEST_F(KeyTouch, ButtonKeyPressesAndReleasesAtTheElementCentre) {
    Vec2 centre = punchRect->screenRect().center();
    uitest::expectVec(centre, {2560 - 200, 200}, "centre in pixels");

    in().injectKeyDown(Key::Z);
    frames();
    ASSERT_EQ(punch->kinds(), Kinds{"down"});
    uitest::expectVec(punch->got[0].at, centre, "down");
    EXPECT_TRUE(eng::isKeyPointerId(punch->got[0].id));

    frames(5); // holding the key changes nothing
    EXPECT_EQ(punch->kinds(), Kinds{"down"});

    in().injectKeyUp(Key::Z);
    frames();
    EXPECT_EQ(punch->kinds(), (Kinds{"down", "up", "click"}));
    uitest::expectVec(punch->got[1].at, centre, "up");
    EXPECT_TRUE(stick->got.empty());
    EXPECT_TRUE(noneHeld());
}

TEST_F(KeyTouch, OtherKeysAndDeviceRepeatsPressNothing) {
    in().injectKeyDown(Key::X);
    in().injectKeyDown(Key::Space);
    frames();
    EXPECT_TRUE(punch->got.empty());

    in().injectKeyDown(Key::Z);
    frames();
    in().injectKeyDown(Key::Z); // a repeat from the device
    frames();
    EXPECT_EQ(punch->kinds(), Kinds{"down"});
}

TEST_F(KeyTouch, TapWithinOneFrameStillClicks) {
    // Both changes are queued before any step, so the component never sees a frame that begins
    // with Z held; the press must still come out whole and in order.
    in().injectKeyDown(Key::Z);
    in().injectKeyUp(Key::Z);
    frames();
    EXPECT_EQ(punch->kinds(), (Kinds{"down", "up", "click"}));
}

TEST_F(KeyTouch, StickDragsFromItsCentreTowardTheHeldKeys) {
    Vec2 centre = stickRect->screenRect().center(); // (320, 320)
    const float r = 40 * 2;                         // radius in canvas units, 2 pixels each
    // About 56.57 on each axis, which makes a diagonal drag 80 pixels long, the same as a straight
    // one.
    const float d = r / std::sqrt(2.f);
    struct Case {
        const char* what;
        std::vector<Key> keys;
        Vec2 offset;
    };
    // Opposite keys give no offset but still press: with Left and D the down is expected and the
    // last position is the centre itself. Two keys for one way do not add up, so Left with A
    // reaches 80 pixels, not 160.
    const Case cases[] = {
        {"right arrow", {Key::Right}, {r, 0}},
        {"left arrow", {Key::Left}, {-r, 0}},
        {"W", {Key::W}, {0, r}},
        {"S", {Key::S}, {0, -r}},
        {"up and right arrows", {Key::Up, Key::Right}, {d, d}},
        {"A and S", {Key::A, Key::S}, {-d, -d}},
        {"arrow and letter of one way", {Key::Left, Key::A}, {-r, 0}},
        {"opposite keys cancel", {Key::Left, Key::D}, {0, 0}},
        {"opposites plus up", {Key::Left, Key::Right, Key::W}, {0, r}},
    };
    for (auto& c : cases) {
        // The rows share one fixture, so events of the row before would otherwise be taken for
        // this row's down.
        clear();
        for (Key k : c.keys)
            in().injectKeyDown(k);
        frames();
        ASSERT_FALSE(stick->got.empty()) << c.what;
        EXPECT_EQ(stick->got.front().what, "down") << c.what;
        uitest::expectVec(stick->got.front().at, centre, std::string(c.what) + ": down at the centre");
        uitest::expectVec(stick->got.back().at, centre + c.offset, std::string(c.what) + ": dragged to");
        EXPECT_TRUE(eng::isKeyPointerId(stick->got.front().id)) << c.what;

        // The keys go up together before the next step, so the stick never follows a half-released
        // pair and the lift comes from where the drag ended.
        for (Key k : c.keys)
            in().injectKeyUp(k);
        frames();
        // Lifted where it was dragged to, inside the stick, so it also clicks.
        EXPECT_EQ(stick->kinds().back(), "click") << c.what;
        // The second to last event, just before the click.
        EXPECT_EQ(stick->got.end()[-2].what, "up") << c.what;
        EXPECT_TRUE(noneHeld()) << c.what;
    }
    EXPECT_TRUE(punch->got.empty());
}

TEST_F(KeyTouch, StickFollowsChangesAndLiftsOnlyWhenNoDirectionIsHeld) {
    Vec2 centre = stickRect->screenRect().center();
    in().injectKeyDown(Key::Right);
    frames();
    in().injectKeyDown(Key::Up);
    frames();
    float d = 80 / std::sqrt(2.f);
    uitest::expectVec(stick->got.back().at, centre + Vec2(d, d), "both");
    in().injectKeyUp(Key::Right);
    frames();
    uitest::expectVec(stick->got.back().at, centre + Vec2(0, 80), "up only");
    // One drag for each change of direction: (80, 0) for Right, about (56.57, 56.57) for both,
    // then (0, 80) for Up. Letting go of Right moves the same pointer and does not lift it.
    EXPECT_EQ(stick->kinds(), (Kinds{"down", "drag", "drag", "drag"}));
    frames(4); // held still: no further events
    EXPECT_EQ(stick->got.size(), 4u);
    in().injectKeyUp(Key::Up);
    frames();
    EXPECT_EQ(stick->kinds(), (Kinds{"down", "drag", "drag", "drag", "up", "click"}));
    EXPECT_TRUE(noneHeld());
}

TEST_F(KeyTouch, StickAndButtonsAtOnceUseTheirOwnPointers) {
    // Centred at (2120, 200) in pixels and 160 wide, so it ends at 2200, short of Punch, which
    // starts at 2280.
    auto* kickRect = rect("Kick", nullptr, {{1, 0}, {1, 0}, {0.5f, 0.5f}, {-220, 100}, {80, 80}});
    auto* kick = kickRect->object().addComponent<Touched>();
    kickRect->object().addComponent<eng::KeyToTouchButton>()->key = Key::X;

    in().injectKeyDown(Key::Z);
    in().injectKeyDown(Key::X);
    in().injectKeyDown(Key::D);
    // A real touch and the mouse at the same time, with the window's ids.
    in().pointerDown(eng::kFirstTouchPointerId, kickRect->screenRect().center());
    // This point is over none of the three elements, so the mouse adds a pointer to the list but
    // no event to a recorder.
    in().pointerDown(eng::kMousePointerId, {1200, 700});
    frames();
    ASSERT_FALSE(punch->got.empty());
    ASSERT_FALSE(stick->got.empty());
    ASSERT_EQ(kick->got.size(), 2u); // the touch and the key
    // A set drops duplicates, so a size of five proves that no two of these pointers share an id.
    std::set<int> ids{punch->got[0].id, stick->got[0].id, kick->got[0].id, kick->got[1].id,
                      eng::kMousePointerId};
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(in().pointers().size(), 5u);

    in().injectKeyUp(Key::X);
    frames();
    // The key's pointer going up leaves the touch held on the same button.
    EXPECT_EQ(kick->kinds(), (Kinds{"down", "down", "up", "click"}));
    EXPECT_NE(in().pointer(eng::kFirstTouchPointerId), nullptr);
}

TEST_F(KeyTouch, HidingTheElementLiftsAHeldPointer) {
    in().injectKeyDown(Key::Z);
    in().injectKeyDown(Key::Left);
    frames();
    ASSERT_EQ(in().pointers().size(), 2u);
    // The keys stay down from here on; only the elements go away, so the lift cannot come from a
    // key release.
    punchRect->object().setActive(false);
    stickRect->object().setActive(false);
    frames();
    EXPECT_TRUE(noneHeld());
    // The UI must let go of the press as well, not just the input.
    EXPECT_EQ(ui().pressedBy(punchKeys->pointerId()), nullptr);

    // Shown again with the keys still held: the stick presses again, the button waits for a press.
    punchRect->object().setActive(true);
    stickRect->object().setActive(true);
    frames();
    EXPECT_TRUE(stickKeys->holding());
    EXPECT_FALSE(punchKeys->pressing());
    // Ended pointers have left the list by now, so the one that remains is the stick's new press.
    ASSERT_EQ(in().pointers().size(), 1u);
    EXPECT_EQ(in().pointers()[0].id, stickKeys->pointerId());
}

TEST_F(KeyTouch, PressFollowsTheLayoutAtEveryScreenSize) {
    // Half the fixture's size, so one pixel per unit: the stick's 40 units are now 40 pixels,
    // where the other tests expect 80.
    screen().setSize(1280, 720);
    Vec2 centre = punchRect->screenRect().center();
    uitest::expectVec(centre, {1280 - 100, 100}, "smaller screen");
    in().injectKeyDown(Key::Z);
    in().injectKeyDown(Key::Right);
    frames();
    // at() throws on an empty list, so a missing press fails the test instead of reading past the
    // end.
    uitest::expectVec(punch->got.at(0).at, centre, "button");
    uitest::expectVec(stick->got.back().at, stickRect->screenRect().center() + Vec2(40, 0),
                      "stick at one pixel a unit");
}

TEST_F(KeyTouch, ComponentsReadTheirBindingsFromContent) {
    eng::LoadContext c("inline");
    auto button =
        eng::buildComponent(nlohmann::json::parse(R"({"type": "KeyToTouchButton", "key": "Space"})"), c);
    auto stickC = eng::buildComponent(
        nlohmann::json::parse(R"({"type": "KeyToTouchStick", "radius": 25, "left": ["J"], "right": ["L"]})"),
        c);
    ASSERT_TRUE(c.ok());
    auto* b = dynamic_cast<eng::KeyToTouchButton*>(button.get());
    auto* s = dynamic_cast<eng::KeyToTouchStick*>(stickC.get());
    ASSERT_TRUE(b && s);
    EXPECT_EQ(b->key, Key::Space);
    EXPECT_EQ(s->radius, 25);
    // A list given in the content replaces the default keys for that direction and does not add to
    // them.
    EXPECT_EQ(s->left, std::vector<Key>{Key::J});
    EXPECT_EQ(s->up, (std::vector<Key>{Key::Up, Key::W})); // defaults stay

    eng::LoadContext bad("inline");
    // No key has this name, and the context must record that as an error; the returned component
    // does not matter here.
    eng::buildComponent(nlohmann::json::parse(R"({"type": "KeyToTouchButton", "key": "Punch"})"), bad);
    EXPECT_FALSE(bad.ok());
}

} // namespace
