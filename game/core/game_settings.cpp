/*
 * Gives the settings record its field limits and the loader that turns a JSON document into one.
 * load() asks the world's resources for kPath, and the loader registered below under the kind
 * "GameSettings" builds the record.
 */
#include "game/core/game_settings.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

namespace Fistline {

void GameSettings::reflect(eng::Reflect<GameSettings>& r) {
    r.field("timeScale", &GameSettings::timeScale, eng::above(0, 100))
        .field("framerate", &GameSettings::framerate, eng::atLeast(1, 1000))
        .field("showFPSCounter", &GameSettings::showFPSCounter)
        .field("MusicVolume", &GameSettings::MusicVolume, eng::atLeast(0, 1))
        .field("SFXVolume", &GameSettings::SFXVolume, eng::atLeast(0, 1));
}

std::shared_ptr<GameSettings> GameSettings::load(const eng::World& world) {
    return eng::Resources::of(world).load<GameSettings>(kPath);
}

namespace {
// {"kind": "GameSettings", "timeScale": 1, ...}: fields left out keep a new record's values.
const eng::AssetKind<GameSettings> settingsKind("GameSettings", [](const nlohmann::json& doc,
                                                                   eng::LoadContext& c) {
    auto s = std::make_shared<GameSettings>();
    // With only "framerate": 30 in the document, timeScale stays 1 and MusicVolume 0.7. "kind" is
    // passed apart because it is no field of the record.
    eng::readFields(eng::recordFields<GameSettings>(), s.get(), doc, c, {"kind"});
    // One error discards the whole record, so users get null and never a half-read one.
    return c.ok() ? s : nullptr;
});
} // namespace

} // namespace Fistline
