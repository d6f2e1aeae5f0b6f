/*
 * Drives a fighter's movement component with input events and world steps and checks velocity,
 * facing, unit state and animator values. A movement event writes a pending velocity, and the next
 * physics step hands it to the body, so most tests send input, read the pending value, then step.
 * Input x is mirrored: positive x moves toward -x and faces Right, positive y moves toward -z.
 * Tests about flight either set the jump flag and state by hand or run the real jump routine
 * through a jump event. Tables rebuild their scene where one row could disturb the next.
 */
#include "player_fixture.h"
#include "support/fake_services.h"

#include "engine/math/placement.h"
#include "engine/scene/trace.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace playertest {
namespace {

// With the 0.02 s step this is -0.1962, the change in vertical speed that a pending velocity adds
// to the body's current one.
constexpr float kG = -9.81f * 0.02f; // one step of gravity

class Movement : public PlayerTest {
protected:
    // A fighter standing on the floor, its components started and its ground check made.
    Fighter grounded(eng::Vec3 pos = {0, 0, 0}) {
        // The floor must exist before the steps run, or the ground check would find nothing under
        // the fighter and a ground test would start airborne.
        floor();
        Fighter f = fighter(pos);
        step(2);
        return f;
    }
    // Angle about the vertical axis: 0 looks along +z and pi along -z. Near pi the sign can flip
    // on rounding, so callers compare the absolute value.
    float yaw(const Fighter& f) const {
        eng::Vec3 fw = f.root->transform().forward();
        return std::atan2(fw.x, fw.z);
    }
};

// Walking speed is 3 in width and 1.5 in depth, with both axes mirrored: input (0.6, 0.8) gives x
// = -0.6 x 3 = -1.8 and z = -0.8 x 1.5 = -1.2. Facing follows the sign of x; with x at zero the
// earlier facing stays, which is why the rows set one beforehand.
TEST_F(Movement, GroundVelocityAndFacingFromInput) {
    struct Case {
        eng::Vec2 input;
        DIRECTION before;
        eng::Vec3 velocity; // x and z only
        DIRECTION after;
        UNITSTATE state;
    } cases[] = {
        {{1, 0}, DIRECTION::Left, {-3, 0, 0}, DIRECTION::Right, UNITSTATE::WALK},
        {{-1, 0}, DIRECTION::Right, {3, 0, 0}, DIRECTION::Left, UNITSTATE::WALK},
        {{0, 1}, DIRECTION::Left, {0, 0, -1.5f}, DIRECTION::Left, UNITSTATE::WALK},
        {{0, -1}, DIRECTION::Right, {0, 0, 1.5f}, DIRECTION::Right, UNITSTATE::WALK},
        {{0.6f, 0.8f}, DIRECTION::Left, {-1.8f, 0, -1.2f}, DIRECTION::Right, UNITSTATE::WALK},
        {{0, 0}, DIRECTION::Left, {0, 0, 0}, DIRECTION::Left, UNITSTATE::IDLE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input.x << "," << c.input.y);
        fresh();
        Fighter f = grounded();
        f.move->currentDirection = c.before;
        move(c.input);
        EXPECT_EQ(f.move->currentDirection, c.after) << "facing is recorded at once";
        EXPECT_EQ(f.state->currentState, c.state);
        ASSERT_TRUE(f.move->hasPendingVelocity());
        // Read before the step, because the step consumes the pending velocity. The vertical part
        // starts from the body's own speed, so walking does not cancel a fall.
        EXPECT_NEAR(f.move->pendingVelocity().y, f.rb->velocity().y + kG, 1e-5) << "vy + g dt";
        step();
        EXPECT_NEAR(f.rb->velocity().x, c.velocity.x, 1e-3);
        EXPECT_NEAR(f.rb->velocity().z, c.velocity.z, 1e-3);
        EXPECT_FALSE(f.move->hasPendingVelocity());
    }
}

TEST_F(Movement, TurnsAtItsRateOnTheGroundAndFasterInTheAir) {
    Fighter f = grounded();
    f.move->SetDirection(DIRECTION::Left);
    // Each call turns a limited amount, so reaching Left takes many. Forty calls at 0.3 rad allow
    // 12 rad, far more than the half turn of about 3.14, and the turn stops at its target.
    for (int i = 0; i < 40; ++i)
        f.move->updateDirection();
    EXPECT_NEAR(std::abs(yaw(f)), std::numbers::pi_v<float>, 1e-3) << "Left looks along -z";

    // One event on the ground turns by rotationSpeed x frame duration.
    move({1, 0});
    // The fighter started at pi, so the angle turned is what is missing from pi: 15 x 0.02 = 0.3
    // rad.
    float turned = std::numbers::pi_v<float> - std::abs(yaw(f));
    EXPECT_NEAR(turned, 15 * 0.02f, 1e-3);
    // The half turn needs 3.14 / 0.3, about 10.5 events. With the one above these make 13, so the
    // last ones also show that the turn does not overshoot.
    for (int i = 0; i < 12; ++i)
        move({1, 0});
    EXPECT_NEAR(yaw(f), 0, 1e-3) << "Right looks along +z after about pi/15 s";

    // Set by hand with no step in between, since the next physics step would check the ground
    // again and overwrite it. The fighter now looks along yaw 0, so the absolute yaw below is the
    // angle turned: 30 x 0.02 = 0.6 rad.
    f.move->isGrounded = false;
    f.move->LookToDir(DIRECTION::Left);
    EXPECT_NEAR(std::abs(yaw(f)), 30 * 0.02f, 1e-3) << "twice as fast in the air";

    eng::Quat before = f.root->transform().rotation();
    f.move->LookToDir(DIRECTION::Up);
    EXPECT_EQ(f.move->currentDirection, DIRECTION::Left) << "only Left and Right are acted on";
    EXPECT_EQ(f.root->transform().rotation(), before);
}

// On the ground a later event replaces the velocity still waiting: -3 from the first becomes 3
// from the second before the step applies it. In the air the first one is kept instead, as a test
// further down checks.
TEST_F(Movement, TwoEventsInOneFrameTheSecondWins) {
    Fighter f = grounded();
    move({1, 0});
    move({-1, 0});
    step();
    EXPECT_NEAR(f.rb->velocity().x, 3, 1e-3);
}

// The two wall distances bracket the look-ahead, which lies between 0.45 and 0.6 from the
// fighter's centre. The capsule itself reaches 0.3, so the nearer wall blocks before there is
// contact.
TEST_F(Movement, WallProbeStopsButStillTurns) {
    struct Case {
        const char* what;
        float wallFace; // x of the wall's face toward the fighter (fighter at 0, input toward -x)
        bool onCollisionLayer;
        bool blocked;
    } cases[] = {
        {"wall closer than the look-ahead", -0.45f, true, true},
        {"wall beyond the look-ahead", -0.6f, true, false},
        {"wall on another layer", -0.45f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        floor();
        // The box is 1 wide, so its centre lies half a unit behind the face: a face at -0.45 puts
        // it at -0.95. The fighter's collision mask holds the env layer alone, so a wall on layer
        // 0 must not be noticed.
        box("Wall", {c.wallFace - 0.5f, 1, 0}, {1, 2, 4}, c.onCollisionLayer ? env : 0);
        Fighter f = fighter();
        f.move->currentDirection = DIRECTION::Left;
        step(2);
        // The probe reads the stored input direction, which a movement event would normally
        // record. It is set here so the probe can be asked on its own before any event.
        f.move->inputDirection = {1, 0};
        EXPECT_EQ(f.move->WallInFront(), c.blocked);
        move({1, 0});
        EXPECT_EQ(f.state->currentState, c.blocked ? UNITSTATE::IDLE : UNITSTATE::WALK);
        EXPECT_EQ(f.move->pendingVelocity().x, c.blocked ? 0.f : -3.f);
        EXPECT_EQ(f.move->currentDirection, DIRECTION::Right) << "turns toward the input either way";
    }
}

// The probe follows the input and not the facing: the same wall at -z blocks for input y = 1 and
// is ignored for y = -1.
TEST_F(Movement, WallProbeLooksWhereTheInputGoesAndIgnoresTheFloor) {
    floor();
    box("BackWall", {0, 1, -0.95f}, {4, 2, 1}, env); // face at z = -0.45
    Fighter f = fighter();
    step(2);
    f.move->inputDirection = {0, 1}; // up: toward -z
    EXPECT_TRUE(f.move->WallInFront());
    f.move->inputDirection = {0, -1};
    EXPECT_FALSE(f.move->WallInFront());
    f.move->inputDirection = {0, 0};
    EXPECT_FALSE(f.move->WallInFront()) << "the floor under the feet never blocks";
}

// Width and depth are tested separately, so a diagonal push loses just the axis that is blocked.
// In the air, width gains a fixed 0.18 per event after 0.6 is rounded to 1, while depth takes its
// full speed at once: 0.8 x 1.5 = 1.2.
TEST_F(Movement, APushPartlyIntoAWallKeepsItsFreePart) {
    // Walls a hair from the fighter (its capsule reaches 0.3): the side one at -x, the back one
    // at -z. Input (0.6, 0.8) goes toward -x and -z.
    struct Case {
        const char* what;
        eng::Vec2 input;
        bool sideWall, backWall;
        eng::Vec2 ground; // pending x, z on the ground
        eng::Vec2 air;    // pending x, z in the air (depth jumping on)
    } cases[] = {
        {"straight, open", {1, 0}, false, false, {-3, 0}, {-0.18f, 0}},
        {"straight into the side wall", {1, 0}, true, false, {0, 0}, {0, 0}},
        {"diagonal, open", {0.6f, 0.8f}, false, false, {-1.8f, -1.2f}, {-0.18f, -1.2f}},
        {"diagonal into the side wall slides in depth", {0.6f, 0.8f}, true, false, {0, -1.2f}, {0, -1.2f}},
        {"diagonal into the back wall slides in width", {0.6f, 0.8f}, false, true, {-1.8f, 0}, {-0.18f, 0}},
        {"diagonal into the corner stops", {0.6f, 0.8f}, true, true, {0, 0}, {0, 0}},
        {"diagonal away from the side wall", {-0.6f, 0.8f}, true, false, {1.8f, -1.2f}, {0.18f, -1.2f}},
    };
    for (const Case& c : cases) {
        for (bool airborne : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (airborne ? ", airborne" : ", on the ground"));
            fresh();
            const eng::Vec3 at{0, airborne ? 20.f : 0.f, 0};
            if (!airborne) floor();
            if (c.sideWall) box("Side", at + eng::Vec3(-0.85f, 1, 0), {1, 4, 4}, env); // face at x = -0.35
            if (c.backWall) box("Back", at + eng::Vec3(0, 1, -0.85f), {4, 4, 1}, env); // face at z = -0.35
            Fighter f = fighter(at);
            f.move->AllowDepthJumping = true;
            // Without gravity the fighter stays at height 20 beside the walls during the two
            // steps, so the airborne rows start from rest.
            if (airborne) f.rb->setUseGravity(false);
            step(2);
            if (airborne) {
                // Puts the fighter in flight without running the jump routine, which would add its
                // own take-off speed and later a landing.
                f.move->jumpInProgress = true;
                f.state->currentState = UNITSTATE::JUMPING;
            }
            move(c.input);
            const eng::Vec2 want = airborne ? c.air : c.ground;
            ASSERT_TRUE(f.move->hasPendingVelocity());
            EXPECT_NEAR(f.move->pendingVelocity().x, want.x, 1e-4);
            EXPECT_NEAR(f.move->pendingVelocity().z, want.y, 1e-4);
            if (!airborne) {
                // Sliding along a wall still counts as walking; the state falls back to IDLE when
                // both axes are blocked. The second component of want holds the z value.
                EXPECT_EQ(f.state->currentState, want == eng::Vec2(0) ? UNITSTATE::IDLE : UNITSTATE::WALK);
            }
        }
    }
}

TEST_F(Movement, CameraViewCheck) {
    floor();
    Fighter f = fighter();
    step(2);
    EXPECT_TRUE(f.move->PlayerInsideCamViewArea()) << "no main camera: always inside";

    // The camera looks toward -z, so -x lies to the right of the screen. Facing Right therefore
    // moves the test point further toward -x, away from the middle at x = 0.
    camera();
    step();
    EXPECT_TRUE(f.move->PlayerInsideCamViewArea());
    f.root->transform().setPosition({-40, 0, 0});
    step(2);
    f.move->currentDirection = DIRECTION::Right;
    EXPECT_FALSE(f.move->PlayerInsideCamViewArea());
    // The test point is one unit ahead: at the left edge, facing out fails and facing in passes.
    eng::Camera* cam = eng::Camera::main(w());
    float edge = -40;
    // Walks toward -x in steps of 0.05 until a small box is no longer seen, which finds the edge
    // without relying on the window's proportions.
    for (float x = 0; x > -40; x -= 0.05f)
        if (!cam->sees(eng::Bounds{{x, 0, 0}, eng::Vec3(0.15f)})) {
            edge = x;
            break;
        }
    // Half a unit inside the edge, the point one unit ahead is at edge - 0.5 when facing Right,
    // out of view, and at edge + 1.5 when facing Left, in view.
    f.root->transform().setPosition({edge + 0.5f, 0, 0});
    step();
    f.move->currentDirection = DIRECTION::Right;
    EXPECT_FALSE(f.move->PlayerInsideCamViewArea());
    f.move->currentDirection = DIRECTION::Left;
    EXPECT_TRUE(f.move->PlayerInsideCamViewArea());
}

// Outside the view, width input is dropped and depth input is reinterpreted along the line between
// camera and fighter, so the player can be brought back from anywhere.
TEST_F(Movement, OutsideTheViewOnlyUpAndDownMoveAlongTheCameraLine) {
    floor();
    eng::Camera* cam = camera();
    Fighter f = fighter({-40, 0, 0});
    step(2);
    move({1, 0});
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE);
    EXPECT_EQ(f.move->pendingVelocity().x, 0);
    EXPECT_EQ(f.move->pendingVelocity().z, 0);

