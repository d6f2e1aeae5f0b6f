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
#include "game/enemies/enemy_ai.h"
#include "game/enemies/projectile.h"
#include "game/level/audio_player.h"
#include "game/level/cam_shake.h"
#include "game/player/player_combat.h"

#include <cmath>
#include <numbers>

namespace Fistline {

namespace {

constexpr float kPushRate = 8;
constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

void debugTrace(std::string text) { eng::Trace::log(eng::TraceLevel::Debug, std::move(text)); }

// The template at a resource path, or null (the loader traces why).
std::shared_ptr<eng::Template> loadTemplate(const std::string& path) {
    if (path.empty()) return nullptr;
    auto t = eng::Resources::load<eng::Template>(path);
    return t && t->root ? t : nullptr;
}

// What draws the model, rig bones included.
void collectRenderers(eng::SceneObject& model, std::vector<eng::Ref<eng::Component>>& out) {
    for (auto* r : model.getComponentsInChildren<eng::MeshRenderer>())
        out.emplace_back(r);
}

} // namespace

void UnitAnimator::awake() {
    if (!animator) animator = object().getComponent<eng::Animator>();
    isplayer = unitRoot().tag == "Player";
    currentDirection = DIRECTION::Right;
}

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
        co_await eng::nextPhysicsStep();
        eng::Rigidbody* rb = body.get();
        if (!rb) co_return;
        float speed = eng::lerp(force, rb->velocity().y, std::sin(t * kHalfPi));
        rb->setVelocity({facing * speed, 0, 0});
        t += kPushRate * eng::PhysicsWorld::of(*world()).stepDuration();
        co_await eng::nextFrame();
    }
}

eng::Routine UnitAnimator::FadeOut(float delayBeforeStart) {
    // The routine may run on another component of the unit: hold everything by handle.
    eng::Ref<eng::SceneObject> model = &object();
    eng::Ref<eng::SceneObject> root = &unitRoot();
    eng::World* w = world();
    co_await eng::waitSeconds(delayBeforeStart);
    if (!model || !root) co_return;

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
        float frequency = eng::lerp(15.f, 35.f, 1 - std::cos(t * kHalfPi));
        show(std::sin(frequency * static_cast<float>(w->time().time)) > 0);
        t += 0.5f * w->time().deltaTime;
        co_await eng::nextFrame();
    } while (t < 1);
    show(false);
    if (root) w->destroy(root.get());
}

void UnitAnimator::Ready() {
    eng::SceneObject& root = unitRoot();
    if (isplayer) {
        if (auto* pc = root.getComponent<PlayerCombat>()) pc->Ready();
    } else if (auto* ai = root.getComponent<EnemyAI>()) {
        ai->Ready();
    }
}

void UnitAnimator::Check4Hit() {
    eng::SceneObject& root = unitRoot();
    if (isplayer) {
        if (auto* pc = root.getComponent<PlayerCombat>())
            pc->CheckForHit();
        else
            debugTrace("no player combat component found on unit root " + root.name);
    } else {
        if (auto* ai = root.getComponent<EnemyAI>())
            ai->CheckForHit();
        else
            debugTrace("no enemy AI component found on unit root " + root.name);
    }
}

void UnitAnimator::ResetHitCount() {
    if (!isplayer) return;
    eng::SceneObject& root = unitRoot();
    if (auto* pc = root.getComponent<PlayerCombat>())
        pc->resetHitCount();
    else
        debugTrace("no player combat component found on unit root " + root.name);
}

void UnitAnimator::PlaySFX(const std::string& sfxName) {
    GlobalAudioPlayer::PlaySFXAtPosition(sfxName, transform().position() + eng::Vec3(0, 1, 0));
}

void UnitAnimator::CamShake(float intensity) {
    eng::World* w = world();
    eng::Camera* cam = w ? eng::Camera::main(*w) : nullptr;
    if (!cam) return;
    if (auto* shake = cam->object().getComponent<Fistline::CamShake>()) shake->Shake(intensity);
}

