/*
 * Steps an InputManager frame by frame under each input source and checks the movement and action
 * events it raises. Tests set its flags, inject keys or write dir, run one frame and read what the
 * fixture recorded. The manager's first frame forces touch on and the others off, so a test for
 * keyboard or pad runs a frame before switching its source on. Touch then stays on beside it and
 * adds a second movement event. The later tests add a UIManager to see the touch controls shown
 * and hidden with the flag.
 */
#include "input_fixture.h"

#include "engine/scene/template.h"
#include "game/ui/ui_manager.h"

#include <cmath>

namespace {

using namespace Fistline;
using eng::Key;
using eng::Vec2;
using inputtest::expectVec;

using Manager = inputtest::InputTest;
using A = INPUTACTION;

// Pins the numeric values, gaps included: INPUTTYPE goes 0, 5, 10, so a new entry placed between
// others must not shift them.
TEST_F(Manager, VocabularyNumbers) {
    EXPECT_EQ(static_cast<int>(A::NONE), 0);
    EXPECT_EQ(static_cast<int>(A::PUNCH), 1);
    EXPECT_EQ(static_cast<int>(A::KICK), 2);
    EXPECT_EQ(static_cast<int>(A::JUMP), 3);
    EXPECT_EQ(static_cast<int>(A::DEFEND), 4);
    EXPECT_EQ(static_cast<int>(A::WEAPONATTACK), 5);
    EXPECT_EQ(static_cast<int>(INPUTTYPE::KEYBOARD), 0);
    EXPECT_EQ(static_cast<int>(INPUTTYPE::JOYPAD), 5);
    EXPECT_EQ(static_cast<int>(INPUTTYPE::TOUCHSCREEN), 10);
}

TEST_F(Manager, StartForcesTouchOnAndTheOthersOff) {
    auto* im = manager();
    // The flags are set to the opposite of what the start must leave, so each of the three has to
    // change.
    im->UseKeyboardInput = true;
    im->UseJoypadInput = true;
    im->UseTouchScreenInput = false;
    // Z punches when the keyboard is on, so an empty acted shows that it was not read even once.
    in().injectKeyDown(Key::Z);
    frame();
    EXPECT_FALSE(im->UseKeyboardInput);
    EXPECT_FALSE(im->UseJoypadInput);
    EXPECT_TRUE(im->UseTouchScreenInput);
    EXPECT_TRUE(acted.empty()) << "the keyboard is off before the first update";
    // Touch alone raises one movement event; a keyboard or pad still switched on would add
    // another.
    EXPECT_EQ(moved.size(), 1u);
}

TEST_F(Manager, TheShippedTemplateStartsTouchOnly) {
    resources().setContentRoot(FISTLINE_CONTENT_DIR);
    auto t = resources().load<eng::Template>("InputManager");
    ASSERT_TRUE(t) << traces.dump();
    auto* im = w().instantiate(*t)->getComponent<InputManager>();
    ASSERT_NE(im, nullptr);
    frame();
    EXPECT_TRUE(im->UseTouchScreenInput && !im->UseKeyboardInput && !im->UseJoypadInput);
}

// The event is a normalized copy of dir: (3, -4) has length 5 and goes out as (0.6, -0.8), while
// dir itself keeps its value.
TEST_F(Manager, TouchOnlyRaisesOneNormalizedMovementPerFrame) {
    auto* im = manager();
    struct Case {
        Vec2 dir, event;
    };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{0.3f, 0}, {1, 0}},
        {{-0.2f, 0.2f}, {-std::sqrt(0.5f), std::sqrt(0.5f)}},
        {{3, -4}, {0.6f, -0.8f}},
        {{0.000005f, 0}, {0, 0}}, // too short to have a direction
    };
    for (auto& c : cases) {
        im->dir = c.dir;
        // The second frame writes nothing new and must raise the same event, as a stick held still
        // does not write again.
        for (int f = 0; f < 2; ++f) {
            frame();
            ASSERT_EQ(moved.size(), 1u);
            expectVec(moved[0], c.event, "movement event");
        }
        EXPECT_EQ(im->dir, c.dir) << "the stored direction is left as written";
    }
    EXPECT_TRUE(acted.empty());
}

