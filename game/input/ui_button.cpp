/*
 * Turns pointer presses into combat actions, with pressed carrying the hold from the pointer
 * events over to update.
 */
#include "game/input/ui_button.h"

#include "engine/content/reflect.h"

namespace Fistline {

void UIButton::onPointerDown(const eng::PointerEvent&) {
    InputManager::CombatInputEvent(actionDown);
    pressed = true;
}

void UIButton::onPointerUp(const eng::PointerEvent&) {
    // Raised even when actionUp is NONE, so listeners have to ignore that value.
    InputManager::CombatInputEvent(actionUp);
    pressed = false;
}

void UIButton::update() {
    // Writes false as well as true, which is how letting go ends the defence.
    if (updateEveryFrame) InputManager::OnDefendButtonPress(pressed);
}

void UIButton::reflect(eng::Reflect<UIButton>& r) {
    r.field("actionDown", &UIButton::actionDown)
        .field("actionUp", &UIButton::actionUp)
        .field("updateEveryFrame", &UIButton::updateEveryFrame);
}

static eng::Registration<UIButton> reg("UIButton");

} // namespace Fistline
