#include "game/core/global_game_data.h"

#include "engine/scene/context.h"
#include "engine/scene/template.h"
#include "engine/ui/graphic.h"

#ifndef FISTLINE_GAME_LINK
#define FISTLINE_GAME_LINK "https://play.google.com/store/apps/details?id=com.fistline.game"
#endif

namespace Fistline {

std::shared_ptr<eng::Template> GlobalGameData::Player1Prefab;
std::string GlobalGameData::CurrentLevel = "0";
bool GlobalGameData::gamestarted = false;
bool GlobalGameData::Tournament = false;
std::shared_ptr<eng::Sprite> GlobalGameData::PlayerHUDPortrait;
std::string GlobalGameData::playerName;
int32_t GlobalGameData::enemiesKilledBonus = 0;
int32_t GlobalGameData::strikeBonus = 0;
int32_t GlobalGameData::totalCoins = 0;
std::string GlobalGameData::gameLink = FISTLINE_GAME_LINK;

// A new session starts from the initial values.
static eng::SessionReset resetGameData([] { GlobalGameData::reset(); });

const char* GlobalGameData::defaultGameLink() { return FISTLINE_GAME_LINK; }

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
    gameLink = FISTLINE_GAME_LINK;
}

} // namespace Fistline
