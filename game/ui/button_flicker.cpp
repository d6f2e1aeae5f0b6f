/*
 * Runs a timed routine that switches the label on and off by the sign of a sine wave and ends with
 * it visible.
 */
#include "game/ui/button_flicker.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

#include <cmath>

namespace Fistline {

void ButtonFlicker::show(bool on) {
    if (eng::Text* t = buttonText.get()) t->setEnabled(on);
}

// A disable may come in mid-blink, while the label is hidden.
void ButtonFlicker::onDisable() { show(true); }

void ButtonFlicker::StartButtonFlicker() { startRoutine(Flicker(), "Flicker"); }

eng::Routine ButtonFlicker::Flicker() {
    float t = 0;
    while (t < flickerDuration) {
        const eng::Time& time = world()->time();
        // At speed 40 a full on-off cycle lasts 2π/40, about 0.157 s, so one second gives roughly
        // six blinks.
        show(std::sin(time.time * flickerSpeed) > 0);
        t += time.deltaTime;
        co_await eng::nextFrame();
    }
    show(true);
}

void ButtonFlicker::reflect(eng::Reflect<ButtonFlicker>& r) {
    r.field("buttonText", &ButtonFlicker::buttonText)
        .field("flickerSpeed", &ButtonFlicker::flickerSpeed)
        .field("flickerDuration", &ButtonFlicker::flickerDuration)
        .method("StartButtonFlicker", &ButtonFlicker::StartButtonFlicker);
}

static eng::Registration<ButtonFlicker> regButtonFlicker("ButtonFlicker");

} // namespace Fistline