TEST_F(Manager, KeyboardRaisesTheRawVectorThenTheNormalizedOne) {
    auto* im = manager();
    // Runs the start first; a flag set before it would be switched off again.
    frame();
    im->UseKeyboardInput = true;
    struct Case {
        const char* what;
        std::vector<Key> held;
        Vec2 raw;
    };
    const Case cases[] = {
        {"nothing", {}, {0, 0}},
        {"right and up", {Key::Right, Key::Up}, {1, 1}},
        {"left and right: right wins", {Key::Left, Key::Right}, {1, 0}},
        {"up and down: down wins", {Key::Up, Key::Down}, {0, -1}},
        {"left", {Key::Left}, {-1, 0}},
    };
    for (auto& c : cases) {
        for (Key k : c.held)
            in().injectKeyDown(k);
        frame();
        ASSERT_EQ(moved.size(), 2u) << c.what;
        // The keyboard stores its raw vector in dir and raises it, then the touch part raises the
        // same dir normalized: (1, 1) first, then about (0.71, 0.71).
        expectVec(moved[0], c.raw, c.what);
        expectVec(moved[1], InputManager::normalized(c.raw), c.what);
        expectVec(im->dir, c.raw, c.what);
        for (Key k : c.held)
            in().injectKeyUp(k);
    }
    ASSERT_EQ(moved.size(), 2u);
}

// The keys go down as Space, X, Z, yet the punch comes first: the order is that of the manager's
// checks, not of the presses.
TEST_F(Manager, KeysFireOncePerPressInOrder) {
    auto* im = manager();
    frame();
    im->UseKeyboardInput = true;
    for (Key k : {Key::Space, Key::X, Key::Z})
        in().injectKeyDown(k);
    frame();
    EXPECT_EQ(acted, (std::vector<A>{A::PUNCH, A::KICK, A::JUMP}));
    frame();
    EXPECT_TRUE(acted.empty()) << "held keys raise nothing";
    // The release gets a frame of its own, so that the next key down counts as a new press.
    in().injectKeyUp(Key::Z);
    frame();
    in().injectKeyDown(Key::Z);
    frame();
    EXPECT_EQ(acted, (std::vector<A>{A::PUNCH}));
}

TEST_F(Manager, JoypadJumpRepeatsWhileHeldPunchDoesNot) {
    auto* im = manager();
    frame();
    im->UseJoypadInput = true;
    in().setAxis(eng::kAxisPadHorizontal, 0.3f);
    in().setAxis(eng::kAxisPadVertical, 0);
    in().injectKeyDown(Key::PadButton0); // jump
    in().injectKeyDown(Key::PadButton2); // punch
    // Both buttons stay down for three frames, so an action that repeats counts 3 and one raised
    // per press counts 1.
    int jumps = 0, punches = 0;
    for (int f = 0; f < 3; ++f) {
        frame();
        for (A a : acted) {
            jumps += a == A::JUMP;
            punches += a == A::PUNCH;
        }
        ASSERT_EQ(moved.size(), 2u) << "two normalized events with the game pad on";
        expectVec(moved[0], {1, 0}, "pad");
        expectVec(moved[1], {1, 0}, "touch");
    }
    EXPECT_EQ(jumps, 3);
    EXPECT_EQ(punches, 1);
}

