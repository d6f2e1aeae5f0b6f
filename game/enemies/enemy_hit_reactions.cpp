// The enemy's side of a blow: ignored, blocked, a flinch, a knockdown with its whole arc, or a
// hit while lying on the ground.
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"
#include "game/core/unit_animator.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_manager.h"
#include "game/level/audio_player.h"
#include "game/level/cam_shake.h"

#include <cmath>

namespace Fistline {

namespace {

void shakeCamera(eng::World& w, float intensity) {
    eng::Camera* cam = eng::Camera::main(w);
    if (!cam) return;
    if (auto* shake = cam->object().getComponent<CamShake>()) shake->Shake(intensity);
}

} // namespace

void EnemyActions::Hit(DamageObject& d) {
    // Dead is dead: Ready() may have put the state back to IDLE.
    if (isDead) return;
    if (!inList(HitableStates, enemyState)) return;
    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED && !d.isGroundAttack) return;
    eng::World* w = world();
    if (!w) return;

    cancelInvoke();
    stopAllRoutines();
    if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
    Move({0, 0, 0}, 0);
    lastAttackTime = static_cast<float>(now());

    if (!d.DefenceOverride && inList(defendableStates, enemyState)) {
        if (static_cast<float>(w->random().range(0, 100)) < defendChance) {
            Defend();
            return;
        }
    }

    eng::Vec3 own = transform().position();
    // A grenade's record, or an attacker removed since, has no one to look at: our own height.
    eng::SceneObject* attacker = d.inflictor.get();
    float attackerY = attacker ? attacker->transform().position().y : own.y;
    GlobalAudioPlayer::PlaySFXAtPosition(d.hitSFX, own);
    ShowHitEffectAtPosition({own.x, attackerY + d.collHeight, own.z});
    shakeCamera(*w, 0.1f);
    // No slow-motion component exists on the camera yet; the blow's slowMotionEffect waits for it.

    if (auto* health = object().getComponent<HealthSystem>()) {
        eng::Ref<eng::SceneObject> keep = attacker;
        health->SubstractHealth(d.damage);
        GameEvents::raise("hit", {{"target", object().name},
                                  {"attacker", keep ? nlohmann::ordered_json(keep->name) : nullptr},
                                  {"damage", d.damage},
                                  {"hp", health->CurrentHp}});
        if (health->CurrentHp == 0) return; // the death came through the "Death" message
        attacker = keep.get();
    } else {
        GameEvents::raise("hit", {{"target", object().name},
                                  {"attacker", attacker ? nlohmann::ordered_json(attacker->name) : nullptr},
                                  {"damage", d.damage},
                                  {"hp", nullptr}});
    }

    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED) {
        enemyState = UNITSTATE::GROUNDHIT;
        startRoutine(GroundHit());
        return;
    }

    if (attacker) TurnToDir(own.x < attacker->transform().position().x ? DIRECTION::Left : DIRECTION::Right);

    if (!d.knockDown || d.knockDownHitCount < d.knockDownOn) {
        setTrigger(w->random().range(1, 3) == 1 ? "Hit1" : "Hit2");
        enemyState = UNITSTATE::HIT;
        LookAtTarget(attacker);
        if (UnitAnimator* a = animator.get()) a->AddForce(-KnockbackForce);
        if (enemyTactic != ENEMYTACTIC::ENGAGE) EnemyManager::setAgressive(&object());
        invoke("Ready", hitRecoveryTime);
    } else {
        startRoutine(KnockDownSequence(d.inflictor));
    }
}

void EnemyActions::Defend() {
    enemyState = UNITSTATE::DEFEND;
    if (UnitAnimator* a = animator.get()) a->ShowDefendEffect();
    setTrigger("Defend");
    GlobalAudioPlayer::PlaySFX("DefendHit");
    copyDirectionToAnimator();
}

bool EnemyActions::stillFalling(Settle& s) {
    // Lying on a crate or another unit: the ground test never says so, but the body stops.
    s.elapsed += eng::PhysicsWorld::of(*world()).stepDuration();
    float vy = rb ? rb->velocity().y : 0.f;
    s.still = std::abs(vy) < 0.05f ? s.still + 1 : 0;
    return s.still < kSettledSteps && s.elapsed < kKnockdownPhaseCap;
}

eng::Routine EnemyActions::KnockDownSequence(eng::Ref<eng::SceneObject> inflictor) {
    enemyState = UNITSTATE::KNOCKDOWN;
    co_await eng::nextPhysicsStep();

    eng::SceneObject* by = inflictor.get();
    int dir = (!by || by->transform().position().x > transform().position().x) ? 1 : -1;
    currentDirection = static_cast<DIRECTION>(dir);
    copyDirectionToAnimator();
    TurnToDir(currentDirection);
    setTrigger("KnockDown_Up");

    // Launch: up and away from the attacker while the feet still touch the ground.
    Settle launch;
    while (IsGrounded() && launch.elapsed < kKnockdownPhaseCap) {
        SetVelocity({-static_cast<float>(dir) * KnockbackForce, KnockdownUpForce, 0});
        launch.elapsed += eng::PhysicsWorld::of(*world()).stepDuration();
        co_await eng::nextPhysicsStep();
    }
    Settle rise;
    while (!IsGrounded() && (rb ? rb->velocity().y : 0.f) >= 0 && stillFalling(rise))
        co_await eng::nextPhysicsStep();

    setTrigger("KnockDown_Down");
    Settle fall;
    while (!IsGrounded() && stillFalling(fall))
        co_await eng::nextPhysicsStep();

    setTrigger("KnockDown_End");
    GlobalAudioPlayer::PlaySFXAtPosition("Drop", transform().position());
    setFloat("MovementSpeed", 0);
    if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();
    enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
    Move({0, 0, 0}, 0);
    shakeCamera(*world(), 0.3f);
    if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();

    // Slide to a stop.
    eng::Vec3 from = rb ? rb->velocity() : eng::Vec3(0, 0, 0);
    float t = 0;
    while (t < 1) {
        auto& physics = eng::PhysicsWorld::of(*world());
        float vy = rb ? rb->velocity().y : 0.f;
        eng::Vec3 start(from.x, vy + physics.gravity().y * physics.stepDuration(), from.z);
        SetVelocity(eng::lerp(start, eng::Vec3(0, vy, 0), t));
        t += 2 * world()->time().deltaTime;
        co_await eng::nextPhysicsStep();
    }

    Move({0, 0, 0}, 0);
    co_await eng::waitSeconds(KnockdownTimeout);
    enemyState = UNITSTATE::STANDUP;
    setTrigger("StandUp");
    invoke("Ready", standUpTime);
}

eng::Routine EnemyActions::GroundHit() {
    cancelInvoke();
    GlobalAudioPlayer::PlaySFXAtPosition("EnemyGroundPunchHit", transform().position());
    setTrigger("GroundHit");
    co_await eng::waitSeconds(KnockdownTimeout);
    if (!isDead) setTrigger("StandUp");
    invoke("Ready", standUpTime);
}

} // namespace Fistline
