// Bodies: falling and resting, velocities, impulses, walls, teleports, kinematic and child colliders.
#include "physics_support.h"

using namespace eng;
using phtest::PhysicsTest;

TEST_F(PhysicsTest, CapsuleFallsRestsAndFindsTheFloor) {
    floor();
    SceneObject* u = unit("Unit", {0, 2, 0}, player);
    uint32_t ground = LayerMask::of(env);
    step();
    // One step drops the unit about 4 mm, and the ground probe reaches only 0.1 below its feet, so
    // it cannot touch the floor yet.
    EXPECT_FALSE(grounded(u, ground));
    EXPECT_LT(u->transform().position().y, 2.f); // written back
    step(150);
    Vec3 p = u->transform().position();
    // The unit's position is at its feet, so resting on the floor means y = 0. The fall of 2 takes
    // about 0.64 s, or 32 steps, and the rest of the 150 let it settle.
    EXPECT_NEAR(p.y, 0.f, 0.03f);
    EXPECT_NEAR(p.x, 0.f, 1e-3f);
    EXPECT_NEAR(glm::length(u->getComponent<Rigidbody>()->velocity()), 0.f, 0.05f);
    EXPECT_TRUE(grounded(u, ground));
    // Rotation stays locked.
    EXPECT_NEAR(std::abs(glm::dot(u->transform().rotation(), kIdentity)), 1.f, 1e-6f);
    // Other layers do not count as ground.
    EXPECT_FALSE(grounded(u, LayerMask::of(enemy)));
}

TEST_F(PhysicsTest, WorldFrameLoopStepsTheBody) {
    floor();
    SceneObject* u = unit("Unit", {0, 3, 0}, player);
    // Here the world's own frame loop decides when to step, unlike step(), which passes exactly
    // one step's time per frame. A fall of 3 takes about 0.8 s, so two seconds leave time to come
    // to rest.
    w().runSeconds(2);
    EXPECT_NEAR(u->transform().position().y, 0.f, 0.03f);
    EXPECT_FLOAT_EQ(physics().stepDuration(), 0.02f);
    EXPECT_FLOAT_EQ(physics().gravity().y, -9.81f);
}

TEST_F(PhysicsTest, VelocitySetBeforeAStepMovesByVelocityTimesStepPlusGravity) {
    SceneObject* u = unit("Unit", {0, 5, 0}, player);
    auto* rb = u->getComponent<Rigidbody>();
    Vec3 v(1, 2, 3);
    rb->setVelocity(v);
    EXPECT_EQ(rb->velocity(), v);
    step();
    const float dt = 0.02f, g = physics().gravity().y;
    Vec3 p = u->transform().position();
    EXPECT_NEAR(p.x, v.x * dt, 1e-5f);
    // Gravity changes the velocity first, and the new velocity moves the body: 5 + (2 - 0.1962) *
    // 0.02 = 5.03608. Moving with the old velocity would give 5.04, well outside the tolerance.
    EXPECT_NEAR(p.y, 5 + (v.y + g * dt) * dt, 1e-5f);
    EXPECT_NEAR(p.z, v.z * dt, 1e-5f);
    EXPECT_NEAR(rb->velocity().y, v.y + g * dt, 1e-5f);
    // Without gravity the body keeps its velocity exactly.
    rb->setUseGravity(false);
    // This is the gravity acting on this body, zero once switched off, while the world's gravity
    // stays as it was.
    EXPECT_EQ(rb->gravity(), Vec3(0));
    rb->setVelocity(v);
    Vec3 before = u->transform().position();
    step();
    EXPECT_NEAR(u->transform().position().y - before.y, v.y * dt, 1e-5f);
}

