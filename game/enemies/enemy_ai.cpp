/*
 * Runs one enemy from registration to death. start() enters it in the world's EnemyManager list,
 * and each update() measures the way to the target before anything is decided. Until the target
 * has come within sight the enemy only watches; after that AI() turns range and tactic into
 * walking, waiting or attacking. The tactic itself is handed out by the manager, so what one enemy
 * does depends on its place among the others. Death() shuts all of this down and leaves the list,
 * which makes the manager share out the tactics again.
 */
#include "game/enemies/enemy_ai.h"

#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/physics/physics.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/level_services.h"
#include "game/core/unit_animator.h"
#include "game/enemies/enemy_manager.h"

#include <cmath>

namespace Fistline {

void EnemyAI::start() {
    auto& list = EnemyManager::of(*world()).enemyList;
    list.emplace_back(&object());
    // Our place in the list; SetZSpread turns it into a depth once the wave has registered.
    ZSpread = static_cast<float>(list.size() - 1);
    // Waits a moment so that enemies starting together are all in the list before anyone counts
    // it.
    invoke(&EnemyAI::SetZSpread, 0.1f);
    if (randomizeValues) SetRandomValues();
    OnStart();
}

// Centres the wave around depth 0, one body width per place. With three enemies, radius 0.5 and
// multiplier 1, the places 0, 1 and 2 become -1, 0 and 1. On entry ZSpread must still hold the
// list index that start() stored; the depth replaces it.
void EnemyAI::SetZSpread() {
    float i = ZSpread;
    float n = static_cast<float>(EnemyManager::of(*world()).enemyList.size());
    ZSpread = zSpreadMultiplier * (i - (n - 1) * 0.5f) * (2 * capsuleRadius());
    if (ZSpread > attackRangeDistance) ZSpread = attackRangeDistance - 0.1f;
}

// Refreshes distance and distanceToTarget as a side effect, which update() reads for the sight
// check. With no target both keep their last values.
RANGE EnemyAI::GetDistanceToTarget() {
    eng::SceneObject* t = target.get();
    if (!t) return RANGE::FARRANGE;
    eng::Vec3 own = transform().position();
    eng::Vec3 other = t->transform().position();
    distanceToTarget = other - own;
    distance = glm::length(distanceToTarget);
    float dx = std::abs(distanceToTarget.x);
    float dz = std::abs(distanceToTarget.z);
    // Level along x but too far off in depth is not yet a hit, so it counts as CLOSERANGE and an
    // engaging enemy goes on walking.
    if (dx <= attackRangeDistance) return dz < depthReach() ? RANGE::ATTACKRANGE : RANGE::CLOSERANGE;
    if (dx < midRangeDistance) return RANGE::CLOSERANGE;
    if (dx <= closeRangeDistance) return RANGE::FARRANGE;
    return distance < farRangeDistance ? RANGE::MIDRANGE : RANGE::FARRANGE;
}

void EnemyAI::update() {
    eng::World* w = world();
    // The search repeats each frame until a player turns up, because one may not exist yet when
    // play continues.
    if (targetRessurect && !target && w) {
        eng::Trace::log(eng::TraceLevel::Debug, object().name + " lost its target; looking for the player");
        target = w->findWithTag("Player");
    }
    if (!target || !enableAI) {
        Ready();
        return;
    }
    range = GetDistanceToTarget();
    if (isDead) return;
    // Spotting the target takes effect on the next frame: the check below only sets the flag.
    if (inList(ActiveAIStates, enemyState) && targetSpotted) {
        AI();
        return;
    }
    // Busy, or the player not seen yet: only watch.
    if (glm::length(distanceToTarget) < sightDistance) targetSpotted = true;
}

void EnemyAI::AI() {
    LookAtTarget(target.get());
    // Within reach the tactic is not consulted: even an enemy told to keep its distance strikes
    // once attackInterval has passed, and stands ready until then. A spotted cliff rules the
    // attack out.
    if (range == RANGE::ATTACKRANGE) {
        if (!cliffSpotted) {
            if (now() - lastAttackTime > attackInterval)
                ATTACK();
            else
                Ready();
            return;
        }
        if (enemyTactic == ENEMYTACTIC::KEEPCLOSEDISTANCE) WalkTo(closeRangeDistance, 0);
    } else {
        if (enemyTactic == ENEMYTACTIC::ENGAGE) WalkTo(attackRangeDistance, 0);
        if (enemyTactic == ENEMYTACTIC::KEEPCLOSEDISTANCE) WalkTo(closeRangeDistance, RangeMarging);
    }
    // ENGAGE and KEEPCLOSEDISTANCE were dealt with above and fall through to the default.
    switch (enemyTactic) {
    case ENEMYTACTIC::KEEPMEDIUMDISTANCE:
        WalkTo(midRangeDistance, RangeMarging);
        break;
    case ENEMYTACTIC::KEEPFARDISTANCE:
        WalkTo(farRangeDistance, RangeMarging);
        break;
    case ENEMYTACTIC::STANDSTILL:
        Ready();
        break;
    default:
        break;
    }
}

void EnemyAI::Death() {
    // "Death" comes with every further blow at zero hit points; the first one counts.
    if (isDead) return;
    eng::Trace::log(eng::TraceLevel::Debug, object().name + " died");
    // Ends any knockdown, recovery or delayed Ready() still pending, and has to come before the
    // routines started below, which would otherwise be stopped too.
    stopAllRoutines();
    cancelInvoke();
    isDead = true;
    enableAI = false;
    if (UnitAnimator* a = animator.get()) a->SetAnimatorBool("isDead", true);
    Move({0, 0, 0}, 0);
    EnemyManager::of(*world()).RemoveEnemyFromList(&object());
    if (eng::World* w = world()) object().setLayer(eng::Layers::of(*w).byName("Default"));
    // Reads the state the blow found, so it must come before the state becomes DEATH. An enemy
    // already lying down plays the ground hit instead of falling again.
    if (enemyState == UNITSTATE::KNOCKDOWNGROUNDED)
        startRoutine(GroundHit());
    else
        setTrigger("Death");
    LevelServices::of(*world()).PlaySFXAtPosition(*world(), "EnemyDeath", transform().position());
    if (UnitAnimator* a = animator.get()) startRoutine(a->FadeOut(2));
    enemyState = UNITSTATE::DEATH;
    GameEvents::raise(world(), "death", {{"name", object().name}});
    DestroyUnit();
}

// The flag stays set so that update() goes on looking if no player is found right now.
void EnemyAI::reTargetAfterContinue() {
    targetRessurect = true;
    if (eng::World* w = world()) target = w->findWithTag("Player");
}

// Raised for every destruction, including that of an enemy that never went through Death().
void EnemyAI::onDestroy() { GameEvents::raise(world(), "destroyed", {{"name", object().name}}); }

void EnemyAI::reflect(eng::Reflect<EnemyAI>& r) {
    r.base<EnemyActions>()
        .field("enableAI", &EnemyAI::enableAI)
        .field("weaponBone", &EnemyAI::weaponBone)
        .method("Death", &EnemyAI::Death)
        .method("SetZSpread", &EnemyAI::SetZSpread)
        .method("SetEnemyTactic", &EnemyAI::SetEnemyTacticByNumber)
        .method("reTargetAfterContinue", &EnemyAI::reTargetAfterContinue)
        .method("AI", &EnemyAI::AI);
}

static eng::Registration<EnemyAI> regEnemyAI("EnemyAI");

} // namespace Fistline