// The held state is changed by writers and is not recomputed each frame, so it outlives the source
// that set it. A source has to stay on until its key is up if the state is to end with the key.
TEST_F(Manager, DefendHeldStateFollowsItsWritersAndKeepsTheLastValue) {
    auto* im = manager();
    frame();
    InputManager::OnDefendButtonPress(w(), true);
    EXPECT_TRUE(InputManager::isDefendKeyDown(w()));
    frame();
    EXPECT_TRUE(InputManager::isDefendKeyDown(w())) << "touch alone never writes it";
    // Cleared so that the true seen next comes from the keyboard.
    InputManager::OnDefendButtonPress(w(), false);

    im->UseKeyboardInput = true;
    in().injectKeyDown(Key::C);
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w()));
    // The flag goes off before the key goes up, so the manager does not see the release.
    im->UseKeyboardInput = false;
    in().injectKeyUp(Key::C);
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w())) << "switched off while held: the last value stays";

    im->UseJoypadInput = true;
    in().injectKeyDown(Key::PadButton1);
    frame();
    EXPECT_TRUE(InputManager::defendKeyDown(w()));
    // True was still in place from the keyboard, so the change to false is what shows the pad
    // writing the state.
    in().injectKeyUp(Key::PadButton1);
    frame();
    EXPECT_FALSE(InputManager::defendKeyDown(w()));

    // By name, as content wiring calls it.
    EXPECT_TRUE(im->call("OnDefendButtonPress", eng::MethodArg::of(1)));
    // The integer argument 1 is taken as true.
    EXPECT_TRUE(InputManager::defendKeyDown(w()));
}

// Sets up a UIManager that lists two screens. Waking it hides both, so a test that needs one open
// has to show it afterwards.
class ManagerWithScreens : public Manager {
protected:
    void SetUp() override {
        Manager::SetUp();
        touch = w().createObject("TouchScreenControls");
        hud = w().createObject("HUD");
        auto* ui = w().createObject("UI");
        ui->setActive(false); // so the list is in place when the manager wakes
        uim = ui->addComponent<UIManager>();
        uim->UIMenus = {{"TouchScreenControls", touch}, {"HUD", hud}};
        ui->setActive(true);
    }
    eng::SceneObject* touch = nullptr;
    eng::SceneObject* hud = nullptr;
    UIManager* uim = nullptr;
};

// The manager acts when UseTouchScreenInput differs from what it last applied, not on every frame,
// so other code may open or close the screen in between and is not overruled.
TEST_F(ManagerWithScreens, ScreenFollowsTheFlagOncePerChange) {
    EXPECT_FALSE(touch->activeSelf()) << "the screen manager starts with every screen hidden";
    hud->setActive(true);
    auto* im = manager();
    frame();
    // Nothing handed the screen manager over; the input manager found it by itself.
    EXPECT_EQ(im->_UIManager.get(), uim);
    EXPECT_TRUE(touch->activeSelf());
    EXPECT_TRUE(hud->activeSelf()) << "showing the controls leaves other screens open";
    ASSERT_EQ(moved.size(), 1u);

    // Someone else closes it: not reopened while the flag stays on.
    touch->setActive(false);
    frame();
    EXPECT_FALSE(touch->activeSelf());

    im->UseTouchScreenInput = false;
    frame();
    EXPECT_FALSE(touch->activeSelf());
    touch->setActive(true); // not closed again while the flag stays off
    frame();
    EXPECT_TRUE(touch->activeSelf());

    // Hidden by hand first, so that the flag turning on is the only thing that can show it.
    touch->setActive(false);
    im->UseTouchScreenInput = true;
    frame();
    EXPECT_TRUE(touch->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
    ASSERT_EQ(moved.size(), 1u);
}

// An object with the right name is in the scene, but with no UIManager it is left as it is and
// movement still goes out.
TEST_F(Manager, WithoutAScreenManagerInputStillWorks) {
    auto* touch = w().createObject("TouchScreenControls");
    touch->setActive(false);
    auto* im = manager();
    im->dir = {0, -1};
    frame();
    EXPECT_FALSE(touch->activeSelf());
    ASSERT_EQ(moved.size(), 1u);
    expectVec(moved[0], {0, -1}, "movement");
    // Raises the action at once, with no frame in between.
    InputManager::CombatInputEvent(w(), A::KICK);
    EXPECT_EQ(acted, (std::vector<A>{A::KICK}));
}

TEST_F(Manager, UnknownScreenNameIsTraced) {
    auto* ui = w().createObject("UI");
    auto* uim = ui->addComponent<UIManager>();
    uim->ShowMenu("TouchScreenControls", false);
    EXPECT_TRUE(traces.contains("no menu found with name: TouchScreenControls")) << traces.dump();
}

} // namespace
