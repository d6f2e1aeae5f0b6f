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
#include "game/level/level_install.h"

namespace Fistline {

namespace {

// Holds no state: the world comes in with each call and the camera or audio player is looked up
// again each time, so one instance can serve several sessions and keeps no pointer that could go
// stale.
class Level final : public LevelServices {
public:
    void PlaySFX(eng::World& world, const std::string& sfxName) override {
        GlobalAudioPlayer::PlaySFX(world, sfxName);
    }
    void PlaySFXAtPosition(eng::World& world, const std::string& sfxName, eng::Vec3 position) override {
        GlobalAudioPlayer::PlaySFXAtPosition(world, sfxName, position);
    }
    void PlayMusic(eng::World& world, const std::string& musicName) override {
        GlobalAudioPlayer::PlayMusic(world, musicName);
    }
    void ShakeCamera(eng::World& world, float intensity) override {
        eng::Camera* cam = eng::Camera::main(world);
        // Without a main camera, or with one that has no CamShake, the request is dropped
        // silently.
        if (!cam) return;
        if (auto* shake = cam->object().getComponent<CamShake>()) shake->Shake(intensity);
    }
    bool StartSlowMotion(eng::World& world, float duration) override {
        eng::Camera* cam = eng::Camera::main(world);
        auto* slow = cam ? cam->object().getComponent<CamSlowMotionDelay>() : nullptr;
        if (slow) slow->StartSlowMotionDelay(duration);
        // False tells the caller that the main camera or its CamSlowMotionDelay was absent and
        // nothing was started.
        return slow != nullptr;
    }
    void StopMusic(eng::World& world) override {
        // When the lookup yields no player, the request is dropped.
        if (AudioPlayer* p = GlobalAudioPlayer::audioPlayer(world).get()) p->stopMusic();
    }
    void PlayBossMusic(eng::World& world) override {
        if (AudioPlayer* p = GlobalAudioPlayer::audioPlayer(world).get()) p->playBossMusic();
    }
    void SetCameraArea(eng::World& world, eng::BoxCollider* area) override {
        // A null area is passed on like any other, which leaves the camera without an area
        // collider.
        if (auto* follow = world.findObjectOfType<CameraFollow>()) follow->CurrentAreaCollider = area;
    }
};

} // namespace

void installLevelServices(eng::Context& session) {
    // A function-local static, so the pointer handed to the session stays valid until the program
    // exits, and repeated installs share one object.
    static Level level;
    LevelServices::install(session, &level);
}

} // namespace Fistline
