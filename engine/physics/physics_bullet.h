#pragma once
// The Bullet side of PhysicsWorld: the proxies that mirror colliders and bodies, the dynamics
// world, contact and trigger reports, and the queries.
#include "engine/physics/physics.h"
#include "engine/physics/physics_geometry.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <optional>
#include <vector>

namespace eng::physics_detail {

// btCollisionObject::getUserIndex tells what its user pointer is.
enum ObjectKind : int { kOwnObject = 1, kBodyObject = 2 };

// Solid pairs closer than this count as touching; Bullet keeps points a little apart too.
constexpr float kTouchDistance = 0.01f;
// Hits this close to a ray's origin mean the ray started inside.
constexpr float kInsideDistance = 1e-4f;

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

struct Event {
    Ref<Collider> a, b;
    bool trigger;
    Vec3 point, normal;
};

struct Query {
    uint32_t mask;
    bool triggers;
    bool accepts(const ColliderProxy* p) const {
        return p && !p->dead && (triggers || !p->trigger) && ((mask >> (p->object->layer() & 31)) & 1u);
    }
};

struct Impl {
    PhysicsWorld& pw;
    World& world;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dyn;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<ColliderProxy*> followers; // colliders with their own object
    std::vector<ColliderProxy*> dirtyColliders;
    std::vector<BodyProxy*> dirtyBodies;
    std::vector<std::unique_ptr<btCollisionShape>> retired;
    bool dirty = false;
    size_t deadColliders = 0, deadBodies = 0;

    std::vector<Pair> pairs, nextPairs;
    std::vector<Event> events, delivering;
    std::vector<ColliderProxy*> found;
    std::vector<const btDbvtNode*> stack;

    Impl(PhysicsWorld& p, World& w);
    ~Impl();

    // ---- registration ----

    void queue(ColliderProxy* c);
    void queue(BodyProxy* b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void forgetPairs(uint64_t serial);
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);

    // ---- building ----

    std::unique_ptr<btCollisionShape> buildShape(const Collider::Shape& s, Vec3 scale);

    static Rigidbody* liveBodyAbove(SceneObject* o);
    void dropOwn(ColliderProxy* p);
    void detach(ColliderProxy* p);
    void place(ColliderProxy* p);
    void rebuild(BodyProxy* b);
    void flush();

    // ---- stepping ----

    void followTransforms();
    void followCollider(ColliderProxy* p);
    void writeBack();
    ColliderProxy* proxyOf(const btCollisionObject* obj, int index) const;
    void gatherPairs();
    static void bodyChanged(Rigidbody& rb);

    static bool live(Collider* c) { return c && c->proxy_.p && !c->proxy_.p->dead; }

    // Calls f on every enabled component of the collider's object and of its body's object.
    template <class F> void toReceivers(Collider& self, F&& f);
    void deliver();
    void step(float dt);

    // ---- queries ----

    bool prefilter(const btCollisionObject* o, const Query& q) const;

    // One broadphase pass over the query's box, then a yes/no test per candidate shape: no contact
    // points, no penetration depth.
    bool overlap(const QueryShape& qs, Query q, std::vector<Collider*>* out);

    // Calls f on every leaf whose box meets volume until f returns false; false if it stopped.
    template <class F> bool visitTree(const btDbvtNode* root, const btDbvtVolume& volume, F&& f);
    std::optional<RaycastHit> ray(Vec3 origin, Vec3 dir, float maxDistance, Query q, bool any);
};

} // namespace eng::physics_detail
