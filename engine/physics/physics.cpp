/*
 * Connects the scene's colliders and rigid bodies to a Bullet world and answers overlap and ray
 * queries on it. Enabled components get proxies; changes to them are queued and applied together
 * by flush(), colliders before bodies. A step flushes, copies scene placements into Bullet,
 * simulates, writes dynamic bodies back, gathers touching pairs and reports the new ones. Queries
 * flush first, so they see changed shapes, but mere movement of an object reaches Bullet through
 * followTransforms(), called by a step or by syncTransforms().
 */
#include "engine/physics/physics.h"

#include "engine/content/reflect.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace eng {

namespace physics_detail {

// btCollisionObject::getUserIndex tells what its user pointer is.
enum ObjectKind : int { kOwnObject = 1, kBodyObject = 2 };

// Solid pairs closer than this count as touching; Bullet keeps points a little apart too.
constexpr float kTouchDistance = 0.01f;
// Hits this close to a ray's origin mean the ray started inside.
constexpr float kInsideDistance = 1e-4f;
// Overlap queries count shapes this close as touching: rounding, not a margin.
constexpr float kTouchSlack = 1e-4f;

inline btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Quat takes w first and Bullet takes it last, so swapping the order here would silently give
// another rotation.
inline Quat quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform pose(Vec3 p, Quat q) { return btTransform(bt(q), bt(p)); }

// The physics side of one collider. A solid collider under a live body lends its shape to that
// body and has no collision object; static colliders and triggers have their own and are listed in
// Impl::followers. The proxy outlives the removal of its component until the next flush, because a
// body's shape may still refer to it.
struct ColliderProxy {
    Collider* collider = nullptr; // null once removed
    SceneObject* object = nullptr;
    uint64_t serial = 0;
    bool trigger = false;
    bool dead = false;
    bool queued = false;
    std::unique_ptr<btCollisionShape> shape;
    btTransform center = btTransform::getIdentity(); // shape frame in the object's unscaled frame
    BodyProxy* body = nullptr;                       // solid part of this body
    BodyProxy* follows = nullptr;                    // trigger carried by this body
    std::unique_ptr<btCollisionObject> own;          // static or trigger object
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
    Vec3 lastScale{1};             // the shape was built for this world scale
    size_t followIndex = SIZE_MAX; // in Impl::followers
};

// The physics side of one rigidbody. With a single solid collider the body uses that shape
// directly, and offset leads from the object's frame to the shape's. With several, a compound
// holds the child frames and offset is the identity. Scene pose times offset gives Bullet's pose,
// and offsetInv leads back.
struct BodyProxy {
    Rigidbody* rb = nullptr; // null once removed
    SceneObject* object = nullptr;
    bool dead = false;
    bool queued = false;
    bool inWorld = false;
    bool hasCollision = false;
    bool single = false; // the shape is one collider's own
    bool rotationFrozen = false;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btTransform offset = btTransform::getIdentity(); // body frame in the object's frame
    btTransform offsetInv = btTransform::getIdentity();
    std::vector<ColliderProxy*> solids;
    std::vector<ColliderProxy*> triggers;
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
};

// Two touching colliders, lower serial first, so that a pair compares equal whichever way round
// Bullet reports it. The sorted list of one step is compared with that of the next.
struct Pair {
    uint64_t a, b; // serials, a < b
    ColliderProxy* pa;
    ColliderProxy* pb;
    bool trigger;
    Vec3 point;
    Vec3 normal; // from b toward a
    bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    bool same(const Pair& o) const { return a == o.a && b == o.b; }
};

// A report waiting for delivery. Its Refs are resolved again at delivery, because a handler that
// runs earlier may remove one of the colliders.
struct Event {
    Ref<Collider> a, b;
    bool trigger;
    Vec3 point, normal;
};

struct Query {
    uint32_t mask;
    bool triggers;
    bool accepts(const ColliderProxy* p) const {
        // The layer is reduced to 0..31 because a wider shift of a 32-bit value is undefined.
        // Layer 3 passes when the mask contains 8.
        return p && !p->dead && (triggers || !p->trigger) && ((mask >> (p->object->layer() & 31)) & 1u);
    }
};

// ---- overlap tests ----
// Exact yes/no tests between a query shape (world aligned box, sphere, or capsule as a segment
// and a radius) and a collider's shape at its world placement. Touching counts.

struct QueryShape {
    enum class Kind { Box, Sphere, Capsule } kind;
    Vec3 a{0};         // box and sphere centre; capsule's first end
    Vec3 b{0};         // capsule's second end
    Vec3 half{0};      // box
    float radius = 0;  // sphere, capsule
    Vec3 lo{0}, hi{0}; // world box around it

    // Box and sphere put the centre in both a and b, so touches() can treat a sphere as a segment
    // of length zero. For a capsule, ends at y 0 and 2 with radius 0.5 give a world box from -0.5
    // to 2.5.
    static QueryShape box(Vec3 c, Vec3 h) { return {Kind::Box, c, c, h, 0, c - h, c + h}; }
    static QueryShape sphere(Vec3 c, float r) {
        return {Kind::Sphere, c, c, Vec3(0), r, c - Vec3(r), c + Vec3(r)};
    }
    static QueryShape capsule(Vec3 p0, Vec3 p1, float r) {
        return {Kind::Capsule, p0, p1, Vec3(0), r, glm::min(p0, p1) - Vec3(r), glm::max(p0, p1) + Vec3(r)};
    }
};

// Squared distance from the segment a..b to the box of half extents h centred at the origin. The
// distance along the segment is a quadratic between the points where it crosses a face plane, so
// each piece is minimised exactly.
float segmentBoxDistance2(Vec3 a, Vec3 b, Vec3 h) {
    Vec3 d = b - a;
    // Two ends and at most two face crossings on each of three axes: eight values fill the array
    // exactly.
    float ts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        // A segment parallel to these faces does not cross them, and dividing by d[i] would blow
        // up.
        if (std::abs(d[i]) < 1e-12f) continue;
        for (float side : {-h[i], h[i]}) {
            float t = (side - a[i]) / d[i];
            if (t > 0 && t < 1) ts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i) // a handful: insertion sort
        for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j)
            std::swap(ts[j], ts[j - 1]);
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k + 1 < n; ++k) {
        // No face plane is crossed inside a piece, so the midpoint shows on which side of the box
        // the whole piece lies on each axis. An axis on which it is between the faces adds nothing
        // to the distance.
        float t0 = ts[k], t1 = ts[k + 1], tm = (t0 + t1) * 0.5f;
        float qa = 0, qb = 0, qc = 0; // qa t^2 + qb t + qc
        for (int i = 0; i < 3; ++i) {
            float x = a[i] + tm * d[i];
            float e0;
            if (x > h[i])
                e0 = a[i] - h[i];
            else if (x < -h[i])
                e0 = a[i] + h[i];
            else
                continue;
            qa += d[i] * d[i];
            qb += 2 * e0 * d[i];
            qc += e0 * e0;
        }
        // The lowest point of the parabola, kept inside the piece; with qa 0 the distance is
        // constant. From (-2, 3, 0) to (2, 3, 0) with half extents of 1, the first piece has qa
        // 16, qb -8 and qc 5, so t is 0.25 and the squared distance 4.
        float t = qa > 0 ? std::clamp(-qb / (2 * qa), t0, t1) : t0;
        best = std::min(best, std::max(0.f, (qa * t + qb) * t + qc));
        if (best == 0) break;
    }
    return best;
}

