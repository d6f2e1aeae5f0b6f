// The level's side of what units ask of it: sounds through the global audio player, shakes
// through the main camera's CamShake.
#include "game/core/level_services.h"

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/level/audio_player.h"
#include "game/level/cam_shake.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

namespace Fistline {

namespace {

class Level final : public LevelServices {
public:
    void PlaySFX(const std::string& sfxName) override { GlobalAudioPlayer::PlaySFX(sfxName); }
    void PlaySFXAtPosition(const std::string& sfxName, eng::Vec3 position) override {
        GlobalAudioPlayer::PlaySFXAtPosition(sfxName, position);
    }
    void ShakeCamera(eng::World& world, float intensity) override {
        eng::Camera* cam = eng::Camera::main(world);
        if (!cam) return;
        if (auto* shake = cam->object().getComponent<CamShake>()) shake->Shake(intensity);
    }
    // The camera has no slow motion yet.
    void StartSlowMotion(eng::World&, float) override {}
    // Through the scene's screen manager; a manager without a fader waits all the same.
    bool FadeOutScreen(eng::World& world, float duration) override {
        UIManager* ui = world.findObjectOfType<UIManager>();
        if (!ui) return false;
        if (UIFader* fader = ui->UI_fader.get()) fader->Fade(FADE::FadeOut, duration, 0);
        return true;
    }
};

Level level;
[[maybe_unused]] const bool installed = (LevelServices::install(level), true);

} // namespace

} // namespace Fistline
