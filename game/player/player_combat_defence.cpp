// The fighter's side of a blow: defending, being hit and counting the hits.
#include "game/player/player_combat.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "game/core/ads_link.h"
#include "game/core/fight_state.h"
#include "game/core/game_events.h"
#include "game/core/health_system.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_attack.h"
#include "game/enemies/enemy_ai.h"
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

using namespace player_combat_detail;

// ---- defence ----

void PlayerCombat::Defend(bool defend) {
    // The animator flag follows the argument both ways, so releasing the guard clears the pose
    // before the state goes back to IDLE.
    setBool("Defend", defend);
    if (!defend) {
        setState(UNITSTATE::IDLE);
        return;
    }
    if (!canTurnWhileDefending) {
        float yaw = eng::eulerAngles(transform().rotation()).y;
        // C++ keeps the sign of a negative remainder, hence the added 360: a yaw of -170 becomes
        // 190, which lies within 180 to 256 and gives Left, while a yaw of 0 gives Right. The
        // facing is taken from the body here because the guard is locked to it.
        int deg = static_cast<int>(std::lround(yaw));
        deg = ((deg % 360) + 360) % 360;
        currentDirection = deg >= 180 && deg <= 256 ? DIRECTION::Left : DIRECTION::Right;
    }
    TurnToDir(currentDirection);
    SetVelocity({0, 0, 0});
    setState(UNITSTATE::DEFEND);
}

// The outcome of a blocked blow, reached from Hit. No health is taken, and neither the hit counter
// nor LastHitTime changes, so a block gives no hitThreshold protection against the next blow.
void PlayerCombat::Defend(DamageObject& d) {
    if (UnitAnimator* a = animator.get()) a->ShowDefendEffect();
    playAtFighter(defenceHitSFX);
    bool facing = isFacingTarget(d.inflictor.get());
    if (UnitAnimator* a = animator.get()) a->AddForce(facing ? -hitKnockBackForce : hitKnockBackForce);
    GameEvents::raise("block", {{"target", object().name}});
}

// ---- blows ----

void PlayerCombat::Hit(DamageObject& d) {
    eng::World* w = world();
    if (!w) return;
    // A blow within hitThreshold seconds of the last one that landed is dropped whole, before it
    // can cancel or change anything.
    if (now() < LastHitTime + hitThreshold) return;
    if (!inList(HitableStates, state())) return;

    // Drops delayed calls such as the Ready an attack queued, which would otherwise end the
    // reaction early.
    cancelInvoke();
    // A blow ends the combo the fighter had queued: its step must not fire after the reaction.
    continuePunchCombo = false;
    continueKickCombo = false;
    shake(0.1f);

    eng::Ref<eng::SceneObject> attacker = d.inflictor;
    // Three conditions make a block: the guard is up, the blow does not override it, and the
    // attacker is in front unless blocking from behind is allowed. Failing any, the guard is
    // lowered and the blow lands.
    if (state() == UNITSTATE::DEFEND && !d.DefenceOverride &&
        (isFacingTarget(attacker.get()) || blockAttacksFromBehind)) {
        Defend(d);
        return;
    }

    setBool("Defend", false);
    // Must run before LastHitTime is set below, because the counter measures the gap since the
    // previous hit.
    UpdateHitCounter();
    LastHitTime = now();
    if (UnitAnimator* a = animator.get()) a->ShowHitEffect();

    if (auto* health = object().getComponent<HealthSystem>()) {
        health->SubstractHealth(d.damage);
        GameEvents::raise("hit", {{"target", object().name},
                                  {"attacker", attacker ? nlohmann::ordered_json(attacker->name) : nullptr},
                                  {"damage", d.damage},
                                  {"hp", health->CurrentHp}});
        // The death came through the "Death" message.
        if (health->CurrentHp == 0) return;
    } else {
        // Without a HealthSystem the event carries a null hp and the fighter still reacts to the
        // blow.
        GameEvents::raise("hit", {{"target", object().name},
                                  {"attacker", attacker ? nlohmann::ordered_json(attacker->name) : nullptr},
                                  {"damage", d.damage},
                                  {"hp", nullptr}});
    }

    // Resting on a crate or a unit counts as standing, not only the floor the ray sees.
    if (hitKnockDownCount < knockdownHitCount && supported() && !d.knockDown) {
        // The flinch. The count already includes this blow: with knockdownHitCount at 3, the first
        // two hits flinch and the third falls through to the knockdown.
        setTrigger(w->random().range(1, 3) == 1 ? "Hit1" : "Hit2");
        SetVelocity({0, 0, 0});
        setState(UNITSTATE::HIT);
        if (UnitAnimator* a = animator.get()) a->AddForce(isFacingTarget(attacker.get()) ? -1.5f : 1.5f);
        playAtFighter(d.hitSFX);
        playAtFighter(hitVoiceSFX);
        invoke(&PlayerCombat::Ready, hitRecoveryTime);
    } else {
        hitKnockDownCount = 0;
        // A sequence already running is stopped first, or two would drive the velocity and the
        // triggers at once.
        stopRoutine("KnockDownSequence");
        startRoutine(KnockDownSequence(attacker), "KnockDownSequence");
        playAtFighter(d.hitSFX);
        playAtFighter(knockdownVoiceSFX);
    }
}

void PlayerCombat::UpdateHitCounter() {
    // With a reset time of 2, hits at 10.0 and 11.5 count 1 and 2; one at 14.0 comes 2.5 later and
    // starts again at 1.
    if (now() - LastHitTime < static_cast<float>(hitKnockDownResetTime))
        hitKnockDownCount += 1;
    else
        hitKnockDownCount = 1;
    LastHitTime = now();
}

} // namespace Fistline