float pointSegmentDistance2(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float dd = glm::dot(d, d);
    // Projects p onto the line and stays between the ends; a segment of length zero is just the
    // point a.
    float t = dd > 0 ? std::clamp(glm::dot(p - a, d) / dd, 0.f, 1.f) : 0.f;
    Vec3 e = a + d * t - p;
    return glm::dot(e, e);
}

// Closest points of two segments (the classic clamped solution).
float segmentSegmentDistance2(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2) {
    Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
    float s = 0, t = 0;
    constexpr float eps = 1e-12f;
    if (a <= eps && e <= eps) {
        // both points
    } else if (a <= eps) {
        t = std::clamp(f / e, 0.f, 1.f);
    } else {
        float c = glm::dot(d1, r);
        if (e <= eps) {
            s = std::clamp(-c / a, 0.f, 1.f);
        } else {
            float b = glm::dot(d1, d2), denom = a * e - b * b;
            // For nearly parallel segments denom vanishes next to a * e, and the division would be
            // unstable. Any s is then as good a start as another, so 0 is taken and t follows from
            // it.
            s = denom > eps * a * e ? std::clamp((b * f - c * e) / denom, 0.f, 1.f) : 0.f;
            t = (b * s + f) / e;
            // When t leaves the second segment it moves to the nearer end, and s must be solved
            // again for that end. From (0,0,0) to (4,0,0) against (1,1,0) to (1,3,0), t comes out
            // as -0.5 and becomes 0, s is 0.25 and the squared distance 1.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.f, 1.f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.f, 1.f);
            }
        }
    }
    Vec3 g = (p1 + d1 * s) - (p2 + d2 * t);
    return glm::dot(g, g);
}

// A world aligned box against a box of half extents hb placed at t (separating axes).
bool boxBox(Vec3 ca, Vec3 ha, const btTransform& t, Vec3 hb) {
    const btMatrix3x3& m = t.getBasis();
    Vec3 d = vec(t.getOrigin()) - ca;
    float R[3][3], AR[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            R[i][j] = m[i][j]; // world axis i on the box's axis j
            // The small addition matters when two edges are almost parallel: their cross product
            // is then close to zero, and rounding alone could appear to separate the boxes.
            AR[i][j] = std::abs(R[i][j]) + 1e-6f;
        }
    const float slack = kTouchSlack;
    // The boxes are apart if a gap shows on any of 15 axes: the three world axes here, then the
    // placed box's three, then the nine cross products of their edges. Unrotated boxes of half
    // size 1 with centres 2.5 apart on x fail at once, as 2.5 exceeds 2 plus the slack.
    for (int i = 0; i < 3; ++i)
        if (std::abs(d[i]) > ha[i] + hb[0] * AR[i][0] + hb[1] * AR[i][1] + hb[2] * AR[i][2] + slack)
            return false;
    for (int j = 0; j < 3; ++j) {
        float dj = d[0] * R[0][j] + d[1] * R[1][j] + d[2] * R[2][j];
        if (std::abs(dj) > ha[0] * AR[0][j] + ha[1] * AR[1][j] + ha[2] * AR[2][j] + hb[j] + slack)
            return false;
    }
    for (int i = 0; i < 3; ++i) {
        int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            float ra = ha[i1] * AR[i2][j] + ha[i2] * AR[i1][j];
            float rb = hb[j1] * AR[i][j2] + hb[j2] * AR[i][j1];
            float dist = d[i2] * R[i1][j] - d[i1] * R[i2][j];
            if (std::abs(dist) > ra + rb + slack) return false;
        }
    }
    return true;
}

// The shape as a segment (a point for a sphere) and a radius, when it is one.
bool asSegment(const btCollisionShape& s, const btTransform& t, Vec3& a, Vec3& b, float& r) {
    switch (s.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        a = b = vec(t.getOrigin());
        r = static_cast<const btSphereShape&>(s).getRadius();
        return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
        auto& c = static_cast<const btCapsuleShape&>(s);
        // The half height of a Bullet capsule leaves out the round caps, so a and b are the
        // centres of the caps.
        Vec3 axis = vec(t.getBasis().getColumn(c.getUpAxis())) * c.getHalfHeight();
        a = vec(t.getOrigin()) - axis;
        b = vec(t.getOrigin()) + axis;
        r = c.getRadius();
        return true;
    }
    default:
        return false;
    }
}

bool within(float distance2, float r) {
    // A touch is allowed to miss by the slack. Comparing squares saves the root, and the reach is
    // kept positive so that squaring cannot hide a negative radius.
    float reach = std::max(0.f, r) + kTouchSlack;
    return distance2 <= reach * reach;
}

// Anything else: Bullet's GJK distance, without penetration solving.
bool convexTouches(const QueryShape& q, const btCollisionShape& s, const btTransform& t) {
    if (!s.isConvex()) return false;
    std::unique_ptr<btConvexShape> qs;
    btTransform qt = btTransform::getIdentity();
    switch (q.kind) {
    case QueryShape::Kind::Box:
        qs = std::make_unique<btBoxShape>(bt(q.half));
        qs->setMargin(0);
        qt.setOrigin(bt(q.a));
        break;
    case QueryShape::Kind::Sphere:
        qs = std::make_unique<btSphereShape>(q.radius);
        qt.setOrigin(bt(q.a));
        break;
    case QueryShape::Kind::Capsule: {
        Vec3 d = q.b - q.a;
        float len = glm::length(d);
        qs = std::make_unique<btCapsuleShape>(q.radius, len);
        // Bullet's capsule lies along its local y with its middle at the origin, so it is moved to
        // the segment's midpoint and turned from y to the segment. A segment of almost no length
        // has no direction and stays unturned.
        qt = pose((q.a + q.b) * 0.5f, len > 1e-6f ? fromToRotation(Vec3(0, 1, 0), d) : kIdentity);
        break;
    }
    }
    btGjkEpaSolver2::sResults r;
    // A false result does not mean that the shapes are apart. Overlap is reported this way, and so
    // is a failed search, which is counted as a touch too.
    if (!btGjkEpaSolver2::Distance(qs.get(), qt, static_cast<const btConvexShape*>(&s), t, btVector3(1, 0, 0),
                                   r))
        return r.status == btGjkEpaSolver2::sResults::Penetrating ||
               r.status == btGjkEpaSolver2::sResults::GJK_Failed;
    return r.distance <= kTouchSlack;
}

// Picks a test by the kinds of the two shapes. Box against box uses separating axes; pairs with a
// round shape compare a point or segment distance with the radii; a collider that is neither box
// nor round goes to GJK.
bool touches(const QueryShape& q, const btCollisionShape& s, const btTransform& t) {
    Vec3 sa, sb;
    float sr;
    bool round = asSegment(s, t, sa, sb, sr);
    if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
        Vec3 h = vec(static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin());
        if (q.kind == QueryShape::Kind::Box) return boxBox(q.a, q.half, t, h);
        // The query's segment in the box's frame.
        Vec3 a = vec(t.invXform(bt(q.a))), b = vec(t.invXform(bt(q.b)));
        // Measured in the box's own frame, where it is aligned and centred. Rotation and
        // translation keep lengths, so the query's radius needs no conversion.
        return within(segmentBoxDistance2(a, b, h), q.radius);
    }
    if (!round) return convexTouches(q, s, t);
    // The roles are swapped here: the query box is aligned with the world, so subtracting its
    // centre is enough to bring the collider's segment into its frame.
    if (q.kind == QueryShape::Kind::Box) return within(segmentBoxDistance2(sa - q.a, sb - q.a, q.half), sr);
    if (q.kind == QueryShape::Kind::Sphere) return within(pointSegmentDistance2(q.a, sa, sb), q.radius + sr);
    // Equal ends mean a sphere collider, for which the point test suffices.
    if (sa == sb) return within(pointSegmentDistance2(sa, q.a, q.b), q.radius + sr);
    return within(segmentSegmentDistance2(q.a, q.b, sa, sb), q.radius + sr);
}