    // Along the line from the camera, at walking speed: the camera is 40 units away.
    eng::Vec3 away = f.root->transform().position() - cam->transform().position();
    // The height difference is dropped before normalising, so the speed is measured on the ground.
    // The offset is (-40, -9), 41 long, which at speed 3 gives about (-2.93, -0.66).
    away.y = 0;
    away = glm::normalize(away) * 3.f;
    move({0, 1});
    EXPECT_NEAR(f.move->pendingVelocity().x, away.x, 1e-3) << "up walks away from the camera";
    EXPECT_NEAR(f.move->pendingVelocity().z, away.z, 1e-3);
    move({0, -1});
    EXPECT_NEAR(f.move->pendingVelocity().x, -away.x, 1e-3) << "down walks toward it";
    EXPECT_NEAR(f.move->pendingVelocity().z, -away.z, 1e-3);
    EXPECT_NEAR(f.move->pendingVelocity().y, f.rb->velocity().y + kG, 1e-5) << "still falling";

    // Close to the camera's line the distance is slower than walking, and is kept.
    f.root->transform().setPosition(cam->transform().position() + eng::Vec3(-1, -3, -1));
    step(2);
    ASSERT_FALSE(f.move->PlayerInsideCamViewArea());
    // The fighter is 1 unit from the camera on each ground axis, and the input of 0.5 scales that
    // offset to (-0.5, -0.5). Its length, about 0.71, is under the walking speed of 3, so it is
    // used as it is and not stretched to 3.
    eng::Vec3 near = (f.root->transform().position() - cam->transform().position()) * 0.5f;
    ASSERT_LT(std::hypot(near.x, near.z), 3);
    move({0, 0.5f});
    EXPECT_NEAR(f.move->pendingVelocity().x, near.x, 1e-3);
    EXPECT_NEAR(f.move->pendingVelocity().z, near.z, 1e-3);
}

