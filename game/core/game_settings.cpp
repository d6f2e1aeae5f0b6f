#include "game/core/game_settings.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

namespace Fistline {

void GameSettings::reflect(eng::Reflect<GameSettings>& r) {
    r.field("timeScale", &GameSettings::timeScale)
        .field("framerate", &GameSettings::framerate)
        .field("showFPSCounter", &GameSettings::showFPSCounter)
        .field("MusicVolume", &GameSettings::MusicVolume)
        .field("SFXVolume", &GameSettings::SFXVolume);
}

std::shared_ptr<GameSettings> GameSettings::load(eng::World& world) {
    return eng::Resources::of(world).load<GameSettings>(kPath);
}

namespace {
eng::AssetKind<GameSettings> kind("GameSettings", [](const nlohmann::json& j, eng::LoadContext& c) {
    auto s = std::make_shared<GameSettings>();
    eng::readFields(eng::recordFields<GameSettings>(), s.get(), j, c, {"kind"});
    return s;
});
} // namespace

} // namespace Fistline
