/*
 * Checks the camera's geometry against numbers worked out by hand: view planes, box culling,
 * projection, viewport points and the choice of main camera. One helper builds the cameras with a
 * fixed lens, so the expected values follow from tan(30) = 0.577 and the near and far distances.
 * The last test steps the world, because the screen's shape reaches a camera during a frame; the
 * others query the camera directly.
 */
#include "support/world_fixture.h"

#include "engine/math/placement.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

using namespace eng;

namespace {

class CameraTest : public fltest::WorldTest {
protected:
    // Sets the lens outright so that the expected numbers do not hang on the component's defaults.
    // With the default tag the new camera is also a candidate for Camera::main.
    Camera* makeCamera(Vec3 at, Quat rotation = kIdentity, std::string tag = Camera::kMainTag) {
        auto* o = w().createObject("Camera");
        o->tag = std::move(tag);
        o->transform().setPosition(at);
        o->transform().setRotation(rotation);
        auto* c = o->addComponent<Camera>();
        c->fieldOfView = 60;
        c->nearClipPlane = 0.5f;
        c->farClipPlane = 100;
        return c;
    }
    static Bounds box(Vec3 centre, float half = 0.5f) { return {centre, Vec3(half)}; }
};

TEST_F(CameraTest, ViewPlanesFaceInwardAndMatchTheFrustum) {
    Camera* cam = makeCamera({0, 0, 0});
    ViewPlanes p = cam->viewPlanes(1.f);
    // Near and far planes are perpendicular to the view direction (+z) at their distances.
    EXPECT_NEAR(p[4].z, 1, 1e-4);
    // A plane is (normal, w), and dot(normal, point) + w is positive inside. At z = 10 the near
    // plane gives 10 - 0.5 = 9.5 and the far plane -10 + 100 = 90.
    EXPECT_NEAR(p[4].w, -0.5f, 1e-3);
    EXPECT_NEAR(p[5].z, -1, 1e-4);
    EXPECT_NEAR(p[5].w, 100, 1e-2);
    // With a square view at 60 degrees the side planes lean 30 degrees from the view direction.
    float s = std::sin(glm::radians(60.f)), c = std::cos(glm::radians(60.f));
    EXPECT_NEAR(p[0].x, s, 1e-4); // left plane's normal points right
    EXPECT_NEAR(p[0].z, c, 1e-4);
    EXPECT_NEAR(p[1].x, -s, 1e-4);
    EXPECT_NEAR(p[2].y, s, 1e-4); // bottom
    EXPECT_NEAR(p[3].y, -s, 1e-4);
    for (auto& plane : p)
        EXPECT_NEAR(glm::length(Vec3(plane)), 1, 1e-5);
}

TEST_F(CameraTest, BoxTestAgainstTheViewPlanes) {
    Camera* cam = makeCamera({0, 0, 0});
    // At z = 10 the right edge is at tan(30) * 16 / 9 * 10 = 10.26. The box poking in spans x from
    // 10 to 13 and so crosses it. The box wider than the view has all its corners outside, yet
    // must count as seen.
    cam->setAspect(16.f / 9.f);
    struct Case {
        const char* what;
        Bounds b;
        bool seen;
    } cases[] = {
        {"straight ahead", box({0, 0, 10}), true},
        {"behind", box({0, 0, -10}), false},
        {"before the near plane", box({0, 0, 0.2f}, 0.1f), false},
        {"straddling the near plane", box({0, 0, 0.5f}, 0.2f), true},
        {"beyond the far plane", box({0, 0, 101}, 0.5f), false},
        {"straddling the far plane", box({0, 0, 100}, 0.5f), true},
        {"far out to the left", box({-30, 0, 10}), false},
        {"far out to the right", box({30, 0, 10}), false},
        {"above", box({0, 20, 10}), false},
        {"poking in from the right edge", box({11.5f, 0, 10}, 1.5f), true},
        {"wider than the view", {Vec3(0, 0, 5), Vec3(100, 100, 1)}, true},
    };
    for (auto& k : cases)
        EXPECT_EQ(cam->sees(k.b), k.seen) << k.what;
}

TEST_F(CameraTest, TheGameCameraTurnedHalfAroundSeesTowardMinusZ) {
    // The fight camera's rotation: a half turn about (0, 180, 10), screen right along world -x.
    Camera* cam = makeCamera({0, 2, 10}, quatFromComponents(0, 180, 10, 0));
    EXPECT_TRUE(cam->sees(box({0, 2, 0})));
    EXPECT_FALSE(cam->sees(box({0, 2, 20})));
    // Something at world -x shows on the right half of the screen.
    EXPECT_GT(cam->worldToViewportPoint({-2, 2, 0}).x, 0.5f);
    EXPECT_LT(cam->worldToViewportPoint({2, 2, 0}).x, 0.5f);
    // The turn takes +z to about (0, 0.11, -0.99). The z here is depth along that tilted
    // direction, about 9.94, hence the loose tolerance.
    EXPECT_NEAR(cam->worldToViewportPoint({0, 2, 0}).z, 10, 0.2f);
}

TEST_F(CameraTest, ProjectionMapsTheViewToClipSpace) {
    Camera* cam = makeCamera({0, 0, 0});
    Mat4 vp = cam->projectionMatrix(2.f) * cam->viewMatrix();
    auto ndc = [&](Vec3 p) {
        Vec4 c = vp * Vec4(p, 1);
        return Vec3(c) / c.w;
    };
    EXPECT_NEAR(ndc({0, 0, 0.5f}).z, -1, 1e-4);
    EXPECT_NEAR(ndc({0, 0, 100}).z, 1, 1e-4);
    // Top edge at tan(30) of the distance; right edge twice as far out with aspect 2.
    float t = std::tan(glm::radians(30.f)) * 10;
    EXPECT_NEAR(ndc({0, t, 10}).y, 1, 1e-4);
    EXPECT_NEAR(ndc({2 * t, 0, 10}).x, 1, 1e-4);
}

TEST_F(CameraTest, FitAspectKeepsTheWidthSeenOnNarrowerScreens) {
    Camera* cam = makeCamera({0, 0, 0});
    cam->fitAspect = 16.f / 9.f;
    // The right edge at 10 m: where it is at 16:9, whatever narrower shape the screen has.
    auto rightEdge = [&](float aspect) {
        Mat4 vp = cam->projectionMatrix(aspect) * cam->viewMatrix();
        Vec4 c = vp * Vec4(1, 0, 10, 1);
        // At a fixed depth the projected x grows in proportion to x, so the inverse of the result
        // for x = 1 is the x that lands on the edge.
        return 1 / (c.x / c.w);
    };
    const float wide = rightEdge(16.f / 9.f);
    EXPECT_NEAR(wide, std::tan(glm::radians(30.f)) * 10 * 16 / 9, 1e-3);
    struct Case {
        // Below 16:9, tan(fov / 2) grows by fitAspect / aspect: at 4:3 it is 0.577 * 1.333 =
        // 0.770, the tangent of half of 75.18 degrees. The wider 2.16 keeps 60.
        float aspect, fov;
    } cases[] = {{16.f / 9.f, 60}, {2.16f, 60}, {4.f / 3.f, 75.18f}, {1.f, 91.49f}};
    for (const auto& k : cases) {
        EXPECT_NEAR(cam->verticalFieldOfView(k.aspect), k.fov, 0.1f) << "aspect " << k.aspect;
        if (k.aspect < 16.f / 9.f) {
            EXPECT_NEAR(rightEdge(k.aspect), wide, 1e-3) << "aspect " << k.aspect;
        }
    }
    cam->fitAspect = 0;
    EXPECT_FLOAT_EQ(cam->verticalFieldOfView(4.f / 3.f), 60) << "off: the vertical angle is kept";
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
    EXPECT_EQ(Camera::main(w()), nullptr);
    Camera* other = makeCamera({0, 0, 0}, kIdentity, "Untagged");
    EXPECT_EQ(Camera::main(w()), nullptr);
    Camera* main = makeCamera({0, 0, 0});
    EXPECT_EQ(Camera::main(w()), main);
    main->setEnabled(false);
    EXPECT_EQ(Camera::main(w()), nullptr);
    main->setEnabled(true);
    main->object().setActive(false);
    EXPECT_EQ(Camera::main(w()), nullptr);
    // A tag changed after creation counts, and the inactive camera still carrying the same tag
    // does not get in the way.
    other->object().tag = Camera::kMainTag;
    EXPECT_EQ(Camera::main(w()), other);
    w().destroyImmediate(&other->object());
    EXPECT_EQ(Camera::main(w()), nullptr);
}

TEST_F(CameraTest, CamerasFollowTheScreenShape) {
    Camera* cam = makeCamera({0, 0, 0});
    auto* backend = RenderSystem::of(w()).nullBackend();
    ASSERT_NE(backend, nullptr);
    backend->size = {800, 400};
    w().step();
    EXPECT_FLOAT_EQ(cam->aspect(), 2.f);
    EXPECT_TRUE(backend->lastFrame.hasCamera);
}

} // namespace
