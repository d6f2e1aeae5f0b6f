#pragma once
// Coin displays on the menus and the bonus payout of the level-complete screen. Each writes the
// text on its own object. The bonus widgets read the two bonus figures when they are enabled,
// so on one screen the CoinsValue widgets come before the others.
#include "engine/scene/component.h"

#include <cstdint>

namespace eng {
class Text;
}

namespace Fistline {

// The coin wallet, kept up to date.
class GetCoins : public eng::Component {
public:
    void start() override;
    void update() override;
    static void reflect(eng::Reflect<GetCoins>& r) {}
};

// Draws one bonus figure from [rangStart, rangeEnd) and stores it in the chosen figure:
// 0 enemiesKilledBonus, 1 strikeBonus, anything else neither.
class CoinsValue : public eng::Component {
public:
    int32_t rangStart = 0;
    int32_t rangeEnd = 0;
    uint8_t dataShouldbeaffected = 0;

    void onEnable() override;
    int32_t value() const { return finalValue; }
    static void reflect(eng::Reflect<CoinsValue>& r);

private:
    int32_t finalValue = 0;
};

// A bonus figure times a factor.
class MultiplyScript : public eng::Component {
public:
    int32_t multiplyValue = 0;
    uint8_t dataShouldbeaffected = 0;

    void onEnable() override;
    static void reflect(eng::Reflect<MultiplyScript>& r);
};

// The bonus total, paid into the wallet every time it is enabled.
class SimpleMultiply : public eng::Component {
public:
    void onEnable() override;
    static void reflect(eng::Reflect<SimpleMultiply>& r) {}
};

} // namespace Fistline
