// The way in: boot scene, the loading screen's bar, the main menu's play and exit.
#include "support/front_end_fixture.h"

#include "engine/platform/app_services.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/ui/scene_flow.h"

#include <gtest/gtest.h>

namespace {

using namespace Fistline;

// These tests follow the way from the boot scene to the fighter selection, with the engine's scene
// manager, input and app services as witnesses. Loads finish over several frames, so the tests
// step time before they look at the active scene. The quit checks read a request flag, which lets
// the test go on after it.
class SceneFlowTest : public fltest::FrontEndTest {};

TEST_F(SceneFlowTest, LoadingBarSteps) {
    auto* o = canvas("Loading");
    auto* loader = o->addComponent<LevelLoader>();
    auto* bar = rect("Bar", o)->object().addComponent<eng::Slider>();
    auto* label = rect("Text", o)->object().addComponent<eng::Text>();
    loader->slider = bar;
    loader->loadingText = label;
    struct Case {
        float progress;
        float bar;
        const char* text;
        bool done;
    } cases[] = {{0.1f, 0.2f, "Loading  10%", false},
                 {0.3f, 0.2f, "Loading  30%", false}, // on a boundary the bar stays
                 {0.5f, 0.5f, "Loading  50%", false},
                 {0.9f, 0.85f, "Loading  90%", true}};
    // The cases share one loader and their order matters: 30% expects the 0.2 that the 10% case
    // left on the bar.
    for (auto& k : cases) {
        traces.clear();
        loader->showProgress(k.progress);
        EXPECT_FLOAT_EQ(bar->value(), k.bar) << k.progress;
        EXPECT_EQ(label->text, k.text);
        EXPECT_EQ(loader->loadingDone(), k.done);
        // Holds at 90% too: the call that reaches done is still traced, and only the next one is
        // silent.
        EXPECT_TRUE(traces.contains("loading progress")) << "traced until done";
    }
    traces.clear();
    loader->showProgress(0.95f);
    EXPECT_FALSE(traces.contains("loading progress")) << "the trace stops once done";
}

TEST_F(SceneFlowTest, BootLeadsToTheMainMenuAndItsLoaderToTheMenus) {
    w().createObject("Boot")->addComponent<BootUploading>();
    seconds(BootUploading::kSplashSeconds + 0.1);
    EXPECT_EQ(activeScene(), "StartLoading");
    auto* o = canvas("Menu");
    auto* loader = o->addComponent<LevelLoader>();
    auto* screenObj = w().createObject("LoadingScreen", o);
    screenObj->setActive(false);
    loader->loadingScreenObj = screenObj;
    loader->slider = rect("Bar", o)->object().addComponent<eng::Slider>();
    loader->LoadNextSceneTournament();
    // A second press while the first load is under way. The activation count below allows for one
    // load only.
    loader->LoadNextSceneTournament();
    EXPECT_TRUE(screenObj->activeSelf());
    EXPECT_TRUE(GlobalGameData::of(w()).Tournament);
    EXPECT_EQ(w().system<eng::AppServices>().busyIndicatorStyle(), eng::BusyIndicatorStyle::Small);
    auto& scenes = eng::SceneManager::of(w());
    uint64_t before = scenes.activations();
    // Two seconds at most, stopping on the frame the menus become active.
    for (int i = 0; i < 120 && activeScene() != "CharacterSelection"; ++i)
        frames(1);
    EXPECT_EQ(activeScene(), "CharacterSelection");
    EXPECT_EQ(scenes.activations(), before + 1);
}

TEST_F(SceneFlowTest, MainMenuPlaysInTheCurrentModeAndEscapeQuits) {
    auto* m = w().createObject("Menu")->addComponent<Manager>();
    // Stopped time, as a pause would leave it; one frame of the menu must bring it back to 1.
    w().time().timeScale = 0;
    frames(1);
    EXPECT_EQ(w().time().timeScale, 1) << "the menus run at normal speed";
    m->OnPlayButton();
    frames(1);
    EXPECT_EQ(activeScene(), "CharacterSelection");
    EXPECT_FALSE(GlobalGameData::of(w()).Tournament);
    // Escape is tried on a Manager made after the scene change, since the first was created in the
    // scene just left.
    auto* again = w().createObject("Menu")->addComponent<Manager>();
    (void)again;
    w().system<eng::Input>().injectKeyDown(eng::Key::Escape);
    frames(1);
    EXPECT_TRUE(w().system<eng::AppServices>().quitRequested());
}

TEST_F(SceneFlowTest, CtrlQQuitsAndEscapeClosesAnOpenAdvertFirst) {
    w().createObject("Ads")->addComponent<LumoxAdsManager>();
    w().createObject("Menu")->addComponent<Manager>();
    // Gives the SDK time to fill its first requests; with no interstitial ready, none would show.
    seconds(0.3);
    LumoxAdsManager::get(w())->showInterstitialAdLumox();
    frames(2);
    ASSERT_TRUE(sdk->screen().interstitialShowing);
    auto& in = w().system<eng::Input>();
    in.injectKeyDown(eng::Key::Escape);
    frames(2);
    EXPECT_FALSE(sdk->screen().interstitialShowing);
    EXPECT_FALSE(w().system<eng::AppServices>().quitRequested()) << "the advert closed, nothing more";
    // Released first, so the quit below can come only from Ctrl+Q. Both of those keys go down
    // before the same frame.
    in.injectKeyUp(eng::Key::Escape);
    in.injectKeyDown(eng::Key::LeftControl);
    in.injectKeyDown(eng::Key::Q);
    frames(1);
    EXPECT_TRUE(w().system<eng::AppServices>().quitRequested());
}

} // namespace