TEST_F(PhysicsTest, ImpulseDependsOnMassVelocityChangeDoesNot) {
    SceneObject* light = unit("Light", {0, 5, 0}, player, 1);
    SceneObject* heavy = unit("Heavy", {5, 5, 0}, player, 2);
    auto* a = light->getComponent<Rigidbody>();
    auto* b = heavy->getComponent<Rigidbody>();
    a->addImpulse({4, 0, 0});
    b->addImpulse({4, 0, 0});
    // An impulse is divided by the mass, so 4 gives 4 at mass 1 and 2 at mass 2. A velocity change
    // adds 1 to both. The velocity can be read back at once, without a step.
    EXPECT_NEAR(a->velocity().x, 4.f, 1e-5f);
    EXPECT_NEAR(b->velocity().x, 2.f, 1e-5f);
    a->addVelocityChange({1, 0, 0});
    b->addVelocityChange({1, 0, 0});
    EXPECT_NEAR(a->velocity().x, 5.f, 1e-5f);
    EXPECT_NEAR(b->velocity().x, 3.f, 1e-5f);
    step();
    EXPECT_NEAR(heavy->transform().position().x - 5, 3 * 0.02f, 1e-5f);
}

TEST_F(PhysicsTest, BodyOperationsBeforeTheBodyIsSimulated) {
    // A body on an inactive object keeps what code sets and starts with it.
    SceneObject* u = unit("Unit", {0, 5, 0}, player, 2);
    u->setActive(false);
    auto* rb = u->getComponent<Rigidbody>();
    rb->setVelocity({0, 8, 0});
    rb->addImpulse({2, 0, 0});
    // The impulse adds 2 / 2 = 1 along x to the velocity already set, so mass counts even while
    // the object is inactive.
    EXPECT_EQ(rb->velocity(), Vec3(1, 8, 0));
    u->setActive(true);
    EXPECT_EQ(rb->velocity(), Vec3(1, 8, 0));
    step();
    // The kept upward velocity outweighs one step of gravity: (8 - 0.196) * 0.02 lifts the unit by
    // about 0.16. A body starting from rest would have dropped below 5.
    EXPECT_GT(u->transform().position().y, 5.f);
}

TEST_F(PhysicsTest, CapsuleDrivenIntoAWallStopsAndSlidesDown) {
    floor();
    box("Wall", {3, 2, 0}, {1, 4, 10}, env); // face at x = 2.5
    SceneObject* u = unit("Unit", {0, 0, 0}, player);
    // The driver sets the horizontal velocity again in each fixedUpdate, so the unit keeps pushing
    // after contact. Unblocked it would cover 5 * 2 s = 10; the wall stops its centre one radius
    // before the face, at 2.5 - 0.5 = 2.
    u->addComponent<phtest::Driver>()->velocity = {5, 0, 0};
    step(100);
    Vec3 p = u->transform().position();
    EXPECT_NEAR(p.x, 2.0f, 0.03f);
    EXPECT_NEAR(p.y, 0.f, 0.05f);
    // Pressed against the wall in the air, a frictionless unit still falls.
    SceneObject* air = unit("Air", {2, 3, 4}, player);
    // This unit starts with its side already at the wall face, and z = 4 keeps it clear of the
    // first unit. The driver preserves vertical speed and the capsule has no friction, so the
    // sideways push must not hold it up. Falling 3 takes about 0.8 s of the 1.2 s given.
    air->addComponent<phtest::Driver>()->velocity = {5, 0, 0};
    step(60);
    EXPECT_NEAR(air->transform().position().y, 0.f, 0.05f);
    EXPECT_LT(air->transform().position().x, 2.05f);
}