struct Impl {
    PhysicsWorld& pw;
    World& world;
    // The order of these members matters. They are destroyed from last to first, so the dynamics
    // world goes before the solver, broadphase, dispatcher and configuration that it points to.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;

    // Held through unique_ptr so that a proxy keeps its address while the vector grows:
    // components, Bullet's user pointers and the work lists below hold raw pointers to it.
    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<ColliderProxy*> followers; // colliders with their own object
    std::vector<ColliderProxy*> dirtyColliders;
    std::vector<BodyProxy*> dirtyBodies;
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    bool dirty = false;
    size_t deadColliders = 0, deadBodies = 0;

    // pairs is the sorted contact list of the last step, nextPairs the one being built. found and
    // stack are scratch storage reused by queries, so one query must not be started from inside
    // another's visitor.
    std::vector<Pair> pairs, nextPairs;
    std::vector<Event> events, delivering;
    std::vector<ColliderProxy*> found;
    std::vector<const btDbvtNode*> stack;

    Impl(PhysicsWorld& p, World& w) : pw(p), world(w) {
        config = std::make_unique<btDefaultCollisionConfiguration>();
        dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
        broadphase = std::make_unique<btDbvtBroadphase>();
        solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                        config.get());
        dyn->setGravity(bt(pw.gravity()));
        // We update the boxes of whatever we move; moving bodies are updated by the step.
        dyn->setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        // Objects leave the Bullet world while both still exist, since the proxies are freed
        // before the world is. Components that remain then lose their proxy pointer and act as
        // unregistered.
        for (auto& c : colliders)
            if (c->own) dyn->removeCollisionObject(c->own.get());
        for (auto& b : bodies)
            if (b->inWorld) dyn->removeRigidBody(b->body.get());
        for (auto& c : colliders)
            if (c->collider) c->collider->proxy_.p = nullptr;
        for (auto& b : bodies)
            if (b->rb) b->rb->proxy_.p = nullptr;
    }

    // ---- registration ----

    void queue(ColliderProxy* c) {
        // The queued flag keeps a proxy from being listed twice, so several changes between two
        // flushes cost one rebuild. flush() clears the flag when it takes up the proxy.
        dirty = true;
        if (!c->queued) {
            c->queued = true;
            dirtyColliders.push_back(c);
        }
    }
    void queue(BodyProxy* b) {
        dirty = true;
        if (!b->queued) {
            b->queued = true;
            dirtyBodies.push_back(b);
        }
    }

    void addCollider(Collider& c) {
        if (c.proxy_.p) return;
        auto p = std::make_unique<ColliderProxy>();
        p->collider = &c;
        p->object = &c.object();
        p->serial = c.serial();
        c.proxy_.p = p.get();
        // The shape is not built yet; place() reads the collider's fields and looks for a body at
        // the next flush, so the order in which components are enabled does not matter.
        queue(p.get());
        colliders.push_back(std::move(p));
    }

    void removeCollider(Collider& c) {
        ColliderProxy* p = c.proxy_.p;
        if (!p) return;
        c.proxy_.p = nullptr;
        p->collider = nullptr;
        // The proxy stays allocated until the flush and readers skip it by this flag, because a
        // body's shape may still lead to it.
        p->dead = true;
        ++deadColliders;
        // Gone from queries at once; a body sharing its shape lets go of it at the next flush.
        dropOwn(p);
        if (p->follows) {
            std::erase(p->follows->triggers, p);
            p->follows = nullptr;
        }
        if (p->body) queue(p->body);
        queue(p);
        // A collider keeps its serial when it is enabled again. If its old pairs stayed, a contact
        // found after that would pass for one already reported and bring no event.
        forgetPairs(p->serial);
    }

    void forgetPairs(uint64_t serial) {
        std::erase_if(pairs, [&](const Pair& q) { return q.a == serial || q.b == serial; });
    }

    void addBody(Rigidbody& rb) {
        if (rb.proxy_.p) return;
        auto b = std::make_unique<BodyProxy>();
        b->rb = &rb;
        b->object = &rb.object();
        // No motion state and no shape: placements are copied by followTransforms() and
        // writeBack(), and rebuild() supplies the shape.
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, nullptr);
        b->body = std::make_unique<btRigidBody>(info);
        b->body->setUserIndex(kBodyObject);
        b->body->setUserPointer(b.get());
        // From here on Bullet holds the velocities. The component's own fields serve while it is
        // unregistered, and removeBody() copies the values back, so motion survives disabling and
        // enabling.
        b->body->setLinearVelocity(bt(rb.velocity_));
        b->body->setAngularVelocity(bt(rb.angularVelocity_));
        // Keeps Bullet from putting the body to sleep, so a new velocity or a moved floor needs no
        // wake-up call.
        b->body->setActivationState(DISABLE_DEACTIVATION);
        rb.proxy_.p = b.get();
        queue(b.get());
        // Colliders below that were static now move with this body.
        for (Collider* c : rb.object().getComponentsInChildren<Collider>())
            if (c->proxy_.p) queue(c->proxy_.p);
        bodies.push_back(std::move(b));
    }

    void removeBody(Rigidbody& rb) {
        BodyProxy* b = rb.proxy_.p;
        if (!b) return;
        rb.velocity_ = vec(b->body->getLinearVelocity());
        rb.angularVelocity_ = vec(b->body->getAngularVelocity());
        rb.proxy_.p = nullptr;
        b->rb = nullptr;
        b->dead = true;
        ++deadBodies;
        if (b->inWorld) {
            dyn->removeRigidBody(b->body.get());
            b->inWorld = false;
        }
        // These colliders lose their body. The next flush detaches and places them again, under
        // the next live body further up if there is one, otherwise with an object of their own.
        // Queueing leaves both lists unchanged, so the loops may walk them.
        for (ColliderProxy* c : b->solids)
            queue(c);
        for (ColliderProxy* c : b->triggers)
            queue(c);
        queue(b);
    }

    // ---- building ----

    std::unique_ptr<btCollisionShape> buildShape(const Collider::Shape& s, Vec3 scale) {
        std::unique_ptr<btCollisionShape> out;
        switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            // place() passes the scale without its sign. The floor of 0.001 keeps a flat box from
            // having no thickness at all.
            Vec3 h = glm::max(glm::abs(s.halfExtents) * scale, Vec3(1e-3f));
            auto box = std::make_unique<btBoxShape>(bt(h));
            // The margin is a quarter of the thinnest half extent, up to 0.04, so that it stays
            // small beside a thin box: a half extent of 0.02 gets 0.005.
            box->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.25f));
            out = std::move(box);
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            // A capsule must stay round, so the larger of the x and z scales sets its radius, and
            // y stretches the full height. Radius 0.5 and height 2 at scale (1, 2, 3) give r 1.5
            // and h 4. Bullet wants the length between the caps, here 1; when none is left, a
            // sphere is built.
            float r = std::max(1e-3f, std::abs(s.radius) * std::max(scale.x, scale.z));
            float h = std::abs(s.height) * scale.y;
            if (h > 2 * r)
                out = std::make_unique<btCapsuleShape>(r, h - 2 * r);
            else
                out = std::make_unique<btSphereShape>(r);
            break;
        }
        case Collider::Shape::Kind::Sphere: {
            float r = std::max(1e-3f, std::abs(s.radius) * std::max({scale.x, scale.y, scale.z}));
            out = std::make_unique<btSphereShape>(r);
            break;
        }
        }
        return out;
    }

    // Starts at the object itself and climbs through its parents to the nearest registered
    // rigidbody. A disabled one has no proxy and is passed over, so its colliders can belong to a
    // body further up.
    static Rigidbody* liveBodyAbove(SceneObject* o) {
        for (; o; o = o->parent())
            for (auto& comp : o->components())
                if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                    if (rb->proxy_.p && !rb->proxy_.p->dead) return rb;
        return nullptr;
    }

    void dropOwn(ColliderProxy* p) {
        if (p->own) {
            // Bullet keeps a plain pointer to the object, so it must leave the world before it is
            // freed.
            dyn->removeCollisionObject(p->own.get());
            p->own.reset();
        }
        if (p->followIndex != SIZE_MAX) {
            // Removal without shifting: the last follower moves into the gap and takes over its
            // index. When p is itself the last one, it is assigned to its own slot, which is why
            // its index is reset after that.
            ColliderProxy* last = followers.back();
            followers[p->followIndex] = last;
            last->followIndex = p->followIndex;
            followers.pop_back();
            p->followIndex = SIZE_MAX;
        }
    }

    // Undoes what place() set up, so that the collider can be placed from scratch. A body that
    // loses a solid is queued, since its shape has to be put together again.
    void detach(ColliderProxy* p) {
        dropOwn(p);
        if (p->body) {
            std::erase(p->body->solids, p);
            queue(p->body);
            p->body = nullptr;
        }
        if (p->follows) {
            std::erase(p->follows->triggers, p);
            p->follows = nullptr;
        }
    }

    // Expects a detached, living collider. A solid under a live body joins that body's list and is
    // done; its pose is worked out in rebuild(). Anything else gets a collision object of its own,
    // and a trigger below a body is also listed there so that it moves along.
    void place(ColliderProxy* p) {
        Collider& c = *p->collider;
        SceneObject& o = *p->object;
        Collider::Shape s = c.shape();
        p->lastScale = o.transform().lossyScale();
        Vec3 scale = glm::abs(p->lastScale);
        // The body may still hold the old shape until it is rebuilt later in this flush.
        if (p->shape) retired.push_back(std::move(p->shape));
        p->shape = buildShape(s, scale);
        // Queries and contacts get from a Bullet shape back to the collider through this pointer,
        // which also works for the children of a compound.
        p->shape->setUserPointer(p);
        p->trigger = c.isTrigger();
        // The centre uses the signed scale while the size uses the absolute one: mirroring an
        // object moves an off-centre shape to the other side but cannot give it a negative size.
        p->center = btTransform(btQuaternion::getIdentity(), bt(s.center * o.transform().lossyScale()));
        Rigidbody* rb = liveBodyAbove(&o);
        if (rb && !p->trigger) {
            p->body = rb->proxy_.p;
            p->body->solids.push_back(p);
            queue(p->body);
            return;
        }
        auto obj = std::make_unique<btCollisionObject>();
        obj->setCollisionShape(p->shape.get());
        obj->setUserIndex(kOwnObject);
        obj->setUserPointer(p);
        obj->setFriction(c.friction());
        obj->setRestitution(0);
        // Remembered so that followCollider() can skip objects that have not moved.
        p->lastPos = o.transform().position();
        p->lastRot = o.transform().rotation();
        obj->setWorldTransform(pose(p->lastPos, p->lastRot) * p->center);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // A trigger produces contact points, which gatherPairs() needs, but pushes nothing.
        if (p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        obj->setCollisionFlags(flags);
        if (rb) {
            // A trigger carried by a body: it meets static colliders too.
            p->follows = rb->proxy_.p;
            p->follows->triggers.push_back(p);
            dyn->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter,
                                    btBroadphaseProxy::AllFilter);
        } else if (p->trigger) {
            // Static triggers meet moving and kinematic bodies, never other static things.
            obj->setActivationState(ISLAND_SLEEPING);
            dyn->addCollisionObject(obj.get(), btBroadphaseProxy::SensorTrigger,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                        btBroadphaseProxy::SensorTrigger);
        } else {
            obj->setActivationState(ISLAND_SLEEPING);
            dyn->addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        p->own = std::move(obj);
        p->followIndex = followers.size();
        followers.push_back(p);
    }

    void rebuild(BodyProxy* b) {
        btRigidBody* body = b->body.get();
        // The filter group is handed over when a body is added, so a body already in the world is
        // taken out and added again at the end with its new settings.
        if (b->inWorld) {
            dyn->removeRigidBody(body);
            b->inWorld = false;
        }
        if (b->dead) return;
        Rigidbody& rb = *b->rb;
        SceneObject& o = *b->object;
        std::erase_if(b->solids, [](ColliderProxy* c) { return c->dead; });
        // Sorted by serial, so the order of children in the compound does not depend on the order
        // in which the colliders were queued.
        std::sort(b->solids.begin(), b->solids.end(),
                  [](ColliderProxy* x, ColliderProxy* y) { return x->serial < y->serial; });

        Vec3 pos = o.transform().position();
        Quat rot = o.transform().rotation();
        btTransform objPose = pose(pos, rot);
        btTransform objInv = objPose.inverse();
        // Each collider's shape frame in the body object's frame.
        auto localFrame = [&](ColliderProxy* c) {
            // On the body's own object the shape's frame is already the wanted one. A child's is
            // taken through the world and back; scale plays no part, as it is already in the
            // shapes and centres.
            if (c->object == &o) return c->center;
            btTransform childPose =
                pose(c->object->transform().position(), c->object->transform().rotation());
            return objInv * childPose * c->center;
        };

        b->compound.reset();
        b->hasCollision = !b->solids.empty();
        b->single = b->solids.size() == 1;
        btCollisionShape* shape;
        float friction = 0.5f;
        // Bullet takes the origin of a body's frame as its centre of mass. With one collider that
        // is the shape's centre; with several, or none, it is the object's origin.
        if (b->single) {
            shape = b->solids[0]->shape.get();
            b->offset = localFrame(b->solids[0]);
            friction = b->solids[0]->collider->friction();
        } else {
            b->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->solids.size()));
            for (ColliderProxy* c : b->solids) {
                b->compound->addChildShape(localFrame(c), c->shape.get());
                // The smallest friction counts, starting from 0.5: colliders with 0.8 and 0.6 give
                // 0.5, while 0.8 and 0.2 give 0.2. A single collider uses its own value without
                // that cap.
                friction = std::min(friction, c->collider->friction());
            }
            if (b->solids.empty()) friction = 0;
            shape = b->compound.get();
            b->offset = btTransform::getIdentity();
        }
        b->offsetInv = b->offset.inverse();
        body->setCollisionShape(shape);
        body->setFriction(friction);
        body->setRestitution(0);

        int flags = body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        // Bullet reads mass 0 as a body that forces cannot move. That suits a kinematic body, but
        // a dynamic one with mass 0 would stop dead, hence the small minimum.
        float mass = rb.isKinematic() ? 0.f : std::max(1e-4f, rb.mass());
        btVector3 inertia(0, 0, 0);
        // Without a shape the inertia stays 0, which Bullet treats as a body that torque cannot
        // turn.
        if (!rb.isKinematic() && b->hasCollision) shape->calculateLocalInertia(mass, inertia);
        if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setCollisionFlags(flags);
        int bodyFlags = body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
        // The flag stops Bullet from giving the body the world's gravity, both when it is added
        // and when the world's gravity changes.
        body->setFlags(rb.useGravity() ? bodyFlags : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
        body->setMassProps(mass, inertia);
        // A factor of 0 takes away turning about that world axis.
        body->setAngularFactor(btVector3(rb.freezeRotationX() ? 0.f : 1.f, rb.freezeRotationY() ? 0.f : 1.f,
                                         rb.freezeRotationZ() ? 0.f : 1.f));
        b->rotationFrozen = rb.freezeRotationX() && rb.freezeRotationY() && rb.freezeRotationZ();
        body->setDamping(0, 0.05f);
        body->setCenterOfMassTransform(objPose * b->offset);
        // No made-up kinematic velocity from wherever the body was before.
        body->setInterpolationWorldTransform(objPose * b->offset);
        // The inertia in world space depends on the rotation just set, so it is worked out after
        // the transform.
        body->updateInertiaTensor();
        b->lastPos = pos;
        b->lastRot = rot;

        int group = 0, mask = 0;
        // Two objects are paired when each one's group is in the other's mask. Kinematic bodies
        // leave out static things and each other; a body without colliders keeps 0 for both and
        // meets nothing.
        if (b->hasCollision) {
            if (rb.isKinematic()) {
                group = btBroadphaseProxy::KinematicFilter;
                mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                       btBroadphaseProxy::KinematicFilter;
            } else {
                group = btBroadphaseProxy::DefaultFilter;
                mask = btBroadphaseProxy::AllFilter;
            }
        }
        dyn->addRigidBody(body, group, mask);
        // Bullet stores gravity multiplied by the mass, so this has to come after setMassProps and
        // be repeated when the mass changes.
        body->setGravity(rb.useGravity() ? bt(pw.gravity()) : btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
        b->inWorld = true;
    }

    void flush() {
        if (!dirty) return;
        dirty = false;
        // Colliders first (they may queue bodies), then bodies. Placing may queue more.
        for (size_t i = 0; i < dirtyColliders.size(); ++i) {
            ColliderProxy* p = dirtyColliders[i];
            p->queued = false;
            detach(p);
            if (!p->dead) place(p);
        }
        dirtyColliders.clear();
        for (size_t i = 0; i < dirtyBodies.size(); ++i) {
            BodyProxy* b = dirtyBodies[i];
            b->queued = false;
            rebuild(b);
        }
        dirtyBodies.clear();
        // Shapes of removed colliders are no longer used by any body.
        if (deadColliders) {
            std::erase_if(colliders, [](const std::unique_ptr<ColliderProxy>& c) { return c->dead; });
            deadColliders = 0;
        }
        if (deadBodies) {
            // removeBody() queued the colliders of these bodies and the loop above has detached
            // them, so no collider proxy still points at a body freed here.
            std::erase_if(bodies, [](const std::unique_ptr<BodyProxy>& b) { return b->dead; });
            deadBodies = 0;
        }
        // Bodies that used a replaced shape were queued by detach() and have been rebuilt by now,
        // so the old shapes can go.
        retired.clear();
    }

    // ---- stepping ----

    void followTransforms() {
        for (auto& bp : bodies) {
            BodyProxy* b = bp.get();
            if (!b->inWorld) continue;
            const Transform& t = b->object->transform();
            Vec3 pos = t.position();
            Quat rot = t.rotation();
            btRigidBody* body = b->body.get();
            if (body->isKinematicObject()) {
                // The step derives the kinematic velocity from the previous placement.
                body->setWorldTransform(pose(pos, rot) * b->offset);
                if (pos != b->lastPos || rot != b->lastRot) dyn->updateSingleAabb(body);
            } else if (pos != b->lastPos || rot != b->lastRot) {
                // A dynamic body is moved only if the scene object differs from what writeBack()
                // left there, that is, if other code moved it. Otherwise the simulated pose
                // stands, without rounding from a trip through the scene. The velocity is kept.
                body->setCenterOfMassTransform(pose(pos, rot) * b->offset);
                dyn->updateSingleAabb(body);
            }
            b->lastPos = pos;
            b->lastRot = rot;
        }
        // A static collider whose object was scaled (a level placed at its size) is rebuilt.
        for (ColliderProxy* p : followers)
            if (p->object->transform().lossyScale() != p->lastScale) queue(p);
        // The loop above just queues. Placing a collider reorders followers, so it has to wait
        // until that loop has ended.
        flush();
        for (ColliderProxy* p : followers)
            followCollider(p);
    }

    void followCollider(ColliderProxy* p) {
        const Transform& t = p->object->transform();
        Vec3 pos = t.position();
        Quat rot = t.rotation();
        // An exact comparison is enough, because unmoved transforms give the same numbers again.
        // It saves updating the broadphase for still objects.
        if (pos == p->lastPos && rot == p->lastRot) return;
        p->lastPos = pos;
        p->lastRot = rot;
        p->own->setWorldTransform(pose(pos, rot) * p->center);
        dyn->updateSingleAabb(p->own.get());
    }

    void writeBack() {
        for (auto& bp : bodies) {
            BodyProxy* b = bp.get();
            if (!b->inWorld || b->body->isStaticOrKinematicObject()) continue;
            // Bullet's pose is the object's pose times offset, so multiplying by the inverse on
            // the right leaves the object's pose.
            btTransform t = b->body->getWorldTransform() * b->offsetInv;
            Transform& tr = b->object->transform();
            tr.setPosition(vec(t.getOrigin()));
            // With three frozen axes the scene's rotation is left untouched, so it does not pick
            // up rounding from Bullet.
            if (!b->rotationFrozen) tr.setRotation(quat(t.getRotation()));
            // Read back from the transform and not taken from Bullet: setting a world pose under a
            // parent may round it, and the next followTransforms() would mistake the difference
            // for a move.
            b->lastPos = tr.position();
            b->lastRot = tr.rotation();
            for (ColliderProxy* p : b->triggers)
                followCollider(p);
        }
    }

    ColliderProxy* proxyOf(const btCollisionObject* obj, int index) const {
        const btCollisionShape* s = obj->getCollisionShape();
        if (!s) return nullptr;
        // A single shape carries its collider directly. A compound has no pointer of its own, so
        // the child index from the contact or ray picks the child; without a valid index the
        // answer is null.
        if (void* u = s->getUserPointer()) return static_cast<ColliderProxy*>(u);
        if (s->isCompound()) {
            auto* cs = static_cast<const btCompoundShape*>(s);
            if (index >= 0 && index < cs->getNumChildShapes())
                return static_cast<ColliderProxy*>(cs->getChildShape(index)->getUserPointer());
        }
        return nullptr;
    }

    void gatherPairs() {
        nextPairs.clear();
        int n = dispatcher->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
            int np = m->getNumContacts();
            // Bullet keeps a manifold for objects whose boxes merely overlap; without points the
            // shapes do not touch.
            if (np == 0) continue;
            // Distances are negative in penetration, so the smallest one is the deepest point, and
            // it stands for the whole contact.
            int best = 0;
            for (int j = 1; j < np; ++j)
                if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
            const btManifoldPoint& pt = m->getContactPoint(best);
            ColliderProxy* a = proxyOf(m->getBody0(), pt.m_index0);
            ColliderProxy* b = proxyOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b || a->dead || b->dead) continue;
            bool trigger = a->trigger || b->trigger;
            // Resting solids may hover slightly and still count up to 0.01 apart. A trigger gets
            // no such allowance: at 0.005 apart a solid pair is reported, a trigger pair is not.
            if (pt.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
            Vec3 point = (vec(pt.getPositionWorldOnA()) + vec(pt.getPositionWorldOnB())) * 0.5f;
            Vec3 normal = vec(pt.m_normalWorldOnB); // from body1 toward body0
            // Swapping the colliders must also turn the normal, which has to point from b toward
            // a.
            if (a->serial > b->serial) {
                std::swap(a, b);
                normal = -normal;
            }
            nextPairs.push_back({a->serial, b->serial, a, b, trigger, point, normal});
        }
        std::sort(nextPairs.begin(), nextPairs.end());
        // A pair found in several manifolds is kept once. unique() compares neighbours, so it
        // depends on the sort above.
        nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end(),
                                    [](const Pair& x, const Pair& y) { return x.same(y); }),
                        nextPairs.end());
        // New pairs since the last step become reports.
        size_t k = 0;
        for (const Pair& q : nextPairs) {
            // Both lists are sorted, so one walk finds the new pairs. With (1,2), (3,4) before and
            // (1,2), (2,5) now, the first is matched and skipped; for (2,5) k moves on to (3,4),
            // which differs, so it is reported.
            while (k < pairs.size() && pairs[k] < q)
                ++k;
            if (k < pairs.size() && pairs[k].same(q)) continue;
            events.push_back(
                {Ref<Collider>(q.pa->collider), Ref<Collider>(q.pb->collider), q.trigger, q.point, q.normal});
        }
        pairs.swap(nextPairs);
    }

    static void bodyChanged(Rigidbody& rb) {
        // An unregistered body needs nothing: its fields are read by rebuild() once it is enabled.
        if (!rb.proxy_.p) return;
        if (auto* pw = rb.world()->findSystem<PhysicsWorld>()) pw->impl_->queue(rb.proxy_.p);
    }

    static bool live(Collider* c) { return c && c->proxy_.p && !c->proxy_.p->dead; }

    // Calls f on every enabled component of the collider's object and of its body's object.
    template <class F> void toReceivers(Collider& self, F&& f) {
        SceneObject* first = &self.object();
        SceneObject* second = nullptr;
        if (ColliderProxy* p = self.proxy_.p) {
            BodyProxy* b = p->body ? p->body : p->follows;
            if (b && b->object != first) second = b->object;
        }
        // A handler may destroy either object or change its components. So the object is resolved
        // again and the list's size read again before each call. When f returns false, the second
        // object is skipped too.
        Ref<SceneObject> objs[2] = {Ref<SceneObject>(first), Ref<SceneObject>(second)};
        for (auto& r : objs) {
            for (size_t i = 0;; ++i) {
                SceneObject* o = r.get();
                if (!o || i >= o->components().size()) break;
                Component* comp = o->components()[i].get();
                if (comp->isActiveAndEnabled() && !f(*comp)) return;
            }
        }
    }

    void deliver() {
        if (events.empty()) return;
        // The list is taken out first, so events added while handlers run do not change the one
        // being walked.
        delivering.swap(events);
        for (Event& e : delivering) {
            Collider* a = e.a.get();
            Collider* b = e.b.get();
            // A handler of an earlier event may have disabled or destroyed one of the two; such a
            // pair is dropped.
            if (!live(a) || !live(b)) continue;
            if (e.trigger) {
                toReceivers(*a, [&](Component& c) {
                    Collider* other = e.b.get();
                    if (!live(other)) return false;
                    c.onTriggerEnter(*other);
                    return true;
                });
                // The receivers on a's side have run by now, so both colliders are checked again
                // before b's side is told.
                if (!live(e.a.get()) || !live(e.b.get())) continue;
                toReceivers(*e.b.get(), [&](Component& c) {
                    Collider* other = e.a.get();
                    if (!live(other)) return false;
                    c.onTriggerEnter(*other);
                    return true;
                });
            } else {
                toReceivers(*a, [&](Component& c) {
                    Collider* other = e.b.get();
                    if (!live(other)) return false;
                    c.onContactBegin(Contact{other, &other->object(), e.point, e.normal});
                    return true;
                });
                if (!live(e.a.get()) || !live(e.b.get())) continue;
                toReceivers(*e.b.get(), [&](Component& c) {
                    Collider* other = e.a.get();
                    if (!live(other)) return false;
                    // The stored normal points toward a, so b's receivers get it reversed. On both
                    // sides it points from the other collider toward the receiver's own.
                    c.onContactBegin(Contact{other, &other->object(), e.point, -e.normal});
                    return true;
                });
            }
        }
        delivering.clear();
    }

    void step(float dt) {
        flush();
        followTransforms();
        // With 0 substeps Bullet advances once by exactly dt, without collecting or interpolating
        // time; the caller has to supply an even step.
        dyn->stepSimulation(dt, 0, dt);
        writeBack();
        gatherPairs();
        // Handlers run last: the scene already shows the new placements, and Bullet's contact
        // lists are no longer being read, so a handler may add, move or remove things.
        deliver();
    }

    // ---- queries ----

    bool prefilter(const btCollisionObject* o, const Query& q) const {
        switch (o->getUserIndex()) {
        case kOwnObject:
            return q.accepts(static_cast<const ColliderProxy*>(o->getUserPointer()));
        case kBodyObject: {
            auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
            // A body with several colliders passes as a whole, since its children may differ in
            // layer; the caller then checks the child that was met. A single collider can be
            // judged here.
            if (!b->hasCollision) return false;
            return b->single ? q.accepts(b->solids[0]) : true;
        }
        default:
            return false;
        }
    }

    // One broadphase pass over the query's box, then a yes/no test per candidate shape: no contact
    // points, no penetration depth.
    bool overlap(const QueryShape& qs, Query q, std::vector<Collider*>* out) {
        flush();
        found.clear();
        btDbvtVolume volume = btDbvtVolume::FromMM(bt(qs.lo), bt(qs.hi));
        bool any = false;
        // The visitor returns true to go on and false to stop. Without an output list the first
        // touch settles the answer, so the search ends there.
        auto visit = [&](btBroadphaseProxy* proxy) {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!prefilter(o, q)) return true;
            const btCollisionShape* shape = o->getCollisionShape();
            if (shape->isCompound()) {
                auto* cs = static_cast<const btCompoundShape*>(shape);
                for (int i = 0; i < cs->getNumChildShapes(); ++i) {
                    const btCollisionShape* child = cs->getChildShape(i);
                    auto* p = static_cast<ColliderProxy*>(child->getUserPointer());
                    if (!q.accepts(p) ||
                        !touches(qs, *child, o->getWorldTransform() * cs->getChildTransform(i)))
                        continue;
                    any = true;
                    if (!out) return false;
                    found.push_back(p);
                }
                return true;
            }
            auto* p = static_cast<ColliderProxy*>(shape->getUserPointer());
            if (!q.accepts(p) || !touches(qs, *shape, o->getWorldTransform())) return true;
            any = true;
            if (!out) return false;
            found.push_back(p);
            return true;
        };
        auto* bp = static_cast<btDbvtBroadphase*>(broadphase.get());
        // Bullet's broadphase keeps two trees, one for objects that moved lately and one for
        // settled ones, so both have to be searched.
        for (btDbvt& set : bp->m_sets)
            if (!visitTree(set.m_root, volume, visit)) break;
        if (out) {
            // Ordered by serial, so results do not depend on the shape of the trees, and
            // duplicates become neighbours that unique() can remove.
            std::sort(found.begin(), found.end(),
                      [](ColliderProxy* x, ColliderProxy* y) { return x->serial < y->serial; });
            found.erase(std::unique(found.begin(), found.end()), found.end());
            out->reserve(found.size());
            for (ColliderProxy* p : found)
                out->push_back(p->collider);
        }
        return any;
    }

    // Calls f on every leaf whose box meets volume until f returns false; false if it stopped.
    template <class F> bool visitTree(const btDbvtNode* root, const btDbvtVolume& volume, F&& f) {
        if (!root) return true;
        stack.clear();
        stack.push_back(root);
        while (!stack.empty()) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            // A node whose box misses the volume is dropped with everything below it. The explicit
            // stack replaces recursion and keeps its storage between queries.
            if (!Intersect(n->volume, volume)) continue;
            if (n->isinternal()) {
                stack.push_back(n->childs[0]);
                stack.push_back(n->childs[1]);
            } else if (!f(static_cast<btBroadphaseProxy*>(n->data))) {
                return false;
            }
        }
        return true;
    }

    struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
        const Impl& impl;
        Query q;
        float length;
        bool stopAtFirst;
        ColliderProxy* hit = nullptr;
        RayCallback(const Impl& i, Query qq, const btVector3& from, const btVector3& to, float len,
                    bool first)
            : ClosestRayResultCallback(from, to), impl(i), q(qq), length(len), stopAtFirst(first) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return impl.prefilter(static_cast<const btCollisionObject*>(proxy->m_clientObject), q);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // For a compound Bullet reports the child's index in m_triangleIndex; a simple shape
            // has no such record, and -1 says so.
            int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ColliderProxy* p = impl.proxyOf(r.m_collisionObject, index);
            // Returning the present fraction ignores this hit without shortening the ray, so
            // colliders behind it can still be found.
            if (!q.accepts(p)) return m_closestHitFraction;
            // The fraction times the length is the distance: on a ray of length 100, a fraction of
            // 0.0000005 is 0.00005, below the limit, so a shape the ray starts in is passed over.
            if (r.m_hitFraction * length < kInsideDistance) return m_closestHitFraction;
            hit = p;
            btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
            // With the closest fraction at 0 nothing can be nearer, so the rest of the search has
            // no more to find.
            if (stopAtFirst) m_closestHitFraction = 0;
            return f;
        }
    };

    std::optional<RaycastHit> ray(Vec3 origin, Vec3 dir, float maxDistance, Query q, bool any) {
        float dl = glm::length(dir);
        // Written as a negated comparison so that a NaN distance is refused as well.
        if (dl < 1e-9f || !(maxDistance > 0) || q.mask == 0) return std::nullopt;
        flush();
        // An infinite distance would give an end point that cannot be computed with, so the ray is
        // cut at 1e6.
        maxDistance = std::min(maxDistance, 1e6f);
        Vec3 to = origin + dir / dl * maxDistance;
        RayCallback cb(*this, q, bt(origin), bt(to), maxDistance, any);
        dyn->rayTest(bt(origin), bt(to), cb);
        if (!cb.hit) return std::nullopt;
        RaycastHit h;
        h.collider = cb.hit->collider;
        // In the yes/no case the fraction was forced to 0 and says nothing about distance, so just
        // the collider is filled in.
        if (!any) {
            h.point = vec(cb.m_hitPointWorld);
            h.normal = glm::normalize(vec(cb.m_hitNormalWorld));
            h.distance = cb.m_closestHitFraction * maxDistance;
        }
        return h;
    }
};

} // namespace physics_detail

