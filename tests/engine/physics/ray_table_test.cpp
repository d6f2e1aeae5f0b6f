// Rays are exact against boxes, spheres and capsules of any size and turn, alone or on a body with
// several colliders: each case knows where the ray must enter and the surface's normal there.
#include "physics_support.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

using namespace eng;
using phtest::PhysicsTest;

namespace {

// The fixture adds sphere and capsule objects to the shared physics scene, and the tests cast rays
// at them and at boxes. One test sweeps a very wide floor; the other builds a set of shapes, steps
// the world, and walks a table of rays whose object, distance and normal follow from plain
// geometry. Everything sits on the env layer, because the casts are masked to that layer alone.
// Each ray goes through both raycast and raycastAny, which must agree on whether something is
// there.
class RayTable : public PhysicsTest {
protected:
    SceneObject* ball(std::string name, Vec3 at, float r) {
        SceneObject* o = w().createObject(std::move(name));
        o->setLayer(env);
        o->transform().setPosition(at);
        o->addComponent<SphereCollider>()->setRadius(r);
        return o;
    }
    // A capsule of radius r and whole height h, its axis turned by rotation from upright.
    SceneObject* pill(std::string name, Vec3 at, float r, float h, Quat rotation) {
        SceneObject* o = w().createObject(std::move(name));
        o->setLayer(env);
        o->transform().setPosition(at);
        o->transform().setRotation(rotation);
        auto* c = o->addComponent<CapsuleCollider>();
        c->setRadius(r);
        c->setHeight(h);
        return o;
    }
};

TEST_F(RayTable, EveryDownwardRayHitsAFloorTwoThousandWide) {
    // Centred half a unit down and one unit thick, so the top face lies at y 0. It spans x -1000
    // to 1000 and z -5 to 5.
    box("Floor", {0, -0.5f, 0}, {2000, 1, 10}, env);
    uint32_t E = LayerMask::of(env);
    int missed = 0, rays = 0;
    // The odd stride of 3.7 gives about 540 columns that fall at uneven places along the floor,
    // and the three z values stay inside its half depth of 5.
    for (float x = -999.5f; x <= 999.5f; x += 3.7f)
        for (float z : {-4.9f, 0.f, 3.3f}) {
            ++rays;
            // Starting 0.3 above the top face with a reach of 1, the ray must report a distance of
            // 0.3.
            auto h = physics().raycast({x, 0.3f, z}, {0, -1, 0}, 1, E);
            bool any = physics().raycastAny({x, 0.3f, z}, {0, -1, 0}, 1, E);
            // Misses are counted rather than expected one by one, so a broad failure gives one
            // line instead of many hundreds. The test for an empty h comes first, since the later
            // terms read through it.
            if (!h || !any || std::abs(h->distance - 0.3f) > 1e-4f || std::abs(h->normal.y - 1) > 1e-5f)
                ++missed;
        }
    EXPECT_EQ(missed, 0) << "of " << rays;
    // Past its ends and sides: nothing.
    EXPECT_FALSE(physics().raycastAny({1000.5f, 0.3f, 0}, {0, -1, 0}, 1, E));
    // The floor's side is at z 5, so this ray passes 0.2 outside it.
    EXPECT_FALSE(physics().raycastAny({0, 0.3f, 5.2f}, {0, -1, 0}, 1, E));
}

TEST_F(RayTable, RaysEnterEachShapeWhereItsGeometrySays) {
    const Quat level(1, 0, 0, 0);
    // A quarter turn about z carries the upright y axis onto the x axis. A capsule is the same at
    // both ends, so the sign of the turn does not matter.
    const Quat lying = glm::angleAxis(glm::radians(90.f), Vec3(0, 0, 1)); // axis along x
    SceneObject* turned = box("Turned", {0, 0, -20}, {2, 2, 2}, env);
    // Turned by 45 degrees, the cube points an edge at +z. That edge lies the square root of 2
    // from the centre, not 1, so it is at about z -18.59.
    turned->transform().setRotation(glm::angleAxis(glm::radians(45.f), Vec3(0, 1, 0)));
    box("Wide", {0, -0.5f, 20}, {1500, 1, 4}, env);
    ball("Ball", {10, 0, 0}, 1.5f);
    // The top of this ball is at y -400 + 300 = -100, far below the other shapes.
    ball("Huge", {0, -400, 700}, 300);
    // The height includes both caps: 3 tall with radius 0.5 leaves a core line from y -1 to 1 and
    // puts the tips at y -1.5 and 1.5.
    pill("Upright", {-10, 0, 0}, 0.5f, 3, level);
    // Ten long with radius 1, so the tips are at x -5 and 5 and the cap centres at x -4 and 4.
    pill("Lying", {0, 0, 40}, 1, 10, lying);
    // A body of two colliders: a box with a smaller ball above it.
    SceneObject* body = w().createObject("Body");
    body->setLayer(env);
    body->transform().setPosition({30, 0, 0});
    // Kinematic, so gravity does not pull the body away from the place the table expects during
    // the step below.
    body->addComponent<Rigidbody>()->setKinematic(true);
    body->addComponent<BoxCollider>()->setSize({2, 2, 2});
    auto* top = body->addComponent<SphereCollider>();
    top->setRadius(0.5f);
    // The centre is relative to the object, so the ball covers y 2.5 to 3.5 while the box ends at
    // y 1. That leaves a gap between the two.
    top->setCenter({0, 3, 0});
    step();
    uint32_t E = LayerMask::of(env);
    const float s2 = std::sqrt(2.f);

    struct Case {
        const char* what;
        // The direction need not have unit length; some rows use {-1, 0, -1} or {3, -4, 0}.
        Vec3 from, dir;
        const char* hit; // nullptr: nothing
        // Measured in world units along the normalised direction. Falling 4 along {3, -4, 0} is a
        // 3-4-5 triangle, so that row expects 5.
        float distance;
        Vec3 normal;
    };
    for (const Case& c : {
             // At x 0.3 the turned face is met at z -20 + 1.414 - 0.3, so from z -10 the distance
             // is 10.3 - 1.414, about 8.886. The off-centre ball row works the same way: 0.9 to
             // the side of a radius of 1.5 leaves a height of 1.2, hence a distance of 3.8 and a
             // normal of 0.9 / 1.5 = 0.6 in x.
             Case{"a turned box, beside its near edge",
                  {0.3f, 0, -10},
                  {0, 0, -1},
                  "Turned",
                  10.3f - s2,
                  {s2 / 2, 0, s2 / 2}},
             Case{"a turned box, onto a face",
                  {5, 0.5f, -15},
                  {-1, 0, -1},
                  "Turned",
                  5 * s2 - 1,
                  {s2 / 2, 0, s2 / 2}},
             Case{"beside a turned box's corner", {1.5f, 0, -10}, {0, 0, -1}, nullptr, 0, {}},
             Case{"far along a wide box", {-740, 3, 20}, {0, -1, 0}, "Wide", 3, {0, 1, 0}},
             Case{"slanting onto a wide box", {700, 4, 20}, {3, -4, 0}, "Wide", 5, {0, 1, 0}},
             Case{"a ball, head on", {0, 0, 0}, {1, 0, 0}, "Ball", 8.5f, {-1, 0, 0}},
             Case{"a ball, off centre",
                  {10.9f, 5, 0},
                  {0, -1, 0},
                  "Ball",
                  5 - std::sqrt(1.5f * 1.5f - 0.81f),
                  {0.6f, std::sqrt(1 - 0.36f), 0}},
             Case{"just past a ball", {11.51f, 5, 0}, {0, -1, 0}, nullptr, 0, {}},
             Case{"a huge ball's top",
                  {5, 10, 700},
                  {0, -1, 0},
                  "Huge",
                  110 - std::sqrt(300.f * 300 - 25) + 300,
                  {5 / 300.f, std::sqrt(1 - 25 / 90000.f), 0}},
             Case{"an upright capsule's side", {-20, 0.8f, 0}, {1, 0, 0}, "Upright", 9.5f, {-1, 0, 0}},
             Case{"an upright capsule's top cap", {-10, 9, 0}, {0, -1, 0}, "Upright", 7.5f, {0, 1, 0}},
             Case{"an upright capsule's cap, off its axis",
                  {-9.7f, 9, 0},
                  {0, -1, 0},
                  "Upright",
                  8 - std::sqrt(0.16f),
                  {0.6f, 0.8f, 0}},
             Case{"a lying capsule's side", {3, 6, 40}, {0, -1, 0}, "Lying", 5, {0, 1, 0}},
             Case{"a lying capsule's end", {20, 0, 40}, {-1, 0, 0}, "Lying", 15, {1, 0, 0}},
             Case{"over a lying capsule's end",
                  {4.9f, 6, 40},
                  {0, -1, 0},
                  "Lying",
                  6 - std::sqrt(1 - 0.81f),
                  {0.9f, std::sqrt(0.19f), 0}},
             Case{"a body's box", {20, 0, 0}, {1, 0, 0}, "Body", 9, {-1, 0, 0}},
             Case{"a body's ball, above its box", {30, 10, 0}, {0, -1, 0}, "Body", 6.5f, {0, 1, 0}},
             Case{"between a body's colliders", {30.8f, 10, 0}, {0, -1, 0}, "Body", 9, {0, 1, 0}},
         }) {
        SCOPED_TRACE(c.what);
        auto h = physics().raycast(c.from, c.dir, 1000, E);
        EXPECT_EQ(physics().raycastAny(c.from, c.dir, 1000, E), c.hit != nullptr);
        // Rows that expect nothing stop here, as they have no name, distance or normal to compare.
        if (!c.hit) {
            EXPECT_FALSE(h) << h->object()->name;
            continue;
        }
        // An assertion, because the lines below read through h; a miss ends the whole test, not
        // just this row.
        ASSERT_TRUE(h);
        EXPECT_EQ(h->object()->name, c.hit);
        EXPECT_NEAR(h->distance, c.distance, 1e-3f);
        Vec3 d = glm::normalize(c.dir);
        EXPECT_NEAR(glm::length(h->point - (c.from + d * c.distance)), 0, 1e-3f);
        // The length of the difference checks direction and unit length together, so a normal that
        // is right but not normalised fails too.
        EXPECT_NEAR(glm::length(h->normal - c.normal), 0, 1e-3f)
            << h->normal.x << " " << h->normal.y << " " << h->normal.z;
        // One short of the surface: nothing yet.
        EXPECT_FALSE(physics().raycastAny(c.from, c.dir, c.distance - 0.01f, E));
    }
}

} // namespace
