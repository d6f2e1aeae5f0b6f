/*
 * Carries the player from the splash to character selection through three scene components.
 * BootUploading waits and loads the next scene by name. LevelLoader loads in the background, with
 * begin() showing the loading screen and starting AsynchronousLoad(), which polls the load and
 * passes its progress to showProgress(). Manager serves the main menu, where play loads at once
 * and exit asks the platform to quit.
 */
#include "game/ui/scene_flow.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/platform/app_services.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/slider.h"
#include "game/ads/lumox_ads_manager.h"
#include "game/core/global_game_data.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"
#include "game/ui/menu_keys.h"

#include <fmt/format.h>

namespace Fistline {

void BootUploading::awake() {
    if (eng::World* w = world()) w->system<MenuKeys>();
}

void BootUploading::start() { invoke(&BootUploading::LoadLevel, kSplashSeconds); }

void BootUploading::LoadLevel() { eng::SceneManager::of(*world()).loadScene("StartLoading"); }

void BootUploading::reflect(eng::Reflect<BootUploading>& r) {
    r.method("LoadLevel", &BootUploading::LoadLevel);
}

// Clears the banner away first, then asks for the full-screen advert; without an ads manager the
// loader carries on as usual.
void LevelLoader::start() {
    if (LumoxAdsManager* ads = LumoxAdsManager::get(*world())) {
        ads->hideBannerAdLumox();
        ads->showInterstitialAdLumox();
    }
}

// The busy indicator belongs to the load: it goes with the scene that showed it.
void LevelLoader::onDestroy() {
    if (eng::World* w = world())
        w->system<eng::AppServices>().setBusyIndicatorStyle(eng::BusyIndicatorStyle::None);
}

void LevelLoader::LoadNextScene() { begin(false); }

void LevelLoader::LoadNextSceneTournament() { begin(true); }

void LevelLoader::begin(bool tournament) {
    // The first press loads; more presses while it loads change nothing.
    if (isRoutineRunning("AsynchronousLoad")) return;
    world()->system<eng::AppServices>().setBusyIndicatorStyle(eng::BusyIndicatorStyle::Small);
    if (eng::SceneObject* o = loadingScreenObj.get()) o->setActive(true);
    if (eng::SceneObject* o = LoadingIndicator.get()) o->setActive(true);
    // Set before the routine starts, so the choice is in place by the time the new scene can read
    // it.
    GlobalGameData::of(*world()).Tournament = tournament;
    // The name must match the one tested at the top of begin(), or repeated presses would start
    // further loads.
    startRoutine(AsynchronousLoad(), "AsynchronousLoad");
}

// The text gives the real figure but the bar moves in steps: at 0.25 the text says 25% and the bar
// stands at 0.2. A progress of 0 or exactly 0.3 leaves the bar where it was.
void LevelLoader::showProgress(float progress) {
    if (eng::Text* t = loadingText.get()) t->text = fmt::format("Loading  {:.7g}%", progress * 100);
    eng::Slider* bar = slider.get();
    if (bar) {
        if (progress > 0 && progress < 0.3f)
            bar->setValue(0.2f);
        else if (progress > 0.3f && progress < 0.9f)
            bar->setValue(0.5f);
    }
    if (!isLoadingdone) eng::trace("loading progress {}", progress);
    if (progress >= 0.9f) {
        isLoadingdone = true;
        if (bar) bar->setValue(0.85f);
        // Releases the scene that AsynchronousLoad() holds back, so activation waits until the
        // progress reaches 0.9.
        if (async) async->allowActivation = true;
    }
}

eng::Routine LevelLoader::AsynchronousLoad() {
    // Gives the loading screen switched on in begin() a frame before the load starts.
    co_await eng::nextFrame();
    async = eng::SceneManager::of(*world()).loadSceneAsync("CharacterSelection");
    // Ending here also ends the named routine, so a later press can try again.
    if (!async) co_return;
    // Turned off before the first poll, so that showProgress() decides when the scene may take
    // over.
    async->allowActivation = false;
    while (!async->isDone()) {
        // A load that cannot go on leaves the loading screen up.
        if (async->failed()) co_return;
        showProgress(async->progress());
        co_await eng::nextFrame();
    }
}

void LevelLoader::reflect(eng::Reflect<LevelLoader>& r) {
    r.field("loadingScreenObj", &LevelLoader::loadingScreenObj)
        .field("slider", &LevelLoader::slider)
        .field("LoadingIndicator", &LevelLoader::LoadingIndicator)
        .field("loadingText", &LevelLoader::loadingText)
        .field("fixedvalue", &LevelLoader::fixedvalue)
        .method("LoadNextScene", &LevelLoader::LoadNextScene)
        .method("LoadNextSceneTournament", &LevelLoader::LoadNextSceneTournament);
}

void Manager::awake() {
    if (eng::World* w = world()) w->system<MenuKeys>();
}

void Manager::start() {
    // The menus run at normal speed, however the last scene was left.
    world()->time().timeScale = 1;
    LevelServices::of(*world()).PlayMusic(*world(), Music);
}

void Manager::OnPlayButton() {
    LevelServices::of(*world()).PlaySFX(*world(), ContinueButtonSFXOnClick);
    // Does not delay the load, which is asked for on the next line; the routine just writes two
    // trace lines.
    startRoutine(PlayWait());
    eng::SceneManager::of(*world()).loadScene("CharacterSelection");
}

eng::Routine Manager::PlayWait() {
    eng::trace("Manager: play at {}", world()->time().time);
    co_await eng::waitSeconds(0.5);
    eng::trace("Manager: play, 0.5 s later at {}", world()->time().time);
}

// Reached from the exit button and also from MenuKeys when Escape is pressed on the main menu.
void Manager::OnExitButton() { world()->system<eng::AppServices>().requestQuit(); }

void Manager::reflect(eng::Reflect<Manager>& r) {
    r.field("ContinueButtonSFXOnClick", &Manager::ContinueButtonSFXOnClick, unknownSound)
        .field("Music", &Manager::Music, unknownSound)
        .method("OnPlayButton", &Manager::OnPlayButton)
        .method("OnExitButton", &Manager::OnExitButton)
        .method("OnRateus", &Manager::OnRateus)
        .method("OnMoreGames", &Manager::OnMoreGames);
}

static eng::Registration<BootUploading> regBoot("BootUploading");
static eng::Registration<LevelLoader> regLoader("LevelLoader");
static eng::Registration<Manager> regManager("Manager");

} // namespace Fistline
