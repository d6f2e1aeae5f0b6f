/*
 * Turns a level number, held as text, into the resource paths of its parts without loading
 * anything. forLevel takes one of two routes: ordinary levels build paths from the number, with
 * some environments remapped and a sky chosen by number, while tournament stages look up
 * environment and colliders in a table. Whether a path exists is left to the caller.
 */
#include "game/level/level_content.h"

#include "engine/math/placement.h"

#include <initializer_list>

namespace Fistline {

namespace {

bool is(const std::string& level, std::initializer_list<const char*> numbers) {
    for (const char* n : numbers)
        if (level == n) return true;
    return false;
}

// The rows redirect numbers to an environment that another number also reaches: "12" gives
// Environment2, as "2" does through the last line, and "26" gives Environment13, as "13" does.
std::string ordinaryEnvironment(const std::string& n) {
    if (is(n, {"12"})) return "Envrionments/Environment2";
    if (is(n, {"15"})) return "Envrionments/Environment7";
    if (is(n, {"18"})) return "Envrionments/Environment5";
    if (is(n, {"17", "28"})) return "Envrionments/Environment8";
    if (is(n, {"20"})) return "Envrionments/Environment11";
    if (is(n, {"22"})) return "Envrionments/Environment6";
    if (is(n, {"23"})) return "Envrionments/Environment3";
    if (is(n, {"26"})) return "Envrionments/Environment13";
    return "Envrionments/Environment" + n;
}

std::optional<std::string> ordinarySky(const std::string& n) {
    if (is(n, {"1", "10", "16", "18", "21", "25", "27"})) return "NS_5_5";
    if (is(n, {"2", "12", "18"})) return "DawnDusk Skybox";
    if (is(n, {"3", "4", "23"})) return "Sunny1 Skybox";
    if (is(n, {"7"})) return "darkcity";
    if (is(n, {"15", "24"})) return "forgottencity";
    return std::nullopt;
}

struct Stage {
    const char* environment;
    const char* colliders;
};

} // namespace

LevelContent LevelContent::forLevel(const std::string& n, bool tournament) {
    LevelContent c;
    // Items come from the same folder in both modes, so level 3 and tournament stage 3 share
    // Items/Items3.
    c.items = "Items/Items" + n;
    if (!tournament) {
        c.waves = "Waves/Wave" + n;
        c.environment = Placed{};
        c.environment->path = ordinaryEnvironment(n);
        c.colliders = "Colliders/LevelColliders" + n;
        c.sky = ordinarySky(n);
        return c;
    }
    c.waves = "Tournament/Tourni" + n;
    static constexpr std::pair<const char*, Stage> kStages[] = {
        {"1", {"MyEnvrionments/Game", "Colliders/LevelColliders1"}},
        {"2", {"MyEnvrionments/Game", "Colliders/LevelColliders1"}},
        {"3", {"Envrionments/Environment8", "Colliders/LevelColliders2"}},
        {"4", {"Envrionments/Environment8", "Colliders/LevelColliders2"}},
        {"5", {"Envrionments/Environment11", "Colliders/LevelColliders5"}},
        {"6", {"Envrionments/Environment10", "Colliders/LevelColliders3"}},
        {"7", {"Envrionments/Environment9", "Colliders/LevelColliders4"}},
        {"8", {"Envrionments/Environment11", "Colliders/LevelColliders5"}},
        {"9", {"Envrionments/Environment10", "Colliders/LevelColliders3"}},
        {"10", {"Envrionments/Environment9", "Colliders/LevelColliders4"}},
    };
    // Fallback for a stage outside the table: "11" keeps Colliders/LevelColliders11 and gets no
    // environment, while "3" finds its row and ends with LevelColliders2 and Environment8.
    c.colliders = "Colliders/LevelColliders" + n;
    for (const auto& [number, stage] : kStages) {
        // n is a std::string, so this compares characters rather than pointers.
        if (n != number) continue;
        c.environment = Placed{};
        c.environment->path = stage.environment;
        c.colliders = stage.colliders;
        // Stages 1 and 2 share an environment that needs its own placement: half a turn about y
        // and a fifth of the size. The other rows stay at the origin and leave rotation and scale
        // unset.
        if (is(n, {"1", "2"})) {
            c.environment->position = {3, 0, -0.72f};
            c.environment->rotation = eng::fromEuler(0, 180, 0);
            c.environment->scale = eng::Vec3(0.2f);
        }
    }
    return c;
}

} // namespace Fistline
