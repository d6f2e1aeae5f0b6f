#pragma once
// The player's current choices, carried from one scene to the next: fighter, level or stage,
// mode and the two bonus figures. Class-wide, never saved; a new session starts from the
// initial values.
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
    static std::string CurrentLevel; // decimal text, "1" upwards; "0" before any choice
    static bool gamestarted;
    static bool Tournament;
    static std::shared_ptr<eng::Sprite> PlayerHUDPortrait;
    static std::string playerName;
    static int enemiesKilledBonus;
    static int strikeBonus;
    static int totalCoins; // the last bonus payout, not the wallet
    static std::string gameLink;

    // Back to the initial values.
    static void reset();
};

} // namespace Fistline
