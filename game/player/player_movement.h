#pragma once
// Moves the player fighter: walking in width and depth, jumping, steering in the air, turning
// to face left or right, refusing to walk into walls or out of the camera's view, and keeping
// the animation informed. Input arrives through the input manager's class-wide events; the
// velocity it computes waits for the next physics step and is applied only in movement states.
#include "engine/math/placement.h"
#include "engine/math/types.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/event.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"
#include "game/core/jump_state.h"
#include "game/core/unit_motor.h"
#include "game/core/unit_types.h"
#include "game/input/input_manager.h"

#include <string>
#include <vector>

namespace eng {
class Rigidbody;
class CapsuleCollider;
} // namespace eng

namespace Fistline {

class UnitAnimator;
class UnitState;

class PlayerMovement : public eng::Component, public JumpState {
public:
    float walkSpeed = 3;
    float ZSpeed = 1.5f;
    float JumpForce = 8;
    bool AllowDepthJumping = false;
    float AirAcceleration = 3;
    float AirMaxSpeed = 3;
    float rotationSpeed = 15;     // radians/s on the ground
    float jumpRotationSpeed = 30; // radians/s in the air
    float lookAheadDistance = 0.2f;
    float landRecoveryTime = 0.1f;
    eng::LayerMask CollisionLayer;
    std::string jumpUpVoice;
    std::string jumpLandVoice;
    DIRECTION currentDirection = DIRECTION::Right;
    eng::Vec2 inputDirection{0, 0};
    bool jumpInProgress = false;
    bool isGrounded = false;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void fixedUpdate() override;

    void InputEvent(eng::Vec2 dir);
    void InputEventAction(INPUTACTION action);
    void SetVelocity(eng::Vec3 velocity);
    bool IsGrounded();
    bool WallInFront();
    bool PlayerInsideCamViewArea();
    void LookToDir(DIRECTION dir);
    void SetDirection(DIRECTION dir);
    void updateDirection() { LookToDir(currentDirection); }
    DIRECTION getCurrentDirection() const { return currentDirection; }
    void setPlayerState(UNITSTATE state);
    void CancelJump();
    void Death();

    // What waits for the next physics step (tests and diagnostics).
    bool hasPendingVelocity() const { return motor.hasPendingVelocity(); }
    eng::Vec3 pendingVelocity() const { return motor.pendingVelocity(); }
    bool dead() const { return isDead; }
    bool jumpInProgressNow() const override { return jumpInProgress; }

    static void reflect(eng::Reflect<PlayerMovement>& r);

private:
    void MoveGrounded();
    void MoveAirborne();
    eng::Routine JumpRoutine();
    bool inMovementState() const;
    UNITSTATE state() const;
    // Whether the view check passes for a fighter facing dir.
    bool insideCamViewFacing(DIRECTION dir);
    // The walking velocity v with what would carry more of the body past the view's sides than
    // is past them now taken out: the axis, x or z, that does it; a step in depth along the edge
    // gets a sideways step inward instead, enough to keep the body in.
    eng::Vec3 keptInView(eng::Vec3 v) const;
    // How far ahead, in seconds of walking, the body is kept whole on screen.
    static constexpr float kViewLookAhead = 0.1f;
    // The input with what a wall ahead refuses taken out: all of it, its x or z part alone
    // (sliding along the wall), or nothing (a corner).
    eng::Vec2 freePartOfInput();
    // The wall probe toward a world direction in x and z (its length scales the look-ahead).
    bool wallAlong(eng::Vec2 worldXZ);
    // The layers of the bodies a landing may end on: the fighter's and the enemies'.
    eng::LayerMask unitLayers();

    eng::Ref<UnitAnimator> animator;
    eng::Ref<eng::Rigidbody> rb;
    eng::Ref<UnitState> playerState;
    eng::Ref<eng::CapsuleCollider> capsule;
    bool isDead = false;
    // Holds the pending velocity (fixedVelocity, updateVelocity) for the next physics step.
    UnitMotor motor;
    std::vector<UNITSTATE> MovementStates{UNITSTATE::IDLE, UNITSTATE::WALK, UNITSTATE::JUMPING,
                                          UNITSTATE::JUMPKICK, UNITSTATE::LAND};
    eng::Subscription movementSubscription;
    eng::Subscription actionSubscription;
};

} // namespace Fistline
