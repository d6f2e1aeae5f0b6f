#pragma once
// What units ask of the level they fight in: sounds by name, a shake of the main camera and its
// slow motion. game/level implements it and installs the implementation once, at static
// initialisation; until then (a build without the level module) every call does nothing. Units
// in game/core, game/player and game/enemies call it here instead of including game/level, so
// no game folder needs the level's headers and the level may include theirs.
#include "engine/math/types.h"

#include <string>

namespace eng {
class World;
class BoxCollider;
} // namespace eng

namespace Fistline {

class LevelServices {
public:
    virtual ~LevelServices() = default;

    // Each does nothing for an empty name or when no audio player is alive.
    virtual void PlaySFX(const std::string& sfxName) = 0;
    virtual void PlaySFXAtPosition(const std::string& sfxName, eng::Vec3 position) = 0;
    // On the world's main camera; nothing when it has no shake or slow motion.
    virtual void ShakeCamera(eng::World& world, float intensity) = 0;
    // False when the main camera has no slow motion.
    virtual bool StartSlowMotion(eng::World& world, float duration) = 0;

    // What the wave driver asks of the level and its screens.
    virtual void StopMusic() = 0;
    virtual void PlayBossMusic() = 0;
    // The right-hand scrolling limit of the scene's camera follow, if there is one.
    virtual void SetCameraArea(eng::World& world, eng::BoxCollider* area) = 0;

    static LevelServices& get();
    // Keeps a reference; the implementation lives as long as the process.
    static void install(LevelServices& services);
};

// No sound, no camera: what units reach before a level installs its services, and the
// base of stand-ins that record only what they care about.
class SilentLevelServices : public LevelServices {
public:
    void PlaySFX(const std::string&) override {}
    void PlaySFXAtPosition(const std::string&, eng::Vec3) override {}
    void ShakeCamera(eng::World&, float) override {}
    bool StartSlowMotion(eng::World&, float) override { return false; }
    void StopMusic() override {}
    void PlayBossMusic() override {}
    void SetCameraArea(eng::World&, eng::BoxCollider*) override {}
};

} // namespace Fistline
