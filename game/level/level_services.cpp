// The level's side of what units and the wave driver ask of it: sounds and music through the
// global audio player, shakes and slow motion through the main camera's CamShake and
// CamSlowMotionDelay and the camera's wave limit.
#include "game/core/level_services.h"

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "game/level/audio_player.h"
#include "game/level/cam_shake.h"
#include "game/level/cam_slow_motion_delay.h"
#include "game/level/camera_follow.h"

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
    bool StartSlowMotion(eng::World& world, float duration) override {
        eng::Camera* cam = eng::Camera::main(world);
        auto* slow = cam ? cam->object().getComponent<CamSlowMotionDelay>() : nullptr;
        if (slow) slow->StartSlowMotionDelay(duration);
        return slow != nullptr;
    }
    void StopMusic() override {
        if (AudioPlayer* p = GlobalAudioPlayer::audioPlayer.get()) p->stopMusic();
    }
    void PlayBossMusic() override {
        if (AudioPlayer* p = GlobalAudioPlayer::audioPlayer.get()) p->playBossMusic();
    }
    void SetCameraArea(eng::World& world, eng::BoxCollider* area) override {
        if (auto* follow = world.findObjectOfType<CameraFollow>()) follow->CurrentAreaCollider = area;
    }
};

Level level;
[[maybe_unused]] const bool installed = (LevelServices::install(level), true);

} // namespace

} // namespace Fistline
