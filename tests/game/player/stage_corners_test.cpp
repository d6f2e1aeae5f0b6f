// The shipped practice stages with the stick held into each corner and the jump pressed again and
// again: every jump stays a normal jump, and the fighter stays inside the stage's walls.
#include "support/world_fixture.h"

#include "engine/content/scene_manager.h"
#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "game/core/game_events.h"
#include "game/core/unit_state.h"
#include "game/input/input_manager.h"

#include <algorithm>

namespace {

using namespace Fistline;

class StageCorners : public fltest::WorldTest {
protected:
    std::string contentRoot() const override { return FISTLINE_CONTENT_DIR; }
};

TEST_F(StageCorners, HoldingIntoACornerAndJumpingStaysInside) {
    struct Stick {
        const char* what;
        eng::Vec2 dir;
    } sticks[] = {
        {"right and up", {1, 1}},           {"left and up", {-1, 1}},
        {"right and down", {1, -1}},        {"left and down", {-1, -1}},
        {"mostly right, up", {1, 0.4f}},    {"mostly left, up", {-1, 0.4f}},
        {"mostly right, down", {1, -0.4f}}, {"mostly left, down", {-1, -0.4f}},
    };
    for (const char* stage : {"Sandbox", "SandboxWeapons"}) {
        for (const Stick& s : sticks) {
            SCOPED_TRACE(std::string(stage) + ", stick " + s.what);
            ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow(stage));
            w().step();
            eng::SceneObject* fighter = w().findWithTag("Player");
            auto* input = w().findObjectOfType<InputManager>();
            ASSERT_NE(fighter, nullptr);
            ASSERT_NE(input, nullptr);
            auto* state = fighter->getComponent<UnitState>();
            ASSERT_NE(state, nullptr);
            bool takenIn = false;
            auto sub = GameEvents::log().subscribe(
                [&](const std::string& kind, const GameEvents::Fields&) { takenIn |= kind == "killbox"; });
            float highest = 0, takeOff = 0;
            bool wasJumping = false;
            int jumps = 0;
            for (int frame = 0; frame < 25 * 60 && !takenIn; ++frame) {
                input->dir = InputManager::normalized(s.dir);
                if (frame > 240 && frame % 37 == 0) {
                    InputManager::CombatInputEvent(INPUTACTION::JUMP);
                    ++jumps;
                }
                w().step();
                eng::Vec3 p = fighter->transform().position();
                // Blasts knock the fighter about in the weapons' stage: only its own jumps count,
                // each from where it took off (the kerb's top, say).
                const bool jumping = state->currentState == UNITSTATE::JUMPING;
                if (jumping && !wasJumping) takeOff = p.y;
                if (jumping) highest = std::max(highest, p.y - takeOff);
                wasJumping = jumping;
                // The walls stand at x = +-20, +-30; the back wall and the front kerb (1 m high)
                // reach from z = +-3.5 to +-4.5. A blast in the weapons' stage may throw the
                // fighter onto the kerb, and from there it may walk out: then the stage's edge takes
                // it in, as a kill volume would.
                ASSERT_GT(p.y, -5.f) << "falling out of the stage at frame " << frame << ", not taken in";
                if (std::string(stage) == "Sandbox") {
                    ASSERT_GT(p.y, -0.3f) << "frame " << frame;
                    ASSERT_LT(std::abs(p.z), 3.5f) << "frame " << frame;
                    ASSERT_LT(std::abs(p.x), 20.f) << "frame " << frame;
                }
            }
            // A normal jump rises about 1.8 m.
            EXPECT_LT(highest, 2.f) << "a jump pressed against a wall climbs it";
            if (!takenIn) {
                EXPECT_GT(jumps, 30);
            }
        }
    }
}

} // namespace
