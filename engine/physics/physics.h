#pragma once
// Rigid bodies, colliders, queries and contact reports. The simulation runs inside PhysicsWorld,
// one per World (world.system<PhysicsWorld>() or PhysicsWorld::of(world)), stepped once per fixed
// step after every component's fixedUpdate.
//
// Bodies and colliders
// - A Rigidbody makes its object and everything below it one moving body. A collider belongs to
//   the nearest enabled Rigidbody on its own object or above it; a collider with none is static.
//   Re-parenting an object under another body is seen when its colliders are next enabled.
// - Colliders enter the simulation when they are enabled (component enabled and object active)
//   and leave it when disabled, deactivated or destroyed; queries see the change at once.
// - Collider sizes are scaled by the object's world scale. Static colliders pick up a new scale at
//   the next step; colliders of a body keep the scale they had when enabled or last resized, and
//   a child collider's offset from its body is fixed at those moments too.
// - Moving an object's transform in code teleports its body at the next step (velocity is kept);
//   kinematic bodies and static colliders follow their transforms the same way. Each step writes
//   the simulated placement of moving bodies back to their transforms.
// - Moving bodies never sleep: code sets unit velocities every step.
//
// Queries
// - Filtered by a layer mask read from each collider's object at query time, so SceneObject::
//   setLayer is seen by the next query.
// - Triggers are left out unless QueryTriggers::Include is passed: ground, wall and hit checks
//   must not stand on or strike a kill volume or a boundary; those are found by trigger reports.
// - Overlap and check queries are exact yes/no tests, shape against shape: a collider touching
//   the query shape counts (to a tenth of a millimetre), one a hair apart does not. They give no
//   contact points; the check forms stop at the first collider found.
// - Lists come in collider creation order (Collider::serial), each collider once.
// - A ray that starts inside a collider does not hit that collider.
//
// Reports, delivered after each step to the enabled components of the objects involved (the
// collider's object, and also its body's object when that is another one):
// - onTriggerEnter(other) once per entry, to both sides, when a collider starts to overlap a
//   trigger. Leaving and coming back (or disabling and re-enabling) reports a new entry.
// - onContactBegin(contact) when two solid colliders start touching; at least one of them moves.
#include "engine/math/placement.h"
#include "engine/math/types.h"
#include "engine/physics/layer_mask.h"
#include "engine/scene/component.h"
#include "engine/scene/world.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

template <class T> class Reflect;
class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderProxy;
struct BodyProxy;
struct Impl;
// Run-time handle held by a component; copies of the component start without one.
template <class P> struct Slot {
    P* p = nullptr;
    Slot() = default;
    Slot(const Slot&) {}
    Slot& operator=(const Slot&) { return *this; }
};
} // namespace physics_detail

struct Contact {
    Collider* other = nullptr;          // the collider touched
    SceneObject* otherObject = nullptr; // that collider's object
    Vec3 point{0, 0, 0};                // world contact point
    Vec3 normal{0, 1, 0};               // unit, pointing from the other collider toward the receiver
};

enum class QueryTriggers { Ignore, Include };

struct RaycastHit {
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 1, 0};
    float distance = 0;
    Collider* collider = nullptr;
    SceneObject* object() const;
};

// ---- colliders ----

class Collider : public Component {
public:
    Collider();
    Collider(const Collider& o);
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool trigger);
    // Combined by multiplication with the other side's; units use 0 so they slide along walls.
    float friction() const { return friction_; }
    void setFriction(float friction);

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // The world box around the collider at its object's current placement.
    Bounds bounds() const;
    // Creation order; queries list colliders by it.
    uint64_t serial() const { return serial_; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Collider>& r);

    // What the physics world builds (in the object's unscaled local frame, scale applied).
    struct Shape {
        enum class Kind { Box, Capsule, Sphere } kind = Kind::Box;
        Vec3 center{0, 0, 0};
        Vec3 halfExtents{0.5f, 0.5f, 0.5f}; // box
        float radius = 0.5f;                // capsule, sphere
        float height = 2;                   // capsule: whole height, caps included; axis is local y
    };
    virtual Shape shape() const = 0;

protected:
    // Setters of subclasses call this so the simulation rebuilds the shape.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Impl;
    bool isTrigger_ = false;
    float friction_ = 0.5f;
    uint64_t serial_;
    physics_detail::Slot<physics_detail::ColliderProxy> proxy_;
};

