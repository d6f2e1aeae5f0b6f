// A weapon in the fighter's hand shows out of the fist, not buried in the arm that holds it.
#include "engine/content/resources.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/template.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace contenttest {
namespace {

class HeldWeapons : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(HeldWeapons, ReachOutOfTheFistBeyondTheHand) {
    for (const char* weapon : {"Weapons/BatInHand", "Weapons/PipeInHand", "Weapons/KnivesInHand"}) {
        SCOPED_TRACE(weapon);
        newSession();
        auto rig = resources().load<eng::Template>("Rigs/Humanoid");
        ASSERT_TRUE(rig && rig->root);
        eng::SceneObject* model = w().instantiate(*rig);
        // At rest the arms hang straight down: the fist is the hand's lowest point.
        eng::SceneObject* hand = model->find("Hips/Spine/Chest/Shoulder_R/UpperArm_R/LowerArm_R/Hand_R");
        eng::SceneObject* bone = hand ? hand->find("WeaponBone") : nullptr;
        ASSERT_TRUE(bone);
        float fist = hand->getComponent<eng::MeshRenderer>()->worldBounds().min().y;
        auto tmpl = resources().load<eng::Template>(weapon);
        ASSERT_TRUE(tmpl && tmpl->root);
        eng::SceneObject* held = w().instantiate(*tmpl, bone);
        float low = 1e9f, high = -1e9f;
        int meshes = 0;
        held->visit([&](eng::SceneObject& o) {
            if (auto* r = o.getComponent<eng::MeshRenderer>()) {
                low = std::min(low, r->worldBounds().min().y);
                high = std::max(high, r->worldBounds().max().y);
                ++meshes;
            }
        });
        ASSERT_GT(meshes, 0);
        // Most of it below the fist, a little held inside it.
        EXPECT_GT(fist - low, 0.6f * (high - low))
            << "fist at " << fist << ", weapon from " << low << " to " << high;
        EXPECT_GT(high, fist) << "not held at all";
    }
}

} // namespace
} // namespace contenttest
