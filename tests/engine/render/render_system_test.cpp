/*
 * Runs whole frames against the null backend and checks what reached it: which renderers were
 * drawn or culled, and how many particles. The fixture supplies a main camera at z = -10 looking
 * along +z, and tests place objects relative to it. Results belong to the last frame, so scene
 * changes need a step before they can be seen. The bounds test asks renderers and meshes directly,
 * and the particle tests read the world's particle system between runs of time.
 */
#include "support/world_fixture.h"

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/render_system.h"
#include "engine/scene/template.h"

#include <algorithm>

using namespace eng;

namespace {

class RenderSystemTest : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        auto* cam = w().createObject("Camera");
        cam->tag = Camera::kMainTag;
        cam->transform().setPosition({0, 0, -10});
        cam->addComponent<Camera>();
        material = std::make_shared<Material>();
    }
    // The renderers made here share the fixture's one material. Give each object its own name
    // within a test, since drawn() finds them by name.
    MeshRenderer* renderer(const std::string& name, Vec3 at) {
        auto* o = w().createObject(name);
        o->transform().setPosition(at);
        auto* r = o->addComponent<MeshRenderer>();
        r->setSharedMaterials({material});
        return r;
    }
    // Needs the world to run on the null backend, as the pointer is used without a check.
    NullRenderBackend& backend() { return *RenderSystem::of(w()).nullBackend(); }
    bool drawn(const std::string& name) {
        auto& d = backend().lastDrawn;
        return std::find(d.begin(), d.end(), name) != d.end();
    }
    std::shared_ptr<Material> material;
};

TEST_F(RenderSystemTest, DrawsVisibleRenderersTheCameraSees) {
    auto* seen = renderer("Seen", {0, 0, 0});
    auto* hidden = renderer("Hidden", {1, 0, 0});
    auto* inactive = renderer("Inactive", {-1, 0, 0});
    renderer("Behind", {0, 0, -20});
    hidden->setVisible(false);
    inactive->object().setActive(false);
    w().step();
    EXPECT_EQ(backend().frames, 1);
    EXPECT_TRUE(drawn("Seen"));
    EXPECT_FALSE(drawn("Hidden"));
    EXPECT_FALSE(drawn("Inactive"));
    EXPECT_FALSE(drawn("Behind"));
    EXPECT_EQ(backend().lastItems, 1u);
    // Just the one behind the camera counts as culled. The hidden and the inactive renderer are
    // left out before the view test and appear in neither count.
    EXPECT_EQ(backend().lastCulled, 1u);

    auto& list = RenderSystem::of(w()).lastDrawList();
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].renderer, seen);
    EXPECT_EQ((*list.items[0].materials)[0], material);
    // Column 3 of the world matrix holds the translation.
    EXPECT_EQ(Vec3(list.items[0].world[3]), Vec3(0, 0, 0));

    hidden->setVisible(true);
    inactive->object().setActive(true);
    w().destroy(&seen->object());
    w().step(); // the destroyed one still draws in its last frame
    w().step();
    EXPECT_FALSE(drawn("Seen"));
    EXPECT_TRUE(drawn("Hidden"));
    EXPECT_TRUE(drawn("Inactive"));
}

TEST_F(RenderSystemTest, BoundsFollowShapeScaleAndParents) {
    auto* r = renderer("Pole", {0, 0, 0});
    r->mesh.shape = MeshShape::Cylinder;
    r->mesh.radius = 0.5f;
    r->mesh.height = 4;
    auto* parent = w().createObject("Parent");
    parent->transform().setPosition({10, 0, 0});
    parent->transform().setLocalScale(Vec3(2));
    // With false the local position is kept, so the pole moves from the origin to the parent's x =
    // 10 instead of staying where it was in the world.
    r->object().setParent(parent, false);
    // Lying on its side: the long axis along world x.
    r->object().transform().setLocalRotation(Quat(glm::radians(Vec3(0, 0, 90))));
    Bounds b = r->worldBounds();
    EXPECT_NEAR(b.center.x, 10, 1e-4);
    // Half the height is 2, doubled by the parent's scale to 4. The turn brings that axis onto x,
    // and the radius 0.5 doubles to 1 on the other two.
    EXPECT_NEAR(b.extents.x, 4, 1e-4);
    EXPECT_NEAR(b.extents.y, 1, 1e-4);
    EXPECT_NEAR(b.extents.z, 1, 1e-4);

    // The mesh values are shape, size, radius and height; the expected values are half sizes. A
    // plane ignores its y size and a quad its z size, which the 9s show.
    struct Case {
        PrimitiveMesh mesh;
        Vec3 half;
    } cases[] = {
        {{MeshShape::Box, {1, 2, 3}, 0, 0}, {0.5f, 1, 1.5f}},
        {{MeshShape::Sphere, {}, 0.7f, 0}, Vec3(0.7f)},
        {{MeshShape::Capsule, {}, 0.3f, 1.8f}, {0.3f, 0.9f, 0.3f}},
        {{MeshShape::Capsule, {}, 0.5f, 0.4f}, {0.5f, 0.5f, 0.5f}}, // never shorter than its caps
        {{MeshShape::Plane, {4, 9, 6}, 0, 0}, {2, 0, 3}},
        {{MeshShape::Quad, {4, 2, 9}, 0, 0}, {2, 1, 0}},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.mesh.bounds().extents, k.half) << static_cast<int>(k.mesh.shape);
}

