/*
 * Restores the carried choices field by field, so a field added to the class needs its own line in
 * reset(), with the same value as its initialiser in the header.
 */
#include "game/core/global_game_data.h"

#include "engine/scene/template.h"
#include "engine/ui/graphic.h"

#ifndef FISTLINE_GAME_LINK
#define FISTLINE_GAME_LINK "https://play.google.com/store/apps/details?id=com.fistline.game"
#endif

namespace Fistline {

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
