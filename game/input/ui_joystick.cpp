/*
 * Moves a knob under the pointer, keeps it within a radius and writes its unit direction into the
 * input manager's dir. Press and drag both go through follow, which takes the clamped offset from
 * GetJoystickOffset. Release only sets a flag; update then glides the knob home and holds dir at
 * zero until it arrives.
 */
#include "game/input/ui_joystick.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_rect.h"
#include "game/input/input_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Fistline {

namespace {
float length(eng::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
} // namespace

InputManager* UIJoystick::manager() {
    // The manager may come to life after the controls (a template created later).
    if (!inputmanager)
        if (eng::World* w = world()) inputmanager = w->findObjectOfType<InputManager>();
    return inputmanager.get();
}

void UIJoystick::onEnable() {
    if (eng::World* w = world()) inputmanager = w->findObjectOfType<InputManager>();
    // Starts in the glide, so a knob left off centre goes home after the joystick is enabled
    // again.
    returnToStartPos = true;
    if (eng::UIRect* knob = handle.get(); knob && knob->object().parent() != &object())
        knob->setParent(&object(), true);
    parentRect = object().getComponent<eng::UIRect>();
}

eng::Vec2 UIJoystick::GetJoystickOffset(const eng::PointerEvent& eventData) {
    eng::UIRect* knob = handle.get();
    if (!knob) return {0, 0};
    eng::UIRect* base = parentRect.get();
    if (base && base->screenPointToLocalPoint(eventData.position))
        knob->setPivotScreenPosition(eventData.position);
    eng::Vec2 p = knob->anchoredPosition;
    // With radius 40, an offset of (60, 80) has length 100 and becomes (24, 32).
    if (length(p) > radius) {
        p = InputManager::normalized(p) * radius;
        knob->anchoredPosition = p;
    }
    return p;
}

void UIJoystick::follow(const eng::PointerEvent& e) {
    eng::Vec2 p = GetJoystickOffset(e);
    if (eng::UIRect* knob = handle.get()) knob->anchoredPosition = p;
    if (InputManager* im = manager()) im->dir = InputManager::normalized(p);
}

void UIJoystick::onPointerDown(const eng::PointerEvent& e) {
    // Ends a glide under way; otherwise update would pull the knob home and zero dir under a
    // resting finger.
    returnToStartPos = false;
    follow(e);
}

void UIJoystick::onDrag(const eng::PointerEvent& e) { follow(e); }

void UIJoystick::onPointerUp(const eng::PointerEvent&) { returnToStartPos = true; }

void UIJoystick::update() {
    if (!returnToStartPos) return;
    eng::UIRect* knob = handle.get();
    eng::Vec2 p = knob ? knob->anchoredPosition : eng::Vec2(0, 0);
    // A missing knob counts as (0, 0) and leaves here, so knob is not null further down.
    if (length(p) <= std::numeric_limits<float>::denorm_min()) {
        returnToStartPos = false;
        return;
    }
    // Exponential glide home; the direction is zero from the first frame after release. A long
    // frame lands the knob home instead of throwing it past its anchor.
    float dt = world() ? world()->time().deltaTime : 0.f;
    // At speed 8, a frame of 0.025 s takes off a fifth of the offset: (40, 0) becomes (32, 0).
    knob->anchoredPosition = p - p * std::min(autoReturnSpeed * dt, 1.f);
    if (InputManager* im = manager()) im->dir = {0, 0};
}

std::vector<eng::Component::ContentProblem> UIJoystick::contentProblems() const {
    if (radius > 0) return {};
    return {{"radius", "a joystick radius must be above 0"}};
}

void UIJoystick::reflect(eng::Reflect<UIJoystick>& r) {
    r.field("handle", &UIJoystick::handle)
        .field("radius", &UIJoystick::radius)
        .field("autoReturnSpeed", &UIJoystick::autoReturnSpeed);
}

static eng::Registration<UIJoystick> regUIJoystick("UIJoystick");

} // namespace Fistline
