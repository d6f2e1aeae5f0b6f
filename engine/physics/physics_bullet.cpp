/*
 * Runs rigid body physics on Bullet behind PhysicsWorld. Components register proxies through
 * addCollider and addBody, and later changes only queue those proxies; flush then rebuilds shapes,
 * collision objects and bodies in one go, colliders before bodies. A step flushes, copies
 * code-made moves from transforms into Bullet, simulates, writes placements back, compares the
 * touching pairs with those of the last step and delivers the new ones as reports. Queries flush
 * too, then walk the broadphase trees themselves with exact shape tests. Proxies, the tree stack
 * and the result list are shared state, so the order of these phases matters.
 */
#include "engine/physics/physics_bullet.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/trace.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace physics_detail {

Impl::Impl(PhysicsWorld& p, World& w) : pw(p), world(w) {
    // Bullet's default pools (4,096 contact manifolds and algorithms) are 4 MB written through at
    // once; a level keeps a few dozen contacts. Past the pool Bullet allocates as it goes.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config = std::make_unique<btDefaultCollisionConfiguration>(info);
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    // The Bullet world keeps raw pointers to these four objects, so they must outlive it.
    dyn = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(),
                                                    config.get());
    dyn->setGravity(bt(pw.gravity()));
    // We update the boxes of whatever we move; moving bodies are updated by the step.
    dyn->setForceUpdateAllAabbs(false);
}

// Objects leave the Bullet world while their shapes still exist. Components can outlive the
// simulation, so their slots are cleared rather than left pointing at freed proxies.
Impl::~Impl() {
    for (auto& c : colliders)
        if (c->own) dyn->removeCollisionObject(c->own.get());
    for (auto& b : bodies)
        if (b->inWorld) dyn->removeRigidBody(b->body.get());
    for (auto& c : colliders)
        if (c->collider) c->collider->proxy_.p = nullptr;
    for (auto& b : bodies)
        if (b->rb) b->rb->proxy_.p = nullptr;
}

// The queued flag keeps a proxy in the list once, however many setters ran since the last flush.
// flush clears the flag as it takes the proxy up.
void Impl::queue(ColliderProxy* c) {
    dirty = true;
    if (!c->queued) {
        c->queued = true;
        dirtyColliders.push_back(c);
    }
}

void Impl::queue(BodyProxy* b) {
    dirty = true;
    if (!b->queued) {
        b->queued = true;
        dirtyBodies.push_back(b);
    }
}

// Only registers the collider; its shape and collision object are built by place at the next
// flush. Raw pointers to the proxy stay valid when the vector grows, because only the unique_ptrs
// move.
void Impl::addCollider(Collider& c) {
    if (c.proxy_.p) return;
    auto p = std::make_unique<ColliderProxy>();
    p->collider = &c;
    p->object = &c.object();
    p->serial = c.serial();
    c.proxy_.p = p.get();
    queue(p.get());
    colliders.push_back(std::move(p));
}

// Removal happens in two stages. The link to the component is cut now, but the proxy and its shape
// live on until flush, since a body's collision shape may still point at them.
void Impl::removeCollider(Collider& c) {
    ColliderProxy* p = c.proxy_.p;
    if (!p) return;
    c.proxy_.p = nullptr;
    p->collider = nullptr;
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
    // The serial belongs to the component and survives disabling. If the old pairs stayed, a
    // collider disabled and enabled again between two steps would look as if it had never left,
    // and no new report would come.
    forgetPairs(p->serial);
}

// Erasing keeps the remaining pairs in order, which the merge in gatherPairs depends on.
void Impl::forgetPairs(uint64_t serial) {
    std::erase_if(pairs, [&](const Pair& q) { return q.a == serial || q.b == serial; });
}

