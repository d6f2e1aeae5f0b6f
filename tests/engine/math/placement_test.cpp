/*
 * Checks the rotation, direction, bounds and view-plane helpers against values worked out by hand.
 * Rotations are judged by what they do to the axis vectors, by their angles, or by a comparison
 * that ignores the quaternion's sign. The angles given to these helpers are in degrees, with +z
 * forward and +y up. The tests share only the comparison helpers and the axis constants, so they
 * can run in any order.
 */
#include "engine/math/placement.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

using namespace eng;

namespace {

void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol) << "x";
    EXPECT_NEAR(actual.y, expected.y, tol) << "y";
    EXPECT_NEAR(actual.z, expected.z, tol) << "z";
}

// Same rotation (q and -q are the same).
void expectSameRotation(Quat a, Quat b, float tol = 1e-4f) {
    // The dot product of two unit quaternions is the cosine of half the angle between them. The
    // default tolerance therefore lets about 1.6 degrees through, so finer checks compare vectors
    // or angles instead.
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f, tol);
}

const Vec3 kForward(0, 0, 1), kUp(0, 1, 0), kRight(1, 0, 0);

} // namespace

TEST(LookRotation, PlusAndMinusZ) {
    expectSameRotation(lookRotation({0, 0, 1}), kIdentity);
    Quat back = lookRotation({0, 0, -1});
    expectVec(back * kForward, {0, 0, -1});
    expectVec(back * kUp, {0, 1, 0});
    // Turning back is a half turn about the vertical, not a mirroring, so right becomes left.
    expectVec(back * kRight, {-1, 0, 0});
    EXPECT_NEAR(eulerAngles(back).y, 180.f, 1e-3f);
}

TEST(LookRotation, KeepsUpAndHandlesDegenerateInput) {
    Quat q = lookRotation({1, 0, 1});
    expectVec(q * kForward, glm::normalize(Vec3(1, 0, 1)));
    expectVec(q * kUp, kUp);
    // Straight up: still a valid rotation looking up.
    Quat up = lookRotation({0, 3, 0});
    // The direction is parallel to the usual up vector, so the two give no sideways axis to build
    // from. Its length of 3 must not matter either.
    expectVec(up * kForward, {0, 1, 0});
    EXPECT_NEAR(glm::length(up), 1.f, 1e-5f);
    // A zero direction has nothing to look along and gives no rotation.
    expectSameRotation(lookRotation({0, 0, 0}), kIdentity);
}

TEST(EulerAngles, YawComesBackInZeroTo360) {
    for (float yaw : {0.f, 45.f, 90.f, 180.f, 200.f, 256.f, 300.f, 359.f}) {
        Vec3 e = eulerAngles(angleAxis(yaw, kUp));
        EXPECT_NEAR(e.y, yaw, 1e-3f) << yaw;
        // Folds the angle into -180 to 180 before comparing, because a tiny negative pitch may
        // read as almost 360: 359.9999 becomes 179.9999 after the shift and fmod, then -0.0001.
        EXPECT_NEAR(std::fmod(e.x + 180.f, 360.f) - 180.f, 0.f, 1e-3f) << yaw;
        EXPECT_NEAR(std::fmod(e.z + 180.f, 360.f) - 180.f, 0.f, 1e-3f) << yaw;
        EXPECT_GE(e.y, 0.f);
        EXPECT_LT(e.y, 360.f);
    }
    // A negative yaw reads as its positive equivalent.
    EXPECT_NEAR(eulerAngles(angleAxis(-60.f, kUp)).y, 300.f, 1e-3f);
}

TEST(EulerAngles, ConventionIsYawThenPitchThenRoll) {
    // Y(90) * X(90): pitching forward first turns +z to -y, which the yaw leaves alone.
    expectVec(fromEuler(90, 90, 0) * kForward, {0, -1, 0});
    // Y(90) * Z(90): rolling first turns +x to +y, then yaw leaves it.
    expectVec(fromEuler(0, 90, 90) * kRight, {0, 1, 0});
    // Quaternion products apply from right to left: roll about z, then pitch about x, then yaw
    // about y.
    expectSameRotation(fromEuler(30, 200, 10),
                       angleAxis(200, kUp) * angleAxis(30, kRight) * angleAxis(10, kForward));
}

