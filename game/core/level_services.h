#pragma once
// What units and screens ask of the level they are in: sounds and music by name, a shake of the
// main camera and its slow motion. game/level implements it and each session installs it
// (installGameServices); in a session without it every call does nothing. Units and screens call
// it here instead of including game/level, so only the level needs its own headers.
#include "engine/math/types.h"

#include <string>

namespace eng {
class Context;
class World;
class BoxCollider;
} // namespace eng

namespace Fistline {

class LevelServices {
public:
    virtual ~LevelServices() = default;

    // Each does nothing for an empty name or when the world has no audio player alive.
    virtual void PlaySFX(eng::World& world, const std::string& sfxName) = 0;
    virtual void PlaySFXAtPosition(eng::World& world, const std::string& sfxName, eng::Vec3 position) = 0;
    virtual void PlayMusic(eng::World& world, const std::string& musicName) = 0;
    // On the world's main camera; nothing when it has no shake or slow motion.
    virtual void ShakeCamera(eng::World& world, float intensity) = 0;
    // False when the main camera has no slow motion.
    virtual bool StartSlowMotion(eng::World& world, float duration) = 0;

    // What the wave driver asks of the level and its screens.
    virtual void StopMusic(eng::World& world) = 0;
    virtual void PlayBossMusic(eng::World& world) = 0;
    // The right-hand scrolling limit of the scene's camera follow, if there is one.
    virtual void SetCameraArea(eng::World& world, eng::BoxCollider* area) = 0;

    // The services of the world's session: silent ones until some are installed.
    static LevelServices& of(const eng::World& world);
    // Keeps a pointer (null: silent again); the implementation outlives the session.
    static void install(eng::Context& session, LevelServices* services);
};

// No sound, no camera: what units reach before a level installs its services, and the
// base of stand-ins that record only what they care about.
class SilentLevelServices : public LevelServices {
public:
    void PlaySFX(eng::World&, const std::string&) override {}
    void PlaySFXAtPosition(eng::World&, const std::string&, eng::Vec3) override {}
    void PlayMusic(eng::World&, const std::string&) override {}
    void ShakeCamera(eng::World&, float) override {}
    bool StartSlowMotion(eng::World&, float) override { return false; }
    void StopMusic(eng::World&) override {}
    void PlayBossMusic(eng::World&) override {}
    void SetCameraArea(eng::World&, eng::BoxCollider*) override {}
};

} // namespace Fistline