// Creates the Bullet body without shape or motion state: rebuild supplies the shape, mass and
// flags at the next flush, and followTransforms and writeBack carry placements instead of a motion
// state. Velocities set before this point are taken from the component.
void Impl::addBody(Rigidbody& rb) {
    if (rb.proxy_.p) return;
    auto b = std::make_unique<BodyProxy>();
    b->rb = &rb;
    b->object = &rb.object();
    btRigidBody::btRigidBodyConstructionInfo info(rb.mass(), nullptr, nullptr);
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kBodyObject);
    b->body->setUserPointer(b.get());
    b->body->setLinearVelocity(bt(rb.velocity_));
    b->body->setAngularVelocity(bt(rb.angularVelocity_));
    b->body->setActivationState(DISABLE_DEACTIVATION);
    rb.proxy_.p = b.get();
    queue(b.get());
    // Colliders below that were static now move with this body.
    for (Collider* c : rb.object().getComponentsInChildren<Collider>())
        if (c->proxy_.p) queue(c->proxy_.p);
    bodies.push_back(std::move(b));
}

// Velocities go back to the component, so a body disabled while moving at (3, 0, 0) starts again
// at (3, 0, 0) when addBody next runs. The proxy is freed by flush, after its colliders have let
// go of it.
void Impl::removeBody(Rigidbody& rb) {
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
    // At the next flush these colliders join the next live body above them, or become static if
    // there is none.
    for (ColliderProxy* c : b->solids)
        queue(c);
    for (ColliderProxy* c : b->triggers)
        queue(c);
    queue(b);
}

// Expects a non-negative scale; place passes absolute values. The 0.001 floors keep flat or
// zero-scaled colliders from becoming degenerate shapes.
std::unique_ptr<btCollisionShape> Impl::buildShape(const Collider::Shape& s, Vec3 scale) {
    std::unique_ptr<btCollisionShape> out;
    switch (s.kind) {
    case Collider::Shape::Kind::Box: {
        Vec3 h = glm::max(glm::abs(s.halfExtents) * scale, Vec3(1e-3f));
        auto box = std::make_unique<btBoxShape>(bt(h));
        // The margin must stay well below the box's thinnest side. Half extents of 0.5 give
        // min(0.04, 0.125) = 0.04, while a plate with a half thickness of 0.02 gets 0.005. Bullet
        // takes the margin out of the inner box, so the outer size does not change.
        box->setMargin(std::min(0.04f, std::min({h.x, h.y, h.z}) * 0.25f));
        out = std::move(box);
        break;
    }
    case Collider::Shape::Kind::Capsule: {
        // A capsule has one radius, so the larger of the x and z scales decides it, while y scales
        // the height alone.
        float r = std::max(1e-3f, std::abs(s.radius) * std::max(scale.x, scale.z));
        float h = std::abs(s.height) * scale.y;
        // Bullet wants the distance between the cap centres, not the whole height: radius 0.5 and
        // height 2 give 1. With a y scale of 0.5 the height is 1, no more than both caps together,
        // and a sphere is built instead.
        if (h > 2 * r)
            out = std::make_unique<btCapsuleShape>(r, h - 2 * r);
        else
            out = std::make_unique<btSphereShape>(r);
        break;
    }
    case Collider::Shape::Kind::Sphere: {
        // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale
        // (1, 3, 2) becomes 1.5.
        float r = std::max(1e-3f, std::abs(s.radius) * std::max({scale.x, scale.y, scale.z}));
        out = std::make_unique<btSphereShape>(r);
        break;
    }
    }
    return out;
}

// Searches from the object itself upward, so the nearest body wins. A Rigidbody without a live
// proxy is passed over, and the search goes on above it.
Rigidbody* Impl::liveBodyAbove(SceneObject* o) {
    for (; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()))
                if (rb->proxy_.p && !rb->proxy_.p->dead) return rb;
    return nullptr;
}

void Impl::dropOwn(ColliderProxy* p) {
    if (p->own) {
        dyn->removeCollisionObject(p->own.get());
        p->own.reset();
    }
    // Removes from followers in constant time by moving the last entry into the gap: taking A out
    // of [A, B, C] leaves [C, B]. The index of p is reset last, because p may itself be the last
    // entry.
    if (p->followIndex != SIZE_MAX) {
        ColliderProxy* last = followers.back();
        followers[p->followIndex] = last;
        last->followIndex = p->followIndex;
        followers.pop_back();
        p->followIndex = SIZE_MAX;
    }
}