TEST(EulerAngles, RoundTrip) {
    struct Case {
        Vec3 e;
    } cases[] = {{{30, 200, 10}}, {{10, 300, 350}}, {{350, 20, 45}}, {{0, 0, 0}}, {{80, 120, 200}}};
    for (auto& c : cases) {
        Vec3 back = eulerAngles(fromEuler(c.e));
        expectSameRotation(fromEuler(back), fromEuler(c.e));
        // The angles themselves can be compared only because each pitch here is less than 90
        // degrees from level. Past that, a different triple describes the same rotation.
        expectVec(back, c.e, 2e-3f);
    }
    // Looking straight down still rebuilds the same rotation.
    Quat down = fromEuler(90, 40, 0);
    // At a pitch of 90 yaw and roll turn about the same line, so many triples fit and only the
    // rotation is compared.
    expectSameRotation(fromEuler(eulerAngles(down)), down);
}

TEST(QuatFromComponents, NormalizesRawComponents) {
    // A camera rotation authored as raw components (0, 180, 10, 0).
    Quat q = quatFromComponents(0, 180, 10, 0);
    EXPECT_NEAR(glm::length(q), 1.f, 1e-6f);
    // n is about 180.28, so a is about 0.9985 and b about 0.0555.
    float n = std::sqrt(180.f * 180.f + 10.f * 10.f), a = 180 / n, b = 10 / n;
    EXPECT_NEAR(q.y, a, 1e-6f);
    EXPECT_NEAR(q.z, b, 1e-6f);
    // With w = 0 this is a half turn about the unit axis (0, a, b), which takes v to 2(axis·v)axis
    // - v. For +z that is (0, 2ab, 2b² - 1), about (0, 0.111, -0.994).
    expectVec(q * kForward, {0, 2 * a * b, 2 * b * b - 1});
    expectVec(q * kRight, {-1, 0, 0}, 1e-5f);
    // All zeros have no length to divide by, so they read as no rotation.
    expectSameRotation(quatFromComponents(0, 0, 0, 0), kIdentity);
}

TEST(FromToRotation, TurnsOneDirectionOntoAnother) {
    Vec3 n = glm::normalize(Vec3(0.3f, 1, -0.2f));
    expectVec(fromToRotation(kUp, n) * kUp, n);
    // Opposite directions have a zero cross product and so no single turning axis; the test asks
    // only that up lands on down.
    expectVec(fromToRotation(kUp, {0, -2, 0}) * kUp, {0, -1, 0});
    expectSameRotation(fromToRotation(kUp, kUp), kIdentity);
}

TEST(RotateTowards, DirectionsStopAtTheLimit) {
    // A reversal on the ground plane turns about the vertical, 90 degrees at a time.
    Vec3 half = rotateTowards(kForward, {0, 0, -1}, 90);
    EXPECT_NEAR(half.y, 0.f, 1e-5f);
    EXPECT_NEAR(angleBetween(half, kForward), 90.f, 1e-3f);
    // Exactly 90 degrees remain, so the second step lands on the target.
    expectVec(rotateTowards(half, {0, 0, -1}, 90), {0, 0, -1});
    // Never past the target; keeps the length of `from`.
    expectVec(rotateTowards(kForward * 2.f, kRight, 120), kRight * 2.f);
    Vec3 small = rotateTowards(kForward, kRight, 10);
    EXPECT_NEAR(angleBetween(small, kForward), 10.f, 1e-3f);
    EXPECT_NEAR(glm::length(small), 1.f, 1e-5f);
}

TEST(RotateTowards, Quaternions) {
    Quat from = kIdentity, to = angleAxis(120, kUp);
    Quat step = rotateTowards(from, to, 30);
    EXPECT_NEAR(angleBetween(from, step), 30.f, 1e-2f);
    EXPECT_NEAR(eulerAngles(step).y, 30.f, 1e-2f);
    // The limit of 500 is more than the 120 degrees to go, so the result is the target itself.
    expectSameRotation(rotateTowards(from, to, 500), to);
}

