/*
 * A component that counts its own updates is added to a test world, and three frames must give
 * exactly three updates, the first frame after adding included.
 */
#include "support/world_fixture.h"

#include "engine/content/reflect.h"

namespace {
struct Counter : eng::Component {
    int updates = 0;
    void update() override { ++updates; }
    static void reflect(eng::Reflect<Counter>& r) { r.field("updates", &Counter::updates); }
};
eng::Registration<Counter> reg("SmokeCounter");
} // namespace

using WorldSmoke = fltest::WorldTest;

TEST_F(WorldSmoke, UpdatesRun) {
    auto* o = w().createObject("a");
    auto* c = o->addComponent<Counter>();
    w().runFrames(3);
    EXPECT_EQ(c->updates, 3);
}
