#pragma once
// An on-screen button: raises combat actions on press and release, and can drive the held
// defend state.
#include "engine/scene/component.h"
#include "engine/ui/pointer.h"
#include "game/input/input_manager.h"

namespace Fistline {

class UIButton : public eng::Component, public eng::PointerHandler {
public:
    INPUTACTION actionDown = INPUTACTION::NONE;
    INPUTACTION actionUp = INPUTACTION::NONE;
    bool updateEveryFrame = false; // a defend button

    void update() override;
    void onPointerDown(const eng::PointerEvent& e) override;
    void onPointerUp(const eng::PointerEvent& e) override;

    bool isPressed() const { return pressed; }

    static void reflect(eng::Reflect<UIButton>& r);

private:
    bool pressed = false;
};

} // namespace Fistline
