// Scenery that stands in a level's walking area (between its back and front limits, below a
// unit's head) is solid: a unit walking into a parked car, a dumpster or a stall stops at it
// instead of walking through it.
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "game/level/level_content.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace contenttest {
namespace {

using namespace Fistline;

class SceneryInTheWay : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

// Builds each level's colliders and scenery, boxes each piece by its meshes, and compares its
// depth with the walking area measured by rays at the piece's middle. A piece that overlaps that
// area must have a solid collider.
TEST_F(SceneryInTheWay, WhatStandsInTheWalkingAreaStopsAUnit) {
    for (auto [last, tournament] : {std::pair{28, false}, std::pair{10, true}})
        for (int n = 1; n <= last; ++n) {
            LevelContent content = LevelContent::forLevel(std::to_string(n), tournament);
            if (!content.environment) continue;
            SCOPED_TRACE((tournament ? "stage " : "level ") + std::to_string(n) + " " +
                         content.environment->path);
            newSession();
            auto colliders = resources().load<eng::Template>(content.colliders);
            auto env = resources().load<eng::Template>(content.environment->path);
            ASSERT_TRUE(colliders && env);
            w().instantiate(*colliders, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
            auto& physics = eng::PhysicsWorld::of(w());
            // The same mask serves the rays that find the limits and the check for solid pieces,
            // so a collider on another layer does not make a piece solid.
            const uint32_t limits = eng::LayerMask::of(layers().byName("Environment")).bits;
            // The walking area at x: from the back limit to the front one; none past the level's ends.
            auto band = [&](float x) -> std::optional<std::pair<float, float>> {
                // Both rays start at z 0, one unit up, so the walking area has to include z 0 at
                // this x. Limits at z -3 and 4 give the pair (-3, 4); a miss on either side within
                // 20 units gives none, and the piece is skipped.
                auto back = physics.raycast({x, 1, 0}, {0, 0, -1}, 20, limits);
                auto front = physics.raycast({x, 1, 0}, {0, 0, 1}, 20, limits);
                if (!back || !front) return std::nullopt;
                return std::pair{back->point.z, front->point.z};
            };
            eng::SceneObject* root =
                w().instantiate(*env, content.environment->position, eng::Quat(1, 0, 0, 0));
            // A direct child of the root is one piece. Its whole subtree shares one box, and a
            // single solid collider anywhere in it makes the piece solid.
            for (size_t i = 0; i < root->childCount(); ++i) {
                eng::SceneObject* piece = root->child(i);
                // The box starts inside out so that the first mesh replaces both corners. Without
                // a mesh it stays so, and shown stays false to skip the piece.
                eng::Vec3 lo(1e9f), hi(-1e9f);
                bool shown = false, solid = false;
                piece->visit([&](eng::SceneObject& o) {
                    if (auto* r = o.getComponent<eng::MeshRenderer>()) {
                        lo = glm::min(lo, r->worldBounds().min());
                        hi = glm::max(hi, r->worldBounds().max());
                        shown = true;
                    }
                    // A trigger reports contact but does not stop a body, so it does not count as
                    // solid.
                    for (eng::Collider* c : o.getComponents<eng::Collider>())
                        solid |= !c->isTrigger() && eng::LayerMask(limits).contains(o.layer());
                });
                // Ground and what hangs above a unit's head are not in the way.
                if (!shown || hi.y < 0.15f || lo.y > 1.8f) continue;
                auto walk = band(0.5f * (lo.x + hi.x));
                if (!walk) continue;
                auto [back, front] = *walk;
                // Touching a limit by up to 5 cm is allowed. With the front limit at 4, a piece
                // behind it that starts at z 3.97 is out of the way, since 3.97 is not below 3.95;
                // one that starts at 3.9 is in it.
                const float margin = 0.05f;
                bool inTheWay = hi.z > back + margin && lo.z < front - margin;
                EXPECT_TRUE(!inTheWay || solid)
                    << piece->name << " stands in the walking area (" << back << " to " << front
                    << ") from z " << lo.z << " to " << hi.z << " and units walk through it";
            }
        }
}

TEST_F(SceneryInTheWay, AUnitWalkingIntoTheParkedCarStopsAtIt) {
    LevelContent content = LevelContent::forLevel("1", false);
    ASSERT_TRUE(content.environment);
    auto colliders = resources().load<eng::Template>(content.colliders);
    auto env = resources().load<eng::Template>(content.environment->path);
    ASSERT_TRUE(colliders && env);
    w().instantiate(*colliders, eng::Vec3(0), eng::Quat(1, 0, 0, 0));
    eng::SceneObject* root = w().instantiate(*env, content.environment->position, eng::Quat(1, 0, 0, 0));
    eng::SceneObject* car = nullptr;
    for (size_t i = 0; i < root->childCount(); ++i)
        if (root->child(i)->name == "Car") car = root->child(i);
    ASSERT_NE(car, nullptr);
    // The car's own box collider gives the measure for both runs: where the unit starts and where
    // it has to stop.
    const eng::Bounds box = car->getComponent<eng::BoxCollider>()->bounds();
    // A unit's body walking at the car from either end along the street, as the units walk: its
    // velocity set every step.
    for (float side : {1.f, -1.f}) {
        SCOPED_TRACE(side);
        auto* unit = w().createObject("Unit");
        unit->setLayer(layers().byName("Enemy"));
        // The middle of the unit starts 3 units beyond the car's end, level with the car's middle
        // in z.
        unit->transform().setPosition({box.center.x + side * (box.extents.x + 3), 0, box.center.z});
        auto* rb = unit->addComponent<eng::Rigidbody>();
        // A free capsule would tip over when it meets the car, and its position would no longer
        // tell how far it walked.
        rb->setFreezeRotation(true);
        auto* capsule = unit->addComponent<eng::CapsuleCollider>();
        capsule->setRadius(0.35f);
        capsule->setHeight(1.9f);
        // Half the height of 1.9, so the capsule's lowest point is at the object's origin.
        capsule->setCenter({0, 0.95f, 0});
        capsule->setFriction(0);
        // 200 steps of 0.02 s at speed 2 cover 8 units, while the capsule touches the car after 3
        // - 0.35 = 2.65. A unit that nothing stops therefore ends far past the near end and fails
        // the first check below.
        for (int i = 0; i < 200; ++i) {
            // The vertical speed is handed back unchanged so that gravity keeps acting; only the
            // walk towards the car is forced.
            rb->setVelocity({-side * 2, rb->velocity().y, 0});
            w().step(0.02);
        }
        const float x = unit->transform().position().x;
        // Multiplying by side makes the distance positive from either end. A capsule of radius
        // 0.35 resting against the car is at the half length plus 0.35, within the accepted 0.3 to
        // 0.5.
        EXPECT_GT(side * (x - box.center.x), box.extents.x + 0.3f) << "it stops at the car, not inside it";
        EXPECT_LT(side * (x - box.center.x), box.extents.x + 0.5f) << "at it";
        // The first unit is removed before the second one starts from the other end.
        w().destroy(unit);
        w().step(0.02);
    }
}

} // namespace
} // namespace contenttest