class BoxCollider : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 size);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);
    Shape shape() const override;
    static void reflect(Reflect<BoxCollider>& r);

private:
    Vec3 size_{1, 1, 1};
    Vec3 center_{0, 0, 0};
};

// Upright capsule: its axis is the object's local y.
class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    float height() const { return height_; } // whole height, caps included
    void setHeight(float height);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);
    Shape shape() const override;
    static void reflect(Reflect<CapsuleCollider>& r);

private:
    float radius_ = 0.5f;
    float height_ = 2;
    Vec3 center_{0, 0, 0};
};

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float radius);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);
    Shape shape() const override;
    static void reflect(Reflect<SphereCollider>& r);

private:
    float radius_ = 0.5f;
    Vec3 center_{0, 0, 0};
};

// ---- bodies ----

class Rigidbody : public Component {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    ~Rigidbody() override;

    float mass() const { return mass_; }
    void setMass(float mass);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    // Moved only by its transform; pushes moving bodies but is not pushed.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    // Rotation locks per world axis; units lock all three.
    bool freezeRotationX() const { return freezeX_; }
    bool freezeRotationY() const { return freezeY_; }
    bool freezeRotationZ() const { return freezeZ_; }
    void setFreezeRotation(bool x, bool y, bool z);
    void setFreezeRotation(bool all) { setFreezeRotation(all, all, all); }

    // Linear velocity, units/s. Works before the first step too.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Radians/s about world axes.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    // An instant change of momentum: velocity changes by impulse / mass.
    void addImpulse(Vec3 impulse);
    // An instant change of velocity, whatever the mass.
    void addVelocityChange(Vec3 dv);
    // The world's gravity as this body feels it (zero without useGravity).
    Vec3 gravity() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflect<Rigidbody>& r);
    std::vector<ContentProblem> contentProblems() const override;

private:
    friend class PhysicsWorld;
    friend struct physics_detail::Impl;
    float mass_ = 1;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool freezeX_ = false, freezeY_ = false, freezeZ_ = false;
    // Velocities held while there is no simulated body (disabled, inactive).
    Vec3 velocity_{0, 0, 0};
    Vec3 angularVelocity_{0, 0, 0};
    physics_detail::Slot<physics_detail::BodyProxy> proxy_;
};

// ---- the simulation ----

class PhysicsWorld : public System {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    static PhysicsWorld& of(World& world) { return world.system<PhysicsWorld>(); }

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    // The step duration, the world's fixed time step (0.02 s).
    float stepDuration() const;

    void physicsStep(float dt) override;
    // Applies pending additions, removals and code moves now; steps and queries do it themselves.
    void syncTransforms();

    // Overlap queries: colliders on layers in mask touching the shape.
    std::vector<Collider*> overlapBox(Vec3 center, Vec3 halfExtents, uint32_t mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    std::vector<Collider*> overlapSphere(Vec3 center, float radius, uint32_t mask = kAllLayers,
                                         QueryTriggers triggers = QueryTriggers::Ignore);
    // The capsule swept by a sphere of `radius` from p0 to p1.
    std::vector<Collider*> overlapCapsule(Vec3 p0, Vec3 p1, float radius, uint32_t mask = kAllLayers,
                                          QueryTriggers triggers = QueryTriggers::Ignore);
    // "Anything there" tests, for ground, wall, drop and view checks: cheaper than a list.
    bool checkBox(Vec3 center, Vec3 halfExtents, uint32_t mask = kAllLayers,
                  QueryTriggers triggers = QueryTriggers::Ignore);
    bool checkSphere(Vec3 center, float radius, uint32_t mask = kAllLayers,
                     QueryTriggers triggers = QueryTriggers::Ignore);
    bool checkCapsule(Vec3 p0, Vec3 p1, float radius, uint32_t mask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Ignore);
    // The closest hit along the ray within maxDistance; direction need not be unit length.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      uint32_t mask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);
    bool raycastAny(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask = kAllLayers,
                    QueryTriggers triggers = QueryTriggers::Ignore);

    // Colliders and moving bodies in the simulation (tests and diagnostics).
    size_t colliderCount() const;
    size_t bodyCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend struct physics_detail::Impl;
    Vec3 gravity_{0, -9.81f, 0};
    std::unique_ptr<physics_detail::Impl> impl_;
};

} // namespace eng
