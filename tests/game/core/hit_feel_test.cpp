// A landed blow asks the drawing for a flash, a shake and a hit pause sized to it, and asks nothing of
// a world that draws nothing.
#include "game/core/hit_feel.h"

#include "engine/render/render_system.h"
#include "support/world_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace Fistline;

class HitFeelTest : public fltest::WorldTest {};

TEST_F(HitFeelTest, HeavierBlowsPauseLongerAndTheStruckUnitFlashes) {
    eng::SceneObject* unit = w().createObject("Enemy");
    auto& fx = eng::RenderSystem::of(w()).effects();
    const double now = w().time().realtimeSinceStartup;
    struct Case {
        int damage;
        bool heavy;
    };
    float last = 0;
    for (Case c : {Case{1, false}, Case{4, false}, Case{6, true}}) {
        SCOPED_TRACE(c.damage);
        HitFeel::Blow(w(), *unit, {0, 1, 0}, c.damage, c.heavy);
        float hold = fx.takeHold();
        EXPECT_GT(hold, last);
        last = hold;
        EXPECT_GT(fx.flashOf(*unit, now + 0.01), 0.4f);
        EXPECT_FALSE(fx.idle());
    }
    EXPECT_LE(last, 0.1f); // a moment, not a stall
    EXPECT_EQ(fx.takeHold(), 0.f);
}

TEST_F(HitFeelTest, AWorldThatDrawsNothingIsLeftAlone) {
    eng::SceneObject* unit = w().createObject("Enemy");
    ASSERT_EQ(w().findSystem<eng::RenderSystem>(), nullptr);
    HitFeel::Blow(w(), *unit, {0, 1, 0}, 5, true);
    HitFeel::Landed(w(), {0, 0, 0});
    EXPECT_EQ(w().findSystem<eng::RenderSystem>(), nullptr);
}

} // namespace
