#pragma once
// A world with the simulated clock, content from tests/fixtures or the real content folder.
#include "engine/content/layers.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/ui/game_services.h"
#include "support/fake_services.h"

#include <gtest/gtest.h>

#include <memory>

namespace fltest {

inline std::string fixturesDir() { return FISTLINE_FIXTURES_DIR; }

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { newSession(); }
    // Ends the world and its session and starts afresh (for the next case of a table).
    void newSession(int fps = 60) {
        RecordingLevelServices::liveWorld() = nullptr;
        world.reset();
        world = std::make_unique<eng::World>(eng::WorldOptions{seed(), fps});
        resources().setContentRoot(contentRoot());
        Fistline::installGameServices(world->context());
        RecordingLevelServices::liveWorld() = world.get();
        if (RecordingLevelServices* r = RecordingLevelServices::current())
            Fistline::LevelServices::install(world->context(), r);
        sessionStarted();
    }
    // After each new session's services are in: a test's own stand-ins go in here.
    virtual void sessionStarted() {}
    void TearDown() override {
        RecordingLevelServices::liveWorld() = nullptr;
        world.reset();
    }
    virtual std::string contentRoot() const { return fixturesDir(); }
    virtual uint64_t seed() const { return 1; }
    eng::World& w() { return *world; }
    // The test session's content and layer table.
    eng::Resources& resources() { return eng::Resources::of(*world); }
    eng::Layers& layers() { return eng::Layers::of(*world); }
    eng::LoadContext loadContext(std::string file) { return resources().loadContext(std::move(file)); }

    std::unique_ptr<eng::World> world;
    eng::Trace::Capture traces;
};

} // namespace fltest
