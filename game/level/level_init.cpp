/*
 * Prepares a scene in awake, in a fixed order: settings, missing managers, delayed music, first
 * screen. A manager is created only if the scene has none and its flag asks for it. The created
 * audio player is remembered, because PlayMusic later talks to that one alone. A settings or
 * template load that fails is reported and start-up carries on.
 */
#include "game/level/level_init.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "game/core/game_settings.h"
#include "game/core/global_game_data.h"
#include "game/core/screen_services.h"
#include "game/core/sound_names.h"
#include "game/input/input_manager.h"
#include "game/level/audio_player.h"
#include "game/level/camera_follow.h"
#include "game/level/content_loading.h"

namespace Fistline {

namespace {
// Null when the template could not be loaded; for the audio player that leaves audioplayer_ empty,
// and PlayMusic then does nothing.
eng::SceneObject* create(eng::World& w, const char* path, const std::string& wantedBy) {
    auto t = requestTemplate(w, path, wantedBy);
    return t ? w.instantiate(*t, eng::Vec3(0, 0, 0), eng::kIdentity) : nullptr;
}
} // namespace

void LevelInit::awake() {
    eng::World& w = *world();
    settings_ = GameSettings::load(w);
    reportLoad(*world(), GameSettings::kPath, settings_ != nullptr);
    // Without settings the world keeps the time scale and frame rate it had.
    if (settings_) {
        w.time().timeScale = settings_->timeScale;
        w.time().targetFrameRate = settings_->framerate;
    }
    if (!w.findObjectOfType<AudioPlayer>() && createAudioPlayer)
        audioplayer_ = create(w, "AudioPlayer", name());
    if (!w.findObjectOfType<InputManager>() && createInputManager) create(w, "InputManager", name());
    if (currentUI == "UIDead" && !ScreenServices::of(w).HasScreens(w) && createUI)
        create(w, "UIDead", name());
    if (!w.findObjectOfType<CameraFollow>() && createGameCamera) create(w, "GameCamera", name());
    // Goes through invoke with a delay of 1, so the music does not start within awake itself.
    if (playMusic && createAudioPlayer) invoke(&LevelInit::PlayMusic, 1);
    // Comes last, after the UI above has been created if it was wanted. In a tournament
    // "LevelSelection" becomes "TournamentSelection"; other names pass unchanged.
    if (!showMenuAtStart.empty())
        openScreen(showMenuAtStart == "LevelSelection" && GlobalGameData::of(*world()).Tournament
                       ? "TournamentSelection"
                       : showMenuAtStart);
}

void LevelInit::PlayMusic() {
    eng::SceneObject* o = audioplayer_.get();
    if (!o) return;
    if (auto* p = o->getComponent<AudioPlayer>()) p->playMusic(LevelMusic);
}

// Opens the stored name as it is, without awake's tournament substitution or its test for an empty
// name.
void LevelInit::ShowMenuAtStart() { openScreen(showMenuAtStart); }

void LevelInit::openScreen(const std::string& screen) {
    if (!ScreenServices::of(*world()).ShowMenu(*world(), screen))
        eng::traceWarning("{}: no UIManager to open \"{}\"", name(), screen);
}

void LevelInit::reflect(eng::Reflect<LevelInit>& r) {
    r.field("LevelMusic", &LevelInit::LevelMusic, unknownSound)
        .field("showMenuAtStart", &LevelInit::showMenuAtStart)
        .field("playMusic", &LevelInit::playMusic)
        .field("createUI", &LevelInit::createUI)
        .field("createInputManager", &LevelInit::createInputManager)
        .field("createAudioPlayer", &LevelInit::createAudioPlayer)
        .field("createGameCamera", &LevelInit::createGameCamera)
        .field("currentUI", &LevelInit::currentUI)
        .method("PlayMusic", &LevelInit::PlayMusic)
        .method("ShowMenuAtStart", &LevelInit::ShowMenuAtStart);
}

static eng::Registration<LevelInit> regLevelInit("LevelInit");

} // namespace Fistline
