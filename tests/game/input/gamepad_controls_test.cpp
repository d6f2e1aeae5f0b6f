// A game pad (SDL's virtual one stands in for a real pad) works the shipped on-screen controls
// through the same path as the desktop keys: its X button punches, its stick moves.
#include "input_fixture.h"

#include "engine/platform/gamepad_sdl.h"
#include "engine/platform/window.h"
#include "engine/scene/template.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace {

using Fistline::INPUTACTION;

// Attaches a virtual pad to SDL and feeds SDL's events to SdlGamepads, which turns them into key
// calls on the world. A test sets a button or axis, calls pump() to pass the change on, then runs
// frames.
class GamepadControls : public inputtest::ShippedControlsTest {
protected:
    void SetUp() override {
        ShippedControlsTest::SetUp();
        pads = std::make_unique<eng::SdlGamepads>(
            [this](eng::Key k, bool down) { eng::Window::deliverKey(&w(), k, down); });
        SDL_VirtualJoystickDesc d;
        SDL_zero(d);
        // SDL refuses a description without the right version, so it is set after the struct is
        // zeroed.
        d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        d.naxes = SDL_CONTROLLER_AXIS_MAX;
        d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        device = SDL_JoystickAttachVirtualEx(&d);
        ASSERT_GE(device, 0) << SDL_GetError();
        // The pad counts as connected only once its added event has been polled and handled.
        pump();
        ASSERT_EQ(pads->connected(), 1);
        // Attaching returns a device index, which can shift; the instance id stays. The lookup
        // finds only joysticks already opened, here by pads.
        stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(stick, nullptr);
    }
    // The pads go before the world does, since their callback delivers keys to it, but after
    // pump(), which uses them.
    void TearDown() override {
        if (device >= 0) SDL_JoystickDetachVirtual(device);
        pump();
        pads.reset();
        ShippedControlsTest::TearDown();
    }
    void pump() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e))
            pads->handle(e);
    }
    // Looks after every frame, because the next frame() clears acted.
    bool actedDuring(int n, INPUTACTION a) {
        bool seen = false;
        for (int i = 0; i < n; ++i) {
            frame();
            seen = seen || std::count(acted.begin(), acted.end(), a) > 0;
        }
        return seen;
    }

    std::unique_ptr<eng::SdlGamepads> pads;
    int device = -1;
    SDL_Joystick* stick = nullptr;
};

TEST_F(GamepadControls, TheWestButtonPressesPunch) {
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 1);
    pump();
    EXPECT_TRUE(actedDuring(3, INPUTACTION::PUNCH)) << traces.dump();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_X, 0);
    pump();
    EXPECT_FALSE(actedDuring(3, INPUTACTION::PUNCH));
}

TEST_F(GamepadControls, TheStickDragsTheJoystickAndUnpluggingLetsGo) {
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, -32000);
    pump();
    for (int i = 0; i < 10; ++i)
        frame();
    ASSERT_FALSE(moved.empty());
    EXPECT_LT(moved.back().x, -0.5f);
    // Unplugged while held: the joystick goes back to rest.
    SDL_JoystickDetachVirtual(device);
    // Keeps TearDown from detaching the pad a second time.
    device = -1;
    pump();
    EXPECT_EQ(pads->connected(), 0);
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_TRUE(moved.empty() || std::abs(moved.back().x) < 0.1f);
}

} // namespace
