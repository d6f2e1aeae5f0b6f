// The motor every unit moves through: its checks, its velocity hand-off, turning and take-off.
#include "support/world_fixture.h"

#include "engine/content/layers.h"
#include "engine/math/placement.h"
#include "engine/physics/physics.h"
#include "game/core/unit_motor.h"

#include <cmath>
#include <numbers>

namespace {

using namespace Fistline;

// Shared setup for the motor tests. Calling unit() binds the one motor to a fresh object and
// points body at it, so a later call in the same test moves both to the newer unit. The tests call
// the motor directly and step the world themselves.
class Motor : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        env = eng::LayerMask::of(layers().byName("Environment"));
    }
    // A 10 x 10 floor with its top at y = 0 and its +x edge at x = 5.
    void floor() {
        auto* o = w().createObject("Floor");
        o->setLayer(layers().byName("Environment"));
        // The box is 1 high, so a centre at -0.5 puts its top at -0.5 + 0.5 = 0.
        o->transform().setPosition({0, -0.5f, 0});
        o->addComponent<eng::BoxCollider>()->setSize({10, 1, 10});
    }
    // A unit root with a body and a 0.3-radius capsule, bound to the motor.
    eng::SceneObject* unit(eng::Vec3 pos) {
        auto* root = w().createObject("Unit");
        root->transform().setPosition(pos);
        body = root->addComponent<eng::Rigidbody>();
        body->setFreezeRotation(true);
        auto* c = root->addComponent<eng::CapsuleCollider>();
        c->setRadius(0.3f);
        c->setHeight(1.8f);
        // A centre at half the 1.8 height puts the capsule's bottom at the root, so a unit's y
        // position is the height of its feet.
        c->setCenter({0, 0.9f, 0});
        motor.bind(*root, body, c);
        return root;
    }
    UnitMotor motor;
    eng::Rigidbody* body = nullptr;
    eng::LayerMask env;
};

