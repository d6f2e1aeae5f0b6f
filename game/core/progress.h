#pragma once
// Saved progress: every key of the key-value store, with the default its readers pass.
#include <string_view>

namespace eng {
class KeyValueStore;
class World;
} // namespace eng

namespace Fistline::Progress {

inline constexpr std::string_view kTotalCoins = "totalCoins";             // int, 0: the coin wallet
inline constexpr std::string_view kNewUnlock = "newUnlock";               // int, 1: open levels, 1 to 28
inline constexpr std::string_view kNewTorniUnlock = "newTorniUnlock";     // int, 1: open stages, 1 to 10
inline constexpr std::string_view kTotalFightPlayed = "TotalFightPlayed"; // int, 0 (1 in the rate-us test)
inline constexpr std::string_view kIsSuspended = "issuspended";           // int, 0 or 1
inline constexpr std::string_view kIsRatingGiven = "isRatingGiven";       // int, 0 or 1
// "Wolve2" to "Wolve15": text, "not"; a fighter is bought when its key holds its own name.
inline constexpr std::string_view kFighterLocked = "not";
inline constexpr int kFirstBuyableFighter = 2;
inline constexpr int kLastBuyableFighter = 15;

inline constexpr int kLevels = 28;
inline constexpr int kTournamentStages = 10;
inline constexpr int kLevelReward = 300;

// The store game code writes progress to.
eng::KeyValueStore& store(const eng::World& world);

} // namespace Fistline::Progress
