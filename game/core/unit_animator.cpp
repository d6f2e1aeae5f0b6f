/*
 * Connects a model's animation clips to the unit that owns it. Clip events call the reflected
 * methods by name, and these pass the call on to the CombatUnit on the unit's root, the level
 * services or the launchers. awake() settles which side the bridge serves, and that choice decides
 * which CombatUnit is found and which throws are obeyed. Pushes and the final fade are routines
 * that run over many frames, so they hold objects by handle and test them again after waiting. On
 * leaving a state, StateMachineFunctions can send the ready message that comes back here.
 */
#include "game/core/unit_animator.h"

#include "engine/anim/animator.h"
#include "engine/content/reflect.h"
#include "engine/content/resources.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/combat_unit.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"

#include <cmath>
#include <numbers>
#include <set>

namespace Fistline {

namespace {

constexpr float kPushRate = 8;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

using eng::debugTrace;

// What draws the model, rig bones included.
void collectRenderers(eng::SceneObject& model, std::vector<eng::Ref<eng::Component>>& out) {
    for (auto* r : model.getComponentsInChildren<eng::MeshRenderer>())
        out.emplace_back(r);
}

} // namespace

// An animator already set is kept. The side is read from the root's tag once, so a later change of
// tag has no effect. The direction becomes Right whatever the field held.
void UnitAnimator::awake() {
    if (!animator) animator = object().getComponent<eng::Animator>();
    isplayer = unitRoot().tag == "Player";
    currentDirection = DIRECTION::Right;
}

// The direct parent, or the object itself when it has none. The tag, the body and the combat
// components are all looked for there, so the model must sit right below the unit.
eng::SceneObject& UnitAnimator::unitRoot() const {
    eng::SceneObject* p = object().parent();
    return p ? *p : object();
}

void UnitAnimator::SetAnimatorTrigger(const std::string& triggerName) {
    if (eng::Animator* a = animator.get()) a->setTrigger(triggerName);
}

void UnitAnimator::SetAnimatorBool(const std::string& name, bool state) {
    if (eng::Animator* a = animator.get()) a->setBool(name, state);
}

void UnitAnimator::SetAnimatorFloat(const std::string& name, float value) {
    if (eng::Animator* a = animator.get()) a->setFloat(name, value);
}

// Height is added to the model's world position: with the model at y 2, the hit effect appears at
// y 3.6. An effect that is unset or has no root shows nothing.
void UnitAnimator::showEffect(const std::shared_ptr<eng::Template>& effect, float height) {
    eng::World* w = world();
    if (!effect || !effect->root || !w) return;
    w->instantiate(*effect, transform().position() + eng::Vec3(0, height, 0), eng::Quat(1, 0, 0, 0));
}

void UnitAnimator::ShowHitEffect() { showEffect(HitEffect, 1.6f); }
void UnitAnimator::ShowDefendEffect() { showEffect(DefendEffect, 1.3f); }
void UnitAnimator::ShowDustEffectLand() { showEffect(DustEffectLand, 0.13f); }
void UnitAnimator::ShowDustEffectJump() { showEffect(DustEffectJump, 0.13f); }

void UnitAnimator::AddForce(float force) { startRoutine(push(force)); }

eng::Routine UnitAnimator::push(float force) {
    // The direction is taken now: turning during the push does not bend it.
    const float facing = static_cast<float>(facingNumber(currentDirection));
    eng::Ref<eng::Rigidbody> body = unitRoot().getComponent<eng::Rigidbody>();
    float t = 0;
    while (t < 1) {
        // The velocity is set just after a physics step is awaited, and the frame wait below
        // limits the push to one pass a frame. The body is fetched again each time because the
        // unit may be gone by then.
        co_await eng::nextPhysicsStep();
        eng::Rigidbody* rb = body.get();
        if (!rb) co_return;
        // Strong at first, then easing off: with force 6 and no vertical speed, t 0 gives 6 and t
        // 0.5 about 1.76. The other two axes are set to zero, so a push also holds back a fall.
        float speed = eng::lerp(force, rb->velocity().y, std::sin(t * kHalfPi));
        rb->setVelocity({facing * speed, 0, 0});
        t += kPushRate * eng::PhysicsWorld::of(*world()).stepDuration();
        co_await eng::nextFrame();
    }
}

// Blinks the model by switching its renderers on and off, then destroys the whole unit, root
// included. Opacity is not touched.
eng::Routine UnitAnimator::FadeOut(float delayBeforeStart) {
    // The routine may run on another component of the unit: hold everything by handle.
    eng::Ref<eng::SceneObject> model = &object();
    eng::Ref<eng::SceneObject> root = &unitRoot();
    eng::World* w = world();
    co_await eng::waitSeconds(delayBeforeStart);
    // Either object may have been destroyed during the delay.
    if (!model || !root) co_return;

    // Collected after the delay, so the renderers are those the model has when the blinking
    // starts. With none there is nothing to blink and the unit goes at once.
    std::vector<eng::Ref<eng::Component>> renderers;
    collectRenderers(*model, renderers);
    if (renderers.empty()) {
        w->destroy(root.get());
        co_return;
    }
    auto show = [&](bool visible) {
        for (auto& r : renderers)
            if (eng::Component* c = r.get()) c->setEnabled(visible);
    };
    float t = 0;
    do {
        // The factor climbs from 15 to 35 as t goes from 0 to 1, and the model shows while the
        // sine is positive.
        float frequency = eng::lerp(15.f, 35.f, 1 - std::cos(t * kHalfPi));
        show(std::sin(frequency * static_cast<float>(w->time().time)) > 0);
        // Half the frame time is added, so the blinking lasts about two seconds of the world's
        // time.
        t += 0.5f * w->time().deltaTime;
        co_await eng::nextFrame();
    } while (t < 1);
    // The last blink may have left the model visible.
    show(false);
    if (root) w->destroy(root.get());
}

// A root may carry several combat components; the first of the bridge's side is taken, or null if
// there is none. It is searched for at each call, so no pointer is kept that could go stale.
CombatUnit* UnitAnimator::combatUnit() const {
    // The side is fixed at creation: a player bridge only talks to the fighter's combat.
    const Team side = isplayer ? Team::Player : Team::Enemy;
    for (CombatUnit* u : unitRoot().getComponents<CombatUnit>())
        if (u->team() == side) return u;
    return nullptr;
}

// Called by clips and by the message StateMachineFunctions sends. Without a combat component it
// does nothing and leaves no trace.
void UnitAnimator::Ready() {
    if (CombatUnit* u = combatUnit()) u->Ready();
}

void UnitAnimator::Check4Hit() {
    if (CombatUnit* u = combatUnit())
        u->CheckForHit();
    else if (isplayer)
        debugTrace("no player combat component found on unit root " + unitRoot().name);
    else
        debugTrace("no enemy AI component found on unit root " + unitRoot().name);
}

// Only the player's side counts hits here; an enemy's clip may carry the event without effect.
void UnitAnimator::ResetHitCount() {
    if (!isplayer) return;
    if (CombatUnit* u = combatUnit())
        u->resetHitCount();
    else
        debugTrace("no player combat component found on unit root " + unitRoot().name);
}

// Finds misspelt sound names when content is checked, before a clip is played. It walks the clips
// of the controller and tests the argument of each "PlaySFX" event.
void UnitAnimator::checkLoaded(eng::LoadContext& c) const {
    const auto* anim = object().getComponent<eng::Animator>();
    if (!anim || !anim->controller) return;
    const eng::AnimController& ctl = *anim->controller;
    std::set<const eng::AnimClip*> seen;
    for (auto& st : ctl.states) {
        const eng::AnimClip* clip = st.clip.get();
        // States may share a clip; it is checked once, so an error isn't repeated for each state.
        if (!clip || !seen.insert(clip).second) continue;
        for (auto& e : clip->events)
            if (e.method == "PlaySFX")
                if (std::string why = unknownSound(e.arg.s, c); !why.empty())
                    c.error(fmt::format("clip \"{}\" /events/{} (\"PlaySFX\" at {} s): {}",
                                        clip->path.empty() ? ctl.path + " state " + st.name : clip->path,
                                        e.index, e.time, why));
    }
}

// The sound comes from one unit above the model's position.
void UnitAnimator::PlaySFX(const std::string& sfxName) {
    LevelServices::of(*world()).PlaySFXAtPosition(*world(), sfxName,
                                                  transform().position() + eng::Vec3(0, 1, 0));
}

void UnitAnimator::CamShake(float intensity) {
    if (eng::World* w = world()) LevelServices::of(*w).ShakeCamera(*w, intensity);
}

// An enemy's bridge passes no thrower, so the copy isn't aimed. A player's bridge without a combat
// component passes null too.
void UnitAnimator::SpawnProjectile(const std::string& name) {
    Launchers::of(*world()).SpawnProjectile(*this, name, isplayer ? combatUnit() : nullptr);
}

void UnitAnimator::SpawnProjectileEnemy(const std::string& name) {
    if (isplayer) return;
    if (CombatUnit* u = combatUnit()) Launchers::of(*world()).SpawnProjectileEnemy(*this, name, *u);
}

// The four throw events all end here. A clip used by both sides can carry both versions of an
// event: the one meant for the other side returns at once, so only one explosive is thrown.
void UnitAnimator::throwExplosive(const std::string& name, bool byPlayer, Launchers::Explosive what) {
    if (byPlayer != isplayer) return;
    if (CombatUnit* u = combatUnit()) Launchers::of(*world()).Throw(*this, name, *u, what);
}

void UnitAnimator::ThrowGrenade(const std::string& name) {
    throwExplosive(name, false, Launchers::Explosive::Grenade);
}
void UnitAnimator::ThrowMolotov(const std::string& name) {
    throwExplosive(name, false, Launchers::Explosive::Molotov);
}
void UnitAnimator::ThrowGrenadePlayer(const std::string& name) {
    throwExplosive(name, true, Launchers::Explosive::Grenade);
}
void UnitAnimator::ThrowMolotovPlayer(const std::string& name) {
    throwExplosive(name, true, Launchers::Explosive::Molotov);
}

void UnitAnimator::SetDirection(DIRECTION dir) {
    // The value can come from outside as a bare number. A bad one keeps the old direction, as
    // push() multiplies the speed by the number derived from it.
    if (!eng::isEnumValue(dir)) {
        eng::traceWarning("SetDirection on {}: {} is not a direction", name(), static_cast<int>(dir));
        return;
    }
    currentDirection = dir;
}

// These strings are the names clips and messages call, so renaming one breaks the content that
// uses it. "PlaySFX" must also match the text checkLoaded() compares. FadeOut(), SetAnimatorBool()
// and SetAnimatorFloat() are not listed and can't be reached by name.
void UnitAnimator::reflect(eng::Reflect<UnitAnimator>& r) {
    r.field("currentDirection", &UnitAnimator::currentDirection)
        .field("DustEffectLand", &UnitAnimator::DustEffectLand)
        .field("DustEffectJump", &UnitAnimator::DustEffectJump)
        .field("HitEffect", &UnitAnimator::HitEffect)
        .field("DefendEffect", &UnitAnimator::DefendEffect)
        .field("animator", &UnitAnimator::animator)
        .method("SetAnimatorTrigger", &UnitAnimator::SetAnimatorTrigger)
        .method("SetDirection", &UnitAnimator::SetDirection)
        .method("ShowHitEffect", &UnitAnimator::ShowHitEffect)
        .method("ShowDefendEffect", &UnitAnimator::ShowDefendEffect)
        .method("ShowDustEffectLand", &UnitAnimator::ShowDustEffectLand)
        .method("ShowDustEffectJump", &UnitAnimator::ShowDustEffectJump)
        .method("AddForce", &UnitAnimator::AddForce)
        .method(ReadyMessage, &UnitAnimator::Ready)
        .method("Check4Hit", &UnitAnimator::Check4Hit)
        .method("ResetHitCount", &UnitAnimator::ResetHitCount)
        .method("PlaySFX", &UnitAnimator::PlaySFX)
        .method("CamShake", &UnitAnimator::CamShake)
        .method("SpawnProjectile", &UnitAnimator::SpawnProjectile)
        .method("SpawnProjectileEnemy", &UnitAnimator::SpawnProjectileEnemy)
        .method("ThrowGrenade", &UnitAnimator::ThrowGrenade)
        .method("ThrowMolotov", &UnitAnimator::ThrowMolotov)
        .method("ThrowGrenadePlayer", &UnitAnimator::ThrowGrenadePlayer)
        .method("ThrowMolotovPlayer", &UnitAnimator::ThrowMolotovPlayer);
}

static eng::Registration<UnitAnimator> unitAnimatorReg("UnitAnimator");

// Sends the same constant under which UnitAnimator registers Ready(), so a bridge on the owner
// passes it on to its combat component. With the flag off, the clip itself has to call Ready.
void StateMachineFunctions::onStateExit(eng::Animator&, eng::SceneObject& owner) {
    if (NotifyAnimatorOnFinish) owner.sendMessage(ReadyMessage);
}

void StateMachineFunctions::reflect(eng::Reflect<StateMachineFunctions>& r) {
    r.field("NotifyAnimatorOnFinish", &StateMachineFunctions::NotifyAnimatorOnFinish);
}

static eng::Registration<StateMachineFunctions> stateMachineFunctionsReg("StateMachineFunctions");

} // namespace Fistline
