/*
 * Blinks a list of objects at a changing rate, then leaves them hidden and can destroy its own
 * object. One routine, launched by start, does the waiting, the toggling once a frame and the
 * finish.
 */
#include "game/level/flicker_effect.h"

#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/scene/world.h"
#include "game/core/math_utilities.h"

#include <cmath>

namespace Fistline {

void FlickerEffect::start() { startRoutine(flicker()); }

void FlickerEffect::showAll(bool shown) {
    for (auto& g : GFX)
        if (g) g->setActive(shown);
}

eng::Routine FlickerEffect::flicker() {
    co_await eng::waitSeconds(pauzeBeforeStart);
    float t = 0;
    // t is the share of Duration that has passed: with 2 and frames of 0.02 it grows by 0.01, so
    // about 100 frames.
    while (t < 1) {
        // f is an angular rate in radians, so a steady 15 gives 15 / 6.28, about 2.4 blinks per
        // unit of game time.
        float f = eng::lerp(flickerSpeedStart, flickerSpeedEnd, MathUtilities::Coserp(0, 1, t));
        showAll(std::sin(f * static_cast<float>(world()->time().time)) > 0);
        // A Duration of 0 or less ends at once rather than dividing by it.
        t = Duration > 0 ? t + world()->time().deltaTime / Duration : 1;
        co_await eng::nextFrame();
    }
    // The sine may have left the objects visible on the last pass, so they are hidden explicitly.
    showAll(false);
    if (DestroyOnFinish) world()->destroy(&object());
}

void FlickerEffect::reflect(eng::Reflect<FlickerEffect>& r) {
    r.field("pauzeBeforeStart", &FlickerEffect::pauzeBeforeStart)
        .field("flickerSpeedStart", &FlickerEffect::flickerSpeedStart)
        .field("flickerSpeedEnd", &FlickerEffect::flickerSpeedEnd)
        .field("Duration", &FlickerEffect::Duration)
        .field("DestroyOnFinish", &FlickerEffect::DestroyOnFinish)
        .field("GFX", &FlickerEffect::GFX);
}

static eng::Registration<FlickerEffect> regFlickerEffect("FlickerEffect");

} // namespace Fistline
