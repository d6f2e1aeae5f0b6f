#pragma once
// The unit motor: how every unit, the fighter and each enemy, stands, walks, turns and takes
// off. The movement component of a unit (PlayerMovement, the enemy body) owns one as a plain
// member, binds it to its root, body and capsule once they are found, and keeps its own rules
// (which states move, which speeds, which facing looks where) on top of it.
//
//   motor.bind(object(), rb.get(), capsule.get());      // at start, after the look-ups
//   motor.groundCheck(top, bottom, CollisionLayer);     // capsule of the unit's radius
//   motor.wallCheck(centre, CollisionLayer);            // sphere of the unit's radius
//   motor.dropCheck(origin, 1, CollisionLayer);         // true when a ray down finds nothing
//   motor.insideCameraView(centre, edge);               // true without a main camera
//   motor.pastViewSides(offset);                        // how far the body sticks out sideways
//   motor.SetVelocity(motor.walkVelocity(vx, vz));      // queued: walking keeps falling
//   motor.applyPendingVelocity();                       // in fixedUpdate, when the rules allow
//   motor.turnToward(forward, radiansPerSecond);        // one frame of turning
//   co_await motor.takeOff(velocity, [&] { return grounded; });
//   while (!grounded && motor.stillMoving(settle)) co_await eng::nextPhysicsStep();
//
// Checks go through engine/physics's public queries and never read a stored flag: each answers
// for the moment it is asked. Velocities computed in per-frame code are never written to the
// body directly; the last one queued before a physics step is the one applied. A copy of the
// motor (a copied component) starts unbound with nothing pending.
#include "engine/math/types.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/handle.h"
#include "engine/scene/routine.h"

#include <functional>
#include <optional>
#include <vector>

namespace eng {
class SceneObject;
class Rigidbody;
class CapsuleCollider;
class Collider;
class World;
} // namespace eng

namespace Fistline {

class UnitMotor {
public:
    UnitMotor() = default;
    // Run-time state never travels with a copy.
    UnitMotor(const UnitMotor&) {}
    UnitMotor& operator=(const UnitMotor&) { return *this; }

    // What it moves. Any part may be missing: checks then answer "nothing there" (the view check
    // "inside") and velocities wait without a body to receive them.
    void bind(eng::SceneObject& root, eng::Rigidbody* body, eng::CapsuleCollider* capsule);
    eng::SceneObject* root() const { return root_.get(); }
    eng::Rigidbody* body() const;
    eng::CapsuleCollider* capsule() const;
    // The capsule's radius, 0 without one.
    float radius() const;
    eng::Vec3 position() const;

    // ---- terrain and view checks ----
    // Anything on mask overlapping the capsule swept from top to bottom, a hair narrower than
    // the unit: a wall it leans on is not ground (a jump or a knockdown beside it would climb it
    // and fly the unit out of the stage).
    bool groundCheck(eng::Vec3 top, eng::Vec3 bottom, eng::LayerMask mask) const;
    static constexpr float kGroundSideInset = 0.05f;
    // Anything on mask overlapping the sphere at centre, of the unit's radius less the same hair: a
    // wall the unit already touches at its side is not in front of it when it steps along it.
    bool wallCheck(eng::Vec3 centre, eng::LayerMask mask) const;
    // True when a ray cast straight down from origin, depth long, hits nothing on mask.
    bool dropCheck(eng::Vec3 origin, float depth, eng::LayerMask mask) const;
    // Whether a box of the given edge length at centre is at least partly in the main camera's
    // view; true when there is no main camera.
    bool insideCameraView(eng::Vec3 centre, float edge) const;
    // How far the capsule's box, moved by offset, reaches past the main camera's left or right
    // edge (metres along the edge planes' normals): 0 or less when it is wholly between them.
    // Nothing without a main camera or a capsule.
    std::optional<float> pastViewSides(eng::Vec3 offset) const;

    // ---- standing on another unit ----
    // A unit that lands on another's head is held there by the capsules' round tops and by the
    // walking code's own zero sideways speed; the ground check (environment only) never sees it.
    // The velocity that slides it off, away from the unit under its feet (a body on `units`, not
    // its own) at kSlideOffSpeed, still falling; none when nothing on `units` is underfoot. When
    // `walls` or another unit shut that way, along the edge of the head or back over it instead.
    std::optional<eng::Vec3> slideOffUnit(eng::LayerMask units, eng::LayerMask walls) const;
    static constexpr float kSlideOffSpeed = 2.5f;