TEST_F(RenderSystemTest, NoMainCameraDrawsNothing) {
    renderer("Seen", {0, 0, 0});
    // The camera stays enabled and loses just its tag. The frame still reaches the backend, but
    // with no camera and no items.
    w().findWithTag(Camera::kMainTag)->tag = "Untagged";
    w().step();
    EXPECT_EQ(backend().frames, 1);
    EXPECT_FALSE(backend().lastFrame.hasCamera);
    EXPECT_EQ(backend().lastItems, 0u);
}

TEST_F(RenderSystemTest, RenderersAndMaterialsComeFromContent) {
    auto tmpl = resources().load<Template>("Render/Fighter");
    ASSERT_TRUE(tmpl) << traces.dump();
    auto* r = w().instantiate(*tmpl, Vec3(0, 0, 0), kIdentity)->getComponent<MeshRenderer>();
    EXPECT_EQ(r->mesh.shape, MeshShape::Capsule);
    EXPECT_FLOAT_EQ(r->mesh.height, 1.8f);
    w().step();
    EXPECT_TRUE(drawn("Fighter"));
    EXPECT_EQ(RenderSystem::of(w()).lastDrawList().items[0].materials->size(), 3u);
}

TEST_F(RenderSystemTest, BurstsFlyFadeAndEnd) {
    auto tmpl = resources().load<Template>("Render/Spark");
    ASSERT_TRUE(tmpl) << traces.dump();
    // Spread 0 throws every particle straight along the emitter's up, here turned to +x.
    Ref<SceneObject> spark = w().instantiate(*tmpl, Vec3(0, 1, 0), Quat(glm::radians(Vec3(0, 0, -90))));
    auto& ps = ParticleSystem::of(w());
    // The burst is thrown during instantiation, before any frame has run.
    EXPECT_EQ(ps.alive(), 10u);
    w().runSeconds(0.25);
    ASSERT_EQ(ps.alive(), 10u);
    for (auto& p : ps.particles()) {
        EXPECT_NEAR(p.position.x, 0.5f, 0.05f); // 2 units a second
        EXPECT_NEAR(p.position.y, 1, 1e-3);
        // The fade follows age: half the opacity is left after 0.25 s, so the burst lasts about
        // 0.5 s.
        EXPECT_NEAR(p.colorNow().a, 0.5f, 0.05f);
    }
    EXPECT_EQ(backend().lastParticles, 10u);
    // This brings the total to 0.55 s, just past the end of the burst.
    w().runSeconds(0.3);
    EXPECT_EQ(ps.alive(), 0u);
    // A Ref turns false once its object is destroyed, so it can be tested here where a plain
    // pointer would dangle.
    EXPECT_FALSE(spark) << "autoDestroy removes the emitter";
}

TEST_F(RenderSystemTest, BurstsFallUnderGravityAndReplay) {
    auto* o = w().createObject("Dust");
    auto* b = o->addComponent<ParticleBurst>(); // plays once when enabled
    auto& ps = ParticleSystem::of(w());
    EXPECT_EQ(ps.alive(), 12u);
    // The new values are set before play() because they are meant for the second burst; the first
    // 12 particles are already out.
    b->gravity = 10;
    b->speed = 0;
    b->lifetime = 1;
    b->play();
    // Replaying adds another 12 to those still alive and does not replace them.
    EXPECT_EQ(ps.alive(), 24u);
    w().runSeconds(0.5);
    // The second burst: at rest, then falling (about g t^2 / 2, by frames).
    float lowest = 0;
    for (auto& p : ps.particles())
        lowest = std::min(lowest, p.position.y);
    // 10 * 0.5 * 0.5 / 2 = 1.25 below the start at y = 0. The tolerance leaves room for motion
    // being added up frame by frame.
    EXPECT_NEAR(lowest, -1.25f, 0.1f);
}

} // namespace
