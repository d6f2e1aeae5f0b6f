#pragma once
// The build's store settings, "Settings/Store": {"kind": "StoreSettings", "gameLink": address}.
// The game's store page is configuration, never code.
#include <memory>
#include <string>

namespace eng {
template <class T> class Reflect;
class World;
} // namespace eng

namespace Fistline {

class StoreSettings {
public:
    static constexpr const char* kPath = "Settings/Store";

    std::string gameLink;

    // The asset, or nothing (traced) when it is missing or broken.
    static std::shared_ptr<StoreSettings> load(const eng::World& world);
    static void reflect(eng::Reflect<StoreSettings>& r);
};

} // namespace Fistline
