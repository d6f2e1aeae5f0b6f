/*
 * Ties collider and rigidbody components to their proxies in Impl. Enabling a component registers
 * it with the PhysicsWorld of its world, and disabling or destroying it removes it again; proxy_.p
 * is the link in between, and code here tests it before using it. Setters for shape, trigger,
 * friction and body settings store the value and pass the change on to Impl instead of touching
 * Bullet themselves. Velocities differ: while a proxy exists they are read from and written to the
 * Bullet body directly.
 */
#include "engine/content/reflect.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_bullet.h"
#include "engine/scene/scene_object.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace eng {

using namespace physics_detail;

namespace {
// Atomic, so colliders constructed on different threads still get distinct numbers. Pair orders
// its two colliders by them.
std::atomic<uint64_t> nextSerial{1};

Vec3 scaled(Vec3 v, Vec3 s) { return v * s; }

// Shapes Bullet keeps precise: a collider wider than 10 km, or set that far off its object, loses
// its contacts to rounding long before float's limit.
constexpr double kMaxColliderSize = 1e4;
const Range kColliderCenter = atLeast(-1e4, 1e4);
} // namespace

// ---- Collider ----

Collider::Collider() : serial_(nextSerial++) {}
// A copy takes a fresh serial, since pairs are told apart by serials, and does not take over
// proxy_: the proxy belongs to the source.
Collider::Collider(const Collider& o)
    : Component(o), isTrigger_(o.isTrigger_), friction_(o.friction_), serial_(nextSerial++) {}

// The derived part is already gone here, so removeCollider() must not call shape(). Unlike
// onDisable(), this also allows for a null world.
Collider::~Collider() {
    if (proxy_.p)
        if (World* w = world())
            if (auto* pw = w->findSystem<PhysicsWorld>()) pw->impl_->removeCollider(*this);
}

void Collider::setTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    shapeChanged();
}

void Collider::setFriction(float friction) {
    if (friction_ == friction) return;
    friction_ = friction;
    shapeChanged();
}

// Without a proxy there is nothing to queue; the new value just stays in the component.
void Collider::shapeChanged() {
    if (!proxy_.p) return;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->queue(proxy_.p);
}

void Collider::onEnable() { PhysicsWorld::of(*world()).impl_->addCollider(*this); }

void Collider::onDisable() {
    if (!proxy_.p) return;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->removeCollider(*this);
}

// Flushes first, because a queued change can still alter which body the proxy belongs to. So this
// const getter can do real work, and proxy_.p is read again afterwards. A solid collider finds its
// body through body, a trigger through follows.
Rigidbody* Collider::attachedRigidbody() const {
    if (!proxy_.p) return nullptr;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->flush();
    if (!proxy_.p) return nullptr;
    BodyProxy* b = proxy_.p->body ? proxy_.p->body : proxy_.p->follows;
    return b ? b->rb : nullptr;
}

// Computed from the transform and shape() alone, so it needs no proxy and no flush. The second
// value of the result is the half extent.
Bounds Collider::bounds() const {
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    Vec3 as = glm::abs(scale);
    Shape s = shape();
    Quat rot = t.rotation();
    // The center takes the signed scale, the sizes its absolute value: center (1,0,0) under scale
    // (-2,1,1) lands 2 units to the negative side, yet the extents stay positive.
    Vec3 c = t.position() + rot * scaled(s.center, scale);
    switch (s.kind) {
    case Shape::Kind::Box:
        return rotatedBounds(c, rot, glm::abs(s.halfExtents) * as);
    case Shape::Kind::Sphere: {
        // The largest axis wins, so a sphere stays a sphere: radius 0.5 under scale (1,3,2) gives
        // 1.5.
        float r = std::abs(s.radius) * std::max({as.x, as.y, as.z});
        return {c, Vec3(r)};
    }
    case Shape::Kind::Capsule: {
        float r = std::abs(s.radius) * std::max(as.x, as.z);
        // Half the length of the straight part. Radius 0.5 and height 2 under scale (1,3,2) give r
        // = 1 and half = 3 - 1 = 2, so an upright capsule reaches 3 up and down. A height below
        // twice the radius clamps to 0, leaving a sphere.
        float half = std::max(0.f, std::abs(s.height) * as.y * 0.5f - r);
        Vec3 axis = rot * Vec3(0, 1, 0);
        return {c, glm::abs(axis) * half + Vec3(r)};
    }
    }
    return {c, Vec3(0)};
}

// Binds the members, not the setters, so a write through these fields does not itself run
// shapeChanged().
void Collider::reflect(Reflect<Collider>& r) {
    r.field("isTrigger", &Collider::isTrigger_).field("friction", &Collider::friction_, atLeast(0));
}

void BoxCollider::setSize(Vec3 size) {
    size_ = size;
    shapeChanged();
}
void BoxCollider::setCenter(Vec3 center) {
    center_ = center;
    shapeChanged();
}
Collider::Shape BoxCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Box;
    s.center = center_;
    // Unscaled, like everything in Shape; bounds() applies the world scale itself.
    s.halfExtents = size_ * 0.5f;
    return s;
}
void BoxCollider::reflect(Reflect<BoxCollider>& r) {
    r.base<Collider>()
        .field("size", &BoxCollider::size_, above(0, kMaxColliderSize))
        .field("center", &BoxCollider::center_, kColliderCenter);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}