TEST(Slerp, InterpolatesAndClamps) {
    Quat a = kIdentity, b = angleAxis(90, kUp);
    EXPECT_NEAR(eulerAngles(slerp(a, b, 0.5f)).y, 45.f, 1e-3f);
    expectSameRotation(slerp(a, b, 2.f), b);
    expectSameRotation(slerp(a, b, -1.f), a);
    // Direction and length are blended separately: halfway between lengths 1 and 3 is 2, at 45
    // degrees.
    Vec3 v = slerp(kForward, kRight * 3.f, 0.5f);
    EXPECT_NEAR(angleBetween(v, kForward), 45.f, 1e-3f);
    EXPECT_NEAR(glm::length(v), 2.f, 1e-4f);
}

TEST(Placement, WorldAndLocalPoints) {
    Vec3 pos(1, 2, 3), scale(2, 2, 2);
    Quat rot = angleAxis(90, kUp);
    // Scale first, then rotation, then position: (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2),
    // then (1, 2, 1).
    Vec3 w = toWorldPoint(pos, rot, scale, {1, 0, 0});
    expectVec(w, {1, 2, 1}); // local +x turned to world -z, doubled
    expectVec(toLocalPoint(pos, rot, scale, w), {1, 0, 0});
}

TEST(Bounds, RotatedBoxAndOverlap) {
    Bounds b = rotatedBounds({0, 0, 0}, angleAxis(45, kUp), {1, 1, 1});
    // The box around a turned box grows: its x reach is cos 45 + sin 45, about 1.414, while y,
    // along the axis, stays 1.
    EXPECT_NEAR(b.extents.x, std::sqrt(2.f), 1e-5f);
    EXPECT_NEAR(b.extents.y, 1.f, 1e-5f);
    // c begins at x = 1.3, which the turned box reaches at 1.414 and the unturned one, ending at
    // 1, does not.
    Bounds c{{2.3f, 0, 0}, {1, 1, 1}};
    EXPECT_TRUE(b.intersects(c));
    EXPECT_FALSE((Bounds{{0, 0, 0}, {1, 1, 1}}).intersects(c));
    // z = -1 lies exactly on a face and counts as inside.
    EXPECT_TRUE(c.contains({3, 0.5f, -1}));
    EXPECT_FALSE(c.contains({3.6f, 0, 0}));
}

TEST(ViewPlanes, BoxAgainstACamera) {
    // Camera at z = 10 looking toward -z, 60 degree vertical view, square picture, 0.3 to 100.
    Mat4 proj = glm::perspective(glm::radians(60.f), 1.f, 0.3f, 100.f);
    Mat4 view = glm::lookAt(Vec3(0, 0, 10), Vec3(0, 0, 0), kUp);
    ViewPlanes planes = viewPlanes(proj * view);
    // Normals of length 1 make a plane's result a true distance, comparable with box sizes.
    for (auto& p : planes)
        EXPECT_NEAR(glm::length(Vec3(p)), 1.f, 1e-5f);
    // At z = 0 the view reaches 10 * tan 30, about 5.77, to each side. The straddling box is
    // centred on that edge, while the one at -6.5 comes no nearer than -6.25.
    struct Case {
        const char* what;
        Bounds box;
        bool inside;
    } cases[] = {
        {"in front", {{0, 0, 0}, Vec3(0.25f)}, true},
        {"behind the camera", {{0, 0, 12}, Vec3(0.25f)}, false},
        {"far off to the right", {{20, 0, 0}, Vec3(0.25f)}, false},
        {"straddling the left edge", {{-5.77f, 0, 0}, Vec3(0.5f)}, true},
        {"just outside the left edge", {{-6.5f, 0, 0}, Vec3(0.25f)}, false},
        {"past the far plane", {{0, 0, -100}, Vec3(0.25f)}, false},
        {"above the top", {{0, 7, 0}, Vec3(0.25f)}, false},
    };
    for (auto& c : cases)
        EXPECT_EQ(testPlanesAabb(planes, c.box), c.inside) << c.what;
}
