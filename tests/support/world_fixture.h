#pragma once
// A world with the simulated clock, content from tests/fixtures or the real content folder.
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"

#include <gtest/gtest.h>

#include <memory>

namespace fltest {

inline std::string fixturesDir() { return FISTLINE_FIXTURES_DIR; }

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Resources::setContentRoot(contentRoot());
        world = std::make_unique<eng::World>(eng::WorldOptions{seed(), 60});
    }
    void TearDown() override { world.reset(); }
    virtual std::string contentRoot() const { return fixturesDir(); }
    virtual uint64_t seed() const { return 1; }
    eng::World& w() { return *world; }

    std::unique_ptr<eng::World> world;
    eng::Trace::Capture traces;
};

} // namespace fltest
