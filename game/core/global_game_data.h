#pragma once
// The player's current choices, carried from one scene to the next in one world: the fighter, the
// level or tournament stage, the mode and the two bonus figures. Shared by everything in the
// world on purpose and never saved; the choices of the last fight stay until the front end
// overwrites them. Each world starts from the initial values.
#include "engine/scene/world.h"

#include <cstdint>
#include <memory>
#include <string>

namespace eng {
class Template;
struct Sprite;
} // namespace eng

namespace Fistline {

class GlobalGameData : public eng::System {
public:
    explicit GlobalGameData(eng::World& w) : eng::System(w) {}
    static GlobalGameData& of(eng::World& w) { return w.system<GlobalGameData>(); }

    std::shared_ptr<eng::Template> Player1Prefab;
    std::string CurrentLevel = "0"; // decimal text, "1" upwards once chosen
    bool gamestarted = false;
    bool Tournament = false;
    std::shared_ptr<eng::Sprite> PlayerHUDPortrait;
    std::string playerName;
    int32_t enemiesKilledBonus = 0;
    int32_t strikeBonus = 0;
    // Coins of the last bonus payout; the wallet is the saved key "totalCoins", not this.
    int32_t totalCoins = 0;
    std::string gameLink = defaultGameLink();

    // The store page, a build setting (FISTLINE_GAME_LINK).
    static const char* defaultGameLink();
    // Every field back to its initial value, as a new world sees them.
    void reset();
};

} // namespace Fistline