TEST_F(Motor, ChecksAnswerForTheMomentTheyAreAsked) {
    floor();
    auto* wall = w().createObject("Wall"); // face at x = -3
    wall->setLayer(layers().byName("Environment"));
    // A width of 1 around -3.5 spans -4 to -3. The last case stands at -2.8 with radius 0.3, so
    // its side reaches -3.1, past the face.
    wall->transform().setPosition({-3.5f, 1, 0});
    wall->addComponent<eng::BoxCollider>()->setSize({1, 2, 10});
    auto* root = unit({0, 0, 0});
    struct Case {
        const char* what;
        eng::Vec3 at;
        bool ground, wall, drop;
    } cases[] = {
        {"standing on the floor", {0, 0, 0}, true, false, false},
        {"just past the edge", {5.5f, 0, 0}, false, false, true},
        {"high above the floor", {0, 3, 0}, false, false, true},
        {"against a wall", {-2.8f, 0, 0}, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root->transform().setPosition(c.at); // no step between: the queries see it at once
        eng::Vec3 p = motor.position();
        // The lower point stays 0.2 above the feet, so finding the floor at y = 0 relies on the
        // check reaching beyond the points it is given.
        EXPECT_EQ(motor.groundCheck(p + eng::Vec3(0, 0.9f, 0), p + eng::Vec3(0, 0.2f, 0), env), c.ground);
        EXPECT_EQ(motor.wallCheck(p + eng::Vec3(0, 0.4f, 0), env), c.wall);
        EXPECT_EQ(motor.dropCheck(p + eng::Vec3(0, 0.3f, 0), 1, env), c.drop);
    }
    root->transform().setPosition({0, 0, 0});
    EXPECT_FALSE(motor.groundCheck({0, 0.9f, 0}, {0, 0.2f, 0}, eng::LayerMask()))
        << "only the layers asked for count";
    // A drop means nothing was found below, so an empty mask reports one even in the middle of the
    // floor.
    EXPECT_TRUE(motor.dropCheck({0, 0.3f, 0}, 1, eng::LayerMask()));
    EXPECT_TRUE(motor.insideCameraView({100, 0, 0}, 0.3f)) << "no main camera: always inside";
}

TEST_F(Motor, UnboundOrCopiedItFindsNothingAndHoldsNothing) {
    floor();
    UnitMotor bare;
    EXPECT_FALSE(bare.groundCheck({0, 0.9f, 0}, {0, 0.2f, 0}, env));
    EXPECT_FALSE(bare.wallCheck({0, 0, 0}, env));
    // There is no floor at x = 100, so false here comes from the missing binding and not from
    // ground underneath.
    EXPECT_FALSE(bare.dropCheck({100, 0.3f, 0}, 1, env));
    EXPECT_TRUE(bare.insideCameraView({0, 0, 0}, 0.3f));
    EXPECT_EQ(bare.radius(), 0);
    bare.SetVelocity({1, 2, 3});
    // True says a velocity was waiting, not that a body received it; the queue is emptied either
    // way.
    EXPECT_TRUE(bare.applyPendingVelocity()) << "dropped without a body";
    EXPECT_FALSE(bare.hasPendingVelocity());

    unit({0, 0, 0});
    motor.SetVelocity({1, 0, 0});
    // The source is bound and has a velocity waiting, so the checks below would fail if the copy
    // took over either one.
    UnitMotor copy(motor);
    EXPECT_FALSE(copy.hasPendingVelocity());
    EXPECT_EQ(copy.body(), nullptr) << "a copied unit binds its own motor";
    EXPECT_EQ(copy.root(), nullptr);
}

TEST_F(Motor, QueuedVelocityWaitsForTheStepAndTheLastOneWins) {
    floor();
    unit({0, 0, 0});
    w().step(0.02);
    motor.SetVelocity(motor.walkVelocity(2, -1));
    // The queued fall is the body's present vertical speed less one step of gravity, 9.81 * 0.02 =
    // 0.1962.
    EXPECT_NEAR(motor.pendingVelocity().y, body->velocity().y - 9.81f * 0.02f, 1e-5)
        << "walking keeps falling";
    // Replaces the waiting (2, -1) rather than adding to it, so the body ends with x = -3 and z =
    // 0.5.
    motor.SetVelocity(motor.walkVelocity(-3, 0.5f));
    EXPECT_NEAR(body->velocity().x, 0, 1e-5) << "nothing written before the step";
    EXPECT_TRUE(motor.applyPendingVelocity());
    EXPECT_NEAR(body->velocity().x, -3, 1e-5);
    EXPECT_NEAR(body->velocity().z, 0.5f, 1e-5);
    EXPECT_FALSE(motor.applyPendingVelocity()) << "applied once";
}

TEST_F(Motor, HorizontalSpeedLimit) {
    // Only x and z count towards the limit. For (6, 1, 8) the horizontal length is 10, so a limit
    // of 5 halves x and z and leaves y at 1. For (-30, 0, 40) it is 50, and 3 / 50 = 0.06 gives
    // -1.8 and 2.4. A limit of 0 must give zero horizontal speed.
    struct Case {
        eng::Vec3 v;
        float max;
        eng::Vec3 out;
    } cases[] = {
        {{6, 1, 8}, 5, {3, 1, 4}},   // shortened along its own direction, vertical kept
        {{1, -2, 1}, 5, {1, -2, 1}}, // slower already
        {{-30, 0, 40}, 3, {-1.8f, 0, 2.4f}},
        {{6, 1, 8}, 0, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        eng::Vec3 out = UnitMotor::limitHorizontalSpeed(c.v, c.max);
        EXPECT_NEAR(glm::distance(out, c.out), 0, 1e-5) << c.v.x << "," << c.v.z << " at most " << c.max;
    }
}

TEST_F(Motor, TurnsByTheFramesOwnDurationAndFacesAtOnce) {
    floor();
    auto* root = unit({0, 0, 0});
    w().step(0.05); // a 0.05 s frame
    // The target is half a turn away, so either way round is equally long; the positive angle
    // expected below fixes the turn as going through +x.
    motor.turnToward({0, 0, -1}, 10);
    eng::Vec3 fw = root->transform().forward();
    EXPECT_NEAR(std::atan2(fw.x, fw.z), 0.5f, 1e-3) << "10 rad/s for 0.05 s";
    motor.faceAtOnce({-1, 0, 0});
    fw = root->transform().forward();
    EXPECT_NEAR(glm::distance(fw, eng::Vec3(-1, 0, 0)), 0, 1e-5);
}

// Runs a take-off the way a unit's own routine does.
struct Jumper : eng::Component {
    UnitMotor* motor = nullptr;
    bool grounded = true;
    int steps = 0;
    bool done = false;
    eng::Routine jump() {
        // The callback decides whether another velocity is queued, and counts how often it was
        // asked. It captures this, so the component has to outlive the routine.
        co_await motor->takeOff({0, 8, 0}, [this] {
            ++steps;
            return grounded;
        });
        done = true;
    }
};

TEST_F(Motor, TakeOffQueuesAtEveryStepWhileGroundedAndEndsWhenNot) {
    floor();
    auto* root = unit({0, 0, 0});
    auto* j = root->addComponent<Jumper>();
    j->motor = &motor;
    // The routine runs up to its first wait inside this call, which is why a velocity is pending
    // before any step.
    j->startRoutine(j->jump());
    EXPECT_TRUE(motor.hasPendingVelocity()) << "the first at once";
    EXPECT_EQ(motor.pendingVelocity(), eng::Vec3(0, 8, 0));
    // Emptying the queue by hand means a velocity found after the step can only have been queued
    // during it.
    motor.applyPendingVelocity();
    w().step(0.02);
    EXPECT_TRUE(motor.hasPendingVelocity()) << "again after the step";
    EXPECT_FALSE(j->done);
    motor.applyPendingVelocity();
    j->grounded = false;
    w().step(0.02);
    EXPECT_TRUE(j->done) << "ends at the first step it is not grounded";
    EXPECT_FALSE(motor.hasPendingVelocity());
    // Asked once at the start, once after the first step and once after the second, where the
    // answer is false and nothing more is queued.
    EXPECT_EQ(j->steps, 3);

    j->done = false;
    j->grounded = true;
    j->startRoutine(j->jump());
    j->stopAllRoutines();
    // Clears the velocity queued when the routine started, so anything pending after the step
    // would have to come from a routine still running.
    motor.applyPendingVelocity();
    w().step(0.02);
    EXPECT_FALSE(motor.hasPendingVelocity()) << "stopped with its owner's routines";
    EXPECT_FALSE(j->done);
}

} // namespace
