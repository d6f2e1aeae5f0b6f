/*
 * Plays a fading hint in back-to-back cycles, with t as the part of the cycle still to run.
 * ActivateHandPointer() sets the earliest time for the hand to show, and update() then runs t
 * down, draws the opacity from the curve and starts the next cycle while HandActive holds.
 */
#include "game/ui/hand_pointer.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/game_events.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"

namespace Fistline {

void HandPointer::awake() {
    if (eng::Image* i = sprite.get()) i->setEnabled(false);
}

void HandPointer::update() {
    const eng::Time& time = world()->time();
    const float now = static_cast<float>(time.time);
    eng::Image* image = sprite.get();
    if (t > 0 && now > startTime) {
        // At the default speed of 0.8 a cycle lasts 1.25 s; the curve is read at 1 - t, so it runs
        // forwards while t falls.
        t -= time.deltaTime * speed;
        if (image) {
            image->setEnabled(true);
            image->color = eng::Color::rgba(1, 1, 1, alphaCurve.evaluate(1 - t));
        }
    } else if (image) {
        image->setEnabled(false);
    }
    // Tested after the countdown above, so a cycle that ends in this frame is followed by the next
    // without a gap, and the sound plays once per cycle.
    if (HandActive && t <= 0 && now > startTime) {
        t = 1;
        if (!sfx.empty()) LevelServices::of(*world()).PlaySFX(*world(), sfx);
    }
}

void HandPointer::ActivateHandPointer() {
    HandActive = true;
    // Activated at 12 s with a delay of 1, the hand waits until after 13 s. Activating again in
    // mid-cycle hides it for the delay, then resumes that cycle.
    startTime = static_cast<float>(world()->time().time) + delayBeforeStart;
    GameEvents::raise(world(), "handpointer", {{"active", true}, {"delay", delayBeforeStart}});
}

void HandPointer::DeActivateHandPointer() {
    // t is left alone, so a cycle under way fades to its end instead of vanishing.
    HandActive = false;
    GameEvents::raise(world(), "handpointer", {{"active", false}});
}

void HandPointer::reflect(eng::Reflect<HandPointer>& r) {
    r.field("sprite", &HandPointer::sprite)
        .field("speed", &HandPointer::speed)
        .field("delayBeforeStart", &HandPointer::delayBeforeStart)
        .field("sfx", &HandPointer::sfx, unknownSound)
        .field("alphaCurve", &HandPointer::alphaCurve)
        .field("HandActive", &HandPointer::HandActive)
        .method("ActivateHandPointer", &HandPointer::ActivateHandPointer)
        .method("DeActivateHandPointer", &HandPointer::DeActivateHandPointer);
}

static eng::Registration<HandPointer> regHandPointer("HandPointer");

} // namespace Fistline
