// The fighter's attacks: combo chains, the jump kick, ground attacks and the hit check.
#include "game/player/player_combat.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_manager.h"
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

using namespace player_combat_detail;

// doAttack comes first because the routine's loop lives on the JUMPKICK state and the lastAttack
// record set there. A dead fighter is turned away by doAttack, so the routine is not started
// either.
void PlayerCombat::jumpKick() {
    if (JumpKickData.animTrigger.empty()) return;
    doAttack(JumpKickData, UNITSTATE::JUMPKICK, INPUTACTION::KICK);
    if (!isDead) startRoutine(JumpKickInProgress(), "JumpKickInProgress");
}

// Picks the step for a fresh press. With the last attack at 10.0, a duration of 0.4 and a
// comboResetTime of 0.3, a press before 10.7 moves one step on; a later one, or one after the
// final step, starts again at 0.
void PlayerCombat::startChain(std::vector<DamageObject>& chain, UNITSTATE st, INPUTACTION input) {
    const bool queued = st == UNITSTATE::PUNCH ? continuePunchCombo : continueKickCombo;
    const DamageObject* last = lastAttack.get();
    // The window is measured with the timings of whatever attack came last.
    if (last && now() < lastAttackTime + last->duration + last->comboResetTime && !queued &&
        attackNum < static_cast<int>(chain.size()) - 1)
        attackNum += 1;
    else
        attackNum = 0;
    // An empty chain ends here, since step 0 is already past its end.
    if (attackNum < 0 || attackNum >= static_cast<int>(chain.size())) return;
    DamageObject& d = chain[static_cast<size_t>(attackNum)];
    if (d.animTrigger.empty()) return;
    doAttack(d, st, input);
}

void PlayerCombat::continueChain(std::vector<DamageObject>& chain, UNITSTATE st, INPUTACTION input) {
    // Both flags are cleared before the next attack starts, so that a press during it can queue
    // the step after.
    continuePunchCombo = false;
    continueKickCombo = false;
    attackNum = attackNum < static_cast<int>(chain.size()) - 1 ? attackNum + 1 : 0;
    if (attackNum < 0 || attackNum >= static_cast<int>(chain.size())) return;
    DamageObject& d = chain[static_cast<size_t>(attackNum)];
    if (!d.animTrigger.empty()) doAttack(d, st, input);
}

// ---- attacks ----

void PlayerCombat::doAttack(DamageObject& d, UNITSTATE st, INPUTACTION inputAction) {
    // A late timer or clip event must not make a dead fighter attack.
    if (isDead) return;
    setTrigger(d.animTrigger);
    setState(st);
    BeginAttack(*this, DamageHandle(d, *this), lastAttack, lastAttackTime);
    lastAttackInput = inputAction;
    // Frozen for CheckForHit, so turning during the swing does not move the attack box to the
    // other side.
    lastAttackDirection = currentDirection;
    TurnToDir(currentDirection);
    SetVelocity({0, 0, 0});
    // Ready ends the attack after its duration. A jump kick gets no such timer: it lasts until
    // something else changes the state.
    if (st != UNITSTATE::JUMPKICK) invoke(&PlayerCombat::Ready, d.duration);
    playAtFighter(attackVoiceSFX);
    GameEvents::raise("attack", {{"name", recordName(d)}, {"action", actionName(inputAction)}});
}

// With comboContinueOnHit, a miss drops the queued step and puts lastAttackTime back to 0, which
// closes the window startChain measures. The fighter then goes idle and the next press opens the
// chain anew.
void PlayerCombat::Ready() {
    if (isDead) return;
    if (comboContinueOnHit && !targetHit) {
        lastAttackTime = 0;
        continuePunchCombo = false;
        continueKickCombo = false;
    }
    if (continuePunchCombo)
        continueChain(PunchCombo, UNITSTATE::PUNCH, INPUTACTION::PUNCH);
    else if (continueKickCombo)
        continueChain(KickCombo, UNITSTATE::KICK, INPUTACTION::KICK);
    else
        setState(UNITSTATE::IDLE);
}

