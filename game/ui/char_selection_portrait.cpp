/*
 * Makes one portrait the selected one and passes its fighter on to the rest of the game. A click
 * clears the whole set, marks this portrait, hands the prefab to CharSelection, stores the HUD
 * picture and name in the global data, and turns the model stand to this fighter. Hovering only
 * recolours the border and leaves the selection alone.
 */
#include "game/ui/char_selection_portrait.h"

#include "engine/content/reflect.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/global_game_data.h"
#include "game/core/level_services.h"
#include "game/core/sound_names.h"
#include "game/ui/all_characters.h"
#include "game/ui/char_selection.h"

namespace Fistline {

void UICharSelectionPortrait::Select() {
    // The selected portrait keeps its highlight while the pointer passes over it; Deselect has the
    // same guard, or leaving would wipe the highlight.
    if (eng::Image* b = Border.get(); b && !Selected) b->color = BorderColorOver;
}

void UICharSelectionPortrait::Deselect() {
    if (eng::Image* b = Border.get(); b && !Selected) b->color = BorderColorDefault;
}

void UICharSelectionPortrait::OnClick() {
    // Must come before Selected is set, since the reset covers this portrait too and would undo
    // the choice.
    ResetAllButtons();
    Selected = true;
    if (eng::Image* b = Border.get()) b->color = BorderColorHighlight;
    LevelServices::of(*world()).PlaySFX(*world(), PlaySFXOnClick);
    eng::World* w = world();
    if (!w) return;
    // The prefab is fetched only if a selection screen exists to take it; the HUD data below is
    // stored either way.
    if (auto* cs = w->findObjectOfType<CharSelection>())
        cs->SelectPlayer(PlayerPrefab.get(eng::Resources::of(*w)));
    GlobalGameData::of(*world()).PlayerHUDPortrait = HUDPortrait;
    GlobalGameData::of(*world()).playerName = fighterName;
    eng::trace("fighter selected: {}", fighterName);
    if (auto* all = w->findObjectOfType<AllCharacters>()) all->ShowHideCharacters(id);
}

void UICharSelectionPortrait::ResetAllButtons() {
    eng::World* w = world();
    if (!w) return;
    // Searches the world instead of a list of siblings, so calling it on any portrait clears them
    // all. Each goes back to its own default colour.
    for (auto* p : w->findObjectsOfType<UICharSelectionPortrait>()) {
        if (eng::Image* b = p->Border.get()) b->color = p->BorderColorDefault;
        p->Selected = false;
    }
}

void UICharSelectionPortrait::reflect(eng::Reflect<UICharSelectionPortrait>& r) {
    r.field("PlayerPrefab", &UICharSelectionPortrait::PlayerPrefab)
        .field("Border", &UICharSelectionPortrait::Border)
        .field("BorderColorDefault", &UICharSelectionPortrait::BorderColorDefault)
        .field("BorderColorOver", &UICharSelectionPortrait::BorderColorOver)
        .field("BorderColorHighlight", &UICharSelectionPortrait::BorderColorHighlight)
        .field("PlaySFXOnClick", &UICharSelectionPortrait::PlaySFXOnClick, unknownSound)
        .field("Selected", &UICharSelectionPortrait::Selected)
        .field("HUDPortrait", &UICharSelectionPortrait::HUDPortrait)
        .field("fighterName", &UICharSelectionPortrait::fighterName)
        .field("id", &UICharSelectionPortrait::id)
        .method("Select", &UICharSelectionPortrait::Select)
        .method("Deselect", &UICharSelectionPortrait::Deselect)
        .method("OnClick", &UICharSelectionPortrait::OnClick)
        .method("ResetAllButtons", &UICharSelectionPortrait::ResetAllButtons);
}

static eng::Registration<UICharSelectionPortrait> regUICharSelectionPortrait("UICharSelectionPortrait");

} // namespace Fistline
