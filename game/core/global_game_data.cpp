#include "game/core/global_game_data.h"

#include "engine/scene/context.h"
#include "engine/scene/template.h"
#include "engine/ui/graphic.h"

namespace Fistline {

std::shared_ptr<eng::Template> GlobalGameData::Player1Prefab;
std::string GlobalGameData::CurrentLevel = "0";
bool GlobalGameData::gamestarted = false;
bool GlobalGameData::Tournament = false;
std::shared_ptr<eng::Sprite> GlobalGameData::PlayerHUDPortrait;
std::string GlobalGameData::playerName;
int GlobalGameData::enemiesKilledBonus = 0;
int GlobalGameData::strikeBonus = 0;
int GlobalGameData::totalCoins = 0;
// The store page: set from the build's settings when a session opens.
std::string GlobalGameData::gameLink;

// The choices of one session never leak into the next.
static eng::SessionReset resetGameData([] { GlobalGameData::reset(); });

void GlobalGameData::reset() {
    Player1Prefab.reset();
    CurrentLevel = "0";
    gamestarted = false;
    Tournament = false;
    PlayerHUDPortrait.reset();
    playerName.clear();
    enemiesKilledBonus = 0;
    strikeBonus = 0;
    totalCoins = 0;
}

} // namespace Fistline
