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

// The lowest point of the body's skin that the hand carries most, in the world, at rest.
float lowestOfJoint(const eng::MeshRenderer& body, const std::string& joint) {
    const eng::Model& m = *body.model;
    auto it = std::find(m.jointNames.begin(), m.jointNames.end(), joint);
    auto j = static_cast<uint8_t>(it - m.jointNames.begin());
    float low = 1e9f;
    for (const auto& v : m.vertices)
        if (v.joints[0] == j && v.weights[0] >= 0.5f)
            low = std::min(low, eng::Vec3(body.transform().localToWorld() * eng::Vec4(v.position, 1)).y);
    return low;
}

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
        auto* body = model->getComponent<eng::MeshRenderer>();
        ASSERT_TRUE(body && body->model && body->model->skinned());
        float fist = lowestOfJoint(*body, "Hand_R");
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
