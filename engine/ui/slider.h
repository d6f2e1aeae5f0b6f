#pragma once
// A progress bar: a value from 0 to 1 shown by stretching its fill rectangle's right anchor.
// Not interactive.
#include "engine/scene/component.h"
#include "engine/scene/handle.h"

namespace eng {

class UIRect;

class Slider : public Component {
public:
    // Anchored from the left of the slider's rectangle; its anchorMax.x follows the value.
    Ref<UIRect> fillRect;

    void awake() override;
    float value() const { return value_; }
    // Clamped to 0..1; not-a-number reads as 0.
    void setValue(float value);

    static void reflect(Reflect<Slider>& r);

private:
    void refresh();
    float value_ = 0;
};

} // namespace eng