TEST_F(PhysicsTest, MovingTheTransformTeleportsTheBody) {
    floor();
    SceneObject* u = unit("Unit", {0, 0.01f, 0}, player);
    auto* rb = u->getComponent<Rigidbody>();
    step(20);
    rb->setVelocity({1, 0, 0});
    // Writing the position moves the body but leaves its velocity alone. The next step therefore
    // starts from the new spot and still adds 1 * 0.02 along x.
    u->transform().setPosition({10, 3, 0});
    step();
    Vec3 p = u->transform().position();
    EXPECT_NEAR(p.x, 10 + 0.02f, 1e-4f);
    // The vertical speed was set to 0 before the move, so this is a single step of free fall,
    // about 0.004.
    EXPECT_NEAR(p.y, 3 + (0 - 9.81f * 0.02f) * 0.02f, 1e-4f);
    // The old spot is empty for queries, the new one is not.
    EXPECT_FALSE(physics().checkSphere({0, 1, 0}, 0.3f, LayerMask::of(player)));
    EXPECT_TRUE(physics().checkSphere(p + Vec3(0, 1, 0), 0.3f, LayerMask::of(player)));
}

TEST_F(PhysicsTest, KinematicBodiesAndStaticCollidersFollowTheirTransforms) {
    floor();
    SceneObject* k = box("Platform", {0, 1, 0}, {2, 0.2f, 2}, env);
    auto* rb = k->addComponent<Rigidbody>();
    rb->setKinematic(true);
    SceneObject* s = box("Crate", {5, 0.5f, 0}, {1, 1, 1}, breakable);
    step();
    EXPECT_NEAR(k->transform().position().y, 1.f, 1e-6f); // not falling
    k->transform().setPosition({0, 2, 0});
    s->transform().setPosition({8, 0.5f, 0});
    step();
    // Exact equality holds because the simulation must not write its own result over a kinematic
    // body's transform.
    EXPECT_EQ(k->transform().position(), Vec3(0, 2, 0));
    EXPECT_TRUE(physics().checkSphere({0, 2, 0}, 0.05f, LayerMask::of(env)));
    // The floor is on the same layer, but its top is at 0, so a probe of radius 0.05 at y = 1 can
    // only meet a platform left behind.
    EXPECT_FALSE(physics().checkSphere({0, 1, 0}, 0.05f, LayerMask::of(env)));
    EXPECT_TRUE(physics().checkSphere({8, 0.5f, 0}, 0.05f, LayerMask::of(breakable)));
    EXPECT_FALSE(physics().checkSphere({5, 0.5f, 0}, 0.05f, LayerMask::of(breakable)));
    // syncTransforms makes a move visible to queries without a step.
    s->transform().setPosition({12, 0.5f, 0});
    physics().syncTransforms();
    EXPECT_TRUE(physics().checkSphere({12, 0.5f, 0}, 0.05f, LayerMask::of(breakable)));
}

TEST_F(PhysicsTest, ChildCollidersMoveWithTheNearestBodyAbove) {
    floor();
    SceneObject* u = unit("Unit", {0, 3, 0}, player);
    SceneObject* arm = w().createObject("Arm", u);
    arm->setLayer(enemy);
    // The arm's box spans heights 0.75 to 1.25 above the unit's feet, so the capsule and not the
    // arm lands on the floor. Locked rotation keeps the arm at x = 2 in the world, which the
    // queries below rely on.
    arm->transform().setLocalPosition({2, 1, 0});
    auto* armBox = arm->addComponent<BoxCollider>();
    armBox->setSize({0.5f, 0.5f, 0.5f});
    // The arm has no body of its own, so its collider belongs to the one on its parent.
    EXPECT_EQ(armBox->attachedRigidbody(), u->getComponent<Rigidbody>());
    EXPECT_EQ(u->getComponent<CapsuleCollider>()->attachedRigidbody(), u->getComponent<Rigidbody>());
    step(120);
    float y = u->transform().position().y;
    EXPECT_NEAR(y, 0.f, 0.05f);
    // Each collider of the compound body is found on its own, each once.
    auto arms = physics().overlapBox({2, y + 1, 0}, Vec3(0.1f), kAllLayers);
    ASSERT_EQ(arms.size(), 1u);
    EXPECT_EQ(arms[0], armBox);
    // The box spans x from -0.5 to 2.5 and so covers both capsule and arm. Its lower side stays
    // 0.7 above the feet, which keeps the floor out of the result.
    auto both = physics().overlapBox({1, y + 1, 0}, {1.5f, 0.3f, 0.3f}, kAllLayers);
    EXPECT_EQ(phtest::names(both), (std::vector<std::string>{"Unit", "Arm"}));
    // A ray finds the child collider, not its body's first one.
    auto hit = physics().raycast({2, 5, 0}, {0, -1, 0}, 10, LayerMask::of(enemy));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, armBox);
    // The arm's centre is 1 above the unit's feet and its half height is 0.25.
    EXPECT_NEAR(hit->point.y, y + 1.25f, 0.01f);
    // Without a body above, a collider is static.
    SceneObject* lone = box("Lone", {9, 3, 0}, {1, 1, 1}, env);
    EXPECT_EQ(lone->getComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    step(20);
    EXPECT_EQ(lone->transform().position().y, 3.f);
}