void PlayerCombat::CheckForHit() {
    DamageObject* attack = lastAttack.get();
    if (!attack || !world()) return;
    // Once per check, before any blow lands.
    if (attack->knockDown) attack->knockDownHitCount += 1;
    // The callback runs for each target struck, while the count above and the weapon's
    // onHitSomething below happen once per check, however many targets there are.
    HitCheck hit = CheckAttackBox(*this, lastAttack, lastAttackDirection, hitZRange, HitLayerMask,
                                  [this](IDamagable<DamageObject>& target, DamageObject& record) {
                                      targetHit = true;
                                      target.Hit(record);
                                  });
    if (hit.colliders == 0) targetHit = false;
    // Comparing addresses makes sure that the blow came from the weapon now in hand; after a swap
    // in mid-swing the new weapon is not charged for it.
    if (lastAttackInput == INPUTACTION::WEAPONATTACK && targetHit && currentWeapon &&
        lastAttack.get() == &currentWeapon->damageObject)
        currentWeapon->onHitSomething();
}

void PlayerCombat::resetHitCount() {
    if (DamageObject* d = lastAttack.get()) d->knockDownHitCount = 0;
}

// The list and both lambdas live in the routine's frame, so they survive the waits. The check
// repeats every frame, and without firstTime one kick would strike the same target on each of
// them.
eng::Routine PlayerCombat::JumpKickInProgress() {
    setBool("JumpKickActive", true);
    // Each object once per kick, whether it could take the blow or not.
    std::vector<eng::Ref<eng::SceneObject>> alreadyHit;
    auto firstTime = [&alreadyHit](eng::SceneObject& o) {
        if (std::any_of(alreadyHit.begin(), alreadyHit.end(), [&o](auto& r) { return r.get() == &o; }))
            return false;
        alreadyHit.emplace_back(&o);
        return true;
    };
    auto blowAndShake = [this](IDamagable<DamageObject>& target, DamageObject& record) {
        target.Hit(record);
        shake(0.1f);
    };
    co_await eng::waitSeconds(0.1);
    while (state() == UNITSTATE::JUMPKICK) {
        // Uses the current direction, unlike CheckForHit, so the box follows a turn in the air.
        // These blows leave targetHit and knockDownHitCount alone.
        CheckAttackBox(*this, lastAttack, currentDirection, hitZRange, HitLayerMask, blowAndShake, firstTime);
        co_await eng::nextFrame();
    }
}

// Finds the nearest enemy in front first and only then asks whether it is down. With a reach of
// 1.5, a standing enemy at 0.8 hides a fallen one at 1.2 and the answer is false. An enemy at
// exactly 1.5 is out of reach.
bool PlayerCombat::NearbyEnemyDown() {
    eng::SceneObject* nearest = nullptr;
    float best = GroundAttackDistance;
    eng::Vec3 own = transform().position();
    for (auto& e : EnemyManager::activeEnemies) {
        eng::SceneObject* o = e.get();
        if (!o || !isFacingTarget(o)) continue;
        float d = glm::length(o->transform().position() - own);
        if (d < best) {
            best = d;
            nearest = o;
        }
    }
    if (!nearest) return false;
    auto* ai = nearest->getComponent<EnemyAI>();
    return ai && ai->enemyState == UNITSTATE::KNOCKDOWNGROUNDED;
}

// Left faces larger x here and Right smaller x. A target at exactly the same x counts as not
// faced, whichever way the fighter looks.
bool PlayerCombat::isFacingTarget(const eng::SceneObject* g) const {
    if (!g) return false;
    float gx = g->transform().position().x;
    float x = transform().position().x;
    return (gx > x && currentDirection == DIRECTION::Left) ||
           (gx < x && currentDirection == DIRECTION::Right);
}

void PlayerCombat::TurnToDir(DIRECTION dir) {
    // Right looks along +z, Left along -z.
    motor.faceAtOnce(eng::Vec3(0, 0, static_cast<float>(-facingNumber(dir))));
}

} // namespace Fistline