// The view check has to use the facing that the input produces, not the one before it. With the
// old facing, the first row would look inward and walk out, and the third would look outward and
// stay stuck.
TEST_F(Movement, AtTheViewEdgeTheFacingTheInputGivesIsChecked) {
    floor();
    eng::Camera* cam = camera();
    // Where a point one unit toward -x leaves the view.
    float edge = 0;
    // The scan tests the point one unit ahead of x, so the fighter itself stands inside the view
    // while its point toward -x is just outside.
    for (float x = 0; x > -40; x -= 0.05f)
        if (!cam->sees(eng::Bounds{{x - 1, 0, 0}, eng::Vec3(0.15f)})) {
            edge = x;
            break;
        }
    struct Case {
        DIRECTION before;
        eng::Vec2 input;
        float vx;
        UNITSTATE state;
    } cases[] = {
        {DIRECTION::Left, {1, 0}, 0, UNITSTATE::IDLE},   // turning out of the view: refused
        {DIRECTION::Right, {1, 0}, 0, UNITSTATE::IDLE},  // already facing out
        {DIRECTION::Right, {-1, 0}, 3, UNITSTATE::WALK}, // turning back in: allowed at once
    };
    Fighter f = fighter({edge, 0, 0});
    step(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << c.input.x << "," << c.input.y);
        f.root->transform().setPosition({edge, 0, 0});
        // A zero input leaves a zero velocity for the step to apply, so speed from one row does
        // not carry into the next. Rows share one fighter, so position and facing are reset as
        // well.
        move({0, 0}); // stands still through the step
        step();
        f.move->currentDirection = c.before;
        move(c.input);
        EXPECT_NEAR(f.move->pendingVelocity().x, c.vx, 1e-5);
        EXPECT_EQ(f.state->currentState, c.state);
    }
}