// Undoes every tie that place makes, so a proxy can be placed again from a clean state. The body
// is queued because its shape still contains this collider.
void Impl::detach(ColliderProxy* p) {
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

// Builds the shape and gives the collider one of three roles: part of a body's shape, a trigger
// carried by a body, or a static object. Needs a proxy that detach has just released, with a live
// component.
void Impl::place(ColliderProxy* p) {
    Collider& c = *p->collider;
    SceneObject& o = *p->object;
    Collider::Shape s = c.shape();
    p->lastScale = o.transform().lossyScale();
    Vec3 scale = glm::abs(p->lastScale);
    // The body may still hold the old shape until it is rebuilt later in this flush.
    if (p->shape) retired.push_back(std::move(p->shape));
    p->shape = buildShape(s, scale);
    // proxyOf and the queries get from a Bullet shape back to its collider through this pointer.
    p->shape->setUserPointer(p);
    p->trigger = c.isTrigger();
    // The offset uses the signed scale although the size uses the absolute one, so mirroring moves
    // the shape to the other side: centre (1, 0, 0) at scale (-2, 1, 1) lands at (-2, 0, 0).
    p->center = btTransform(btQuaternion::getIdentity(), bt(s.center * o.transform().lossyScale()));
    Rigidbody* rb = liveBodyAbove(&o);
    // Only solid colliders join the body's shape. Contact response is switched off per collision
    // object, not per child shape, so a trigger needs an object of its own.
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
    p->lastPos = o.transform().position();
    p->lastRot = o.transform().rotation();
    obj->setWorldTransform(pose(p->lastPos, p->lastRot) * p->center);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (p->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Carried triggers are flagged static as well: the solver never moves them, followCollider
    // does.
    obj->setCollisionFlags(flags);
    if (rb) {
        // A trigger carried by a body: it meets static colliders too.
        p->follows = rb->proxy_.p;
        p->follows->triggers.push_back(p);
        // Left active, unlike the static objects below: Bullet skips a pair when both sides are
        // inactive, and this trigger has to be tested against sleeping static colliders.
        dyn->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    } else if (p->trigger) {
        // Static triggers meet moving and kinematic bodies, never other static things.
        obj->setActivationState(ISLAND_SLEEPING);
        dyn->addCollisionObject(obj.get(), btBroadphaseProxy::SensorTrigger,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                    btBroadphaseProxy::SensorTrigger);
    } else {
        // Asleep, a static collider costs no box update per step; a pair is still tested when its
        // other side is active.
        obj->setActivationState(ISLAND_SLEEPING);
        dyn->addCollisionObject(obj.get(), btBroadphaseProxy::StaticFilter,
                                btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    }
    p->own = std::move(obj);
    p->followIndex = followers.size();
    followers.push_back(p);
}

// Takes the body out of the world, rebuilds it from its solids and settings, and adds it again,
// since Bullet reads the filter group and mask on adding. Velocities are not touched. A dead body
// is only taken out.
void Impl::rebuild(BodyProxy* b) {
    btRigidBody* body = b->body.get();
    if (b->inWorld) {
        dyn->removeRigidBody(body);
        b->inWorld = false;
    }
    if (b->dead) return;
    Rigidbody& rb = *b->rb;
    SceneObject& o = *b->object;
    std::erase_if(b->solids, [](ColliderProxy* c) { return c->dead; });
    // Sorting makes the order of child shapes independent of the order in which colliders were
    // queued.
    std::sort(b->solids.begin(), b->solids.end(),
              [](ColliderProxy* x, ColliderProxy* y) { return x->serial < y->serial; });

    Vec3 pos = o.transform().position();
    Quat rot = o.transform().rotation();
    btTransform objPose = pose(pos, rot);
    btTransform objInv = objPose.inverse();
    // Each collider's shape frame in the body object's frame.
    auto localFrame = [&](ColliderProxy* c) {
        if (c->object == &o) return c->center;
        btTransform childPose = pose(c->object->transform().position(), c->object->transform().rotation());
        // Brings the collider into the body object's frame: with no rotation, a body at x = 10 and
        // a child at x = 12 give an offset of 2.
        return objInv * childPose * c->center;
    };

    b->compound.reset();
    b->hasCollision = !b->solids.empty();
    b->single = b->solids.size() == 1;
    btCollisionShape* shape;
    float friction = 0.5f;
    // One collider is used directly, without a compound around it, and the body's origin then sits
    // at that shape's centre. For a capsule centred at (0, 1, 0) on an object at height 0, Bullet
    // holds the body at height 1, and writeBack applies offsetInv to get 0 again. With several
    // colliders or none, the origin is the object's own.
    if (b->single) {
        shape = b->solids[0]->shape.get();
        b->offset = localFrame(b->solids[0]);
        friction = b->solids[0]->collider->friction();
    } else {
        b->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b->solids.size()));
        for (ColliderProxy* c : b->solids) {
            b->compound->addChildShape(localFrame(c), c->shape.get());
            // Bullet holds one friction per collision object, so the colliders share the smallest
            // value: 0.4 and 0 give 0, and the body slides.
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
    // Bullet treats mass 0 as immovable. That suits kinematic bodies, but a moving body needs the
    // small floor or it would turn static.
    float mass = rb.isKinematic() ? 0.f : std::max(1e-4f, rb.mass());
    btVector3 inertia(0, 0, 0);
    // An empty compound has no usable extent to compute inertia from. The zero left here makes
    // Bullet give the body no angular response to torque.
    if (!rb.isKinematic() && b->hasCollision) shape->calculateLocalInertia(mass, inertia);
    if (rb.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    int bodyFlags = body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    // Without this flag Bullet would hand the world's gravity to the body when it is added and
    // whenever the world's gravity is set.
    body->setFlags(rb.useGravity() ? bodyFlags : bodyFlags | BT_DISABLE_WORLD_GRAVITY);
    body->setMassProps(mass, inertia);
    body->setAngularFactor(btVector3(rb.freezeRotationX() ? 0.f : 1.f, rb.freezeRotationY() ? 0.f : 1.f,
                                     rb.freezeRotationZ() ? 0.f : 1.f));
    b->rotationFrozen = rb.freezeRotationX() && rb.freezeRotationY() && rb.freezeRotationZ();
    body->setDamping(0, 0.05f);
    body->setCenterOfMassTransform(objPose * b->offset);
    // No made-up kinematic velocity from wherever the body was before.
    body->setInterpolationWorldTransform(objPose * b->offset);
    body->updateInertiaTensor();
    // Recording the placement keeps followTransforms from taking it for a move made by code.
    b->lastPos = pos;
    b->lastRot = rot;

    // A body without solid colliders still moves by velocity and gravity, but group and mask 0 let
    // it pair with nothing.
    int group = 0, mask = 0;
    if (b->hasCollision) {
        if (rb.isKinematic()) {
            // Kinematic bodies skip static colliders and one another, as neither side could be
            // pushed. They still meet moving bodies and triggers.
            group = btBroadphaseProxy::KinematicFilter;
            mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                   btBroadphaseProxy::KinematicFilter;
        } else {
            group = btBroadphaseProxy::DefaultFilter;
            mask = btBroadphaseProxy::AllFilter;
        }
    }
    dyn->addRigidBody(body, group, mask);
    body->setGravity(rb.useGravity() ? bt(pw.gravity()) : btVector3(0, 0, 0));
    body->setActivationState(DISABLE_DEACTIVATION);
    b->inWorld = true;
}

// Applies queued changes. The loops go by index because the lists may grow while they run, which
// would invalidate iterators.
void Impl::flush() {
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
        // Dead proxies can be freed only here: until both loops are done, colliders and bodies may
        // still refer to one another.
        std::erase_if(colliders, [](const std::unique_ptr<ColliderProxy>& c) { return c->dead; });
        deadColliders = 0;
    }
    if (deadBodies) {
        std::erase_if(bodies, [](const std::unique_ptr<BodyProxy>& b) { return b->dead; });
        deadBodies = 0;
    }
    // By now the rebuilt bodies point at the new shapes, so the replaced ones can go.
    retired.clear();
}

// Finds moves made by code by comparing each transform with the placement last recorded. The
// comparison is exact, so a transform nobody touched never teleports its body.
void Impl::followTransforms() {
    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld) continue;
        const Transform& t = b->object->transform();
        Vec3 pos = t.position();
        Quat rot = t.rotation();
        btRigidBody* body = b->body.get();
        // A kinematic body gets its transform each time, and Bullet turns the change since the
        // last step into a velocity: 0.1 units in a 0.02 s step is 5 units/s, which is what pushes
        // other bodies.
        if (body->isKinematicObject()) {
            // The step derives the kinematic velocity from the previous placement.
            body->setWorldTransform(pose(pos, rot) * b->offset);
            if (pos != b->lastPos || rot != b->lastRot) dyn->updateSingleAabb(body);
        } else if (pos != b->lastPos || rot != b->lastRot) {
            body->setCenterOfMassTransform(pose(pos, rot) * b->offset);
            // The queries search by these boxes, so a stale one would hide the body at its new
            // place.
            dyn->updateSingleAabb(body);
        }
        b->lastPos = pos;
        b->lastRot = rot;
    }
    // A static collider whose object was scaled (a level placed at its size) is rebuilt.
    for (ColliderProxy* p : followers)
        if (p->object->transform().lossyScale() != p->lastScale) queue(p);
    // Rebuilding reorders followers, so it must wait until the loop above has ended.
    flush();
    for (ColliderProxy* p : followers)
        followCollider(p);
}

// Moves a static collider or a carried trigger to its object's placement. Needs an own collision
// object, which every proxy in followers and in a body's triggers has after a flush.
void Impl::followCollider(ColliderProxy* p) {
    const Transform& t = p->object->transform();
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    if (pos == p->lastPos && rot == p->lastRot) return;
    p->lastPos = pos;
    p->lastRot = rot;
    p->own->setWorldTransform(pose(pos, rot) * p->center);
    dyn->updateSingleAabb(p->own.get());
}

// Copies simulated placements to the transforms of moving bodies, taking the shape offset out
// again. Kinematic bodies are left out because their transforms are the source.
void Impl::writeBack() {
    for (auto& bp : bodies) {
        BodyProxy* b = bp.get();
        if (!b->inWorld || b->body->isStaticOrKinematicObject()) continue;
        btTransform t = b->body->getWorldTransform() * b->offsetInv;
        Transform& tr = b->object->transform();
        tr.setPosition(vec(t.getOrigin()));
        // With all three axes locked the transform keeps its exact rotation, free of rounding from
        // the trip through Bullet.
        if (!b->rotationFrozen) tr.setRotation(quat(t.getRotation()));
        // Read back from the transform instead of reusing t: setting and reading a world placement
        // can round differently, and followTransforms would take the difference for a move by
        // code.
        b->lastPos = tr.position();
        b->lastRot = tr.rotation();
        for (ColliderProxy* p : b->triggers)
            followCollider(p);
    }
}

// A single shape carries its proxy directly. A compound has no user pointer of its own, so the
// child index stored in the contact point selects the collider; an index out of range gives null.
ColliderProxy* Impl::proxyOf(const btCollisionObject* obj, int index) const {
    const btCollisionShape* s = obj->getCollisionShape();
    if (!s) return nullptr;
    if (void* u = s->getUserPointer()) return static_cast<ColliderProxy*>(u);
    if (s->isCompound()) {
        auto* cs = static_cast<const btCompoundShape*>(s);
        if (index >= 0 && index < cs->getNumChildShapes())
            return static_cast<ColliderProxy*>(cs->getChildShape(index)->getUserPointer());
    }
    return nullptr;
}

// Reduces each Bullet manifold to its deepest point, orders the pairs and turns those absent after
// the last step into events. A pair that stays in touch is therefore reported once.
void Impl::gatherPairs() {
    nextPairs.clear();
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = m->getNumContacts();
        if (np == 0) continue;
        int best = 0;
        // Distance is negative when shapes overlap, so the smallest is the deepest: -0.02 wins
        // over 0.01.
        for (int j = 1; j < np; ++j)
            if (m->getContactPoint(j).getDistance() < m->getContactPoint(best).getDistance()) best = j;
        const btManifoldPoint& pt = m->getContactPoint(best);
        ColliderProxy* a = proxyOf(m->getBody0(), pt.m_index0);
        ColliderProxy* b = proxyOf(m->getBody1(), pt.m_index1);
        if (!a || !b || a == b || a->dead || b->dead) continue;
        bool trigger = a->trigger || b->trigger;
        // Bullet also keeps points for shapes that are merely close. Triggers need a real overlap,
        // while solids count within kTouchDistance, since the solver holds resting bodies at about
        // zero distance.
        if (pt.getDistance() > (trigger ? 0.f : kTouchDistance)) continue;
        Vec3 point = (vec(pt.getPositionWorldOnA()) + vec(pt.getPositionWorldOnB())) * 0.5f;
        Vec3 normal = vec(pt.m_normalWorldOnB); // from body1 toward body0
        // The lower serial goes first, so a pair has the same key whichever way round Bullet
        // stored it. The normal is flipped along and keeps pointing from b toward a.
        if (a->serial > b->serial) {
            std::swap(a, b);
            normal = -normal;
        }
        nextPairs.push_back({a->serial, b->serial, a, b, trigger, point, normal});
    }
    std::sort(nextPairs.begin(), nextPairs.end());
    nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end(),
                                [](const Pair& x, const Pair& y) { return x.same(y); }),
                    nextPairs.end());
    // New pairs since the last step become reports.
    size_t k = 0;
    // Both lists are sorted, so one pass finds the difference: with (1,4), (2,3) before and (1,4),
    // (2,5) now, only (2,5) becomes an event.
    for (const Pair& q : nextPairs) {
        while (k < pairs.size() && pairs[k] < q)
            ++k;
        if (k < pairs.size() && pairs[k].same(q)) continue;
        // Events hold references instead of proxies, because a callback may remove a collider
        // before its event is reached.
        events.push_back(
            {Ref<Collider>(q.pa->collider), Ref<Collider>(q.pb->collider), q.trigger, q.point, q.normal});
    }
    pairs.swap(nextPairs);
}

