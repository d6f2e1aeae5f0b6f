#include "engine/scene/context.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Notes, every frame, which world and which session its own world() leads to.
struct Whereabouts : eng::Component {
    std::vector<const eng::World*> worlds;
    std::vector<const eng::Context*> contexts;
    void update() override {
        worlds.push_back(world());
        contexts.push_back(&world()->context());
    }
};

TEST(Session, TwoWorldsEndedInCreationOrderLeaveNothingBehind) {
    auto first = std::make_unique<eng::World>();
    auto second = std::make_unique<eng::World>();
    eng::Ref<eng::SceneObject> inFirst = first->createObject("a");
    auto* seen = second->createObject("b")->addComponent<Whereabouts>();
    const eng::Context* secondSession = &second->context();
    EXPECT_NE(&first->context(), secondSession);

    first.reset(); // the older session ends while the newer one runs on
    EXPECT_FALSE(inFirst);
    EXPECT_TRUE(inFirst.expired());
    second->runFrames(2);
    EXPECT_EQ(seen->worlds, (std::vector<const eng::World*>{second.get(), second.get()}));
    EXPECT_EQ(seen->contexts, (std::vector<const eng::Context*>{secondSession, secondSession}));

    second.reset();
    // A world made after both have gone works on its own; the references held stay missing.
    eng::World third;
    auto* now = third.createObject("c")->addComponent<Whereabouts>();
    third.runFrames(1);
    EXPECT_EQ(now->worlds, (std::vector<const eng::World*>{&third}));
    EXPECT_FALSE(inFirst);
}

TEST(Session, AReferenceMayOutliveItsWholeSession) {
    eng::Ref<eng::Component> kept;
    eng::Ref<eng::SceneObject> copy;
    {
        eng::World w;
        auto* o = w.createObject("x");
        kept = o->addComponent<Whereabouts>();
        copy = o;
        eng::Ref<eng::SceneObject> another = copy;
        EXPECT_EQ(another.get(), o);
    }
    EXPECT_FALSE(kept);
    EXPECT_FALSE(copy);
    eng::Ref<eng::SceneObject> again = copy; // a copy of a missing reference is missing too
    EXPECT_TRUE(again.expired());
}

struct Counter {
    int value = 0;
};
// Remembers the order its kind of service went in.
struct Trail {
    std::vector<std::string>* log = nullptr;
    std::string name;
    ~Trail() {
        if (log) log->push_back(name);
    }
};
struct First : Trail {};
struct Second : Trail {};

TEST(Session, ServicesBelongToOneContextAndGoInReverseOrder) {
    eng::Context a, b;
    a.get<Counter>().value = 3;
    EXPECT_EQ(&a.get<Counter>(), &a.get<Counter>());
    EXPECT_EQ(b.get<Counter>().value, 0);
    EXPECT_EQ(b.find<First>(), nullptr);

    auto replaced = std::make_unique<Counter>();
    replaced->value = 7;
    a.set<Counter>(std::move(replaced));
    EXPECT_EQ(a.get<Counter>().value, 7);

    std::vector<std::string> gone;
    {
        eng::Context c;
        auto& first = c.get<First>();
        first.log = &gone;
        first.name = "first";
        auto& second = c.get<Second>();
        second.log = &gone;
        second.name = "second";
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "first"}));
}

} // namespace
