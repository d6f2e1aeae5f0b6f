/*
 * Copies the chosen fighter's name and portrait from GlobalGameData into the HUD. Each component
 * does so when it is enabled, so a choice changed later shows only after the next enabling.
 */
#include "game/ui/hud_player.h"

#include "engine/content/reflect.h"
#include "engine/ui/graphic.h"
#include "game/core/global_game_data.h"

namespace Fistline {

void HUDPlayerName::onEnable() {
    eng::trace("HUDPlayerName: {}", GlobalGameData::of(*world()).playerName);
    if (eng::Text* t = playerName.get()) t->text = GlobalGameData::of(*world()).playerName;
}

void HUDPlayerName::reflect(eng::Reflect<HUDPlayerName>& r) {
    r.field("playerName", &HUDPlayerName::playerName).field("testing", &HUDPlayerName::testing);
}

void HUDPlayerPortrait::onEnable() {
    eng::Image* image = playerPortrait.get();
    // The portrait is tested before the trace below, which reads its texture.
    if (!image || !GlobalGameData::of(*world()).PlayerHUDPortrait) return;
    eng::trace("HUDPlayerPortrait: {}", GlobalGameData::of(*world()).PlayerHUDPortrait->texture);
    // Set as an override, so the image's own sprite is not written over.
    image->overrideSprite = GlobalGameData::of(*world()).PlayerHUDPortrait;
}

void HUDPlayerPortrait::reflect(eng::Reflect<HUDPlayerPortrait>& r) {
    r.field("playerPortrait", &HUDPlayerPortrait::playerPortrait);
}

static eng::Registration<HUDPlayerName> regName("HUDPlayerName");
static eng::Registration<HUDPlayerPortrait> regPortrait("HUDPlayerPortrait");

} // namespace Fistline