// Queues a rebuild so changed settings take effect. A body without a proxy needs nothing: its
// settings are read once it is added.
void Impl::bodyChanged(Rigidbody& rb) {
    if (!rb.proxy_.p) return;
    if (auto* pw = rb.world()->findSystem<PhysicsWorld>()) pw->impl_->queue(rb.proxy_.p);
}

// Calls f for the active components of the collider's object, then for those of its body's object
// if that is another one. f returns false to stop. Callbacks may destroy objects or change
// component lists, so the object and the list size are looked up again on each pass.
template <class F> void Impl::toReceivers(Collider& self, F&& f) {
    SceneObject* first = &self.object();
    SceneObject* second = nullptr;
    if (ColliderProxy* p = self.proxy_.p) {
        BodyProxy* b = p->body ? p->body : p->follows;
        if (b && b->object != first) second = b->object;
    }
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

// Reports each event to both sides. Any callback may disable or destroy either collider, so both
// are checked before each side and the other one again before each component.
void Impl::deliver() {
    if (events.empty()) return;
    delivering.swap(events);
    for (Event& e : delivering) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!live(a) || !live(b)) continue;
        if (e.trigger) {
            toReceivers(*a, [&](Component& c) {
                Collider* other = e.b.get();
                if (!live(other)) return false;
                c.onTriggerEnter(*other);
                return true;
            });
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
                // The stored normal points toward a, so b gets it reversed. If a is the floor and
                // b a unit on it, the stored normal is (0, -1, 0) and the unit receives (0, 1, 0).
                c.onContactBegin(Contact{other, &other->object(), e.point, -e.normal});
                return true;
            });
        }
    }
    delivering.clear();
}