// The fight's camera: above and in front of the street, tilted down toward it.
eng::Camera* fightCamera(eng::World& w) {
    auto* o = w.createObject("Main Camera");
    o->tag = eng::Camera::kMainTag;
    o->transform().setPosition({0, 3.4f, 11});
    // These are raw quaternion components, not Euler degrees as in the fixture's camera. Their
    // length is about 183, so it is their ratio that describes the rotation.
    o->transform().setRotation(eng::quatFromComponents(0, 180, -31, 0));
    auto* c = o->addComponent<eng::Camera>();
    c->fieldOfView = 45;
    return c;
}

// The viewport's x span (0 left .. 1 right) of the fighter's capsule box.
std::pair<float, float> screenSpan(const eng::Camera& cam, const eng::CapsuleCollider& c) {
    eng::Bounds b = c.bounds();
    // Start values lie far beyond the viewport on the opposite sides, so the first corner replaces
    // both.
    float lo = 1e9f, hi = -1e9f;
    // The three low bits of i pick the sign on x, y and z: i = 5 is binary 101 and gives (1, -1,
    // 1). All eight corners are needed because perspective decides which one lies furthest out on
    // the screen.
    for (int i = 0; i < 8; ++i) {
        eng::Vec3 e(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        float x = cam.worldToViewportPoint(b.center + e * b.extents).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return {lo, hi};
}

// The one-unit look-ahead concerns the fighter's centre line and facing, while this test concerns
// the drawn width of the body. The rows vary depth because the visible width shrinks toward the
// camera.
TEST_F(Movement, WalkingAgainstTheViewsEdgeKeepsTheWholeBodyOnScreen) {
    struct Case {
        const char* name;
        eng::Vec3 from;
        DIRECTION facing;
        eng::Vec2 input;
        float edge; // the viewport side walked toward: 0 left, 1 right
    } cases[] = {
        {"left, in the middle of the street", {4, 0, 0}, DIRECTION::Left, {-1, 0}, 0},
        {"left, near the camera", {3, 0, 3}, DIRECTION::Left, {-1, 0}, 0},
        {"right, at the back", {-4, 0, -3}, DIRECTION::Right, {1, 0}, 1},
        // Facing into the view, the check ahead always passes; the view narrows toward the camera.
        {"toward the camera at the left edge", {0, 0, -3}, DIRECTION::Right, {0, -1}, 0},
        {"left and toward the camera", {3, 0, -3}, DIRECTION::Left, {-0.7f, -0.7f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        newSession();
        floor();
        // The wall's near face is at z = 4. It stops the rows that walk toward the camera, which
        // stands at z = 11, before the fighter passes under it.
        box("Front", {0, 1, 4.5f}, {60, 2, 1}, env);
        eng::Camera* cam = fightCamera(w());
        Fighter f = fighter(c.from);
        step(2);
        // Just the row that walks straight toward the camera needs this; the rows with width input
        // reach the edge by walking.
        if (c.edge == 0 && c.input.x == 0) {
            // Start at the left edge: as far left as the body fits.
            for (float x = c.from.x;; x += 0.02f) {
                f.root->transform().setPosition({x, 0, c.from.z});
                // Screen left is +x, so x grows until the body's left side is within half a
                // percent of the viewport's edge. The loop has no other limit and relies on the
                // span moving left with x.
                if (screenSpan(*cam, *f.capsule).first < 0.005f) break;
            }
            step(2);
        }
        f.move->SetDirection(c.facing);
        // The worst values are kept over the whole walk, so a single frame off screen fails the
        // row. The nearest distance guards the opposite error, a fighter held back long before the
        // edge.
        float nearest = 1, worstLo = 1, worstHi = 0;
        // 240 steps of 0.02 s are 4.8 s, enough for 14.4 units at walking speed, so the fighter
        // spends part of the run pressed against the edge.
        for (int i = 0; i < 240; ++i) {
            move(c.input);
            step();
            auto [lo, hi] = screenSpan(*cam, *f.capsule);
            worstLo = std::min(worstLo, lo);
            worstHi = std::max(worstHi, hi);
            nearest = std::min(nearest, c.edge == 0 ? lo : 1 - hi);
        }
        EXPECT_GE(worstLo, 0) << "past the left edge";
        EXPECT_LE(worstHi, 1) << "past the right edge";
        EXPECT_LT(nearest, 0.04f) << "it still walks up to the edge";
    }
}

TEST_F(Movement, LandIgnoresMovementInput) {
    Fighter f = grounded();
    f.move->currentDirection = DIRECTION::Left;
    eng::Quat before = f.root->transform().rotation();
    // During landing the event is dropped before it can turn the fighter, change the state or
    // leave a velocity, so the recovery plays out undisturbed.
    f.state->currentState = UNITSTATE::LAND;
    move({1, 0});
    EXPECT_FALSE(f.move->hasPendingVelocity());
    EXPECT_EQ(f.move->currentDirection, DIRECTION::Left);
    EXPECT_EQ(f.root->transform().rotation(), before);
    EXPECT_EQ(f.state->currentState, UNITSTATE::LAND);
}

TEST_F(Movement, NonMovementStatesAndDeathIgnoreInput) {
    Fighter f = grounded();
    f.state->currentState = UNITSTATE::PUNCH;
    move({1, 0});
    EXPECT_FALSE(f.move->hasPendingVelocity());
    EXPECT_EQ(f.move->inputDirection, eng::Vec2(1, 0)) << "the input is still recorded";

    // A pending velocity set outside the movement states waits for one.
    f.rb->setVelocity({2, 0, 0});
    f.state->currentState = UNITSTATE::HIT;
    f.move->Death();
    step();
    EXPECT_TRUE(f.move->hasPendingVelocity());
    EXPECT_NEAR(f.rb->velocity().x, 2, 1e-3);
    f.state->currentState = UNITSTATE::IDLE;
    step();
    EXPECT_FALSE(f.move->hasPendingVelocity());
    EXPECT_NEAR(f.rb->velocity().x, 0, 1e-3);

    move({1, 0});
    EXPECT_FALSE(f.move->hasPendingVelocity()) << "dead: no more movement";
    jump();
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "nor jumps";
}

TEST_F(Movement, DeathArrivesAsAMessage) {
    Fighter f = grounded();
    f.root->sendMessage(DeathMessage);
    EXPECT_TRUE(f.move->dead());
}

// Builds no floor and switches gravity off, so the fighter hangs at its height and nothing ends
// the flight. The flag and state are set after the start-up steps, without the jump routine.
class Airborne : public Movement {
protected:
    // Jumping, high above the floor.
    Fighter flying() {
        Fighter f = fighter({0, 20, 0});
        f.rb->setUseGravity(false);
        step(2);
        f.move->jumpInProgress = true;
        f.state->currentState = UNITSTATE::JUMPING;
        return f;
    }
};

// Rounding sends exact halves to the even neighbour, so 0.5 and -0.5 become 0 and neither steer
// nor turn, while 0.6 becomes 1 and steers as hard as a full push.
TEST_F(Airborne, SteeringRoundsTheInputToTheNearestWholeNumber) {
    struct Case {
        float x;
        float vx; // pending x velocity from rest
        DIRECTION facing;
    } cases[] = {
        {1, -0.18f, DIRECTION::Right}, {0.6f, -0.18f, DIRECTION::Right}, {0.5f, 0, DIRECTION::Left},
        {0.4f, 0, DIRECTION::Left},    {-0.5f, 0, DIRECTION::Left},      {-1, 0.18f, DIRECTION::Left},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        fresh();
        Fighter f = flying();
        f.move->currentDirection = DIRECTION::Left;
        eng::Quat before = f.root->transform().rotation();
        move({c.x, 0});
        EXPECT_NEAR(f.move->pendingVelocity().x, c.vx, 1e-5) << "AirMaxSpeed x s x dt x AirAcceleration";
        EXPECT_EQ(f.move->currentDirection, c.facing);
        if (c.vx == 0) {
            EXPECT_EQ(f.root->transform().rotation(), before) << "a rounded zero turns nothing";
        }
        EXPECT_EQ(f.state->currentState, UNITSTATE::JUMPING) << "airborne code never changes the state";
    }
}

// Each event adds 0.18 to the body's speed: 16 events give 2.88 and the 17th would give 3.06, so
// it is held at 3. The step after each event matters, because an unapplied velocity would block
// the next one.
TEST_F(Airborne, SpeedGrowsPerEventUpToTheLimit) {
    Fighter f = flying();
    float expected = 0;
    for (int i = 0; i < 25; ++i) {
        move({1, 0});
        expected = std::max(expected - 0.18f, -3.f);
        EXPECT_NEAR(f.move->pendingVelocity().x, expected, 1e-4) << "event " << i;
        step();
    }
    EXPECT_NEAR(f.rb->velocity().x, -3, 1e-4);
}

TEST_F(Airborne, DepthOnlyWithDepthJumpingAndAPendingVelocityIsKept) {
    Fighter f = flying();
    move({0, 1});
    EXPECT_EQ(f.move->pendingVelocity().z, 0) << "AllowDepthJumping is off by default";
    // Applies the waiting velocity. Without this step the next event would be ignored and depth
    // would still read 0 with the option switched on.
    step();
    f.move->AllowDepthJumping = true;
    move({0, 1});
    EXPECT_NEAR(f.move->pendingVelocity().z, -1.5f, 1e-5);
    move({0, -1});
    EXPECT_NEAR(f.move->pendingVelocity().z, -1.5f, 1e-5) << "a waiting velocity is not replaced in the air";
}

class Jump : public Movement {
protected:
    struct Frame {
        UNITSTATE state;
        float y;
        float vx;
    };
    // Frames as the game runs them: physics first, then the frame's movement event.
    std::vector<Frame> run(Fighter& f, int frames, eng::Vec2 held = {0, 0}) {
        // A frame is recorded after its physics step and before its own event, so input sent in
        // frame i first shows in frame i + 1. The velocity of frame 0 therefore comes from
        // whatever was pending before the call.
        std::vector<Frame> out;
        for (int i = 0; i < frames; ++i) {
            step();
            out.push_back({f.state->currentState, f.root->transform().position().y, f.rb->velocity().x});
            move(held);
        }
        return out;
    }
};

TEST_F(Jump, TakesOffStraightUpLandsThroughLandToIdle) {
    Fighter f = grounded();
    jump();
    EXPECT_EQ(f.state->currentState, UNITSTATE::JUMPING);
    EXPECT_TRUE(f.move->jumpInProgress);
    EXPECT_TRUE(f.animator->getBool("JumpInProgress"));
    EXPECT_TRUE(f.animator->isTriggerSet("JumpUp"));

    // 150 frames are 3 s, long enough for the flight, the landing recovery and some walking. The
    // stick is held throughout so that the delayed steering and the walk after landing can both be
    // seen.
    auto frames = run(f, 150, {1, 0});
    // Vertical take-off: while the fighter is still near the floor its x speed is zero.
    EXPECT_GT(frames[1].y, 0.1f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i].vx, 0) << i;
    // Then it steers toward -x and comes back down.
    size_t land = 0, idle = 0;
    // Index 0 stands for not found yet, so the search takes the first LAND and then the first IDLE
    // after it. An IDLE frame before the landing is not mistaken for the end of the recovery.
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!land && frames[i].state == UNITSTATE::LAND) land = i;
        if (land && !idle && frames[i].state == UNITSTATE::IDLE) idle = i;
    }
    ASSERT_GT(land, 0u);
    // The indices are unsigned, so the difference taken below needs idle to lie after land or it
    // would wrap. The recovery of 0.1 s is 5 frames, and the tolerance accepts 4 to 6.
    ASSERT_GT(idle, land);
    EXPECT_NEAR(frames[land].y, 0, 0.1f);
    EXPECT_LT(frames[land - 1].vx, -1) << "airborne steering sped it up";
    for (size_t i = 0; i < land; ++i)
        EXPECT_EQ(frames[i].state, UNITSTATE::JUMPING) << i;
    // Landing recovery of 0.1 s, then IDLE (and WALK with the input still held).
    EXPECT_NEAR((idle - land) * 0.02f, 0.1f, 0.021f);
    EXPECT_FALSE(f.move->jumpInProgress);
    EXPECT_FALSE(f.animator->getBool("JumpInProgress"));
    EXPECT_FALSE(f.animator->getBool("JumpKickActive"));
    EXPECT_EQ(f.animator->getFloat("MovementSpeed") > 0, true) << "walking again after the landing";
}

// The take-off voice at the take-off, the footstep and the landing voice at the landing; no voices
// when the fighter has none.
TEST_F(Jump, VoicesAtTheTakeOffAndTheLanding) {
    for (bool voiced : {true, false}) {
        SCOPED_TRACE(voiced ? "voiced" : "no voices");
        fresh();
        fltest::RecordingLevelServices level;
        Fighter f = grounded();
        if (voiced) {
            f.move->jumpUpVoice = "Hup";
            f.move->jumpLandVoice = "Oof";
        }
        // Drops whatever was recorded while the fighter was set up, so the lists below hold the
        // sounds of the jump alone.
        level.clear();
        jump();
        step();
        EXPECT_EQ(level.names(), voiced ? std::vector<std::string>{"Hup"} : std::vector<std::string>{});
        run(f, 150);
        std::vector<std::string> expected{"FootStep"};
        if (voiced) expected = {"Hup", "FootStep", "Oof"};
        EXPECT_EQ(level.names(), expected) << "one of each, the footstep before the voice";
        // The voices are played at a position, the footstep is not.
        for (auto& s : level.sounds)
            EXPECT_EQ(s.positional, s.name != "FootStep") << s.name;
    }
}

// Three separate reasons for refusal, each in its own scope with a new fighter: already in the
// jumping state, no ground below, and a state that does not allow movement.
TEST_F(Jump, RefusedWhileJumpingInTheAirOrOutsideMovementStates) {
    {
        Fighter f = grounded();
        jump();
        step(3);
        ASSERT_GT(f.root->transform().position().y, 0.2f);
        f.move->jumpInProgress = false; // would reveal a restarted routine
        jump();
        EXPECT_FALSE(f.move->jumpInProgress) << "already JUMPING";
    }
    {
        fresh();
        Fighter f = fighter({0, 5, 0});
        step(2);
        jump();
        EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "not grounded";
    }
    {
        fresh();
        Fighter f = grounded();
        f.state->currentState = UNITSTATE::DEFEND;
        jump();
        EXPECT_EQ(f.state->currentState, UNITSTATE::DEFEND);
        f.state->currentState = UNITSTATE::IDLE;
        // The component receives other combat actions through the same event and must leave them
        // alone, even when a jump would be allowed.
        InputManager::CombatInputEvent(w(), INPUTACTION::PUNCH);
        EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "only JUMP";
    }
}

TEST_F(Jump, CancelStopsTheRoutine) {
    Fighter f = grounded();
    jump();
    step(5);
    f.move->CancelJump();
    EXPECT_FALSE(f.move->jumpInProgress);
    // The body still falls back to the floor within these 2.4 s. It is the routine that would set
    // LAND, so its absence shows the routine really ended and was not merely flagged as over.
    auto frames = run(f, 120);
    for (auto& fr : frames)
        EXPECT_NE(fr.state, UNITSTATE::LAND) << "no landing after a cancelled jump";
}

// The first run measures at which frame the landing comes, and the second repeats the same inputs
// to stop exactly there. This relies on the simulation giving the same flight twice.
TEST_F(Jump, AJumpFromLandEndsTheLandingAndFliesAsJumping) {
    Fighter f = grounded();
    jump();
    auto first = run(f, 150);
    size_t land = 0;
    while (land < first.size() && first[land].state != UNITSTATE::LAND)
        ++land;
    ASSERT_LT(land, first.size());
    // Back to LAND: run until the first landing, then jump again at once.
    fresh();
    Fighter g = grounded();
    jump();
    // One more than the index, since running land + 1 frames ends with frame number land. One
    // frame less would leave the fighter still in the air.
    run(g, static_cast<int>(land) + 1);
    ASSERT_EQ(g.state->currentState, UNITSTATE::LAND);
    jump();
    ASSERT_EQ(g.state->currentState, UNITSTATE::JUMPING);
    auto second = run(g, 150);
    size_t landAgain = 0;
    while (landAgain < second.size() && second[landAgain].state != UNITSTATE::LAND)
        ++landAgain;
    ASSERT_LT(landAgain, second.size()) << "it lands again";
    // 20 frames are 0.4 s, well beyond the 5 frames of the old recovery, so a leftover recovery
    // would have shown itself within this flight.
    EXPECT_GT(landAgain, 20u) << "a whole flight";
    for (size_t i = 0; i < landAgain; ++i)
        ASSERT_EQ(second[i].state, UNITSTATE::JUMPING)
            << "the old landing's recovery must not end the flight, frame " << i;
    EXPECT_NEAR(second[landAgain].y, 0, 0.1f);
}

TEST_F(Jump, GroundIsReadAfreshWhenTheJumpIsAsked) {
    // A ledge whose edge is at x = 0; the fighter stands on it, its last physics step grounded.
    box("Ledge", {-5, -0.5f, 0}, {10, 1, 4}, env);
    // The capsule reaches 0.3, so at x = -0.5 it stands wholly on the ledge, and at x = 1 it is
    // wholly past the edge.
    Fighter f = fighter({-0.5f, 0, 0});
    step(2);
    ASSERT_TRUE(f.move->isGrounded);
    // The frame it walks off, before another physics step: the flag still says grounded.
    f.root->transform().setPosition({1, 0, 0});
    // The grounded flag is refreshed by the physics step, so it is out of date after the move
    // above. The jump has to look at the ground itself, or it would start in the air here and be
    // refused on the ledge further down.
    jump();
    EXPECT_EQ(f.state->currentState, UNITSTATE::IDLE) << "no jump from thin air";
    EXPECT_FALSE(f.move->jumpInProgress);
    // And the other way: back over the ledge, the flag from the last step still says airborne.
    step();
    ASSERT_FALSE(f.move->isGrounded);
    f.root->transform().setPosition({-0.5f, 0, 0});
    jump();
    EXPECT_EQ(f.state->currentState, UNITSTATE::JUMPING);
}

TEST_F(Airborne, WallsAndTheViewEdgeBlockAsOnTheGround) {
    struct Case {
        const char* what;
        bool wall;
        bool camera;
        bool blocked;
    } cases[] = {
        {"open air", false, false, false},
        {"wall just ahead", true, false, true},
        {"the edge of the view ahead", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        eng::Vec3 at{0, 20, 0};
        // Centred at y = 21 and 4 high, the wall spans 19 to 23 and so stands beside the fighter
        // at height 20. A blocked row still leaves a pending velocity, with its width part at
        // zero.
        if (c.wall) box("Wall", {-0.95f, 21, 0}, {1, 4, 4}, env); // face at x = -0.45
        if (c.camera) {
            camera({0, 20, 9});
            eng::Camera* cam = eng::Camera::main(w());
            // Where a point one unit ahead (toward -x) leaves the view.
            for (float x = 0; x > -40; x -= 0.05f)
                if (!cam->sees(eng::Bounds{{x - 1, 20, 0}, eng::Vec3(0.15f)})) {
                    at.x = x;
                    break;
                }
        }
        Fighter f = fighter(at);
        f.rb->setUseGravity(false);
        step(2);
        f.move->jumpInProgress = true;
        f.state->currentState = UNITSTATE::JUMPING;
        f.move->currentDirection = DIRECTION::Left; // facing into the view: the input turns it
        move({1, 0});
        ASSERT_TRUE(f.move->hasPendingVelocity());
        EXPECT_NEAR(f.move->pendingVelocity().x, c.blocked ? 0 : -0.18f, 1e-5);
        EXPECT_NEAR(f.move->pendingVelocity().z, 0, 1e-5);
        EXPECT_EQ(f.state->currentState, UNITSTATE::JUMPING);
    }
}

// The turn per event is the rate times the frame's length: 3 events of 15 / 30 = 0.5 rad and 6 of
// 15 / 60 = 0.25 rad both make 1.5 rad. That is short of the half turn, so reaching the target
// cannot hide a difference.
TEST_F(Movement, TurningFollowsTheFramesOwnDuration) {
    // The same 0.1 s of game time, as 3 frames at 30 per second and as 6 at 60.
    std::vector<float> turned;
    for (int fps : {30, 60}) {
        SCOPED_TRACE(testing::Message() << fps << " frames per second");
        newSession(fps);
        Fighter f = grounded();
        f.move->SetDirection(DIRECTION::Left);
        for (int i = 0; i < 40; ++i)
            f.move->updateDirection();
        ASSERT_NEAR(std::abs(yaw(f)), std::numbers::pi_v<float>, 1e-3);
        for (int i = 0; i < fps / 10; ++i) {
            w().step(1.0 / fps);
            move({1, 0});
        }
        turned.push_back(std::numbers::pi_v<float> - std::abs(yaw(f)));
    }
    EXPECT_NEAR(turned[0], 15 * 0.1f, 1e-3) << "rotationSpeed x 0.1 s";
    EXPECT_NEAR(turned[1], turned[0], 1e-3);
}

TEST_F(Movement, PhysicsStepKeepsTheAnimatorInformed) {
    Fighter f = grounded();
    EXPECT_TRUE(f.animator->getBool("isGrounded"));
    EXPECT_FALSE(f.animator->getBool("Falling"));
    f.move->currentDirection = DIRECTION::Left;
    step();
    EXPECT_EQ(f.bridge->currentDirection, DIRECTION::Left) << "facing copied to the bridge";

    f.root->transform().setPosition({0, 6, 0});
    step(3);
    EXPECT_FALSE(f.animator->getBool("isGrounded"));
    EXPECT_TRUE(f.animator->getBool("Falling"));
    // The fighter is still in the air, so the state alone has to clear the falling flag.
    f.state->currentState = UNITSTATE::KNOCKDOWN;
    step();
    EXPECT_FALSE(f.animator->getBool("Falling")) << "a knockdown is not a fall";

    f.state->currentState = UNITSTATE::IDLE;
    f.root->transform().setPosition({0, 0, 0});
    // Clears the speed gathered in the fall, which would otherwise push the fighter into the floor
    // when it is put back.
    f.rb->setVelocity({0, 0, 0});
    step(3);
    move({1, 0});
    step();
    // The animator is given the speed the body has when the event arrives. The first event found
    // it at rest, so it takes a step and a second event before the walking speed of 3 is reported.
    move({1, 0});
    EXPECT_NEAR(f.animator->getFloat("MovementSpeed"), 3, 0.05f) << "the body's current speed";
}

TEST_F(PlayerTest, StartTracesTheFirstMissingPartOnly) {
    auto* bare = w().createObject("Bare");
    bare->addComponent<PlayerMovement>();
    auto* noBody = w().createObject("NoBody");
    // Gives this object the part that the first check looks for, so start-up gets as far as the
    // missing body. The bare object fails at the first check and must not report its body too.
    w().createObject("Model", noBody)->addComponent<UnitAnimator>();
    noBody->addComponent<PlayerMovement>();
    step();
    EXPECT_EQ(traces.count("No animator found inside Bare"), 1);
    EXPECT_EQ(traces.count("Bare"), 1) << "one line for the first missing part";
    EXPECT_EQ(traces.count("NoBody"), 1);
    EXPECT_TRUE(traces.contains("No Rigidbody component found on NoBody"));

    // Without a UnitState movement is ignored and states cannot be written.
    auto* pm = bare->getComponent<PlayerMovement>();
    InputManager::InputEvent(w(), {1, 0});
    EXPECT_FALSE(pm->hasPendingVelocity());
    pm->setPlayerState(UNITSTATE::WALK);
    EXPECT_TRUE(traces.contains("No player state found on Bare"));
}

// Disabling drops the input subscription, so not even the stored direction changes; enabling again
// restores it without a step in between.
TEST_F(PlayerTest, SubscribedOnlyWhileEnabled) {
    floor();
    Fighter f = fighter();
    step(2);
    f.move->setEnabled(false);
    move({1, 0});
    EXPECT_EQ(f.move->inputDirection, eng::Vec2(0, 0));
    f.move->setEnabled(true);
    move({1, 0});
    EXPECT_EQ(f.move->inputDirection, eng::Vec2(1, 0));
}

} // namespace
} // namespace playertest

