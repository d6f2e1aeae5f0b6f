/*
 * Turns key state into pointer calls on Input, aimed at the element's place on screen. Both
 * components take a pointer id in awake, read the keys in update and send a down before any move
 * or up. Each keeps a flag for whether its pointer is down and the last position it sent, so
 * onDisable can lift the pointer without laying the element out again.
 */
#include "engine/ui/key_touch.h"

#include "engine/content/reflect.h"
#include "engine/input/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {

bool anyHeld(const Input& in, const std::vector<Key>& keys) {
    return std::any_of(keys.begin(), keys.end(), [&](Key k) { return in.held(k); });
}

// The caller must have checked that the component has a world. Ids come from a per-world counter,
// so two components in one world do not share a pointer.
int takeId(Component& c) { return c.world()->system<KeyPointerIds>().next(); }

} // namespace

// On false both outputs are left unset, so callers must return before using them.
bool elementCentre(const SceneObject& o, Vec2& centre, float& pixelsPerUnit) {
    auto* rt = o.getComponent<UIRect>();
    if (!rt) return false;
    centre = rt->screenRect().center();
    // The absolute value keeps a mirrored element, with negative x scale, from reversing the drag.
    UIRect::Frame f = rt->frame();
    // Drag distances are in the units the element's children are laid out in.
    pixelsPerUnit = std::abs(f.scale.x);
    return true;
}

// ---- button ----

void KeyToTouchButton::awake() {
    if (World* w = world()) {
        w->system<UISystem>(); // brings Input with it, and the dispatch of our pointer
        pointerId_ = takeId(*this);
    }
    if (!object().getComponent<UIRect>()) trace("KeyToTouchButton on {} has no rectangle to press", name());
}

void KeyToTouchButton::update() {
    Input& in = world()->system<Input>();
    bool went = in.pressedThisFrame(key);
    bool left = in.releasedThisFrame(key);
    if (!went && !left) return;
    Vec2 c;
    float unit;
    if (!elementCentre(object(), c, unit)) return;
    // A press and release within one frame still makes a tap.
    if (went && !pressing_) {
        // The down is sent before the release check below, so a tap within one frame gives down
        // then up.
        in.pointerDown(pointerId_, c);
        pressing_ = true;
        at_ = c;
    }
    if (left && pressing_) {
        in.pointerUp(pointerId_, c);
        pressing_ = false;
    }
}

void KeyToTouchButton::onDisable() {
    if (!pressing_) return;
    pressing_ = false;
    // Lifts at the stored press point. The flag is already cleared, so a second disable sends
    // nothing.
    if (World* w = world()) w->system<Input>().pointerUp(pointerId_, at_);
}

void KeyToTouchButton::reflect(Reflect<KeyToTouchButton>& r) { r.field("key", &KeyToTouchButton::key); }
static Registration<KeyToTouchButton> buttonReg("KeyToTouchButton");

// ---- stick ----

void KeyToTouchStick::awake() {
    if (World* w = world()) {
        w->system<UISystem>();
        pointerId_ = takeId(*this);
    }
    if (!object().getComponent<UIRect>()) trace("KeyToTouchStick on {} has no rectangle to drag", name());
}

// Holding a left key and an up key gives {-1, 1}; the length is not normalised here.
Vec2 KeyToTouchStick::keyDirection() const {
    World* w = world();
    if (!w) return {0, 0};
    const Input& in = w->system<Input>();
    float x = (anyHeld(in, right) ? 1.f : 0.f) - (anyHeld(in, left) ? 1.f : 0.f);
    float y = (anyHeld(in, up) ? 1.f : 0.f) - (anyHeld(in, down) ? 1.f : 0.f);
    return {x, y};
}

void KeyToTouchStick::update() {
    Input& in = world()->system<Input>();
    bool anyKey = anyHeld(in, left) || anyHeld(in, right) || anyHeld(in, up) || anyHeld(in, down);
    if (!anyKey) {
        if (holding_) {
            // Lifts where the pointer was last sent, so the release itself adds no movement.
            in.pointerUp(pointerId_, at_);
            holding_ = false;
        }
        return;
    }
    Vec2 c;
    float unit;
    if (!elementCentre(object(), c, unit)) return;
    Vec2 d = keyDirection();
    // Opposite keys alone cancel out: the pointer stays held at the centre.
    Vec2 target = c;
    // Normalising makes diagonals reach no further than straight directions, and the zero check
    // avoids dividing by a zero length. With radius 40, 2 pixels per unit and right plus up held,
    // the target is about 56.6 pixels right and up of the centre, 80 in all.
    if (d.x != 0 || d.y != 0) target = c + glm::normalize(d) * (std::max(0.f, radius) * unit);
    if (!holding_) {
        // Goes down at the centre even though the target is already known; the move below then
        // carries the offset as a drag.
        in.pointerDown(pointerId_, c);
        holding_ = true;
        at_ = c;
    }
    // Also follows the element when the layout moves it (a resized window).
    if (target != at_) {
        in.pointerMove(pointerId_, target);
        at_ = target;
    }
}

void KeyToTouchStick::onDisable() {
    if (!holding_) return;
    holding_ = false;
    if (World* w = world()) w->system<Input>().pointerUp(pointerId_, at_);
}

std::vector<Component::ContentProblem> KeyToTouchStick::contentProblems() const {
    if (radius > 0) return {};
    return {{"radius", "a joystick radius must be above 0"}};
}

void KeyToTouchStick::reflect(Reflect<KeyToTouchStick>& r) {
    r.field("radius", &KeyToTouchStick::radius)
        .field("left", &KeyToTouchStick::left)
        .field("right", &KeyToTouchStick::right)
        .field("up", &KeyToTouchStick::up)
        .field("down", &KeyToTouchStick::down);
}
static Registration<KeyToTouchStick> stickReg("KeyToTouchStick");

} // namespace eng