void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}
void CapsuleCollider::setCenter(Vec3 center) {
    center_ = center;
    shapeChanged();
}
Collider::Shape CapsuleCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Capsule;
    s.center = center_;
    s.radius = radius_;
    // The full height, caps included, which is why bounds() subtracts the radius from its half.
    s.height = height_;
    return s;
}
void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
    r.base<Collider>()
        .field("radius", &CapsuleCollider::radius_, above(0, kMaxColliderSize))
        .field("height", &CapsuleCollider::height_, above(0, kMaxColliderSize))
        .field("center", &CapsuleCollider::center_, kColliderCenter);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}
void SphereCollider::setCenter(Vec3 center) {
    center_ = center;
    shapeChanged();
}
Collider::Shape SphereCollider::shape() const {
    Shape s;
    s.kind = Shape::Kind::Sphere;
    s.center = center_;
    s.radius = radius_;
    return s;
}
void SphereCollider::reflect(Reflect<SphereCollider>& r) {
    r.base<Collider>()
        .field("radius", &SphereCollider::radius_, above(0, kMaxColliderSize))
        .field("center", &SphereCollider::center_, kColliderCenter);
}

SceneObject* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

// ---- Rigidbody ----

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), mass_(o.mass_), useGravity_(o.useGravity_), isKinematic_(o.isKinematic_),
      freezeX_(o.freezeX_), freezeY_(o.freezeY_), freezeZ_(o.freezeZ_) {}

Rigidbody::~Rigidbody() {
    if (proxy_.p)
        if (World* w = world())
            if (auto* pw = w->findSystem<PhysicsWorld>()) pw->impl_->removeBody(*this);
}

void Rigidbody::setMass(float mass) {
    if (mass_ == mass) return;
    mass_ = mass;
    Impl::bodyChanged(*this);
}
void Rigidbody::setUseGravity(bool on) {
    if (useGravity_ == on) return;
    useGravity_ = on;
    Impl::bodyChanged(*this);
}
void Rigidbody::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    isKinematic_ = on;
    Impl::bodyChanged(*this);
}
void Rigidbody::setFreezeRotation(bool x, bool y, bool z) {
    freezeX_ = x;
    freezeY_ = y;
    freezeZ_ = z;
    Impl::bodyChanged(*this);
}

// With a proxy, velocity_ is not consulted and may be out of date. body is dereferenced untested,
// so a proxy must own its btRigidBody before proxy_.p is set.
Vec3 Rigidbody::velocity() const { return proxy_.p ? vec(proxy_.p->body->getLinearVelocity()) : velocity_; }
void Rigidbody::setVelocity(Vec3 v) {
    if (proxy_.p)
        proxy_.p->body->setLinearVelocity(bt(v));
    else
        velocity_ = v;
}
Vec3 Rigidbody::angularVelocity() const {
    return proxy_.p ? vec(proxy_.p->body->getAngularVelocity()) : angularVelocity_;
}
void Rigidbody::setAngularVelocity(Vec3 w) {
    if (proxy_.p)
        proxy_.p->body->setAngularVelocity(bt(w));
    else
        angularVelocity_ = w;
}
void Rigidbody::addImpulse(Vec3 impulse) {
    // The mass test also keeps the division below from dividing by zero. An impulse of 10 on mass
    // 2 adds 5 to the velocity.
    if (isKinematic_ || mass_ <= 0) return;
    addVelocityChange(impulse / mass_);
}
void Rigidbody::addVelocityChange(Vec3 dv) {
    if (isKinematic_) return;
    setVelocity(velocity() + dv);
}
Vec3 Rigidbody::gravity() const {
    if (!useGravity_) return Vec3(0);
    World* w = world();
    auto* pw = w ? w->findSystem<PhysicsWorld>() : nullptr;
    // Falls back to standard gravity when there is no world or no PhysicsWorld in it, so callers
    // get a usable value before physics exists.
    return pw ? pw->gravity() : Vec3(0, -9.81f, 0);
}

void Rigidbody::onEnable() { PhysicsWorld::of(*world()).impl_->addBody(*this); }
void Rigidbody::onDisable() {
    if (!proxy_.p) return;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->removeBody(*this);
}

// Reports the first problem found. A negative mass is refused even for a kinematic body, while 0
// is accepted there.
std::vector<Component::ContentProblem> Rigidbody::contentProblems() const {
    if (mass_ < 0) return {{"mass", "a mass cannot be negative"}};
    // The physics would hold a moving body of mass 0 fixed in place.
    if (mass_ == 0 && !isKinematic_)
        return {{"mass", "a body that moves (not isKinematic) needs a mass above 0"}};
    return {};
}

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("freezeRotationX", &Rigidbody::freezeX_)
        .field("freezeRotationY", &Rigidbody::freezeY_)
        .field("freezeRotationZ", &Rigidbody::freezeZ_);
}

// These objects register their types by name during static initialization. Collider itself is not
// among them; its fields reach the concrete types through r.base<Collider>().
static Registration<Rigidbody> regRigidbody("Rigidbody");
static Registration<BoxCollider> regBox("BoxCollider");
static Registration<CapsuleCollider> regCapsule("CapsuleCollider");
static Registration<SphereCollider> regSphere("SphereCollider");

} // namespace eng
