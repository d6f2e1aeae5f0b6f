/*
 * Turns keyboard, joypad and touch state into direction and combat events that the whole world
 * shares. The events and the defend flag live in one system per world, so several managers and the
 * on-screen controls feed the same listeners through the static functions. Each update reads the
 * enabled devices first and then sends the current direction and brings the touch screen in line
 * with its flag. Since start switches keyboard and joypad off, their readers run only if a flag is
 * set again afterwards.
 */
#include "game/input/input_manager.h"

#include "engine/content/reflect.h"
#include "engine/input/input.h"
#include "engine/scene/world.h"
#include "game/core/screen_services.h"

#include <cmath>

namespace Fistline {

namespace {
constexpr const char* kTouchScreen = "TouchScreenControls";

// What the world's input managers and on-screen controls share.
struct SharedInput : eng::System {
    using eng::System::System;
    eng::Event<eng::Vec2> onInputEvent;
    eng::Event<INPUTACTION> onCombatInputEvent;
    // A state rather than an event: it holds its last value until somebody writes it again.
    bool defendKeyDown = false;
};
} // namespace

eng::Event<eng::Vec2>& InputManager::onInputEvent(eng::World& world) {
    return world.system<SharedInput>().onInputEvent;
}
eng::Event<INPUTACTION>& InputManager::onCombatInputEvent(eng::World& world) {
    return world.system<SharedInput>().onCombatInputEvent;
}
bool& InputManager::defendKeyDown(eng::World& world) { return world.system<SharedInput>().defendKeyDown; }

// Scales to length 1, so (3, 4) and (0.3, 0.4) both become (0.6, 0.8) and a half-tilted stick
// counts as fully tilted. The threshold keeps a stick at rest from dividing by zero.
eng::Vec2 InputManager::normalized(eng::Vec2 v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y);
    return len > 0.00001f ? v / len : eng::Vec2(0, 0);
}

void InputManager::InputEvent(eng::World& world, eng::Vec2 dir) { onInputEvent(world).raise(dir); }

void InputManager::CombatInputEvent(eng::World& world, INPUTACTION action) {
    onCombatInputEvent(world).raise(action);
}

void InputManager::OnDefendButtonPress(eng::World& world, bool state) { defendKeyDown(world) = state; }

void InputManager::start() {
    // May yield nothing; the touch screen is then left alone, while directions still go out.
    if (eng::World* w = world()) _UIManager = ScreenServices::of(*w).ScreenManager(*w);
    // Shipped configuration: touch only, whatever the scene says.
    UseTouchScreenInput = true;
    UseKeyboardInput = false;
    UseJoypadInput = false;
}

void InputManager::update() {
    if (UseKeyboardInput) readKeyboard();
    if (UseJoypadInput) readJoypad();
    // Called every frame, not only on a change, because it also sends the direction. It comes last
    // so that it sends what the readers have just stored in dir.
    EnableDisableTouchScrn(UseTouchScreenInput);
}

void InputManager::readKeyboard() {
    const eng::Input& in = world()->system<eng::Input>();
    float x = 0, y = 0;
    if (in.held(Left)) x = -1;
    if (in.held(Up)) y = 1;
    // Right beats Left and Down beats Up when both are held.
    if (in.held(Right)) x = 1;
    if (in.held(Down)) y = -1;
    dir = {x, y};
    InputEvent(*world(), dir); // raw: a diagonal is √2 long here
    if (in.pressedThisFrame(PunchKey)) CombatInputEvent(*world(), INPUTACTION::PUNCH);
    if (in.pressedThisFrame(KickKey)) CombatInputEvent(*world(), INPUTACTION::KICK);
    if (in.pressedThisFrame(JumpKey)) CombatInputEvent(*world(), INPUTACTION::JUMP);
    // Written every frame from the held state, so letting go of the key ends the defence without a
    // separate release event.
    defendKeyDown(*world()) = in.held(DefendKey);
}

void InputManager::readJoypad() {
    const eng::Input& in = world()->system<eng::Input>();
    dir = {in.axis(eng::kAxisPadHorizontal), in.axis(eng::kAxisPadVertical)};
    // Only the event carries the normalized direction; dir keeps the raw axes.
    InputEvent(*world(), normalized(dir));
    if (in.pressedThisFrame(JoypadPunch)) CombatInputEvent(*world(), INPUTACTION::PUNCH);
    if (in.pressedThisFrame(JoypadKick)) CombatInputEvent(*world(), INPUTACTION::KICK);
    // Jump repeats for as long as the button is held.
    if (in.held(JoypadJump)) CombatInputEvent(*world(), INPUTACTION::JUMP);
    defendKeyDown(*world()) = in.held(JoypadDefend);
}

void InputManager::EnableDisableTouchScrn(bool state) {
    eng::World* w = world();
    if (!w) return;
    // Sent before the check for a UI manager, so that directions do not depend on there being one.
    // A keyboard diagonal of (1, 1) goes out here as about (0.71, 0.71).
    InputEvent(*w, normalized(dir));
    eng::Component* ui = _UIManager.get();
    if (!ui) return;
    ScreenServices& screens = ScreenServices::of(*w);
    // Once per change: a screen closed by someone else stays closed until the flag toggles.
    if (state && !TouchScreenActive) {
        screens.ShowMenu(*ui, kTouchScreen, false);
        TouchScreenActive = true;
    } else if (!state && TouchScreenActive) {
        TouchScreenActive = false;
        screens.CloseMenu(*ui, kTouchScreen);
    }
}

// The name "OnDefendButtonPress" is bound to DefendButtonByNumber, not to the static function of
// that name, so a call by name from content arrives there.
void InputManager::reflect(eng::Reflect<InputManager>& r) {
    r.field("UseKeyboardInput", &InputManager::UseKeyboardInput)
        .field("UseJoypadInput", &InputManager::UseJoypadInput)
        .field("UseTouchScreenInput", &InputManager::UseTouchScreenInput)
        .field("Left", &InputManager::Left)
        .field("Right", &InputManager::Right)
        .field("Up", &InputManager::Up)
        .field("Down", &InputManager::Down)
        .field("PunchKey", &InputManager::PunchKey)
        .field("KickKey", &InputManager::KickKey)
        .field("DefendKey", &InputManager::DefendKey)
        .field("JumpKey", &InputManager::JumpKey)
        .field("JoypadPunch", &InputManager::JoypadPunch)
        .field("JoypadKick", &InputManager::JoypadKick)
        .field("JoypadDefend", &InputManager::JoypadDefend)
        .field("JoypadJump", &InputManager::JoypadJump)
        .field("_UIManager", &InputManager::_UIManager)
        .field("dir", &InputManager::dir)
        .method("EnableDisableTouchScrn", &InputManager::EnableDisableTouchScrn)
        .method("OnDefendButtonPress", &InputManager::DefendButtonByNumber);
}

static eng::Registration<InputManager> regInputManager("InputManager");

} // namespace Fistline
