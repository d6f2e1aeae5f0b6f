/*
 * Holds the table of saved keys and turns what happens in the game into writes to the session's
 * key-value store. Calls that take a world go through store(), which also brings up the system
 * that saves at frame end, and setInt() and setString() raise "progress" once a value has changed.
 * parseAssignment(), apply() and describe() work from the same table but need no world. No value
 * is cached here, so each read sees the store as it stands.
 */
#include "game/core/progress.h"

#include "engine/scene/trace.h"
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"
#include "game/core/game_events.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>

namespace Fistline {

namespace {

using Key = Progress::Key;
using Type = Progress::Type;

// describe() prints in this order. The size counts 6 single keys and 14 fighter keys: a new
// fighter key needs its own row and a larger size, since a missing row would leave an entry with
// an empty name. A key left out of the table is refused by parseAssignment() and has no default
// for the change test in setInt() and setString().
constexpr std::array<Key, 20> kKeys = {{
    {Progress::kTotalCoins, Type::Integer, 0, {}},
    {Progress::kNewUnlock, Type::Integer, 1, {}},
    {Progress::kNewTorniUnlock, Type::Integer, 1, {}},
    {Progress::kTotalFightPlayed, Type::Integer, Progress::kFightsPlayedDefault, {}},
    {Progress::kIsSuspended, Type::Integer, 0, {}},
    {Progress::kIsRatingGiven, Type::Integer, 0, {}},
    {Progress::kFighterKeys[0], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[1], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[2], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[3], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[4], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[5], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[6], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[7], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[8], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[9], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[10], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[11], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[12], Type::Text, 0, Progress::kFighterLocked},
    {Progress::kFighterKeys[13], Type::Text, 0, Progress::kFighterLocked},
}};

// Saves the store at the end of every frame that left writes unsaved. A world gets one as soon as
// progress is reached through it.
class ProgressSaver final : public eng::System {
public:
    using System::System;
    // Asks the store first, so a frame without writes costs no save. Several writes in one frame
    // share a single save.
    void frameEnd() override {
        eng::KeyValueStore& s = eng::KeyValueStore::of(world());
        if (s.hasUnsavedChanges()) s.save();
    }
};

} // namespace

std::span<const Key> Progress::keys() { return kKeys; }

// A linear scan, exact in case. The pointer refers to the static table, so it stays valid and is
// never owned by the caller.
const Key* Progress::find(std::string_view name) {
    for (const Key& k : kKeys)
        if (k.name == name) return &k;
    return nullptr;
}

// Asking for the system is what creates the saver, so it must stay even though its result is
// dropped: without it a write would wait for an explicit save().
eng::KeyValueStore& Progress::store(eng::World& world) {
    world.system<ProgressSaver>();
    return eng::KeyValueStore::of(world);
}

// The caller's default is the one used for an absent key, not the table's. That lets a fresh
// "TotalFightPlayed" read as 0 in one place and 1 in another.
int Progress::getInt(eng::World& world, std::string_view key, int defaultValue) {
    return store(world).getInt(key, defaultValue);
}

std::string Progress::getString(eng::World& world, std::string_view key, std::string_view defaultValue) {
    return store(world).getString(key, defaultValue);
}

// The old value is compared before the write, as afterwards both would be equal. An absent key
// counts as holding its table default: writing 0 to an absent "totalCoins" stores it but raises
// nothing. The event comes after the write, so a listener that reads the key gets the new value.
void Progress::setInt(eng::World& world, std::string_view key, int value) {
    eng::KeyValueStore& s = store(world);
    const Key* k = find(key);
    // An unknown key has no default: any write to it counts as a change.
    bool changed = !k || s.getInt(key, k->intDefault) != value;
    s.setInt(key, value);
    if (changed) GameEvents::raise(&world, "progress", {{"key", key}, {"value", value}});
}

void Progress::setString(eng::World& world, std::string_view key, std::string_view value) {
    eng::KeyValueStore& s = store(world);
    const Key* k = find(key);
    bool changed = !k || s.getString(key, k->textDefault) != value;
    s.setString(key, value);
    if (changed) GameEvents::raise(&world, "progress", {{"key", key}, {"value", value}});
}

bool Progress::save(eng::World& world) { return store(world).save(); }

int Progress::coinsWon(eng::World& world, int coins) {
    const int wallet = getInt(world, kTotalCoins, 0) + coins;
    setInt(world, kTotalCoins, wallet);
    return wallet;
}

// The stored number is the highest open level, starting at 1. With 28 levels, a win at 27 opens
// 28; at 28 the number stays, but the reward is still paid. Which level was won is not passed in,
// so each call below the last moves the number by one.
void Progress::levelWon(eng::World& world, bool tournament) {
    const std::string_view key = tournament ? kNewTorniUnlock : kNewUnlock;
    const int last = tournament ? kTournamentStages : kLevels;
    int open = getInt(world, key, 1);
    if (open <= last - 1) {
        setInt(world, key, open + 1);
        eng::Trace::log(eng::TraceLevel::Debug, fmt::format("{}: {}", key, open + 1));
    }
    coinsWon(world, kLevelReward);
}

void Progress::tournamentRestarted(eng::World& world) { setInt(world, kNewTorniUnlock, 1); }

// The open test comes first, so buying a fighter twice never charges twice. A wallet equal to the
// price is enough: 300 coins at price 300 leave 0. Both writes are made in one call, so the save
// at frame end takes them together.
bool Progress::fighterBought(eng::World& world, std::string_view fighterKey, int price) {
    if (isFighterUnlocked(world, fighterKey)) return false;
    const int wallet = getInt(world, kTotalCoins, 0);
    if (wallet < price) return false;
    setString(world, fighterKey, fighterKey);
    setInt(world, kTotalCoins, wallet - price);
    return true;
}

void Progress::fighterOpened(eng::World& world, std::string_view fighterKey) {
    setString(world, fighterKey, fighterKey);
}

// On a fresh store the count reads 0, so the first fight returns 1.
int Progress::fightStarted(eng::World& world) {
    const int fights = getInt(world, kTotalFightPlayed, kFightsPlayedDefault) + 1;
    setInt(world, kTotalFightPlayed, fights);
    setInt(world, kIsSuspended, 0);
    return fights;
}

void Progress::rateUsPutOff(eng::World& world) { setInt(world, kIsSuspended, 1); }

void Progress::ratingGiven(eng::World& world) { setInt(world, kIsRatingGiven, 1); }

// An absent key reads as "not", which differs from the fighter's key, so the fighter is locked.
bool Progress::isFighterUnlocked(eng::World& world, std::string_view fighterKey) {
    return getString(world, fighterKey, kFighterLocked) == fighterKey;
}

std::optional<Progress::Assignment> Progress::parseAssignment(std::string_view arg, std::string& error) {
    // Splits at the first equals sign, so a text value may contain more of them: "Wolve2=a=b"
    // gives the value "a=b".
    size_t eq = arg.find('=');
    if (eq == std::string_view::npos) {
        error = fmt::format("\"{}\" is not KEY=VALUE", arg);
        return std::nullopt;
    }
    std::string_view name = arg.substr(0, eq);
    std::string_view value = arg.substr(eq + 1);
    const Key* k = find(name);
    if (!k) {
        error = fmt::format("unknown key \"{}\"", name);
        return std::nullopt;
    }
    Assignment a;
    a.key = k;
    if (k->type == Type::Text) {
        a.text = std::string(value);
        return a;
    }
    // A whole 32-bit number, an optional minus sign and digits, nothing else.
    std::string_view digits = value.size() > 0 && value[0] == '+' ? std::string_view() : value;
    // from_chars skips no blanks and stops at the first character it can't use, so the end must be
    // checked too: "12x" parses 12 but is refused. "2147483648" fails through ec, being one past
    // the largest int. A leading plus was turned into empty digits above and is refused as well.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), a.number);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        error = fmt::format("\"{}\" takes a whole number from {} to {}, not \"{}\"", name, INT32_MIN,
                            INT32_MAX, value);
        return std::nullopt;
    }
    return a;
}

// Writes straight to the store: no "progress" event is raised and no saver is brought up, so
// saving is up to the caller. An assignment without a key is ignored.
void Progress::apply(eng::KeyValueStore& store, const Assignment& a) {
    if (!a.key) return;
    if (a.key->type == Type::Integer)
        store.setInt(a.key->name, a.number);
    else
        store.setString(a.key->name, a.text);
}

std::vector<std::string> Progress::describe(const eng::KeyValueStore& store) {
    std::vector<std::string> lines;
    for (const Key& k : kKeys) {
        if (k.type == Type::Integer) {
            lines.push_back(fmt::format("{}={}", k.name, store.getInt(k.name, k.intDefault)));
            continue;
        }
        std::string shown;
        // Bytes are read as unsigned so that those of UTF-8 text, 0x80 and up, don't turn negative
        // and get escaped. A line feed becomes \x0a; a backslash already in the text is left as it
        // is.
        for (unsigned char ch : store.getString(k.name, k.textDefault)) {
            if (ch < 0x20 || ch == 0x7f)
                shown += fmt::format("\\x{:02x}", ch);
            else
                shown += static_cast<char>(ch);
        }
        lines.push_back(fmt::format("{}={}", k.name, shown));
    }
    return lines;
}

} // namespace Fistline