// Placements are written back before reports go out, so callbacks see transforms as they are after
// the step.
void Impl::step(float dt) {
    flush();
    followTransforms();
    // With 0 substeps Bullet advances by exactly dt once, with no time carried over and no
    // interpolation.
    dyn->stepSimulation(dt, 0, dt);
    writeBack();
    gatherPairs();
    deliver();
}

// A cheap filter ahead of the shape tests. A body with several colliders passes as a whole,
// because its children may sit on different layers; the callers then filter each child.
bool Impl::prefilter(const btCollisionObject* o, const Query& q) const {
    switch (o->getUserIndex()) {
    case kOwnObject:
        return q.accepts(static_cast<const ColliderProxy*>(o->getUserPointer()));
    case kBodyObject: {
        auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
        if (!b->hasCollision) return false;
        return b->single ? q.accepts(b->solids[0]) : true;
    }
    default:
        return false;
    }
}

// Collects the accepted colliders that touch the query shape, or with a null out stops at the
// first. The visitor returns true to go on and false to end the walk.
bool Impl::overlap(const QueryShape& qs, Query q, std::vector<Collider*>* out) {
    flush();
    found.clear();
    btDbvtVolume volume = btDbvtVolume::FromMM(bt(qs.lo), bt(qs.hi));
    bool any = false;
    auto visit = [&](btBroadphaseProxy* proxy) {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!prefilter(o, q)) return true;
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->isCompound()) {
            auto* cs = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < cs->getNumChildShapes(); ++i) {
                const btCollisionShape* child = cs->getChildShape(i);
                auto* p = static_cast<ColliderProxy*>(child->getUserPointer());
                if (!q.accepts(p) || !touches(qs, *child, o->getWorldTransform() * cs->getChildTransform(i)))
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
    // Bullet's broadphase splits its objects between two trees, one for recently moved ones and
    // one for settled ones, so both are searched.
    for (btDbvt& set : bp->m_sets)
        if (!visitTree(set.m_root, volume, visit)) break;
    if (out) {
        // Tree order changes as objects move; sorting by serial gives callers a stable list and
        // puts duplicates side by side for unique.
        std::sort(found.begin(), found.end(),
                  [](ColliderProxy* x, ColliderProxy* y) { return x->serial < y->serial; });
        found.erase(std::unique(found.begin(), found.end()), found.end());
        out->reserve(found.size());
        for (ColliderProxy* p : found)
            out->push_back(p->collider);
    }
    return any;
}