using namespace physics_detail;

namespace {
// Serials number colliders by creation, give pairs and results a repeatable order, and are atomic
// so that two threads cannot draw the same one.
std::atomic<uint64_t> nextSerial{1};

Vec3 scaled(Vec3 v, Vec3 s) { return v * s; }
} // namespace

// ---- Collider ----

Collider::Collider() : serial_(nextSerial++) {}
// A copy draws a new serial and does not take over the proxy. With a shared serial, gatherPairs()
// could not tell the two colliders apart.
Collider::Collider(const Collider& o)
    : Component(o), isTrigger_(o.isTrigger_), friction_(o.friction_), serial_(nextSerial++) {}

// The proxy is still set here if the collider was not disabled first. World and physics system are
// looked up with checks, as either may be absent by now.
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

void Collider::shapeChanged() {
    // Without a proxy there is nothing to refresh, since place() reads the current fields after
    // enabling. Otherwise the change waits for the next flush.
    if (!proxy_.p) return;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->queue(proxy_.p);
}

void Collider::onEnable() { PhysicsWorld::of(*world()).impl_->addCollider(*this); }

void Collider::onDisable() {
    if (!proxy_.p) return;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->removeCollider(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
    if (!proxy_.p) return nullptr;
    // The link to a body is made by place(), so pending placements are finished before it is read.
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->flush();
    if (!proxy_.p) return nullptr;
    BodyProxy* b = proxy_.p->body ? proxy_.p->body : proxy_.p->follows;
    return b ? b->rb : nullptr;
}

// Worked out from the scene transform and not from Bullet, so it follows an object at once and
// also answers for a disabled collider. The scale rules match buildShape(), apart from its minimum
// sizes.
Bounds Collider::bounds() const {
    const Transform& t = transform();
    Vec3 scale = t.lossyScale();
    Vec3 as = glm::abs(scale);
    Shape s = shape();
    Quat rot = t.rotation();
    Vec3 c = t.position() + rot * scaled(s.center, scale);
    switch (s.kind) {
    case Shape::Kind::Box:
        return rotatedBounds(c, rot, glm::abs(s.halfExtents) * as);
    case Shape::Kind::Sphere: {
        float r = std::abs(s.radius) * std::max({as.x, as.y, as.z});
        return {c, Vec3(r)};
    }
    case Shape::Kind::Capsule: {
        float r = std::abs(s.radius) * std::max(as.x, as.z);
        // Half the length between the cap centres: height 2 and radius 0.5 leave 0.5, so an
        // upright capsule reaches 0.5, 1 and 0.5 from its centre. A capsule shorter than its width
        // becomes a sphere.
        float half = std::max(0.f, std::abs(s.height) * as.y * 0.5f - r);
        Vec3 axis = rot * Vec3(0, 1, 0);
        return {c, glm::abs(axis) * half + Vec3(r)};
    }
    }
    return {c, Vec3(0)};
}

void Collider::reflect(Reflect<Collider>& r) {
    r.field("isTrigger", &Collider::isTrigger_).field("friction", &Collider::friction_);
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
    s.halfExtents = size_ * 0.5f;
    return s;
}
std::vector<Component::ContentProblem> BoxCollider::contentProblems() const {
    // Asking for values above 0 also catches NaN, which a test for values at or below 0 would let
    // through.
    if (size_.x > 0 && size_.y > 0 && size_.z > 0) return {};
    return {{"size", "a box collider's size must be above 0 on every axis"}};
}

void BoxCollider::reflect(Reflect<BoxCollider>& r) {
    r.base<Collider>().field("size", &BoxCollider::size_).field("center", &BoxCollider::center_);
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
    s.height = height_;
    return s;
}
std::vector<Component::ContentProblem> CapsuleCollider::contentProblems() const {
    std::vector<ContentProblem> out;
    if (!(radius_ > 0)) out.push_back({"radius", "a capsule's radius must be above 0"});
    if (!(height_ > 0)) out.push_back({"height", "a capsule's height must be above 0"});
    return out;
}

void CapsuleCollider::reflect(Reflect<CapsuleCollider>& r) {
    r.base<Collider>()
        .field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("center", &CapsuleCollider::center_);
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
std::vector<Component::ContentProblem> SphereCollider::contentProblems() const {
    if (radius_ > 0) return {};
    return {{"radius", "a sphere's radius must be above 0"}};
}

void SphereCollider::reflect(Reflect<SphereCollider>& r) {
    r.base<Collider>().field("radius", &SphereCollider::radius_).field("center", &SphereCollider::center_);
}

SceneObject* RaycastHit::object() const { return collider ? &collider->object() : nullptr; }

// ---- Rigidbody ----

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), mass_(o.mass_), useGravity_(o.useGravity_), isKinematic_(o.isKinematic_),
      freezeX_(o.freezeX_), freezeY_(o.freezeY_), freezeZ_(o.freezeZ_) {}

// As with colliders, this covers a body destroyed while still registered; the colliders it carried
// are queued to find a new place.
Rigidbody::~Rigidbody() {
    if (proxy_.p)
        if (World* w = world())
            if (auto* pw = w->findSystem<PhysicsWorld>()) pw->impl_->removeBody(*this);
}

void Rigidbody::setMass(float mass) {
    if (mass_ == mass) return;
    mass_ = mass;
    // Mass, gravity use, kinematic state and frozen axes are not passed to Bullet here. The body
    // is queued and rebuild() applies them together at the next flush.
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

// While registered, Bullet's value is the current one and velocity_ is out of date; unregistered,
// velocity_ is what addBody() will start from.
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
    // Rules out a division by zero. Otherwise an impulse of 10 on a mass of 2 adds a velocity of
    // 5.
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
    // Without a physics world the answer falls back to -9.81 on y.
    return pw ? pw->gravity() : Vec3(0, -9.81f, 0);
}

void Rigidbody::onEnable() { PhysicsWorld::of(*world()).impl_->addBody(*this); }
void Rigidbody::onDisable() {
    if (!proxy_.p) return;
    if (auto* pw = world()->findSystem<PhysicsWorld>()) pw->impl_->removeBody(*this);
}

std::vector<Component::ContentProblem> Rigidbody::contentProblems() const {
    if (mass_ >= 0) return {};
    return {{"mass", "a mass cannot be negative"}};
}

void Rigidbody::reflect(Reflect<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("freezeRotationX", &Rigidbody::freezeX_)
        .field("freezeRotationY", &Rigidbody::freezeY_)
        .field("freezeRotationZ", &Rigidbody::freezeZ_);
}

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(World& world) : System(world), impl_(std::make_unique<Impl>(*this, world)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->dyn->setGravity(bt(g));
    // Bodies already in the world carry their own copy of gravity. Those that do not use gravity
    // keep theirs, and a removed body has no component to ask.
    for (auto& b : impl_->bodies)
        if (b->rb && b->rb->useGravity()) b->body->setGravity(bt(g));
}

float PhysicsWorld::stepDuration() const { return world().time().fixedDeltaTime; }

void PhysicsWorld::physicsStep(float dt) { impl_->step(dt); }

void PhysicsWorld::syncTransforms() {
    // Lets queries see objects that moved since the last step, without simulating or reporting
    // contacts.
    impl_->flush();
    impl_->followTransforms();
}

namespace {
QueryShape queryBox(Vec3 center, Vec3 halfExtents) {
    // A zero size is raised to 0.0001, so such a query acts as a tiny shape, and a negative half
    // extent counts by its absolute value.
    return QueryShape::box(center, glm::max(glm::abs(halfExtents), Vec3(1e-4f)));
}
QueryShape querySphere(Vec3 center, float radius) {
    return QueryShape::sphere(center, std::max(1e-4f, radius));
}
QueryShape queryCapsule(Vec3 p0, Vec3 p1, float radius) {
    return QueryShape::capsule(p0, p1, std::max(1e-4f, radius));
}
} // namespace

std::vector<Collider*> PhysicsWorld::overlapBox(Vec3 center, Vec3 halfExtents, uint32_t mask,
                                                QueryTriggers t) {
    std::vector<Collider*> out;
    // An empty mask can match nothing, so the flush and the search are spared.
    if (mask) impl_->overlap(queryBox(center, halfExtents), {mask, t == QueryTriggers::Include}, &out);
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, uint32_t mask,
                                                   QueryTriggers t) {
    std::vector<Collider*> out;
    if (mask) impl_->overlap(querySphere(center, radius), {mask, t == QueryTriggers::Include}, &out);
    return out;
}

std::vector<Collider*> PhysicsWorld::overlapCapsule(Vec3 p0, Vec3 p1, float radius, uint32_t mask,
                                                    QueryTriggers t) {
    std::vector<Collider*> out;
    if (mask) impl_->overlap(queryCapsule(p0, p1, radius), {mask, t == QueryTriggers::Include}, &out);
    return out;
}

bool PhysicsWorld::checkBox(Vec3 center, Vec3 halfExtents, uint32_t mask, QueryTriggers t) {
    // Passing no output list makes the search stop at the first touch, which makes this cheaper
    // than the list queries.
    return mask &&
           impl_->overlap(queryBox(center, halfExtents), {mask, t == QueryTriggers::Include}, nullptr);
}

bool PhysicsWorld::checkSphere(Vec3 center, float radius, uint32_t mask, QueryTriggers t) {
    return mask && impl_->overlap(querySphere(center, radius), {mask, t == QueryTriggers::Include}, nullptr);
}

bool PhysicsWorld::checkCapsule(Vec3 p0, Vec3 p1, float radius, uint32_t mask, QueryTriggers t) {
    return mask && impl_->overlap(queryCapsule(p0, p1, radius), {mask, t == QueryTriggers::Include}, nullptr);
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                                                QueryTriggers t) {
    return impl_->ray(origin, direction, maxDistance, {mask, t == QueryTriggers::Include}, false);
}

bool PhysicsWorld::raycastAny(Vec3 origin, Vec3 direction, float maxDistance, uint32_t mask,
                              QueryTriggers t) {
    return impl_->ray(origin, direction, maxDistance, {mask, t == QueryTriggers::Include}, true).has_value();
}

size_t PhysicsWorld::colliderCount() const {
    // Removed colliders stay in the list until a flush, so counting without one would include
    // them.
    impl_->flush();
    return impl_->colliders.size();
}

size_t PhysicsWorld::bodyCount() const {
    impl_->flush();
    return impl_->bodies.size();
}

static Registration<Rigidbody> regRigidbody("Rigidbody");
static Registration<BoxCollider> regBox("BoxCollider");
static Registration<CapsuleCollider> regCapsule("CapsuleCollider");
static Registration<SphereCollider> regSphere("SphereCollider");

} // namespace eng
