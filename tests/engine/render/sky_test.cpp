/*
 * Follows the sky, ambient light and fog from a scene's content through the world's render
 * settings to the frame the backend receives. Loading a scene fills the settings, code may then
 * change them, and the next step passes them on. The tests cover both ways to load: loadSceneNow
 * acts at once, while loadScene takes effect in a later step.
 */
#include "support/world_fixture.h"

#include "engine/content/reflect.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/render_system.h"

using namespace eng;

namespace {

// A level's start-up choosing its own sky, as the level loader does.
struct SkyAtStart : Component {
    std::string sky;
    void start() override {
        RenderSettings::of(*world()).setSky(Resources::of(*world()).load<Material>(sky));
    }
    static void reflect(Reflect<SkyAtStart>& r) { r.field("sky", &SkyAtStart::sky); }
};
// Registers the component under the name by which scene content can ask for it; this has to happen
// before a scene using it is loaded.
Registration<SkyAtStart> skyAtStartReg("TestSkyAtStart");

class SkyTest : public fltest::WorldTest {
protected:
    SceneManager& scenes() { return SceneManager::of(w()); }
    RenderSettings& settings() { return RenderSettings::of(w()); }
    // Describes the last frame drawn, so step the world after a change before reading it.
    const FrameInfo& lastFrame() { return RenderSystem::of(w()).nullBackend()->lastFrame; }
};

TEST_F(SkyTest, TheSceneNamesItsSkyAmbientAndFog) {
    ASSERT_TRUE(scenes().loadSceneNow("Render/DaySky")) << traces.dump();
    auto day = resources().load<Material>("Render/Skies/Day");
    EXPECT_EQ(settings().sky(), day);
    // Channels are bytes scaled to 0..1: 0x20 is 32 / 255, about 0.125.
    EXPECT_EQ(settings().ambientLight(), Color::rgba(0x20 / 255.f, 0x40 / 255.f, 0x60 / 255.f));
    EXPECT_TRUE(settings().fog().enabled);
    EXPECT_EQ(settings().fog().end, 40);
    w().step();
    EXPECT_EQ(lastFrame().sky, day.get());
    EXPECT_TRUE(lastFrame().clearToSky);
    EXPECT_TRUE(lastFrame().fog);
}

TEST_F(SkyTest, ALevelSwapsTheSkyAtRunTime) {
    ASSERT_TRUE(scenes().loadSceneNow("Render/DaySky"));
    w().step();
    auto night = resources().load<Material>("Render/Skies/Night");
    ASSERT_TRUE(night);
    settings().setSky(night);
    w().runFrames(2);
    EXPECT_EQ(settings().sky(), night);
    EXPECT_EQ(lastFrame().sky, night.get());
    EXPECT_EQ(settings().ambientLight(), Color::rgba(0x20 / 255.f, 0x40 / 255.f, 0x60 / 255.f))
        << "the rest stays";
}

TEST_F(SkyTest, EveryLoadStartsFromTheScenesOwnSettings) {
    auto night = resources().load<Material>("Render/Skies/Night");
    ASSERT_TRUE(scenes().loadSceneNow("Render/DaySky"));
    settings().setSky(night);
    // Reloading the same scene brings its own sky back.
    ASSERT_TRUE(scenes().loadScene("Render/DaySky"));
    // The queued load happens in this step. It must replace the night sky set by hand above, or
    // one level's sky would leak into the next.
    w().step();
    EXPECT_EQ(settings().sky(), resources().load<Material>("Render/Skies/Day"));

    // A scene that names no sky has none, and the defaults for the rest.
    ASSERT_TRUE(scenes().loadScene("Render/PlainSky"));
    w().step();
    EXPECT_EQ(settings().sky(), nullptr);
    EXPECT_FALSE(settings().fog().enabled);
    EXPECT_EQ(lastFrame().sky, nullptr);
    EXPECT_FALSE(lastFrame().clearToSky);
}

TEST_F(SkyTest, ASkyChosenAtStartUpHolds) {
    auto night = resources().load<Material>("Render/Skies/Night");
    // Both ways of loading must apply the scene's settings before start() runs, or they would
    // overwrite the sky it picks.
    for (bool now : {true, false}) {
        ASSERT_TRUE(now ? scenes().loadSceneNow("Render/StartSky") : scenes().loadScene("Render/StartSky"));
        // Several frames, to show that the choice lasts beyond the first one.
        w().runFrames(3);
        EXPECT_EQ(settings().sky(), night) << (now ? "loaded at once" : "loaded next frame");
        EXPECT_EQ(lastFrame().sky, night.get());
    }
}

TEST_F(SkyTest, AMissingSkyMaterialFailsTheSceneLoad) {
    // A missing sky fails the whole load; the scene does not come up without one.
    EXPECT_FALSE(scenes().loadSceneNow("Render/BadSky"));
    EXPECT_TRUE(traces.contains("missing resource \"Render/Skies/Nowhere\"")) << traces.dump();
}

} // namespace
