// The fighter knocked down: the launch, the fall, lying and getting up.
#include "game/player/player_combat.h"

#include "engine/anim/animator.h"
#include "engine/content/layers.h"
#include "engine/content/scene_manager.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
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
#include "game/player/player_combat_detail.h"
#include "game/player/player_movement.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

using namespace player_combat_detail;

// Casts a ray down from the capsule's centre for half its height plus 0.1, against the environment
// layer alone. With a half height of 0.9, ground up to 0.1 below the feet is found. No world or no
// capsule reads as not grounded.
bool PlayerCombat::IsGrounded() {
    eng::World* w = world();
    auto* capsule = object().getComponent<eng::CapsuleCollider>();
    if (!w || !capsule) return false;
    eng::Vec3 origin = transform().position() + capsule->center();
    float length = capsule->bounds().extents.y + 0.1f;
    return eng::PhysicsWorld::of(*w).raycastAny(origin, eng::Vec3(0, -1, 0), length,
                                                eng::LayerMask::of(EnvironmentLayer).bits);
}

bool PlayerCombat::supported() {
    if (IsGrounded()) return true;
    UNITSTATE s = state();
    // At the top of a jump the vertical speed also passes through zero, so the stillness test
    // below would take it for standing.
    if (s == UNITSTATE::JUMPING || s == UNITSTATE::JUMPKICK) return false;
    eng::Rigidbody* body = rb.get();
    return body && std::abs(body->velocity().y) < UnitMotor::kStillSpeed;
}

// Knocks the fighter down without Hit's health loss or block test. The dead are left out because
// the sequence ends by standing up and going IDLE, which would undo the death.
void PlayerCombat::KnockDown(eng::SceneObject* inflictor) {
    if (isDead) return;
    cancelInvoke();
    continuePunchCombo = false;
    continueKickCombo = false;
    hitKnockDownCount = 0;
    stopRoutine("KnockDownSequence");
    startRoutine(KnockDownSequence(inflictor), "KnockDownSequence");
}

// The attacker is held by value as a Ref, since the routine runs on long after its caller returns
// and the attacker may be gone by then.
eng::Routine PlayerCombat::KnockDownSequence(eng::Ref<eng::SceneObject> inflictor) {
    setState(UNITSTATE::KNOCKDOWN);
    GameEvents::raise("knockdown", {{"name", object().name}});
    if (UnitAnimator* a = animator.get()) a->stopAllRoutines();
    co_await eng::nextPhysicsStep();

    // dir points toward the attacker and the launch uses its negative. An attacker at x 5 and a
    // fighter at x 3 give 1, so the body flies toward lower x. With no attacker it stays 1 and the
    // facing is kept.
    int dir = 1;
    if (eng::SceneObject* by = inflictor.get()) {
        dir = by->transform().position().x > transform().position().x ? 1 : -1;
        currentDirection = static_cast<DIRECTION>(dir);
        TurnToDir(currentDirection);
    }
    // PlayerMovement runs its own jump routine and keeps its own facing. Left running, that
    // routine would set LAND and then IDLE on touching the ground, in the middle of the knockdown.
    if (auto* movement = object().getComponent<PlayerMovement>()) {
        movement->CancelJump();
        movement->SetDirection(currentDirection);
    }
    setTrigger("KnockDown_Up");

    // Launch, away from the attacker and up, while still standing on something.
    const float step = eng::PhysicsWorld::of(*world()).stepDuration();
    // The cap in seconds becomes a number of physics steps, so a body that cannot leave its
    // support does not hold the launch forever. A cap of 2 with steps of 0.02 would allow 100.
    const int launchCap = static_cast<int>(UnitMotor::kKnockdownPhaseCap / step);
    for (int n = 0; n < launchCap && supported(); ++n) {
        SetVelocity({-static_cast<float>(dir) * KnockbackForce, KnockdownUpForce, 0});
        co_await eng::nextPhysicsStep();
    }
    // Rise, then fall: each also ends once the body has settled on something the ray ignores.
    UnitMotor::Settle rise;
    while ((rb ? rb->velocity().y : 0.f) >= 0 && motor.stillMoving(rise))
        co_await eng::nextPhysicsStep();
    setTrigger("KnockDown_Down");
    // A fresh Settle, so that stillness noted during the rise does not count toward the fall.
    UnitMotor::Settle fall;
    while (!IsGrounded() && motor.stillMoving(fall))
        co_await eng::nextPhysicsStep();

    setTrigger("KnockDown_End");
    shake(0.3f);
    if (UnitAnimator* a = animator.get()) a->ShowDustEffectLand();
    LevelServices::get().PlaySFXAtPosition("Drop", transform().position());
    // The slide after landing: t grows by 2 a second, so it lasts about half a second, and a
    // quarter second in, the sideways speed is half of what it was on landing.
    float t = 0;
    const float speed = 2;
    eng::Vec3 c = rb ? rb->velocity() : eng::Vec3(0, 0, 0);
    while (t < 1) {
        auto& physics = eng::PhysicsWorld::of(*world());
        // Vertical speed is read anew each frame, so the braking acts on the sideways motion and a
        // body that is still dropping goes on dropping.
        float vy = rb ? rb->velocity().y : 0.f;
        eng::Vec3 from(c.x, vy + physics.gravity().y * physics.stepDuration(), c.z);
        SetVelocity(eng::lerp(from, eng::Vec3(0, vy, 0), t));
        t += world()->time().deltaTime * speed;
        co_await eng::nextFrame();
    }

    SetVelocity({0, 0, 0});
    // KNOCKDOWN lasts through the time on the ground, then STANDUP until the fighter is IDLE
    // again. Whatever interrupts the sequence must stop this routine, or these late state changes
    // would overwrite the new state.
    co_await eng::waitSeconds(KnockdownTimeout);
    setTrigger("StandUp");
    setState(UNITSTATE::STANDUP);
    co_await eng::waitSeconds(KnockdownStandUpTime);
    setState(UNITSTATE::IDLE);
}

} // namespace Fistline
