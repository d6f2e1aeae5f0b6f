#pragma once
// The on-screen joystick: its knob follows the pointer within a radius, and the knob's direction
// goes straight into the input manager's dir. Digital in strength: any deflection is a unit
// vector.
#include "engine/math/types.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/ui/pointer.h"

namespace eng {
class UIRect;
}

namespace Fistline {

class InputManager;

class UIJoystick : public eng::Component, public eng::PointerHandler {
public:
    eng::Ref<eng::UIRect> handle;
    float radius = 40;
    float autoReturnSpeed = 8;

    void onEnable() override;
    void update() override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onDrag(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;

    // Moves the knob under the pointer, clamped to the radius, and returns its offset.
    eng::Vec2 GetJoystickOffset(const eng::PointerEvent& eventData);

    bool gliding() const { return returnToStartPos; }

    static void reflect(eng::Reflect<UIJoystick>& r);
    std::vector<ContentProblem> contentProblems() const override;

private:
    void follow(const eng::PointerEvent& e);
    InputManager* manager();

    bool returnToStartPos = false;
    eng::Ref<eng::UIRect> parentRect;
    eng::Ref<InputManager> inputmanager;
};

} // namespace Fistline
