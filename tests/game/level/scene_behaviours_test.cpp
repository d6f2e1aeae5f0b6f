/*
 * Drives small scene components through simulated time and checks what they leave behind: objects
 * removed, switched, spawned or moved, and materials shifted. A test builds its objects in w(),
 * sets the component's public fields right after addComponent, and only then advances with
 * frames() or seconds(), because components start on the first frame. Results are read back from
 * the objects, through a Ref where a component may destroy them. The spawner tests call
 * onTriggerEnter by hand instead of moving bodies, and the easing test uses no world at all.
 */
#include "level_fixture.h"

#include "engine/content/layers.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "game/core/math_utilities.h"
#include "game/level/background_props.h"
#include "game/level/flicker_effect.h"
#include "game/level/spawner_destroyer.h"
#include "game/level/timed_removal.h"

#include <cmath>

namespace leveltest {
namespace {

using namespace Fistline;

class Behaviours : public LevelTest {
protected:
    // A Ref turns false once its object has been destroyed, so it can still be asked after a
    // removal, when a raw pointer would dangle.
    bool alive(const eng::Ref<eng::SceneObject>& o) { return static_cast<bool>(o); }
};

TEST_F(Behaviours, TimedRemoval) {
    struct Case {
        const char* what;
        std::function<void(eng::SceneObject&)> add;
        double goneAfter; // seconds; < 0: kept
    } cases[] = {
        {"TimeToLive 1", [](eng::SceneObject& o) { o.addComponent<TimeToLive>(); }, 1},
        {"TimeToLive 0.5", [](eng::SceneObject& o) { o.addComponent<TimeToLive>()->LifeTime = 0.5f; }, 0.5},
        {"SelfDestruct 4", [](eng::SceneObject& o) { o.addComponent<SelfDestruct>(); }, 4},
        {"SelfDestruct 0", [](eng::SceneObject& o) { o.addComponent<SelfDestruct>()->selfdestruct_in = 0; },
         -1},
        {"Destroy 3", [](eng::SceneObject& o) { o.addComponent<Destroy>(); }, 3},
        {"Destroy 0", [](eng::SceneObject& o) { o.addComponent<Destroy>()->destroyTime = 0; }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        eng::Ref<eng::SceneObject> o = w().createObject(c.what);
        c.add(*o);
        frames(1); // starts, and the clock stands at 1/60
        if (c.goneAfter < 0) {
            seconds(30);
            EXPECT_TRUE(alive(o)) << "kept for ever";
        } else if (c.goneAfter == 0) {
            EXPECT_FALSE(alive(o)) << "at the end of its first frame";
        } else {
            // Checks both sides of the deadline. For a delay of 1 the object must be there at
            // about 1/60 + 0.95 = 0.97 s and gone at about 1.07 s, which leaves room for a
            // countdown that begins a frame late.
            seconds(c.goneAfter - 0.05);
            EXPECT_TRUE(alive(o));
            seconds(0.1);
            EXPECT_FALSE(alive(o));
        }
    }
}

TEST_F(Behaviours, DeactivateAfterXSecondRestartsOnEveryEnable) {
    auto* o = w().createObject("Hint");
    o->setActive(false); // authored first, as a template copy would be
    o->addComponent<DecativateAfterXSecond>()->sec = 1;
    o->setActive(true);
    seconds(0.9);
    EXPECT_TRUE(o->activeSelf());
    seconds(0.2);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_FALSE(o->destroyed());
    o->setActive(true);
    // Time carried over from the first wait would switch the object off before these 0.9 s are up.
    seconds(0.9);
    EXPECT_TRUE(o->activeSelf()) << "a new wait of its own";
    seconds(0.2);
    EXPECT_FALSE(o->activeSelf());
}

// A trigger zone whose SpawnerDestroyer has something in each list: one object to show, two to
// hide, one to destroy and two crates to spawn. The hide list is longer than the show list, so a
// loop bounded by the wrong one would miss ToHide2.
class Spawner : public Behaviours {
protected:
    void SetUp() override {
        Behaviours::SetUp();
        // The template's root is built outside w(), so crates() counts 0 until something spawns.
        auto root = std::make_unique<eng::SceneObject>("Crate");
        crate = std::make_shared<eng::Template>("Crate", std::move(root));
        zone = w().createObject("Zone");
        zone->addComponent<eng::BoxCollider>()->setTrigger(true);
        spawner = zone->addComponent<SpawnerDestroyer>();
        for (const char* n : {"ToShow", "ToHide1", "ToHide2", "ToDestroy"})
            objects[n] = w().createObject(n);
        objects["ToShow"]->setActive(false);
        spawner->activationObject = {objects["ToShow"]};
        spawner->deActivationObject = {objects["ToHide1"], objects["ToHide2"]};
        spawner->destroyObject = {objects["ToDestroy"]};
        spawner->spawnObject.resize(2);
        spawner->spawnObject[0].objectName = crate;
        spawner->spawnObject[0].objectPosition = {1, 0, 2};
        spawner->spawnObject[1].objectName = crate;
        spawner->spawnObject[1].objectPosition = {5, 0, 0};
    }
    // Makes a new tagged object on every call; the tag tells the spawner who came in. The world
    // owns the object, so the reference is good only while that object lives.
    eng::Collider& entering(const char* tag) {
        auto* o = w().createObject("Unit");
        o->tag = tag;
        return *o->addComponent<eng::CapsuleCollider>();
    }
    int crates() {
        int n = 0;
        for (auto* r : w().roots())
            n += r->name == "Crate" && !r->destroyed();
        return n;
    }
    std::shared_ptr<eng::Template> crate;
    eng::Ref<eng::SceneObject> zone;
    // Belongs to zone and dies with it: after a firing and one more frame it must not be used.
    SpawnerDestroyer* spawner = nullptr;
    std::map<std::string, eng::Ref<eng::SceneObject>> objects;
};

TEST_F(Spawner, ThePlayerSpawnsShowsHidesAndDestroysOnce) {
    spawner->onTriggerEnter(entering("Player"));
    EXPECT_TRUE(traces.contains("Ground touched"));
    EXPECT_EQ(crates(), 2);
    EXPECT_TRUE(objects["ToShow"]->activeSelf());
    EXPECT_FALSE(objects["ToHide1"]->activeSelf());
    EXPECT_FALSE(objects["ToHide2"]->activeSelf()) << "every one, whatever the other lists hold";
    // The zone is due to go with the next frame, so a second entry still reaches the component,
    // which has to remember that it fired; otherwise there would be 4 crates.
    spawner->onTriggerEnter(entering("Player")); // in the same step
    EXPECT_EQ(crates(), 2) << "fires once";
    frames(1);
    EXPECT_FALSE(alive(objects["ToDestroy"]));
    EXPECT_FALSE(alive(zone));
    bool placed = false;
    for (auto* r : w().roots())
        placed |= r->name == "Crate" && r->transform().position() == eng::Vec3(1, 0, 2);
    EXPECT_TRUE(placed);
}

// The tag decides about the show list alone: for an enemy the crates still come, ToHide1 is still
// hidden, and ToDestroy and the zone still go.
TEST_F(Spawner, AnEnemyStillFiresButShowsNothing) {
    spawner->onTriggerEnter(entering("Enemy"));
    EXPECT_EQ(crates(), 2);
    EXPECT_FALSE(objects["ToShow"]->activeSelf());
    EXPECT_FALSE(objects["ToHide1"]->activeSelf());
    frames(1);
    EXPECT_FALSE(alive(objects["ToDestroy"]));
    EXPECT_FALSE(alive(zone));
}

TEST_F(Behaviours, FlickerSpeedsUpAndEndsHidden) {
    auto* holder = w().createObject("Drop");
    auto* gfx = w().createObject("Gfx", holder);
    auto* flicker = holder->addComponent<FlickerEffect>();
    flicker->GFX = {gfx};
    flicker->DestroyOnFinish = true;
    eng::Ref<eng::SceneObject> kept = holder;
    int toggles = 0;
    bool shown = true;
    seconds(1.25);
    EXPECT_TRUE(gfx->activeSelf()) << "still during the pause";
    // Polls after each frame and compares with the last state seen, so two toggles within one
    // frame would go uncounted.
    for (int i = 0; i < 60 * 2; ++i) {
        frames(1);
        if (gfx->activeSelf() != shown) ++toggles, shown = !shown;
    }
    EXPECT_GT(toggles, 20) << "15 to 35 per unit of time, over 2 s";
    EXPECT_TRUE(alive(kept));
    // After 1.25 + 2 = 3.25 s the holder is still there; this step takes the clock to 3.35 s, just
    // past the end.
    seconds(0.1);
    EXPECT_FALSE(alive(kept)) << "about 3.3 s after it started";
}

TEST_F(Behaviours, FlickerWithoutDestroyLeavesItsObjectsHidden) {
    auto* holder = w().createObject("Drop");
    auto* a = w().createObject("A");
    auto* b = w().createObject("B");
    auto* flicker = holder->addComponent<FlickerEffect>();
    flicker->GFX = {a, b};
    flicker->Duration = 0; // ends at once rather than dividing by it
    seconds(1.4);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FALSE(holder->destroyed());
}

TEST_F(Behaviours, BlobShadowFollowsTheBoneOnTheGround) {
    int env = layers().byName("Environment");
    auto* ground = w().createObject("Ground");
    ground->setLayer(env);
    // The box is 1 high and centred at -0.5, so its top lies at y = 0 and the shadow's expected
    // height is Yoffset alone.
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<eng::BoxCollider>()->setSize({20, 1, 20});
    auto* bone = w().createObject("Hips");
    auto* shadowObj = w().createObject("Shadow");
    auto* renderer = shadowObj->addComponent<eng::MeshRenderer>();
    auto* shadow = shadowObj->addComponent<SimpleBlobShadow>();
    shadow->FollowBone = bone;
    shadow->GroundLayerMask = eng::LayerMask::of(env);
    shadow->Yoffset = 0.05f;

    bone->transform().setPosition({2, 1, 0.5f});
    frames(1);
    EXPECT_TRUE(renderer->visible());
    eng::Vec3 p = shadowObj->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-4);
    EXPECT_NEAR(p.y, 0.05f, 1e-4);
    EXPECT_NEAR(shadowObj->transform().localScale().x, 1 + 1 / 2.0f, 1e-4) << "size + height / DistanceScale";

    bone->transform().setPosition({2, 3, 0.5f});
    frames(1);
    EXPECT_NEAR(shadowObj->transform().localScale().y, 1 + 3 / 2.0f, 1e-4) << "grows as the bone rises";

    bone->transform().setPosition({2, 10.5f, 0.5f});
    frames(1);
    EXPECT_FALSE(renderer->visible()) << "higher than rayDist above the ground";
}

TEST_F(Behaviours, WaterScrollsWithGameTime) {
    auto* water = w().createObject("Water");
    auto* renderer = water->addComponent<eng::MeshRenderer>();
    renderer->setSharedMaterials({std::make_shared<eng::Material>()});
    auto* scroll = water->addComponent<WaterScroll>();
    scroll->scrollSpeed2 = 0.5f;
    seconds(2);
    // Offsets follow the world's clock, so the expected values use its exact reading rather than
    // the 2 s asked for. The first texture keeps the component's default speed, -0.07: at t = 2
    // that is -0.14, against 1.0 for the second.
    double t = w().time().time;
    eng::Material* m = renderer->material(0);
    EXPECT_NEAR(m->textureOffset("_MainTex").x, t * -0.07, 1e-5);
    EXPECT_NEAR(m->textureOffset("_SpecTex").x, t * 0.5, 1e-5);
    EXPECT_EQ(m->textureOffset("_MainTex").y, 0);
}

TEST_F(Behaviours, WaterDiffuseOnlyScrollsItsOneTexture) {
    auto* water = w().createObject("Water");
    auto* renderer = water->addComponent<eng::MeshRenderer>();
    renderer->setSharedMaterials({std::make_shared<eng::Material>()});
    auto* scroll = water->addComponent<WaterScrollDiffuseOnly>();
    scroll->scrollSpeed1 = 0.25f;
    seconds(2);
    double t = w().time().time;
    eng::Material* m = renderer->material(0);
    EXPECT_NEAR(m->textureOffset("_MainTex").x, t * 0.25, 1e-5);
    EXPECT_NEAR(scroll->offset1, t * 0.25, 1e-5);
    EXPECT_EQ(m->textureOffset("_SpecTex").x, 0) << "the other texture stays";
}

// A boat sails along its own x axis until it reaches the boundary, where it turns and is held.
TEST_F(Behaviours, ABoatSailsToItsBoundaryAndTurnsThere) {
    auto* boat = w().createObject("Boat");
    boat->transform().setPosition({-10, 0, 5});
    auto* b = boat->addComponent<MoveBoat>();
    b->leftBoundry = -8;
    b->boatSpeed = 2;
    // From -10 at 2 units a second the boat is at -9 after 0.5 s and at the boundary, -8, after 1
    // s. At 2 s it would stand at -6 if nothing held it.
    seconds(0.5);
    EXPECT_NEAR(boat->transform().position().x, -9, 0.05) << "2 units a second along +x";
    EXPECT_NEAR(boat->transform().forward().z, 1, 1e-4) << "not turned on the way";
    seconds(1.5);
    EXPECT_LE(boat->transform().position().x, -8.f) << "held at the boundary";
    EXPECT_GT(boat->transform().position().x, -8.4f);
    EXPECT_LT(boat->transform().forward().z, 0.9999f) << "turning";
}

TEST_F(Behaviours, ATouchAreaTakesPointersOnceItStarts) {
    auto* o = w().createObject("TouchArea");
    auto* area = o->addComponent<enableRayCast>();
    // Cleared by hand first, so a true afterwards has to come from the component's start.
    area->raycastTarget = false;
    frames(1);
    EXPECT_TRUE(area->raycastTarget);
}

TEST(Easing, BlendsAndLimits) {
    // The sine blend is sin(v * pi / 2) and the cosine blend 1 - cos(v * pi / 2), so 0.5 gives
    // 17.07 and 12.93 between 10 and 20. The third is 3v^2 - 2v^3: 0.25 gives 0.1875 - 0.03125 =
    // 0.15625. Without the limit, a value of 2 would bring the sine blend back to 10 and 3 would
    // take it to 0.
    struct Case {
        float value, sinerp, coserp, cosinlerp;
    } cases[] = {
        {-1, 10, 10, 10}, // value limited first, so nothing wraps round
        {0, 10, 10, 10},
        {0.5f, 10 + 10 * std::sin(std::numbers::pi_v<float> / 4),
         10 + 10 * (1 - std::cos(std::numbers::pi_v<float> / 4)), 15},
        {0.25f, 10 + 10 * std::sin(std::numbers::pi_v<float> / 8),
         10 + 10 * (1 - std::cos(std::numbers::pi_v<float> / 8)), 10 + 10 * 0.15625f},
        {1, 20, 20, 20},
        {2, 20, 20, 20},
        {3, 20, 20, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_NEAR(MathUtilities::Sinerp(10, 20, c.value), c.sinerp, 1e-4);
        EXPECT_NEAR(MathUtilities::Coserp(10, 20, c.value), c.coserp, 1e-4);
        EXPECT_NEAR(MathUtilities::CoSinLerp(10, 20, c.value), c.cosinlerp, 1e-4);
    }
    EXPECT_GT(MathUtilities::Sinerp(0, 1, 0.5f), 0.5f) << "eases out";
    EXPECT_LT(MathUtilities::Coserp(0, 1, 0.5f), 0.5f) << "eases in";
}

} // namespace
} // namespace leveltest
