#pragma once
// Which templates make a level: resource paths computed from the level or stage number as the
// selection screens store it (decimal text), partly through fixed tables that let several
// levels share one environment or one collision set.
#include "engine/math/types.h"

#include <optional>
#include <string>

namespace Fistline {

struct LevelContent {
    struct Placed {
        std::string path;
        eng::Vec3 position{0, 0, 0};
        // Only when the table asks for one; otherwise the template's own rotation and scale.
        std::optional<eng::Quat> rotation;
        std::optional<eng::Vec3> scale;
    };
    std::string waves;
    std::string items;
    std::optional<Placed> environment; // none for tournament stages past the table
    std::string colliders;
    std::optional<std::string> sky; // none: the scene keeps its own sky

    static constexpr eng::Vec3 kWavesPosition{3.49f, 0, -1.31f};

    // level is the text exactly as stored: "07" matches no row, but its paths end in "07".
    static LevelContent forLevel(const std::string& level, bool tournament);
};

} // namespace Fistline
