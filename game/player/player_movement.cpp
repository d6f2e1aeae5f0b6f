#include "game/player/player_movement.h"

#include "engine/content/layers.h"
#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_state.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

namespace {

float length(eng::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Nearest integer, a half going to the even one: |x| <= 0.5 gives 0.
int roundHalfEven(float x) {
    float r = std::round(x);
    // std::round takes halves away from zero, so exact halves are redone at half scale: 0.5 gives
    // 2 * round(0.25) = 0, and 1.5 gives 2 * round(0.75) = 2.
    if (std::abs(x - std::trunc(x)) == 0.5f) r = 2 * std::round(x / 2);
    return static_cast<int>(r);
}

} // namespace

void PlayerMovement::onEnable() {
    movementSubscription =
        InputManager::onInputEvent(*world()).subscribe([this](eng::Vec2 dir) { InputEvent(dir); });
    actionSubscription =
        InputManager::onCombatInputEvent(*world()).subscribe([this](INPUTACTION a) { InputEventAction(a); });
}

void PlayerMovement::onDisable() {
    movementSubscription.reset();
    actionSubscription.reset();
}

void PlayerMovement::start() {
    eng::SceneObject& root = object();
    if (!animator) animator = root.getComponentInChildren<UnitAnimator>();
    if (!rb) rb = root.getComponent<eng::Rigidbody>();
    if (!playerState) playerState = root.getComponent<UnitState>();
    if (!capsule) capsule = root.getComponent<eng::CapsuleCollider>();
    motor.bind(root, rb.get(), capsule.get());
    if (!animator)
        eng::traceError("No animator found inside {}", root.name);
    else if (!rb)
        eng::traceError("No Rigidbody component found on {}", root.name);
    else if (!playerState)
        eng::traceError("No UnitState component found on {}", root.name);
    else if (!capsule)
        eng::traceError("No Capsule Collider found on {}", root.name);
}

void PlayerMovement::fixedUpdate() {
    isGrounded = IsGrounded();
    if (UnitAnimator* a = animator.get()) {
        a->SetAnimatorBool("isGrounded", isGrounded);
        float vy = rb ? rb->velocity().y : 0.f;
        a->SetAnimatorBool("Falling", !isGrounded && vy < 0.1f && state() != UNITSTATE::KNOCKDOWN);
        a->currentDirection = currentDirection;
    }
    if (inMovementState()) motor.applyPendingVelocity();
}

UNITSTATE PlayerMovement::state() const { return playerState ? playerState->currentState : UNITSTATE::IDLE; }

bool PlayerMovement::inMovementState() const {
    if (!playerState) return false;
    return std::find(MovementStates.begin(), MovementStates.end(), playerState->currentState) !=
           MovementStates.end();
}

void PlayerMovement::SetVelocity(eng::Vec3 velocity) { motor.SetVelocity(velocity); }

bool PlayerMovement::IsGrounded() {
    eng::CapsuleCollider* c = capsule.get();
    if (!c) {
        isGrounded = false;
        return false;
    }
    eng::Vec3 pos = transform().position();
    // Reaches 0.1 below the feet.
    isGrounded =
        motor.groundCheck(pos + c->center(), pos + eng::Vec3(0, c->radius() - 0.1f, 0), CollisionLayer);
    return isGrounded;
}

bool PlayerMovement::WallInFront() { return wallAlong({-inputDirection.x, -inputDirection.y}); }

eng::Vec2 PlayerMovement::freePartOfInput() {
    const eng::Vec2 in = inputDirection;
    if (!wallAlong({-in.x, -in.y})) return in;
    // Pushed partly into a wall: the part along it still walks, the larger part tried first.
    const eng::Vec2 alongX{in.x, 0}, alongZ{0, in.y};
    const bool xFirst = std::abs(in.x) >= std::abs(in.y);
    for (eng::Vec2 part : {xFirst ? alongX : alongZ, xFirst ? alongZ : alongX}) {
        if (part.x == 0 && part.y == 0) continue;
        // A full look-ahead along the axis, however small the part.
        eng::Vec2 probe{part.x > 0   ? 1.f
                        : part.x < 0 ? -1.f
                                     : 0.f,
                        part.y > 0   ? 1.f
                        : part.y < 0 ? -1.f
                                     : 0.f};
        if (!wallAlong(-probe)) return part;
    }
    return {0, 0};
}

bool PlayerMovement::wallAlong(eng::Vec2 worldXZ) {
    float r = motor.radius();
    // Lifted so the sphere's bottom clears the floor by 0.1.
    eng::Vec3 centre = transform().position() + eng::Vec3(0, r + 0.1f, 0) +
                       eng::Vec3(worldXZ.x, 0, worldXZ.y) * lookAheadDistance;
    return motor.wallCheck(centre, CollisionLayer);
}

bool PlayerMovement::PlayerInsideCamViewArea() { return insideCamViewFacing(currentDirection); }

bool PlayerMovement::insideCamViewFacing(DIRECTION dir) {
    // A small box one unit ahead of the fighter.
    eng::Vec3 centre = transform().position() + eng::Vec3(static_cast<float>(facingNumber(dir)), 0, 0);
    return motor.insideCameraView(centre, motor.radius());
}

eng::Vec3 PlayerMovement::keptInView(eng::Vec3 v) const {
    // The check ahead of the facing says nothing of the body itself: walking in depth toward the
    // camera narrows the view around it, and its head meets the edge before its feet do.
    const std::optional<float> now = motor.pastViewSides(eng::Vec3(0));
    eng::Camera* cam = now ? eng::Camera::main(*world()) : nullptr;
    if (!cam) return v;
    const float allowed = std::max(*now, 0.f) + 1e-4f;
    auto fits = [&](float vx, float vz) {
        return motor.pastViewSides(eng::Vec3(vx, 0, vz) * kViewLookAhead).value_or(0) <= allowed;
    };
    if (fits(v.x, v.z)) return v;
    if (v.z != 0) {
        if (fits(0, v.z)) return {0, v.y, v.z};
        // Along the edge in depth: the edge pushes it inward as far as the body needs.
        const float inward = cam->transform().position().x > transform().position().x ? 1.f : -1.f;
        for (float k : {0.5f, 1.f, 1.5f})
            if (fits(inward * std::abs(v.z) * k, v.z)) return {inward * std::abs(v.z) * k, v.y, v.z};
    }
    if (v.x != 0 && fits(v.x, 0)) return {v.x, v.y, 0};
    return {0, v.y, 0};
}

eng::LayerMask PlayerMovement::unitLayers() {
    return eng::LayerMask::named(eng::Layers::of(*world()), {"Player", "Enemy"});
}

void PlayerMovement::InputEvent(eng::Vec2 dir) {
    inputDirection = dir;
    if (!playerState) return;
    if (!inMovementState() || isDead) return;
    if (jumpInProgress)
        MoveAirborne();
    else
        MoveGrounded();
}

void PlayerMovement::MoveGrounded() {
    if (state() == UNITSTATE::LAND) return;
    // The view is checked ahead of the facing this input gives, not the one it leaves behind:
    // otherwise each reversal at the edge walks one frame out of the view.
    if (inputDirection.x != 0)
        currentDirection = static_cast<DIRECTION>(directionSignFromInput(inputDirection.x));
    const bool inView = PlayerInsideCamViewArea();
    eng::Vec3 walk(0);
    const eng::Vec2 free = length(inputDirection) > 0 ? freePartOfInput() : eng::Vec2(0);
    if (rb && length(free) > 0 && inView)
        walk = keptInView(motor.walkVelocity(-free.x * walkSpeed, -free.y * ZSpeed));
    if (walk.x != 0 || walk.z != 0) {
        SetVelocity(walk);
        setPlayerState(UNITSTATE::WALK);
    } else {
        SetVelocity(motor.walkVelocity(0, 0));
        setPlayerState(UNITSTATE::IDLE);
    }
    // Outside the view, up and down walk along the line from the camera: the way back in, at
    // no more than walking speed however far the camera is. Walls still stop it: pressed into
    // one, the ground check would read the wall as ground and a jump would climb it.
    if (!inView && inputDirection.y != 0) {
        if (eng::Camera* cam = eng::Camera::main(*world())) {
            eng::Vec3 p = (transform().position() - cam->transform().position()) * inputDirection.y;
            eng::Vec3 v = UnitMotor::limitHorizontalSpeed(motor.walkVelocity(p.x, p.z), walkSpeed);
            float speed = std::sqrt(v.x * v.x + v.z * v.z);
            if (speed > 0 && !wallAlong(eng::Vec2(v.x, v.z) / speed)) SetVelocity(v);
        }
    }
    if (UnitAnimator* a = animator.get())
        a->SetAnimatorFloat("MovementSpeed", rb ? glm::length(rb->velocity()) : 0.f);
    LookToDir(currentDirection);
}

void PlayerMovement::MoveAirborne() {
    int nearest = roundHalfEven(-inputDirection.x);
    // As on the ground, the view is checked ahead of the facing this input turns to.
    DIRECTION target = inputDirection.x != 0 ? static_cast<DIRECTION>(nearest) : currentDirection;
    bool turns = target == DIRECTION::Left || target == DIRECTION::Right;
    // Steering keeps what of the input a wall leaves free, as on the ground.
    const eng::Vec2 free = freePartOfInput();
    const bool steers = length(inputDirection) == 0 ? !WallInFront() : length(free) > 0;
    if (steers && insideCamViewFacing(turns ? target : currentDirection)) {
        LookToDir(target);
        float s = static_cast<float>(std::clamp(roundHalfEven(-free.x), -1, 1));
        float dt = eng::PhysicsWorld::of(*world()).stepDuration();
        float vx0 = rb ? rb->velocity().x : 0.f;
        float vx = std::clamp(vx0 + AirMaxSpeed * s * dt * AirAcceleration, -AirMaxSpeed, AirMaxSpeed);
        if (hasPendingVelocity()) return;
        float vz = AllowDepthJumping ? -free.y * ZSpeed : 0.f;
        SetVelocity(keptInView(motor.walkVelocity(vx, vz)));
    } else {
        if (hasPendingVelocity()) return;
        SetVelocity(motor.walkVelocity(0, 0));
    }
}

void PlayerMovement::LookToDir(DIRECTION dir) {
    if (dir != DIRECTION::Left && dir != DIRECTION::Right) return;
    // Right looks along +z, Left along -z.
    eng::Vec3 target = eng::Vec3(0, 0, 1) * static_cast<float>(-facingNumber(dir));
    motor.turnToward(target, isGrounded ? rotationSpeed : jumpRotationSpeed);
    currentDirection = dir;
}

void PlayerMovement::SetDirection(DIRECTION dir) {
    if (!eng::isEnumValue(dir)) {
        eng::traceWarning("SetDirection on {}: {} is not a direction", name(), static_cast<int>(dir));
        return;
    }
    currentDirection = dir;
    LookToDir(dir);
}

void PlayerMovement::setPlayerState(UNITSTATE s) {
    if (UnitState* st = playerState.get())
        st->currentState = s;
    else
        eng::Trace::log(eng::TraceLevel::Debug, "No player state found on " + object().name);
}

void PlayerMovement::CancelJump() {
    // Stopping the routine skips its own ending, so the flag has to be cleared here; otherwise
    // InputEvent would go on steering as if airborne.
    jumpInProgress = false;
    stopAllRoutines();
}

void PlayerMovement::Death() {
    // Blocks both input handlers from now on. The zero velocity goes through the same queue as
    // walking.
    isDead = true;
    SetVelocity({0, 0, 0});
}

void PlayerMovement::InputEventAction(INPUTACTION action) {
    // The JUMPING test matters because a held pad button raises JUMP every frame.
    if (!inMovementState() || action != INPUTACTION::JUMP || isDead || state() == UNITSTATE::JUMPING) return;
    // Probes the ground again instead of trusting the value from the last physics step.
    if (!IsGrounded()) return;
    // Ends a landing pause that is still running, which would otherwise set IDLE in the middle of
    // the new jump.
    stopAllRoutines();
    startRoutine(JumpRoutine());
}

eng::Routine PlayerMovement::JumpRoutine() {
    jumpInProgress = true;
    setPlayerState(UNITSTATE::JUMPING);
    if (UnitAnimator* a = animator.get()) {
        a->SetAnimatorBool("JumpInProgress", true);
        a->SetAnimatorTrigger("JumpUp");
        a->ShowDustEffectJump();
    }
    if (!jumpUpVoice.empty())
        LevelServices::of(*world()).PlaySFXAtPosition(*world(), jumpUpVoice, transform().position());
    co_await eng::nextPhysicsStep();

    // Straight up: sideways speed comes only from steering in the air.
    co_await motor.takeOff({0, JumpForce, 0}, [this] { return isGrounded; });
    while (!isGrounded) {
        // On someone's head: slide off it down to the ground rather than stand there mid-jump.
        if (auto slide = motor.slideOffUnit(unitLayers(), CollisionLayer)) SetVelocity(*slide);
        co_await eng::nextPhysicsStep();
    }

    setPlayerState(UNITSTATE::LAND);
    SetVelocity({0, 0, 0});
    if (UnitAnimator* a = animator.get()) {
        a->SetAnimatorFloat("MovementSpeed", 0);
        a->SetAnimatorBool("JumpInProgress", false);
        a->SetAnimatorBool("JumpKickActive", false);
        a->ShowDustEffectLand();
    }
    LevelServices::of(*world()).PlaySFX(*world(), "FootStep");
    if (!jumpLandVoice.empty())
        LevelServices::of(*world()).PlaySFXAtPosition(*world(), jumpLandVoice, transform().position());
    jumpInProgress = false;

    if (state() == UNITSTATE::LAND) {
        co_await eng::waitSeconds(landRecoveryTime);
        setPlayerState(UNITSTATE::IDLE);
    }
}

void PlayerMovement::reflect(eng::Reflect<PlayerMovement>& r) {
    r.field("animator", &PlayerMovement::animator)
        .field("rb", &PlayerMovement::rb)
        .field("playerState", &PlayerMovement::playerState)
        .field("capsule", &PlayerMovement::capsule)
        .field("walkSpeed", &PlayerMovement::walkSpeed, eng::atLeast(0, 100))
        .field("ZSpeed", &PlayerMovement::ZSpeed)
        .field("JumpForce", &PlayerMovement::JumpForce, eng::atLeast(0, 1000))
        .field("AllowDepthJumping", &PlayerMovement::AllowDepthJumping)
        .field("AirAcceleration", &PlayerMovement::AirAcceleration)
        .field("AirMaxSpeed", &PlayerMovement::AirMaxSpeed)
        .field("rotationSpeed", &PlayerMovement::rotationSpeed)
        .field("jumpRotationSpeed", &PlayerMovement::jumpRotationSpeed)
        .field("lookAheadDistance", &PlayerMovement::lookAheadDistance)
        .field("landRecoveryTime", &PlayerMovement::landRecoveryTime)
        .field("CollisionLayer", &PlayerMovement::CollisionLayer)
        .field("jumpUpVoice", &PlayerMovement::jumpUpVoice, unknownSound)
        .field("jumpLandVoice", &PlayerMovement::jumpLandVoice, unknownSound)
        .field("currentDirection", &PlayerMovement::currentDirection)
        .field("inputDirection", &PlayerMovement::inputDirection)
        .method(DeathMessage, &PlayerMovement::Death)
        .method("CancelJump", &PlayerMovement::CancelJump)
        .method("updateDirection", &PlayerMovement::updateDirection)
        .method("SetDirection", &PlayerMovement::SetDirection);
}

static eng::Registration<PlayerMovement> regPlayerMovement("PlayerMovement");

} // namespace Fistline