    // ---- velocities ----
    // The vertical velocity the body will have after one more step of gravity.
    float fallingVelocity() const;
    // Walking in width (x) and depth (z) while gravity keeps pulling.
    eng::Vec3 walkVelocity(float vx, float vz) const { return {vx, fallingVelocity(), vz}; }
    // The horizontal part of v shortened to at most maxSpeed, its direction and v.y kept.
    static eng::Vec3 limitHorizontalSpeed(eng::Vec3 v, float maxSpeed);

    // The fixed-step hand-off: queue a velocity; a physics step applies it.
    void SetVelocity(eng::Vec3 velocity) {
        fixedVelocity_ = velocity;
        updateVelocity_ = true;
    }
    bool hasPendingVelocity() const { return updateVelocity_; }
    eng::Vec3 pendingVelocity() const { return fixedVelocity_; }
    // Sets the body's velocity to the queued one and clears it; false when nothing waits. With no
    // body the queued velocity is dropped all the same.
    bool applyPendingVelocity();

    // ---- turning ----
    // Turns the root's forward toward `forward` (horizontal) by at most radiansPerSecond times
    // the frame's own duration, and looks along the result.
    void turnToward(eng::Vec3 forward, float radiansPerSecond);
    // Looks along `forward` at once.
    void faceAtOnce(eng::Vec3 forward);

    // ---- take-off ----
    // Queues `velocity` at every physics step while grounded() says so, and ends at the first
    // step at which it does not: the unit has left the ground. It also ends once the unit has
    // risen kTakeOffRise: whatever still reads as ground up there is being climbed, not stood on.
    // The unit's owner runs it as part of its own routine (co_await), so stopping the owner's
    // routines stops the take-off too.
    eng::Routine takeOff(eng::Vec3 velocity, std::function<bool()> grounded);
    static constexpr float kTakeOffRise = 0.5f;

    // ---- settling ----
    // A knockdown's rise and fall end on the floor, or once the body has stayed still this many
    // physics steps (lying on a crate or a unit, which the ground test ignores), or after this
    // long at most.
    static constexpr float kKnockdownPhaseCap = 3;
    static constexpr int kSettledSteps = 5;
    static constexpr float kStillSpeed = 0.05f;
    struct Settle {
        int still = 0;
        float elapsed = 0;
    };
    // Counts one physics step of a rise or fall: false once the body's vertical speed has stayed
    // under kStillSpeed for kSettledSteps steps, or the phase has lasted kKnockdownPhaseCap.
    bool stillMoving(Settle& s) const;

    // ---- the knockdown ----
    // The arc every unit flies when knocked down: launched with `launch` while `launchHolds`
    // (capped at kKnockdownPhaseCap), the rise, "KnockDown_Down", the fall onto the ground,
    // "KnockDown_End" and `landed`, a slide to a stop (per frame or per physics step), `slid`,
    // then lying for `lieFor` seconds. Setting the state before and standing up after belong
    // to the unit.
    struct Knockdown {
        eng::Vec3 launch{0, 0, 0};
        std::function<bool()> launchHolds;
        std::function<bool()> onGround;
        bool riseEndsOnGround = false; // the rise also ends once the ground is found
        std::function<void(const char*)> trigger;
        std::function<void()> landed;
        bool slidePerFrame = false;
        std::function<void()> slid;
        float lieFor = 0;
    };
    eng::Routine knockDown(Knockdown k);

private:
    eng::World* world() const;
    // Whether anything on mask but the unit itself and the units it stands on lies where a step of
    // one radius along dir would take its body.
    bool wayShut(eng::Vec3 dir, const std::vector<const eng::Collider*>& underfoot,
                 eng::LayerMask mask) const;

    eng::Ref<eng::SceneObject> root_;
    eng::Ref<eng::Rigidbody> body_;
    eng::Ref<eng::CapsuleCollider> capsule_;
    eng::Vec3 fixedVelocity_{0, 0, 0};
    bool updateVelocity_ = false;
};

} // namespace Fistline
