/*
 * Keeps a 0 to 1 value and writes it into the fill rectangle's horizontal anchors.
 */
#include "engine/ui/slider.h"

#include "engine/content/reflect.h"
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Content writes value_ directly, bypassing setValue, so the loaded value is clamped and shown
// here.
void Slider::awake() { setValue(value_); }

void Slider::setValue(float value) {
    value_ = std::isnan(value) ? 0.f : std::clamp(value, 0.f, 1.f);
    refresh();
}

void Slider::refresh() {
    if (UIRect* fill = fillRect.get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = value_;
    }
}

void Slider::reflect(Reflect<Slider>& r) {
    r.field("value", &Slider::value_).field("fillRect", &Slider::fillRect);
}

static Registration<Slider> regSlider("Slider");

} // namespace eng
