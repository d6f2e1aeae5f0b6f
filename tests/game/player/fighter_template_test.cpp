// The shipped fighter template: its controller follows what the movement code sets.
#include "player_fixture.h"

#include "engine/scene/template.h"

#include <string>
#include <vector>

namespace playertest {
namespace {

// Builds the shipped fighter from the game's own content folder, drives it with input alone, and
// compares the run of animation states with the expected one. Overriding the content root is what
// points the template lookup at the shipped files.
class FighterTemplate : public PlayerTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(FighterTemplate, WalksJumpsAndLandsThroughItsAnimationStates) {
    floor();
    auto tmpl = resources().load<eng::Template>("Fighters/Fighter1");
    ASSERT_TRUE(tmpl);
    eng::SceneObject* root = w().instantiate(*tmpl, eng::Vec3(0, 0, 0), eng::Quat(1, 0, 0, 0));
    ASSERT_EQ(root->tag, "Player");
    auto* animator = root->getComponentInChildren<eng::Animator>();
    ASSERT_NE(animator, nullptr);
    auto* bridge = root->getComponentInChildren<UnitAnimator>();
    ASSERT_NE(bridge, nullptr);
    EXPECT_TRUE(bridge->isplayer);
    // A leg bone of the model, whose rotation shows that a clip really poses it, beyond a state
    // name changing.
    eng::SceneObject* leg = root->find("Model/Hips/UpperLeg_L");
    ASSERT_NE(leg, nullptr);

    std::vector<std::string> states;
    auto frames = [&](int n, eng::Vec2 dir) {
        for (int i = 0; i < n; ++i) {
            step();
            // Sent after the step, so a direction takes effect from the following one. A state is
            // stored just when it differs from the last, so thirty frames of walking leave a
            // single entry.
            InputManager::InputEvent(w(), dir);
            const std::string& s = animator->currentStateName();
            if (states.empty() || states.back() != s) states.push_back(s);
        }
    };
    frames(10, {0, 0});
    eng::Quat rest = leg->transform().localRotation();
    frames(30, {1, 0});
    EXPECT_GT(eng::angleBetween(rest, leg->transform().localRotation()), 5) << "the walk swings the legs";
    frames(20, {0, 0});
    InputManager::CombatInputEvent(w(), INPUTACTION::JUMP);
    frames(120, {0, 0});
    EXPECT_EQ(states, (std::vector<std::string>{"Idle", "Walk", "Idle", "JumpUp", "Fall", "Land", "Idle"}));
    EXPECT_EQ(traces.lines().size(), 0u) << traces.dump();
}

} // namespace
} // namespace playertest
