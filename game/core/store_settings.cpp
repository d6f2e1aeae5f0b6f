/*
 * Declares the one field of the store settings, loads them from their fixed path and registers how
 * the asset is built from JSON.
 */
#include "game/core/store_settings.h"

#include "engine/content/reflect.h"
#include "engine/content/resources.h"

#include <nlohmann/json.hpp>

namespace Fistline {

void StoreSettings::reflect(eng::Reflect<StoreSettings>& r) { r.field("gameLink", &StoreSettings::gameLink); }

std::shared_ptr<StoreSettings> StoreSettings::load(const eng::World& world) {
    return eng::Resources::of(world).load<StoreSettings>(kPath);
}

namespace {
eng::AssetKind<StoreSettings> kind("StoreSettings", [](const nlohmann::json& j, eng::LoadContext& c) {
    auto s = std::make_shared<StoreSettings>();
    // "kind" is named separately because the file carries it and reflect() doesn't list it as a
    // field.
    eng::readFields(eng::recordFields<StoreSettings>(), s.get(), j, c, {"kind"});
    return s;
});
} // namespace

} // namespace Fistline