// Walks the tree with an explicit stack, skipping branches whose box misses the volume. The stack
// is a member reused between queries, so f must not start another query. Returns false when f
// ended the walk.
template <class F> bool Impl::visitTree(const btDbvtNode* root, const btDbvtVolume& volume, F&& f) {
    if (!root) return true;
    stack.clear();
    stack.push_back(root);
    while (!stack.empty()) {
        const btDbvtNode* n = stack.back();
        stack.pop_back();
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

std::optional<RaycastHit> Impl::ray(Vec3 origin, Vec3 dir, float maxDistance, Query q, bool any) {
    float dl = glm::length(dir);
    // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative lengths.
    if (dl < 1e-9f || !(maxDistance > 0) || q.mask == 0) return std::nullopt;
    flush();
    // Keeps the arithmetic finite when a caller passes infinity.
    maxDistance = std::min(maxDistance, 1e6f);
    const Vec3 d = dir / dl;
    // A ray along an axis has zero components, whose inverse is infinite; rayMeetsBox has to cope
    // with that.
    const Vec3 inverse(1 / d.x, 1 / d.y, 1 / d.z);
    // Our own exact test per shape: Bullet's misses on wide boxes. The closest hit wins; at the
    // same distance the older collider.
    float best = maxDistance;
    ColliderProxy* hit = nullptr;
    Vec3 normal(0);
    auto tryShape = [&](const btCollisionShape& shape, const btTransform& at, ColliderProxy* p) {
        float dist;
        Vec3 n;
        // An entry distance below kInsideDistance means the ray began inside the shape, which does
        // not count as a hit.
        if (!q.accepts(p) || !rayEnters(shape, at, origin, d, best, dist, n) || dist < kInsideDistance)
            return;
        if (hit && dist == best && p->serial > hit->serial) return;
        best = dist;
        hit = p;
        normal = n;
    };
    auto* bp = static_cast<btDbvtBroadphase*>(broadphase.get());
    for (btDbvt& set : bp->m_sets) {
        if (!set.m_root) continue;
        stack.clear();
        stack.push_back(set.m_root);
        while (!stack.empty() && !(any && hit)) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            if (!rayMeetsBox(origin, inverse, best, vec(n->volume.Mins()), vec(n->volume.Maxs()))) continue;
            if (n->isinternal()) {
                stack.push_back(n->childs[0]);
                stack.push_back(n->childs[1]);
                continue;
            }
            auto* o = static_cast<const btCollisionObject*>(
                static_cast<btBroadphaseProxy*>(n->data)->m_clientObject);
            if (!prefilter(o, q)) continue;
            const btCollisionShape* shape = o->getCollisionShape();
            if (shape->isCompound()) {
                auto* cs = static_cast<const btCompoundShape*>(shape);
                for (int i = 0; i < cs->getNumChildShapes(); ++i) {
                    const btCollisionShape* child = cs->getChildShape(i);
                    tryShape(*child, o->getWorldTransform() * cs->getChildTransform(i),
                             static_cast<ColliderProxy*>(child->getUserPointer()));
                }
            } else {
                tryShape(*shape, o->getWorldTransform(),
                         static_cast<ColliderProxy*>(shape->getUserPointer()));
            }
        }
        if (any && hit) break;
    }
    if (!hit) return std::nullopt;
    RaycastHit h;
    h.collider = hit->collider;
    // raycastAny asks only whether there is a hit, so the point, normal and distance keep their
    // defaults.
    if (!any) {
        h.point = origin + d * best;
        h.normal = normal;
        h.distance = best;
    }
    return h;
}

} // namespace physics_detail

