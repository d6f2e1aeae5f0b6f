/*
 * Drives the selection screen between two states: a chosen fighter with the continue button
 * showing, or a locked one on offer with the buy button showing. A portrait's OnClick calls
 * SelectPlayer for the first state, and onUnlockCharacter sets up the second. Buying ends by
 * clicking the new card, which leads back to the first. Fighters are tied together by key: the
 * card is the child named by the key and its lock is "Button" plus the key. Continuing marks a
 * fight load as requested, then loads the scene after a short delay.
 */
#include "game/ui/char_selection.h"

#include "engine/content/reflect.h"
#include "engine/content/scene_manager.h"
#include "engine/input/input.h"
#include "engine/scene/context.h"
#include "engine/scene/template.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/front_end_events.h"
#include "game/core/global_game_data.h"
#include "game/core/level_services.h"
#include "game/core/progress.h"
#include "game/core/sound_names.h"
#include "game/input/input_manager.h"
#include "game/ui/all_characters.h"
#include "game/ui/char_selection_portrait.h"
#include "game/ui/ui_fader.h"
#include "game/ui/ui_manager.h"

#include <charconv>

namespace Fistline {

namespace {
// Kept as a world system, so the level name belongs to the world and not to one screen; loadLevel
// refuses to go on while it is empty.
struct LevelOnExit : eng::System {
    using eng::System::System;
    std::string level = "Game";
};
} // namespace

std::string& CharSelection::loadLevelOnExit(eng::World& world) { return world.system<LevelOnExit>().level; }

// Both the price label and the charge come from here, so they cannot disagree. Keys outside the
// pattern or the buyable range give no price, and the callers then stop.
std::optional<FighterPrice> fighterPrice(std::string_view key) {
    constexpr std::string_view prefix = "Wolve";
    if (key.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view digits = key.substr(prefix.size());
    // No sign, no leading zero: the keys are exactly "Wolve2" to "Wolve15".
    if (digits.empty() || digits[0] < '1' || digits[0] > '9') return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The number must use up the rest of the key: "Wolve2x" stops early at the x, and a number too
    // big for an int sets ec.
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    if (n < Progress::kFirstBuyableFighter || n > Progress::kLastBuyableFighter) return std::nullopt;
    // For "Wolve5", n is 5: 500 + 1000 * 3 = 3500 coins, with display entry 4.
    return FighterPrice{500 + 1000 * (n - 2), n - 1};
}

namespace {
std::string fighterKey(int n) { return "Wolve" + std::to_string(n); }

// Depth first, so a portrait and its lock button may sit on one of the screen's pages.
eng::SceneObject* childNamed(eng::SceneObject& parent, const std::string& name) {
    for (auto& c : parent.children()) {
        if (c->name == name) return c.get();
        if (eng::SceneObject* deeper = childNamed(*c, name)) return deeper;
    }
    return nullptr;
}
} // namespace

// The order in which the portraits are gathered here is the order step() walks through.
void CharSelection::start() {
    portraits = object().getComponentsInChildren<UICharSelectionPortrait>();
    // Joypad and keyboard players need a starting selection, because step() moves only from a
    // portrait that is already selected.
    if (auto* im = world()->findObjectOfType<InputManager>();
        im && (im->UseJoypadInput || im->UseKeyboardInput))
        if (!portraits.empty()) portraits.front()->OnClick();
    CheckPlayers();
    eng::trace("coins: {}", Progress::getInt(*world(), Progress::kTotalCoins, 0));
}

void CharSelection::onEnable() {
    moveSubscription_ =
        InputManager::onInputEvent(*world()).subscribe([this](eng::Vec2 d) { InputEvent(d); });
    actionSubscription_ =
        InputManager::onCombatInputEvent(*world()).subscribe([this](INPUTACTION a) { CombatInputEvent(a); });
}

// Dropping both subscriptions stops the handlers, which capture this, from being called while the
// screen is disabled.
void CharSelection::onDisable() {
    moveSubscription_.reset();
    actionSubscription_.reset();
}

void CharSelection::update() {
    if (world()->system<eng::Input>().pressedThisFrame(eng::Key::Return)) OnContinueButtonClick();
}

void CharSelection::setChild(const std::string& childName, bool on) {
    if (eng::SceneObject* c = childNamed(object(), childName)) c->setActive(on);
}

// Only ever opens cards: a fighter still locked is skipped, and its card and lock stay as they
// were. It can be run again after any unlock.
void CharSelection::CheckPlayers() {
    for (int n = Progress::kFirstBuyableFighter; n <= Progress::kLastBuyableFighter; ++n) {
        const std::string key = fighterKey(n);
        if (!Progress::isFighterUnlocked(*world(), key)) continue;
        setChild(key, true);
        setChild("Button" + key, false);
    }
}

// Reached from a portrait's OnClick. A lock may still wear the frame from an earlier preview, so
// the empty key clears them all before the buttons are swapped.
void CharSelection::SelectPlayer(const std::shared_ptr<eng::Template>& playerPrefab) {
    GlobalGameData::of(*world()).Player1Prefab = playerPrefab;
    frameLock("");
    setContinueButtonVisible();
}

void CharSelection::frameLock(const std::string& key) {
    for (int n = Progress::kFirstBuyableFighter; n <= Progress::kLastBuyableFighter; ++n) {
        const std::string k = fighterKey(n);
        eng::SceneObject* lock = childNamed(object(), "Button" + k);
        // Searched inside the lock alone, so a "Border" belonging to a card is not picked up by
        // mistake.
        eng::SceneObject* border = lock ? childNamed(*lock, "Border") : nullptr;
        eng::Image* image = border ? border->getComponent<eng::Image>() : nullptr;
        if (!image) continue;
        // The lock's frame takes the colours of the fighter's own card.
        eng::SceneObject* card = childNamed(object(), k);
        auto* portrait = card ? card->getComponent<UICharSelectionPortrait>() : nullptr;
        if (!portrait) continue;
        image->color = k == key ? portrait->BorderColorHighlight : portrait->BorderColorDefault;
    }
}

void CharSelection::setContinueButtonVisible() {
    if (eng::SceneObject* b = ContinueButton.get()) b->setActive(true);
    if (eng::SceneObject* b = BuyButton.get()) b->setActive(false);
}

void CharSelection::OnContinueButtonClick() {
    UIManager* manager = world()->findObjectOfType<UIManager>();
    // The UI survives the load: a second press must not load the fight again.
    if (manager && manager->loadPending()) return;
    LevelServices::of(*world()).PlaySFX(*world(), ContinueButtonSFXOnClick);
    if (!manager) return;
    // The fade takes 0.3 s and the load waits 0.5 s, so the screen has time to go dark first.
    if (UIFader* fader = manager->UI_fader.get()) fader->Fade(FADE::FadeOut, 0.3f, 0);
    invoke(&CharSelection::loadLevel, 0.5f);
    manager->fightLoad().request(*world());
    GlobalGameData::of(*world()).gamestarted = true;
    if (eng::SceneObject* e = CoinError.get()) e->setActive(false);
}

void CharSelection::loadLevel() {
    if (loadLevelOnExit(*world()).empty()) {
        eng::trace("please define a level to load on character selection screen exit");
        clearFightLoad();
        return;
    }
    // When no load starts, the request made in OnContinueButtonClick is withdrawn; the same
    // happens above for an empty level name.
    if (!eng::SceneManager::of(*world()).loadScene("1")) clearFightLoad();
}

void CharSelection::clearFightLoad() {
    if (auto* manager = world()->findObjectOfType<UIManager>()) manager->fightLoad().clear();
}

void CharSelection::onUnlockCharacter(const std::string& s) {
    auto* all = world()->findObjectOfType<AllCharacters>();
    if (all) all->ShowHideCharacters(2);
    if (eng::SceneObject* b = ContinueButton.get()) b->setActive(false);
    if (eng::SceneObject* b = BuyButton.get()) b->setActive(true);
    auto price = fighterPrice(s);
    if (!price) return;
    // Remembered for UnlockButton, which takes no argument and works out the price again from this
    // key.
    selectedchar = s;
    if (eng::SceneObject* b = BuyButton.get())
        if (auto* label = b->getComponentInChildren<eng::Text>(true))
            label->text = std::to_string(price->price);
    if (all) all->ShowHideCharacters(price->displayEntry);
    // The frame follows the fighter on show.
    if (!portraits.empty()) portraits.front()->ResetAllButtons();
    frameLock(s);
}

// Each attempt with a valid key is reported as a purchase event, with false for a refusal and true
// for a sale. A refusal leaves the cards and the buy button as they are.
void CharSelection::UnlockButton() {
    auto price = fighterPrice(selectedchar);
    if (!price) return;
    eng::World& w = *world();
    // A fighter already bought is not sold again.
    if (Progress::isFighterUnlocked(w, selectedchar)) {
        eng::trace("{} is already bought", selectedchar);
        FrontEndEvents::purchase(*world(), selectedchar, price->price, false);
        return;
    }
    // The exact price is enough: 3500 coins buy "Wolve5", 3499 do not.
    if (Progress::getInt(w, Progress::kTotalCoins, 0) < price->price) {
        eng::trace("not Enough Coins");
        if (eng::SceneObject* e = CoinError.get()) e->setActive(true);
        FrontEndEvents::purchase(*world(), selectedchar, price->price, false);
        return;
    }
    Progress::fighterBought(w, selectedchar, price->price);
    setChild(selectedchar, true);
    setChild("Button" + selectedchar, false);
    if (eng::SceneObject* b = BuyButton.get()) b->setActive(false);
    FrontEndEvents::purchase(*world(), selectedchar, price->price, true);
    // Bought is chosen: its card takes the frame, the stand shows it and FIGHT! comes back.
    if (eng::SceneObject* card = childNamed(object(), selectedchar))
        if (auto* portrait = card->getComponent<UICharSelectionPortrait>()) portrait->OnClick();
}

// Opens the whole buyable range without checking the coins or reporting a purchase, then lets
// CheckPlayers swap the locks for cards.
void CharSelection::UnlockAllLevels() {
    for (int n = Progress::kFirstBuyableFighter; n <= Progress::kLastBuyableFighter; ++n)
        Progress::fighterOpened(*world(), fighterKey(n));
    CheckPlayers();
}

// Makes one step per push, however often the event repeats while the stick is held. Only x = 0
// releases the two flags, so the input must return to the centre before the same side can step
// again.
void CharSelection::InputEvent(eng::Vec2 dir) {
    if (dir.x == 0) {
        leftButtonDown = false;
        rightButtonDown = false;
        return;
    }
    if (dir.x < 0 && !leftButtonDown) {
        leftButtonDown = true;
        step(-1);
    }
    if (dir.x > 0 && !rightButtonDown) {
        rightButtonDown = true;
        step(+1);
    }
}

void CharSelection::step(int by) {
    for (size_t i = 0; i < portraits.size(); ++i) {
        if (!portraits[i]->Selected) continue;
        // Signed, because stepping left from index 0 must give -1 and not wrap around. The ends do
        // not join up: with 3 portraits, a step right from index 2 changes nothing.
        const long next = static_cast<long>(i) + by;
        if (next < 0 || next >= static_cast<long>(portraits.size())) continue;
        portraits[i]->ResetAllButtons();
        portraits[next]->OnClick();
        return;
    }
}

// Whatever the combat action, it confirms the choice, just as the Return key does in update().
void CharSelection::CombatInputEvent(INPUTACTION) { OnContinueButtonClick(); }

void CharSelection::reflect(eng::Reflect<CharSelection>& r) {
    r.field("ContinueButton", &CharSelection::ContinueButton)
        .field("BuyButton", &CharSelection::BuyButton)
        .field("ContinueButtonSFXOnClick", &CharSelection::ContinueButtonSFXOnClick, unknownSound)
        .field("CoinError", &CharSelection::CoinError)
        .method("CheckPlayers", &CharSelection::CheckPlayers)
        .method("setContinueButtonVisible", &CharSelection::setContinueButtonVisible)
        .method("OnContinueButtonClick", &CharSelection::OnContinueButtonClick)
        .method("loadLevel", &CharSelection::loadLevel)
        .method("onUnlockCharacter", &CharSelection::onUnlockCharacter)
        .method("UnlockButton", &CharSelection::UnlockButton)
        .method("UnlockAllLevels", &CharSelection::UnlockAllLevels)
        .method("OnWatchVideo", &CharSelection::OnWatchVideo);
}

static eng::Registration<CharSelection> regCharSelection("CharSelection");

} // namespace Fistline
