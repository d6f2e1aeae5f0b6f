#pragma once
// The settings record: a data asset loaded by resource path "GameSettings" whenever a user needs
// it. Nothing writes it at run time. The values here are those of a new record; the shipped asset
// may carry others.
#include "engine/content/codec.h"

#include <cstdint>
#include <memory>

namespace eng {
class World;
}

namespace Fistline {

class GameSettings {
public:
    float timeScale = 1;
    int32_t framerate = 60;
    bool showFPSCounter = false;
    float MusicVolume = 0.7f;
    float SFXVolume = 0.9f;

    static constexpr const char* kPath = "GameSettings";
    // The asset "GameSettings", or null (traced) when it is missing or broken: each user then
    // keeps its own fallback. The world names the session whose content it comes from.
    static std::shared_ptr<GameSettings> load(const eng::World& world);

    static void reflect(eng::Reflect<GameSettings>& r);
};

} // namespace Fistline
