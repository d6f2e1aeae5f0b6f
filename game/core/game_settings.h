#pragma once
// The settings asset "GameSettings": {"kind": "GameSettings", "timeScale": 1, ...}. Read only;
// each user loads it when it needs it and falls back on its own when it is missing.
#include <memory>

namespace eng {
template <class T> class Reflect;
class World;
} // namespace eng

namespace Fistline {

class GameSettings {
public:
    static constexpr const char* kPath = "GameSettings";

    float timeScale = 1;
    int framerate = 60;
    bool showFPSCounter = false;
    float MusicVolume = 0.7f;
    float SFXVolume = 0.9f;

    // The asset at "GameSettings", or nothing (traced) when it is missing or broken.
    static std::shared_ptr<GameSettings> load(eng::World& world);

    static void reflect(eng::Reflect<GameSettings>& r);
};

} // namespace Fistline
