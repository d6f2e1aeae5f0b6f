#include "game/ui/hud_player.h"

#include "engine/content/reflect.h"
#include "engine/ui/graphic.h"
#include "game/core/global_game_data.h"

namespace Fistline {

void HUDPlayerName::onEnable() {
    eng::trace("HUDPlayerName: {}", GlobalGameData::playerName);
    if (eng::Text* t = playerName.get()) t->text = GlobalGameData::playerName;
}

void HUDPlayerName::reflect(eng::Reflect<HUDPlayerName>& r) {
    r.field("playerName", &HUDPlayerName::playerName).field("testing", &HUDPlayerName::testing);
}

void HUDPlayerPortrait::onEnable() {
    eng::Image* image = playerPortrait.get();
    if (!image || !GlobalGameData::PlayerHUDPortrait) return;
    eng::trace("HUDPlayerPortrait: {}", GlobalGameData::PlayerHUDPortrait->texture);
    image->overrideSprite = GlobalGameData::PlayerHUDPortrait;
}

void HUDPlayerPortrait::reflect(eng::Reflect<HUDPlayerPortrait>& r) {
    r.field("playerPortrait", &HUDPlayerPortrait::playerPortrait);
}

static eng::Registration<HUDPlayerName> regName("HUDPlayerName");
static eng::Registration<HUDPlayerPortrait> regPortrait("HUDPlayerPortrait");

} // namespace Fistline
