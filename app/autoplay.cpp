/*
 * Turns one decision a frame into stick and button events injected through controls_, and
 * remembers when each tapped button has to come up. apply() lets the menus claim the frame first,
 * then lifts the taps that are due, then lets noise take the frame, and only then plays the fight
 * with a living fighter. fight() fills seen_, has the rules choose an intent, and touch() carries
 * it out through stick(), press() and their releases. The frame number must keep rising from call
 * to call, since releaseAt_ is compared with it.
 */
#include "app/autoplay.h"

#include "game/core/health_system.h"
#include "game/input/ui_joystick.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace app {
namespace {

// Indexed by bot::Button, so the order here must match that enum.
constexpr std::array<const char*, bot::kButtons> kButtonNames = {"PUNCH", "KICK", "JUMP", "DEFEND"};

constexpr float kStick = 50; // past the joystick's reach: full speed

} // namespace

void Autoplay::stick(eng::World& w, long frame, eng::Vec2 toward) {
    // A stick already held at this spot needs no new event; any change of direction, however
    // small, sends one.
    if (controls_.stickHeld() && toward == stickAt_) return;
    // Not on the screen yet (the fight's first frame): nothing to touch.
    auto* joystick = static_cast<Fistline::UIJoystick*>(joystick_.get());
    if (!joystick || !joystick->isActiveAndEnabled()) {
        joystick = w.findObjectOfType<Fistline::UIJoystick>();
        joystick_ = joystick;
    }
    if (!joystick || !joystick->handle) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Stick;
    e.stick = toward;
    controls_.inject(w, e, frame);
    // Set only once the event is injected: on the early return above, the next call tries again.
    stickAt_ = toward;
}

void Autoplay::releaseStick(eng::World& w, long frame) {
    if (!controls_.stickHeld()) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::StickRelease;
    controls_.inject(w, e, frame);
}

void Autoplay::press(eng::World& w, long frame, Button b) {
    if (controls_.holding(kButtonNames[b])) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Press;
    e.button = kButtonNames[b];
    controls_.inject(w, e, frame);
    // A tap: up again a few frames later (the defence is held on purpose instead).
    releaseAt_[b] = b == bot::kDefend ? -1 : frame + 2;
}

void Autoplay::release(eng::World& w, long frame, Button b) {
    if (!controls_.holding(kButtonNames[b])) return;
    ReplayEvent e;
    e.kind = ReplayEvent::Kind::Release;
    e.button = kButtonNames[b];
    controls_.inject(w, e, frame);
    releaseAt_[b] = -1;
}

void Autoplay::randomInput(eng::World& w, long frame) {
    // The upper bound is exclusive: of 0 to 5, one lets the stick go, one moves it, and the other
    // four toggle a button.
    switch (rng_.range(0, 6)) {
    case 0:
        releaseStick(w, frame);
        break;
    case 1: {
        const float x = rng_.range(-80.f, 80.f);
        stick(w, frame, {x, rng_.range(-80.f, 80.f)});
        break;
    }
    default: {
        auto b = static_cast<Button>(rng_.range(0, bot::kButtons));
        if (controls_.holding(kButtonNames[b]))
            release(w, frame, b);
        else
            press(w, frame, b);
    }
    }
}

void Autoplay::apply(eng::World& w, long frame) {
    if (menus_ && menus_->apply(w, frame)) {
        // A menu is up: nothing of the fight stays held.
        releaseStick(w, frame);
        for (int b = 0; b < bot::kButtons; ++b)
            release(w, frame, static_cast<Button>(b));
        return;
    }
    // Due taps come up before the noise and the dead fighter can end the frame: a tap pressed at
    // frame 100 is released at 102, and may be pressed again in that same frame.
    for (int b = 0; b < bot::kButtons; ++b)
        if (releaseAt_[b] >= 0 && frame >= releaseAt_[b]) release(w, frame, static_cast<Button>(b));
    // Testing noise_ first means that a run without noise draws no number here.
    if (noise_ > 0 && chance(noise_)) {
        randomInput(w, frame);
        return;
    }
    eng::SceneObject* me = w.findWithTag("Player");
    auto* health = me ? me->getComponent<Fistline::HealthSystem>() : nullptr;
    if (!me || (health && health->CurrentHp <= 0)) {
        releaseStick(w, frame);
        release(w, frame, bot::kDefend);
        memory_.jumpPlan = 0;
        lastRule_ = {};
        return;
    }
    fight(w, frame, *me);
}

void Autoplay::fight(eng::World& w, long frame, eng::SceneObject& me) {
    if (streetOf_.get() != &me) {
        streetOf_ = &me;
        street_ = bot::readStreet(w, me.transform().position());
    }
    bot::readSituation(w, me, frame, seen_);
    seen_.street = street_;
    // Must be set before assess(), which takes a held stick that gets nowhere as being stuck.
    seen_.stickHeld = controls_.stickHeld();
    bot::Dice dice{rng_};
    bot::Frame f{seen_, memory_, dice};
    f.assess();
    touch(w, frame, bot::decide(f, &lastRule_));
}

void Autoplay::touch(eng::World& w, long frame, const bot::Intent& want) {
    // The defence lasts only as long as each new intent asks for it; this also ends one that
    // random input pressed.
    if (!want.defend) release(w, frame, bot::kDefend);
    switch (want.stick) {
    case bot::Intent::Stick::Keep:
        break;
    case bot::Intent::Stick::LetGo:
        releaseStick(w, frame);
        break;
    case bot::Intent::Stick::Push:
        // Stick right walks toward -x, stick up toward -z.
        stick(w, frame, {-want.walk.x * kStick, -want.walk.y * kStick});
        break;
    }
    if (want.defend) press(w, frame, bot::kDefend);
    if (want.tap) press(w, frame, *want.tap);
}

} // namespace app
