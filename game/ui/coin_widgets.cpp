/*
 * Shows coin figures as text and settles the reward. CoinsValue draws a number and stores it in
 * the global data, where MultiplyScript and SimpleMultiply read it as they are enabled. CoinsValue
 * therefore has to be enabled before them, or they work with the older figures. GetCoins stands
 * apart and shows the saved total.
 */
#include "game/ui/coin_widgets.h"

#include "engine/content/reflect.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/global_game_data.h"
#include "game/core/progress.h"

#include <string>

namespace Fistline {
namespace {

void setText(eng::Component& c, int value) {
    if (auto* t = c.object().getComponent<eng::Text>()) t->text = std::to_string(value);
}

// Picks the shared bonus by selector, 0 for kills and 1 for strikes. Any other value gives null:
// CoinsValue then shows its number without storing it, and MultiplyScript leaves its text alone.
int* figure(eng::World& world, uint8_t which) {
    if (which == 0) return &GlobalGameData::of(world).enemiesKilledBonus;
    if (which == 1) return &GlobalGameData::of(world).strikeBonus;
    return nullptr;
}

} // namespace

void GetCoins::start() { update(); }

// Read again every frame, so a purchase or reward shows up without any notification.
void GetCoins::update() { setText(*this, Progress::getInt(*world(), Progress::kTotalCoins, 0)); }

void CoinsValue::onEnable() {
    if (rangeEnd > rangStart) {
        finalValue = world()->random().range(rangStart, rangeEnd);
    } else {
        // An empty range has nothing to draw from: the start stands.
        if (rangeEnd < rangStart)
            eng::traceWarning("CoinsValue on {}: rangeEnd {} is before rangStart {}", name(), rangeEnd,
                              rangStart);
        finalValue = rangStart;
    }
    setText(*this, finalValue);
    if (int* f = figure(*world(), dataShouldbeaffected)) *f = finalValue;
}

void CoinsValue::reflect(eng::Reflect<CoinsValue>& r) {
    r.field("rangStart", &CoinsValue::rangStart)
        .field("rangeEnd", &CoinsValue::rangeEnd)
        .field("dataShouldbeaffected", &CoinsValue::dataShouldbeaffected);
}

void MultiplyScript::onEnable() {
    // Only the text is multiplied; the stored bonus keeps its value for SimpleMultiply, which
    // applies its own factor.
    if (int* f = figure(*world(), dataShouldbeaffected)) setText(*this, *f * multiplyValue);
}

void MultiplyScript::reflect(eng::Reflect<MultiplyScript>& r) {
    r.field("multiplyValue", &MultiplyScript::multiplyValue)
        .field("dataShouldbeaffected", &MultiplyScript::dataShouldbeaffected);
}

void SimpleMultiply::onEnable() {
    // A strike bonus of 20 and a kill bonus of 7 give 20 + 10 * 7 = 90 coins.
    const int bonus =
        GlobalGameData::of(*world()).strikeBonus + 10 * GlobalGameData::of(*world()).enemiesKilledBonus;
    GlobalGameData::of(*world()).totalCoins = bonus;
    setText(*this, bonus);
    // The payout is tied to enabling, so each further enable calls coinsWon again with the bonus
    // of that moment.
    const int wallet = Progress::coinsWon(*world(), bonus);
    eng::trace("SimpleMultiply: wallet now {}", wallet);
}

static eng::Registration<GetCoins> regGet("GetCoins");
static eng::Registration<CoinsValue> regValue("CoinsValue");
static eng::Registration<MultiplyScript> regMultiply("MultiplyScript");
static eng::Registration<SimpleMultiply> regSimple("SimpleMultiply");

} // namespace Fistline
