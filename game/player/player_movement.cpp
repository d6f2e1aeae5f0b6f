#include "game/player/player_movement.h"

#include "engine/content/reflect.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/unit_animator.h"
#include "game/core/unit_state.h"
#include "game/level/audio_player.h"

#include <algorithm>
#include <cmath>

namespace Fistline {

namespace {

float length(eng::Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

// Nearest integer, a half going to the even one: |x| <= 0.5 gives 0.
int roundHalfEven(float x) {
    float r = std::round(x);
    if (std::abs(x - std::trunc(x)) == 0.5f) r = 2 * std::round(x / 2);
    return static_cast<int>(r);
}

} // namespace

void PlayerMovement::onEnable() {
    movementSubscription = InputManager::onInputEvent.subscribe([this](eng::Vec2 dir) { InputEvent(dir); });
    actionSubscription =
        InputManager::onCombatInputEvent.subscribe([this](INPUTACTION a) { InputEventAction(a); });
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
    if (updateVelocity && inMovementState()) {
        if (rb) rb->setVelocity(fixedVelocity);
        updateVelocity = false;
    }
}

UNITSTATE PlayerMovement::state() const { return playerState ? playerState->currentState : UNITSTATE::IDLE; }

bool PlayerMovement::inMovementState() const {
    if (!playerState) return false;
    return std::find(MovementStates.begin(), MovementStates.end(), playerState->currentState) !=
           MovementStates.end();
}

float PlayerMovement::radius() const { return capsule ? capsule->radius() : 0.f; }

float PlayerMovement::fallingVelocity() const {
    eng::World* w = world();
    float vy = rb ? rb->velocity().y : 0.f;
    if (!w) return vy;
    auto& physics = eng::PhysicsWorld::of(*w);
    return vy + physics.gravity().y * physics.stepDuration();
}

void PlayerMovement::SetVelocity(eng::Vec3 velocity) {
    fixedVelocity = velocity;
    updateVelocity = true;
}

bool PlayerMovement::IsGrounded() {
    eng::World* w = world();
    eng::CapsuleCollider* c = capsule.get();
    if (!w || !c) {
        isGrounded = false;
        return false;
    }
    eng::Vec3 pos = transform().position();
    float r = c->radius();
    // Reaches 0.1 below the feet.
    isGrounded = eng::PhysicsWorld::of(*w).checkCapsule(pos + c->center(), pos + eng::Vec3(0, r - 0.1f, 0), r,
                                                        CollisionLayer);
    return isGrounded;
}

bool PlayerMovement::WallInFront() {
    eng::World* w = world();
    if (!w || !capsule) return false;
    float r = radius();
    // Lifted so the sphere's bottom clears the floor by 0.1.
    eng::Vec3 centre = transform().position() + eng::Vec3(0, r + 0.1f, 0) -
                       eng::Vec3(inputDirection.x, 0, inputDirection.y) * lookAheadDistance;
    return eng::PhysicsWorld::of(*w).checkSphere(centre, r, CollisionLayer);
}

bool PlayerMovement::PlayerInsideCamViewArea() {
    eng::World* w = world();
    eng::Camera* cam = w ? eng::Camera::main(*w) : nullptr;
    if (!cam) return true;
    frustrumPlanes = cam->viewPlanes();
    // A small box one unit ahead of the fighter.
    eng::Vec3 centre =
        transform().position() + eng::Vec3(static_cast<float>(facingNumber(currentDirection)), 0, 0);
    return eng::testPlanesAabb(frustrumPlanes, eng::Bounds{centre, eng::Vec3(radius() / 2)});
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
    float vy = fallingVelocity();
    if (rb && length(inputDirection) > 0 && !WallInFront() && PlayerInsideCamViewArea()) {
        SetVelocity({-inputDirection.x * walkSpeed, vy, -inputDirection.y * ZSpeed});
        setPlayerState(UNITSTATE::WALK);
    } else {
        SetVelocity({0, vy, 0});
        setPlayerState(UNITSTATE::IDLE);
    }
    // Outside the view, up and down walk along the line from the camera: the way back in.
    if (!PlayerInsideCamViewArea() && inputDirection.y != 0) {
        if (eng::Camera* cam = eng::Camera::main(*world())) {
            eng::Vec3 p = (transform().position() - cam->transform().position()) * inputDirection.y;
            SetVelocity({p.x, vy, p.z});
        }
    }
    if (inputDirection.x != 0)
        currentDirection = static_cast<DIRECTION>(directionSignFromInput(inputDirection.x));
    if (UnitAnimator* a = animator.get())
        a->SetAnimatorFloat("MovementSpeed", rb ? glm::length(rb->velocity()) : 0.f);
    LookToDir(currentDirection);
}

void PlayerMovement::MoveAirborne() {
    float vy = fallingVelocity();
    if (!WallInFront() && PlayerInsideCamViewArea()) {
        int nearest = roundHalfEven(-inputDirection.x);
        LookToDir(inputDirection.x != 0 ? static_cast<DIRECTION>(nearest) : currentDirection);
        float s = static_cast<float>(std::clamp(nearest, -1, 1));
        float dt = eng::PhysicsWorld::of(*world()).stepDuration();
        float vx0 = rb ? rb->velocity().x : 0.f;
        float vx = std::clamp(vx0 + AirMaxSpeed * s * dt * AirAcceleration, -AirMaxSpeed, AirMaxSpeed);
        if (updateVelocity) return;
        float vz = AllowDepthJumping ? -inputDirection.y * ZSpeed : 0.f;
        SetVelocity({vx, vy, vz});
    } else {
        if (updateVelocity) return;
        SetVelocity({0, vy, 0});
    }
}

void PlayerMovement::LookToDir(DIRECTION dir) {
    if (dir != DIRECTION::Left && dir != DIRECTION::Right) return;
    eng::World* w = world();
    float dt = w ? w->time().deltaTime : 0.f;
    eng::Vec3 target = eng::Vec3(0, 0, 1) * static_cast<float>(-facingNumber(dir));
    float maxRadians = (isGrounded ? rotationSpeed : jumpRotationSpeed) * dt;
    eng::Vec3 forward = eng::rotateTowards(transform().forward(), target, glm::degrees(maxRadians));
    transform().setRotation(eng::lookRotation(forward));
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
    jumpInProgress = false;
    stopAllRoutines();
}

void PlayerMovement::Death() {
    isDead = true;
    SetVelocity({0, 0, 0});
}

void PlayerMovement::InputEventAction(INPUTACTION action) {
    if (!inMovementState() || action != INPUTACTION::JUMP || isDead || state() == UNITSTATE::JUMPING) return;
    if (!IsGrounded()) return;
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
    if (!jumpUpVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpUpVoice, transform().position());
    co_await eng::nextPhysicsStep();

    // Straight up: sideways speed comes only from steering in the air.
    while (isGrounded) {
        SetVelocity({0, JumpForce, 0});
        co_await eng::nextPhysicsStep();
    }
    while (!isGrounded)
        co_await eng::nextPhysicsStep();

    setPlayerState(UNITSTATE::LAND);
    SetVelocity({0, 0, 0});
    if (UnitAnimator* a = animator.get()) {
        a->SetAnimatorFloat("MovementSpeed", 0);
        a->SetAnimatorBool("JumpInProgress", false);
        a->SetAnimatorBool("JumpKickActive", false);
        a->ShowDustEffectLand();
    }
    GlobalAudioPlayer::PlaySFX("FootStep");
    if (!jumpLandVoice.empty()) GlobalAudioPlayer::PlaySFXAtPosition(jumpLandVoice, transform().position());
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
        .field("walkSpeed", &PlayerMovement::walkSpeed)
        .field("ZSpeed", &PlayerMovement::ZSpeed)
        .field("JumpForce", &PlayerMovement::JumpForce)
        .field("AllowDepthJumping", &PlayerMovement::AllowDepthJumping)
        .field("AirAcceleration", &PlayerMovement::AirAcceleration)
        .field("AirMaxSpeed", &PlayerMovement::AirMaxSpeed)
        .field("rotationSpeed", &PlayerMovement::rotationSpeed)
        .field("jumpRotationSpeed", &PlayerMovement::jumpRotationSpeed)
        .field("lookAheadDistance", &PlayerMovement::lookAheadDistance)
        .field("landRecoveryTime", &PlayerMovement::landRecoveryTime)
        .field("CollisionLayer", &PlayerMovement::CollisionLayer)
        .field("jumpUpVoice", &PlayerMovement::jumpUpVoice)
        .field("jumpLandVoice", &PlayerMovement::jumpLandVoice)
        .field("currentDirection", &PlayerMovement::currentDirection)
        .field("inputDirection", &PlayerMovement::inputDirection)
        .method(DeathMessage, &PlayerMovement::Death)
        .method("CancelJump", &PlayerMovement::CancelJump)
        .method("updateDirection", &PlayerMovement::updateDirection)
        .method("SetDirection", &PlayerMovement::SetDirection);
}

static eng::Registration<PlayerMovement> reg("PlayerMovement");

} // namespace Fistline