void UnitAnimator::SpawnProjectile(const std::string& name) {
    eng::World* w = world();
    auto tmpl = loadTemplate(name);
    if (!w || !tmpl) return;
    eng::SceneObject* copy = w->instantiate(*tmpl);
    if (!copy) return;
    auto* pc = unitRoot().getComponent<PlayerCombat>();
    if (!pc) return;
    if (auto* p = copy->getComponent<Projectile>()) {
        p->direction = pc->currentDirection;
        if (const auto& weapon = pc->GetCurrentWeapon())
            p->damage = DamageHandle(std::shared_ptr<DamageObject>(weapon, &weapon->damageObject));
    }
    eng::SceneObject* bone = pc->weaponBone.get();
    if (!bone) return;
    if (auto* spawn = bone->getComponentInChildren<ProjectileSpawnPos>())
        copy->transform().setPosition(spawn->transform().position());
    else
        copy->transform().setPosition(bone->transform().position());
}

void UnitAnimator::SpawnProjectileEnemy(const std::string& name) {
    eng::World* w = world();
    auto* ai = unitRoot().getComponent<EnemyAI>();
    if (!w || !ai) return;
    eng::SceneObject* bone = ai->weaponBone.get();
    if (!bone) {
        debugTrace("no weapon bone on " + unitRoot().name + "; projectile not spawned");
        return;
    }
    auto tmpl = loadTemplate(name);
    if (!tmpl) return;
    eng::SceneObject* copy = w->instantiate(*tmpl, bone->transform().position(), eng::Quat(1, 0, 0, 0));
    if (!copy) return;
    if (auto* p = copy->getComponent<Projectile>()) {
        p->direction = ai->currentDirection;
        p->damage = DamageHandle(ai->rangeAttack, *ai);
    }
}

void UnitAnimator::throwExplosive(const std::string& name, Thrower who, Explosive what) {
    eng::World* w = world();
    if (!w) return;
    eng::SceneObject& root = unitRoot();
    eng::Component* thrower = nullptr;
    eng::SceneObject* bone = nullptr;
    DamageObject* record = nullptr;
    if (who == Thrower::Player) {
        if (auto* pc = root.getComponent<PlayerCombat>()) {
            thrower = pc;
            bone = pc->weaponBone.get();
            record = &pc->weaponData;
        }
    } else if (auto* ai = root.getComponent<EnemyAI>()) {
        thrower = ai;
        bone = ai->weaponBone.get();
        record = &ai->rangeAttack;
    }
    if (!thrower) return;
    if (!bone) {
        debugTrace("no weapon bone on " + root.name + "; nothing thrown");
        return;
    }
    auto tmpl = loadTemplate(name);
    if (!tmpl) return;
    eng::SceneObject* copy = w->instantiate(*tmpl, bone->transform().position(), eng::Quat(1, 0, 0, 0));
    if (!copy) return;
    // One fixed impulse: a heavier bottle flies shorter.
    if (auto* rb = copy->getComponent<eng::Rigidbody>())
        rb->addImpulse(transform().forward() * 6.f + eng::Vec3(0, 3, 0));
    DamageHandle damage(*record, *thrower);
    if (what == Explosive::Grenade) {
        if (auto* g = copy->getComponent<Grenade>()) g->damage = damage;
    } else if (auto* m = copy->getComponent<Molotov>()) {
        m->damage = damage;
    }
}

void UnitAnimator::ThrowGrenade(const std::string& name) {
    throwExplosive(name, Thrower::Enemy, Explosive::Grenade);
}
void UnitAnimator::ThrowMolotov(const std::string& name) {
    throwExplosive(name, Thrower::Enemy, Explosive::Molotov);
}
void UnitAnimator::ThrowGrenadePlayer(const std::string& name) {
    throwExplosive(name, Thrower::Player, Explosive::Grenade);
}
void UnitAnimator::ThrowMolotovPlayer(const std::string& name) {
    throwExplosive(name, Thrower::Player, Explosive::Molotov);
}

void UnitAnimator::SetDirection(DIRECTION dir) {
    if (!eng::isEnumValue(dir)) {
        eng::traceWarning("SetDirection on {}: {} is not a direction", name(), static_cast<int>(dir));
        return;
    }
    currentDirection = dir;
}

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

void StateMachineFunctions::onStateExit(eng::Animator&, eng::SceneObject& owner) {
    if (NotifyAnimatorOnFinish) owner.sendMessage(ReadyMessage);
}

void StateMachineFunctions::reflect(eng::Reflect<StateMachineFunctions>& r) {
    r.field("NotifyAnimatorOnFinish", &StateMachineFunctions::NotifyAnimatorOnFinish);
}

static eng::Registration<StateMachineFunctions> stateMachineFunctionsReg("StateMachineFunctions");

} // namespace Fistline
