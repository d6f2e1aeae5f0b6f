/*
 * Sends a combat action on press and another on release; a button that updates every frame also
 * hands its pressed flag to the defend state.
 */
#include "game/input/ui_button.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"

namespace Fistline {

void UIButton::onPointerDown(const eng::PointerEvent&) {
    if (eng::World* w = world()) InputManager::CombatInputEvent(*w, actionDown);
    pressed = true;
}

void UIButton::onPointerUp(const eng::PointerEvent&) {
    if (eng::World* w = world()) InputManager::CombatInputEvent(*w, actionUp);
    pressed = false;
}

void UIButton::update() {
    // Sent while released too, so a release is reported by the next update.
    if (updateEveryFrame)
        if (eng::World* w = world()) InputManager::OnDefendButtonPress(*w, pressed);
}

void UIButton::reflect(eng::Reflect<UIButton>& r) {
    r.field("actionDown", &UIButton::actionDown)
        .field("actionUp", &UIButton::actionUp)
        .field("updateEveryFrame", &UIButton::updateEveryFrame);
}

static eng::Registration<UIButton> regUIButton("UIButton");

} // namespace Fistline
