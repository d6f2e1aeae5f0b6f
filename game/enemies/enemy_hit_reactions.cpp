// The enemy's side of a blow: ignored, blocked, a flinch, a knockdown with its whole arc, or a
// hit while lying on the ground.
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"
#include "game/core/hit_feel.h"
#include "game/core/level_services.h"
#include "game/core/take_hit.h"
#include "game/core/unit_animator.h"
#include "game/enemies/enemy_actions.h"
#include "game/enemies/enemy_manager.h"

#include <cmath>

namespace Fistline {

// Filters the blow first, then interrupts whatever the enemy was doing, then lets it block. Only
// an unblocked blow reaches takeHit(), and only if that returns false does a reaction follow:
// ground hit, flinch or knockdown.
void EnemyActions::Hit(DamageObject& d) {
    // Dead is dead: Ready() may have put the state back to IDLE.
    if (isDead) return;
    if (!inList(HitableStates, enemyState)) return;
    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED && !d.isGroundAttack) return;
    eng::World* w = world();
    if (!w) return;

    // An older reaction must not outlive this blow: a pending Ready() or a running
    // KnockDownSequence() would otherwise end the new one early. A blocked blow interrupts as
    // well.
    cancelInvoke();
    stopAllRoutines();
    if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
    Move({0, 0, 0}, 0);
    // Being hit restarts the attack clock, so AI() waits a full attackInterval before striking
    // back.
    lastAttackTime = static_cast<float>(now());

    if (!d.DefenceOverride && inList(defendableStates, enemyState)) {
        // With defendChance 30 a roll of 29 blocks and a roll of 30 does not; at 0 nothing is
        // blocked. Blocking returns before any damage is applied.
        if (static_cast<float>(w->random().range(0, 100)) < defendChance) {
            Defend();
            return;
        }
    }

    eng::Vec3 own = transform().position();
    // A grenade's record, or an attacker removed since, has no one to look at: our own height.
    eng::SceneObject* attacker = d.inflictor.get();
    float attackerY = attacker ? attacker->transform().position().y : own.y;
    LevelServices& level = LevelServices::of(*world());
    level.PlaySFXAtPosition(*w, d.hitSFX, own);
    // The effect sits at the enemy's x and z but at the attacker's height: an attacker at y 1 with
    // collHeight 1.2 puts it at 2.2.
    ShowHitEffectAtPosition({own.x, attackerY + d.collHeight, own.z});
    HitFeel::Blow(*w, object(), {own.x, attackerY + d.collHeight, own.z}, d.damage, d.knockDown);
    level.ShakeCamera(*w, 0.1f);
    if (d.slowMotionEffect) level.StartSlowMotion(*w, 0.2f);

    // The attacker may be gone once the damage has been dealt, so the pointer is fetched again
    // through the handle afterwards.
    eng::Ref<eng::SceneObject> keep = attacker;
    if (takeHit(object(), d, attacker)) return;
    attacker = keep.get();

    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED) {
        enemyState = UNITSTATE::GROUNDHIT;
        startRoutine(GroundHit());
        return;
    }

    if (attacker) TurnToDir(own.x < attacker->transform().position().x ? DIRECTION::Left : DIRECTION::Right);

    // Falling takes both the flag and enough hits: with knockDownOn 3, a count of 2 still flinches
    // and a count of 3 goes down.
    if (!d.knockDown || d.knockDownHitCount < d.knockDownOn) {
        setTrigger(w->random().range(1, 3) == 1 ? "Hit1" : "Hit2");
        enemyState = UNITSTATE::HIT;
        LookAtTarget(attacker);
        if (UnitAnimator* a = animator.get()) a->AddForce(-KnockbackForce);
        // A struck enemy joins the attack, and the manager sends another one back in exchange.
        if (enemyTactic != ENEMYTACTIC::ENGAGE) EnemyManager::of(*w).setAgressive(&object());
        // HIT is not among the default ActiveAIStates, so the enemy does nothing until this
        // returns it to readiness.
        invoke(&EnemyActions::Ready, hitRecoveryTime);
    } else {
        startRoutine(KnockDownSequence(d.inflictor));
    }
}

void EnemyActions::Defend() {
    enemyState = UNITSTATE::DEFEND;
    if (UnitAnimator* a = animator.get()) a->ShowDefendEffect();
    setTrigger("Defend");
    LevelServices::of(*world()).PlaySFX(*world(), "DefendHit");
    copyDirectionToAnimator();
    GameEvents::raise(world(), "block", {{"target", object().name}});
}

// Carries the enemy from the blow to standing up: launch, flight, landing, lying, then Ready()
// after standUpTime. It takes a handle rather than a pointer because it waits a physics step
// before looking at the attacker.
eng::Routine EnemyActions::KnockDownSequence(eng::Ref<eng::SceneObject> inflictor) {
    enemyState = UNITSTATE::KNOCKDOWN;
    GameEvents::raise(world(), "knockdown", {{"name", object().name}});
    co_await eng::nextPhysicsStep();

    eng::SceneObject* by = inflictor.get();
    // An attacker at x 5 and an enemy at x 2 give 1; a missing attacker also counts as standing on
    // that side.
    int dir = (!by || by->transform().position().x > transform().position().x) ? 1 : -1;
    currentDirection = static_cast<DIRECTION>(dir);
    copyDirectionToAnimator();
    TurnToDir(currentDirection);
    setTrigger("KnockDown_Up");

    // Up and away from the attacker while the feet still touch the ground.
    UnitMotor::Knockdown arc;
    // The sign is reversed to throw the enemy away from the attacker: dir 1 with KnockbackForce 4
    // launches at x -4.
    arc.launch = {-static_cast<float>(dir) * KnockbackForce, KnockdownUpForce, 0};
    arc.launchHolds = [this] { return IsGrounded(); };
    arc.onGround = [this] { return IsGrounded(); };
    arc.riseEndsOnGround = true;
    arc.trigger = [this](const char* name) { setTrigger(name); };
    arc.landed = [this] {
        LevelServices::of(*world()).PlaySFXAtPosition(*world(), "Drop", transform().position());
        setFloat("MovementSpeed", 0);
        if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();
        HitFeel::Landed(*world(), transform().position());
        // From here on Hit() accepts only ground attacks, and a death plays the ground hit rather
        // than the fall.
        enemyState = UNITSTATE::KNOCKDOWNGROUNDED;
        Move({0, 0, 0}, 0);
        LevelServices::of(*world()).ShakeCamera(*world(), 0.3f);
        if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();
    };
    arc.slid = [this] { Move({0, 0, 0}, 0); };
    arc.lieFor = KnockdownTimeout;
    // Resumes only when the motor has finished the whole arc, including the time on the ground.
    co_await motor.knockDown(std::move(arc));
    enemyState = UNITSTATE::STANDUP;
    setTrigger("StandUp");
    invoke(&EnemyActions::Ready, standUpTime);
}

// Serves both a blow to a lying enemy and the death of one. In either case the enemy stays down
// for KnockdownTimeout, counted afresh from this blow.
eng::Routine EnemyActions::GroundHit() {
    cancelInvoke();
    LevelServices::of(*world()).PlaySFXAtPosition(*world(), "EnemyGroundPunchHit", transform().position());
    setTrigger("GroundHit");
    co_await eng::waitSeconds(KnockdownTimeout);
    // Death() sets isDead before starting this routine, which keeps a dead enemy on the ground.
    if (!isDead) setTrigger("StandUp");
    invoke(&EnemyActions::Ready, standUpTime);
}

} // namespace Fistline