namespace playertest {
namespace {

// The offset puts the other unit's centre at x = 0.1, so the way straight off its head leads
// toward -x. The wall face at -0.35 leaves 0.05 beside the capsule's 0.3, too little to drop
// through, which forces another way down.
TEST_F(Jump, ALandingOnAHeadSlidesOffOntoTheGround) {
    // Straight down onto the middle of a head, and a little off it, with and without the stick held.
    // Walls beside the landing shut the way off the head straight away from its centre (toward
    // -x here): it comes down another way, along the edge or back over the head.
    struct Case {
        const char* what;
        float offsetX;
        eng::Vec2 held;
        bool wallAway, wallAlong, unitAway;
    } cases[] = {
        {"dead centre", 0, {0, 0}, false, false, false},
        {"a little off to the side", 0.1f, {0, 0}, false, false, false},
        {"dead centre, stick held up", 0, {0, 1}, false, false, false},
        {"off to the side against a wall", 0.1f, {0, 0}, true, false, false},
        {"wedged in a corner", 0.1f, {0, 0}, true, true, false},
        {"wedged between another unit and the street's edge", 0.1f, {0, 0}, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        if (c.wallAway) box("Wall", {-0.85f, 2, 0}, {1, 4, 6}, env); // face at x = -0.35
        if (c.wallAlong) box("Edge", {0, 2, 0.85f}, {6, 4, 1}, env); // face at z = 0.35
        Fighter f = grounded();
        // The other units wait at z = 5 so that the take-off is clear, and are moved under the
        // fighter once it is near the top of its jump.
        UnitRoot other = unitRoot("Enemy", "Enemy", "Enemy", {c.offsetX, 0, 5});
        other.rb->setKinematic(true); // stands its ground whatever lands on it
        // At x = -0.65 with a reach of 0.3 this unit's near side is at -0.35, the same gap as the
        // wall leaves. In rows that don't use it, it stays at z = 5, out of the way.
        UnitRoot third = unitRoot("Third", "Enemy", "Enemy", {-0.65f, 0, 5});
        third.rb->setKinematic(true);
        jump();
        run(f, 20, c.held); // near the top of the jump
        ASSERT_GT(f.root->transform().position().y, 1.4f);
        other.root->transform().setPosition({c.offsetX, 0, 0});
        if (c.unitAway) third.root->transform().setPosition({-0.65f, 0, 0});
        // Lands on the head (1.8 up), and within a second stands on the floor beside it.
        auto frames = run(f, 50 + 15, c.held);
        float lowest = 10;
        for (const auto& fr : frames)
            lowest = std::min(lowest, fr.y);
        // A fall from a head may dip into the floor for a step as it lands.
        EXPECT_LT(lowest, 0.1f) << "on the ground within a second of reaching the head";
        EXPECT_NEAR(f.root->transform().position().y, 0, 0.05f) << "and standing on it";
        EXPECT_NE(f.state->currentState, UNITSTATE::JUMPING);
        EXPECT_FALSE(f.move->jumpInProgress);
        // The two distances are added: a fighter left inside the unit gives about 0, while two
        // capsules of reach 0.3 side by side are at least 0.6 apart in any direction, above the
        // limit.
        EXPECT_GT(std::abs(f.root->transform().position().x - c.offsetX) +
                      std::abs(f.root->transform().position().z),
                  0.5f)
            << "beside the unit, not inside it";
    }
}

} // namespace
} // namespace playertest
