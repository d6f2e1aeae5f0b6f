/*
 * Counts blows on enemies and drains a lagging health trail, both timed by the world's clock.
 * ComboCounter takes health reports through a subscription held while it is enabled, compares each
 * with that unit's previous report, and leaves update() to expire the count and shrink the pop.
 * HealthTrail subscribes to nothing: it reads the slider each frame and sets the trail's right
 * anchor from a length that lags behind losses.
 */
#include "game/ui/combo_counter.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_rect.h"
#include "game/core/health_system.h"

#include <fmt/format.h>

#include <algorithm>

namespace Fistline {

void ComboCounter::onEnable() {
    subscription_ = HealthSystem::onHealthChange.subscribe(
        [this](float p, eng::SceneObject* unit) { OnHealthChange(p, unit); });
    show();
}

void ComboCounter::onDisable() { subscription_.reset(); }

void ComboCounter::OnHealthChange(float percentage, eng::SceneObject* unit) {
    if (!unit || unit->tag != "Enemy") return;
    // Only a fall is a blow: a unit's first report and any rise just set what was seen.
    std::erase_if(seen_, [](const Seen& s) { return !s.unit; });
    // Searched after the erase, which would invalidate an iterator found earlier.
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.unit.get() == unit; });
    const bool blow = it != seen_.end() && percentage < it->percentage;
    if (it == seen_.end())
        seen_.push_back({unit, percentage});
    else
        it->percentage = percentage;
    if (!blow) return;
    const double now = world()->time().time;
    // With a window of 1.5, blows at 10.0, 11.2 and 13.0 s count 1, 2, 1, since the last gap is
    // 1.8 s.
    count_ = now - lastBlow_ <= window ? count_ + 1 : 1;
    lastBlow_ = now;
    pop_ = 1;
    show();
}

void ComboCounter::update() {
    const double now = world()->time().time;
    if (count_ > 0 && now - lastBlow_ > window) {
        count_ = 0;
        show();
    }
    if (pop_ > 0) {
        // Falls by 6 a second, so a pop lasts a sixth of a second; the clamp makes the last step
        // write a scale of exactly 1.
        pop_ = std::max(0.f, pop_ - world()->time().deltaTime * 6);
        if (eng::Text* t = label.get()) {
            const float s = 1 + 0.35f * pop_;
            t->object().transform().setLocalScale({s, s, 1});
        }
    }
}

void ComboCounter::show() {
    eng::Text* t = label.get();
    if (!t) return;
    const bool on = count_ >= minimum;
    t->setEnabled(on);
    t->text = on ? fmt::format("{} HITS", count_) : std::string();
}

void ComboCounter::reflect(eng::Reflect<ComboCounter>& r) {
    r.field("label", &ComboCounter::label)
        .field("window", &ComboCounter::window)
        .field("minimum", &ComboCounter::minimum);
}

// Starting from the slider's value keeps a bar that begins part full from draining down from 1.
void HealthTrail::start() {
    if (eng::Slider* s = slider.get()) shown_ = target_ = s->value();
}

void HealthTrail::update() {
    eng::Slider* s = slider.get();
    eng::UIRect* r = trail.get();
    if (!s || !r) return;
    const double now = world()->time().time;
    const float v = s->value();
    if (v < target_) dropped_ = now; // each new loss holds the trail again
    target_ = v;
    if (v >= shown_)
        shown_ = v;
    else if (now - dropped_ >= hold)
        shown_ = std::max(v, shown_ - speed * world()->time().deltaTime);
    r->anchorMin.x = 0;
    r->anchorMax.x = shown_;
}

void HealthTrail::reflect(eng::Reflect<HealthTrail>& r) {
    r.field("trail", &HealthTrail::trail)
        .field("slider", &HealthTrail::slider)
        .field("hold", &HealthTrail::hold)
        .field("speed", &HealthTrail::speed);
}

static eng::Registration<ComboCounter> comboReg("ComboCounter");
static eng::Registration<HealthTrail> trailReg("HealthTrail");

} // namespace Fistline
