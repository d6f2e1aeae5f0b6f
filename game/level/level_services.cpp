// The level's side of what units ask of it: sounds through the global audio player, shakes
// and slow motion through the main camera's CamShake and CamSlowMotionDelay.
#include "game/core/level_services.h"

#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/level/audio_player.h"
#include "game/level/cam_shake.h"
#include "game/level/cam_slow_motion_delay.h"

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
    void StartSlowMotion(eng::World& world, float duration) override {
        eng::Camera* cam = eng::Camera::main(world);
        if (!cam) return;
        if (auto* slow = cam->object().getComponent<CamSlowMotionDelay>()) slow->StartSlowMotionDelay(duration);
    }
};

Level level;
[[maybe_unused]] const bool installed = (LevelServices::install(level), true);

} // namespace

} // namespace Fistline
