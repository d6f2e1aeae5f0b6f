#pragma once
// The player's current choices, carried from one scene to the next: the fighter, the level or
// tournament stage, the mode and the two bonus figures. Class-wide on purpose and never saved;
// the choices of the last fight stay until the front end overwrites them.
#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class Template;
struct Sprite;
} // namespace eng

namespace Fistline {

class GlobalGameData {
public:
    GlobalGameData() = delete;

    static std::shared_ptr<eng::Template> Player1Prefab;
    static std::string CurrentLevel; // decimal text, "1" upwards once chosen
    static bool gamestarted;
    static bool Tournament;
    static std::shared_ptr<eng::Sprite> PlayerHUDPortrait;
    static std::string playerName;
    static int32_t enemiesKilledBonus;
    static int32_t strikeBonus;
    // Coins of the last bonus payout; the wallet is the saved key "totalCoins", not this.
    static int32_t totalCoins;
    static std::string gameLink;

    // The store page, a build setting (FISTLINE_GAME_LINK).
    static const char* defaultGameLink();
    // Every field back to its initial value, as a new session sees them.
    static void reset();
};

} // namespace Fistline
