#pragma once
// Keys on the on-screen controls. On a desktop the game still sees only touches: these
// components, put on a UI element in content, turn keys into a synthetic pointer on that element.
//
//   {"type": "KeyToTouchButton", "key": "Z"}   on a button: key down/up is a pointer down/up at
//                                              the element's centre
//   {"type": "KeyToTouchStick", "radius": 40}  on a joystick base: while a direction key is held
//                                              a pointer is held on the stick, dragged from its
//                                              centre toward the keys' direction (diagonals
//                                              combined) by radius canvas units; lifted once no
//                                              direction key is held
//
// The pointer goes through Input like any touch, so it reaches the element at the next frame's
// input phase and is hit-tested normally (something drawn over the element gets it instead).
// Hiding the element lifts a held pointer.
//
// Pointer ids: the window gives the mouse kMousePointerId and touches ids from
// kFirstTouchPointerId up; these components use ids from kKeyPointerIdBase up, one per
// component and world, so the three never collide.
#include "engine/input/key.h"
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

#include <vector>

namespace eng {

inline constexpr int kMousePointerId = 0;
inline constexpr int kFirstTouchPointerId = 1;
inline constexpr int kKeyPointerIdBase = 1 << 20;
inline bool isKeyPointerId(int id) { return id >= kKeyPointerIdBase; }

class UIRect;

// Hands out the synthetic pointer ids of one world, in the order components ask.
class KeyPointerIds : public System {
public:
    using System::System;
    int next() { return kKeyPointerIdBase + issued_++; }

private:
    int issued_ = 0;
};

class KeyToTouchButton : public Component {
public:
    KeyToTouchButton() = default;
    // Copies carry the binding only, never a held press.
    KeyToTouchButton(const KeyToTouchButton& o) : Component(o), key(o.key) {}

    Key key = Key::None;

    void awake() override;
    void update() override;
    void onDisable() override;

    // Whether the synthetic pointer is down (the press has been injected).
    bool pressing() const { return pressing_; }
    int pointerId() const { return pointerId_; }

    static void reflect(Reflect<KeyToTouchButton>& r);

private:
    int pointerId_ = -1;
    bool pressing_ = false;
    Vec2 at_{0, 0};
};

class KeyToTouchStick : public Component {
public:
    KeyToTouchStick() = default;
    KeyToTouchStick(const KeyToTouchStick& o)
        : Component(o), radius(o.radius), left(o.left), right(o.right), up(o.up), down(o.down) {}

    float radius = 40; // canvas units
    std::vector<Key> left{Key::Left, Key::A};
    std::vector<Key> right{Key::Right, Key::D};
    std::vector<Key> up{Key::Up, Key::W};
    std::vector<Key> down{Key::Down, Key::S};

    void awake() override;
    void update() override;
    void onDisable() override;

    // The direction the held keys give: each axis -1, 0 or 1 (opposite keys cancel).
    Vec2 keyDirection() const;
    bool holding() const { return holding_; }
    int pointerId() const { return pointerId_; }

    static void reflect(Reflect<KeyToTouchStick>& r);
    std::vector<ContentProblem> contentProblems() const override;

private:
    int pointerId_ = -1;
    bool holding_ = false;
    Vec2 at_{0, 0};
};

// The element's centre on screen and its pixels per canvas unit; false when the object has no
// rectangle.
bool elementCentre(const SceneObject& o, Vec2& centre, float& pixelsPerUnit);

} // namespace eng