TEST_F(PhysicsTest, ColliderSizeChangesAndWorldBounds) {
    SceneObject* u = unit("Unit", {1, 0, 2}, enemy);
    auto* cap = u->getComponent<CapsuleCollider>();
    // Bounds are read before any step has run, so they must come from the current transform and
    // sizes.
    Bounds b = cap->bounds();
    EXPECT_EQ(b.center, Vec3(1, 1, 2));
    EXPECT_EQ(b.extents, Vec3(0.5f, 1, 0.5f));
    SceneObject* crate = box("Crate", {0, 0, 0}, {1, 1, 1}, breakable);
    crate->transform().setLocalScale({2, 2, 2});
    crate->transform().setRotation(angleAxis(45, {0, 1, 0}));
    Bounds cb = crate->getComponent<BoxCollider>()->bounds();
    // The scale doubles the half size to 1, and turning by 45 degrees spreads it to 1.414 along x.
    EXPECT_NEAR(cb.extents.x, std::sqrt(2.f), 1e-5f);
    EXPECT_NEAR(cb.extents.y, 1.f, 1e-5f);
    // A size change is seen by the next query.
    EXPECT_FALSE(physics().checkSphere({5, 1, 2}, 0.1f, LayerMask::of(enemy)));
    // At radius 0.5 the capsule ends at x = 1.5; at 4.5 it reaches 5.5 and covers the probe at x =
    // 5. No step or sync comes between the change and the query.
    cap->setRadius(4.5f);
    EXPECT_TRUE(physics().checkSphere({5, 1, 2}, 0.1f, LayerMask::of(enemy)));
}

TEST_F(PhysicsTest, StaticCollidersFollowAScaleChange) {
    // A level piece placed and then scaled, as level loading does.
    SceneObject* level = w().createObject("Level");
    SceneObject* wall = box("Wall", {0, 0, 0}, {1, 1, 1}, env);
    wall->setParent(level);
    wall->transform().setLocalPosition({10, 0, 0});
    // The first step places the collider at its unscaled spot, so the later checks show that it
    // really moves and shrinks.
    step();
    EXPECT_TRUE(physics().checkSphere({10, 0, 0}, 0.1f, LayerMask::of(env)));
    level->transform().setLocalScale(Vec3(0.2f));
    step();
    EXPECT_FALSE(physics().checkSphere({10, 0, 0}, 0.1f, LayerMask::of(env)));
    EXPECT_TRUE(physics().checkSphere({2, 0, 0}, 0.05f, LayerMask::of(env)));
    // Scaling the parent by 0.2 moves the wall from x = 10 to 2 and also shrinks its half size to
    // 0.1. The probe begins at 2.15, past the shrunken edge at 2.1 but well inside an unshrunken
    // one at 2.5.
    EXPECT_FALSE(physics().checkSphere({2.2f, 0, 0}, 0.05f, LayerMask::of(env)));
}