using namespace physics_detail;

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld(World& world) : System(world), impl_(std::make_unique<Impl>(*this, world)) {}
// Defined here because destroying the unique_ptr needs the complete Impl type, which the header
// only declares.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    impl_->dyn->setGravity(bt(g));
    // Bullet keeps gravity per body, so existing bodies are updated one by one. Bodies waiting to
    // be freed have no component and are skipped.
    for (auto& b : impl_->bodies)
        if (b->rb && b->rb->useGravity()) b->body->setGravity(bt(g));
}

float PhysicsWorld::stepDuration() const { return world().time().fixedDeltaTime; }

void PhysicsWorld::physicsStep(float dt) { impl_->step(dt); }

// Flushing first ensures that newly added proxies have their Bullet objects before placements are
// compared.
void PhysicsWorld::syncTransforms() {
    impl_->flush();
    impl_->followTransforms();
}

namespace {
// A zero extent is raised to 0.0001 so the query shape keeps some volume, and negative extents
// count by their size. In the two helpers below, a negative radius becomes 0.0001 instead.
QueryShape queryBox(Vec3 center, Vec3 halfExtents) {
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
    // An empty mask can match nothing, so the flush and the tree walk are skipped.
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

// Flushes first, so colliders removed since the last step are no longer counted.
size_t PhysicsWorld::colliderCount() const {
    impl_->flush();
    return impl_->colliders.size();
}

size_t PhysicsWorld::bodyCount() const {
    impl_->flush();
    return impl_->bodies.size();
}

} // namespace eng
