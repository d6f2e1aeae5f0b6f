// The desktop defend key drives the shipped defend button: held while the key is, let go with it.
#include "input_fixture.h"

#include "engine/scene/template.h"
#include "game/input/ui_button.h"

namespace {

using Fistline::InputManager;

using DefendKey = inputtest::ShippedControlsTest;

TEST_F(DefendKey, HoldsTheDefendStateWhileTheKeyIsHeldAndReleasesItWithTheKey) {
    EXPECT_FALSE(InputManager::defendKeyDown);
    in().injectKeyDown(eng::Key::C);
    frames(3); // the key, its pointer, the button's update
    EXPECT_TRUE(InputManager::defendKeyDown);
    frames(20);
    EXPECT_TRUE(InputManager::defendKeyDown);
    in().injectKeyUp(eng::Key::C);
    frames(3);
    EXPECT_FALSE(InputManager::defendKeyDown);
    // And again: a second hold works the same.
    in().injectKeyDown(eng::Key::C);
    frames(3);
    EXPECT_TRUE(InputManager::defendKeyDown);
    in().injectKeyUp(eng::Key::C);
    frames(3);
    EXPECT_FALSE(InputManager::defendKeyDown);
    EXPECT_TRUE(acted.empty()); // the defend button raises no action
}

TEST_F(DefendKey, ATapWithinOneFrameStillEndsReleased) {
    in().injectKeyDown(eng::Key::C);
    in().injectKeyUp(eng::Key::C);
    frames(4);
    EXPECT_FALSE(InputManager::defendKeyDown);
}

} // namespace
