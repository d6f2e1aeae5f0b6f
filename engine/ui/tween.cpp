/*
 * Advances a looping clock and writes the resulting value to the object's scale or its graphics'
 * alpha. The value depends on elapsed_ alone besides the settings, so pausing just stops the
 * clock, and restart zeroes it and applies at once.
 */
#include "engine/ui/tween.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

#include <cmath>

namespace eng {

void Tween::start() {
    if (!playOnStart) paused_ = true;
    // Applied even when paused, so the element shows the starting value from the outset.
    apply();
}

void Tween::update() {
    if (paused_) return;
    World* w = world();
    if (!w) return;
    elapsed_ += useGameTime ? w->time().deltaTime : w->time().unscaledDeltaTime;
    // Kept within one cycle so a menu left open for hours pulses as smoothly as at first.
    if (duration > 0) elapsed_ = std::fmod(elapsed_, 2 * duration);
    apply();
}

void Tween::pause() { paused_ = true; }
void Tween::resume() { paused_ = false; }

void Tween::restart() {
    elapsed_ = 0;
    paused_ = false;
    apply();
}

float Tween::value() const {
    // A zero, negative or not-a-number duration holds `from` and avoids dividing by zero.
    if (!(duration > 0)) return from;
    // There and back: phase 0..2 over one cycle.
    float phase = std::fmod(elapsed_, 2 * duration) / duration;
    float u = phase <= 1 ? phase : 2 - phase;
    // The slope is zero at both ends, which softens each turn. With the default settings at 0.75
    // seconds, phase is 1.5, u is 0.5, eased is 0.5 and the value is 1.05.
    float eased = u * u * (3 - 2 * u);
    return from + (to - from) * eased;
}

void Tween::apply() {
    float v = value();
    if (property == TweenProperty::Scale) {
        Vec3 s = transform().localScale();
        transform().setLocalScale({v, v, s.z});
    } else {
        for (Graphic* g : object().getComponents<Graphic>())
            g->setAlpha(v);
    }
}

void Tween::reflect(Reflect<Tween>& r) {
    r.field("property", &Tween::property)
        .field("from", &Tween::from)
        .field("to", &Tween::to)
        .field("duration", &Tween::duration)
        .field("useGameTime", &Tween::useGameTime)
        .field("playOnStart", &Tween::playOnStart)
        .method("Pause", &Tween::pause)
        .method("Resume", &Tween::resume)
        .method("Restart", &Tween::restart);
}

static Registration<Tween> regTween("Tween");

} // namespace eng
