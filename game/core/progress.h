#pragma once
// Saved progress: every key the game keeps in the session's key-value store, with its type and
// the default a fresh installation sees, and the one way game code reads and writes them: reads
// by key, writes by what happened (coins won, a fighter bought, a level opened, ...).
//
//   int coins = Progress::getInt(*world(), Progress::kTotalCoins, 0);
//   Progress::coinsWon(*world(), 300);
//
// A phone kills a game without warning, so a write is durable by the end of the frame that made
// it: the store is saved at the end of every frame that left it with unsaved writes. save()
// flushes at once, where the game wants it right away. Every write that changes a stored value
// raises the event "progress" (key, value), one per key.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {
class KeyValueStore;
class World;
} // namespace eng

namespace Fistline {

class Progress {
public:
    Progress() = delete;

    enum class Type { Integer, Text };
    struct Key {
        std::string_view name;
        Type type;
        int intDefault;               // integer keys
        std::string_view textDefault; // text keys
    };

    static constexpr std::string_view kTotalCoins = "totalCoins";
    static constexpr std::string_view kNewUnlock = "newUnlock";
    static constexpr std::string_view kNewTorniUnlock = "newTorniUnlock";
    static constexpr std::string_view kTotalFightPlayed = "TotalFightPlayed";
    static constexpr std::string_view kIsSuspended = "issuspended";
    static constexpr std::string_view kIsRatingGiven = "isRatingGiven";
    // One per buyable fighter; the first fighter has none and is always open.
    static constexpr std::array<std::string_view, 14> kFighterKeys = {
        "Wolve2", "Wolve3",  "Wolve4",  "Wolve5",  "Wolve6",  "Wolve7",  "Wolve8",
        "Wolve9", "Wolve10", "Wolve11", "Wolve12", "Wolve13", "Wolve14", "Wolve15"};
    static constexpr std::string_view kFighterLocked = "not";

    static constexpr int kLevels = 28;
    static constexpr int kTournamentStages = 10;
    static constexpr int kLevelReward = 300;
    static constexpr int kFirstBuyableFighter = 2;
    static constexpr int kLastBuyableFighter = 15;
    // "TotalFightPlayed" where it is counted up; the rate-us test reads it with 1.
    static constexpr int kFightsPlayedDefault = 0;
    static constexpr int kFightsPlayedRateUsDefault = 1;

    // Every key, in the order of the game's table of saved progress.
    static std::span<const Key> keys();
    static const Key* find(std::string_view name);

    static int getInt(eng::World& world, std::string_view key, int defaultValue);
    static std::string getString(eng::World& world, std::string_view key, std::string_view defaultValue);
    // Saves now; false (traced by the store) when it could not.
    static bool save(eng::World& world);

    // ---- what happens to progress ----
    // The wallet grows by coins; the new wallet.
    static int coinsWon(eng::World& world, int coins);
    // A level (a tournament stage) won: the next one opens, up to the last, and the level's
    // reward is paid.
    static void levelWon(eng::World& world, bool tournament);
    // The tournament starts again from its first stage.
    static void tournamentRestarted(eng::World& world);
    // A fighter is bought: it opens and its price leaves the wallet. False, with nothing
    // changed, when it is open already or the wallet holds less.
    static bool fighterBought(eng::World& world, std::string_view fighterKey, int price);
    // A fighter opens for nothing.
    static void fighterOpened(eng::World& world, std::string_view fighterKey);
    // A fight begins: counted, and the rate-us prompt is no longer put off; the new count.
    static int fightStarted(eng::World& world);
    // The rate-us prompt: shown or declined (put off), or the rating given.
    static void rateUsPutOff(eng::World& world);
    static void ratingGiven(eng::World& world);

    // A fighter is open exactly when its key holds its own name (case and all).
    static bool isFighterUnlocked(eng::World& world, std::string_view fighterKey);

    // ---- a save looked at and prepared from outside the game ----
    // "KEY=VALUE" checked against the table: an integer key takes a 32-bit number, a text key
    // any text. On error, returns nothing and says why.
    struct Assignment {
        const Key* key = nullptr;
        int number = 0;
        std::string text;
    };
    static std::optional<Assignment> parseAssignment(std::string_view arg, std::string& error);
    static void apply(eng::KeyValueStore& store, const Assignment& a);
    // Every key as "key=value", in table order, the default shown for an absent key. Control
    // characters of a text are written as \xNN so each key stays on one line.
    static std::vector<std::string> describe(const eng::KeyValueStore& store);

private:
    // The session's store behind this world; the saver comes with it.
    static eng::KeyValueStore& store(eng::World& world);
    // Raw writes by key; each raises "progress" when it changes the value.
    static void setInt(eng::World& world, std::string_view key, int value);
    static void setString(eng::World& world, std::string_view key, std::string_view value);
};

} // namespace Fistline
