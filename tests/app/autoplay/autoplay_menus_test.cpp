// --autoplay-level: the bot from the boot scene taps through the menus to its level with the first
// fighter and plays it, the same way every time for a seed and only through touches (its
// recording, played back without the bot, is the same run); it goes no further than the screen
// lets it (a locked level stops it), and it finds its level on another page or in the
// tournament's screen.
#include "support/xvfb.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct BotRun {
    int status = -1;
    std::string output;
    std::vector<std::string> lines; // the event log, as printed
    std::vector<json> events;
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == "scene") out.push_back(e["name"]);
        return out;
    }
    // Index of the first event of the kind (with key = value) at or after from; -1 when none.
    int find(size_t from, const std::string& kind, const std::string& key = {},
             const json& value = {}) const {
        for (size_t i = from; i < events.size(); ++i)
            if (events[i]["event"] == kind &&
                (key.empty() || (events[i].contains(key) && events[i][key] == value)))
                return static_cast<int>(i);
        return -1;
    }
};

class AutoplayMenus : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fistline-autoplay-menus-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string data(int n) const { return (dir / ("data" + std::to_string(n))).string(); }

    // A headless run with the event log, on its own saved progress unless one is given.
    BotRun run(std::vector<std::string> args, std::string dataDir = {}) {
        args.insert(args.begin(), std::string(FISTLINE_BINARY_DIR) + "/fistline");
        for (const char* a : {"--headless", "--events", "--data-dir"})
            args.push_back(a);
        args.push_back(dataDir.empty() ? data(100 + runs++) : dataDir);
        fltest::ProgramRun p = fltest::runProgram(args, {}, 300);
        BotRun r;
        r.status = p.status;
        r.output = p.output;
        std::istringstream in(p.output);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{\"frame\"", 0) == 0) {
                r.lines.push_back(line);
                r.events.push_back(json::parse(line));
            }
        return r;
    }
    fs::path dir;
    int runs = 0;
};

const std::vector<std::string> kMenusToTheFight = {"Boot", "StartLoading", "CharacterSelection", "1"};

std::vector<std::string> firstScenes(const BotRun& r, size_t n) {
    auto s = r.scenes();
    s.resize(std::min(s.size(), n));
    return s;
}

TEST_F(AutoplayMenus, FinishesLevelOneFromTheBootSceneTheSameWayForItsSeed) {
    fs::path rec = dir / "bot.replay";
    auto bot = [](const std::string& seed) {
        return std::vector<std::string>{
            "--scene", "Boot", "--autoplay", "--autoplay-level", "1", "--seconds", "130", "--seed", seed};
    };
    // The fight is the fight tests' business: a seed that wins it, a few tried (a fall on the way
    // takes it back through the menus for another go).
    BotRun first;
    std::string seed;
    int fight = -1, won = -1;
    for (const char* s : {"5", "2", "4"}) {
        seed = s;
        auto args = bot(seed);
        args.insert(args.end(), {"--record", rec.string()});
        first = run(args);
        ASSERT_EQ(first.status, 0) << first.output.substr(0, 3000);
        fight = first.find(0, "scene", "name", "1");
        won = fight < 0 ? -1 : first.find(size_t(fight), "levelcomplete");
        if (won >= 0) break;
    }
    SCOPED_TRACE("seed " + seed);
    EXPECT_EQ(firstScenes(first, 4), kMenusToTheFight) << first.output.substr(0, 3000);
    EXPECT_GE(first.find(0, "screen", "name", "LevelSelection"), 0);
    ASSERT_GE(won, 0) << "level 1 is won: " << first.output.substr(0, 3000);
    EXPECT_EQ(first.events[size_t(won)]["level"], "1");
    EXPECT_EQ(first.events[size_t(won)]["tournament"], false);
    EXPECT_GE(first.find(size_t(fight), "hit", "attacker", "Fighter1"), 0) << "the first fighter fights";

    BotRun again = run(bot(seed));
    EXPECT_EQ(again.lines, first.lines) << "the same seed plays the same";

    // Played back without the bot: its taps and touches were all it did.
    BotRun replayed = run({"--replay", rec.string(), "--seconds", "130"});
    ASSERT_EQ(replayed.status, 0) << replayed.output.substr(0, 3000);
    EXPECT_EQ(replayed.lines, first.lines);
}

// What the level selection shows decides: a level not yet open stops the bot there.
TEST_F(AutoplayMenus, ALockedLevelStopsTheRunOnTheLevelSelection) {
    BotRun r = run({"--scene", "Boot", "--autoplay", "--autoplay-level", "3", "--seconds", "30"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("fistline: --autoplay-level: level 3 is locked"), std::string::npos) << r.output;
    std::vector<std::string> want = {"Boot", "StartLoading", "CharacterSelection"};
    EXPECT_EQ(r.scenes(), want);
    EXPECT_GE(r.find(0, "screen", "name", "LevelSelection"), 0);
    EXPECT_LT(r.find(0, "screen", "name", "CharacterSelection"), 0) << "no level was picked";
}

// Level 16 is on the second page of the level selection; a stage is the tournament's (and from the
// level selection, the other mode's, it goes back to the main menu for it); the rating pop-up that
// every fourth fight brings up over the levels is put off.
TEST_F(AutoplayMenus, FindsItsLevelOnAnotherPageInTheTournamentAndPastTheRatingPopUp) {
    struct Case {
        const char* name;
        const char* from; // the scene it starts in
        std::vector<std::string> args;
        std::string progress; // saved progress to start from
        const char* loads;    // content only that level's fight loads
        // An event on the way: the selection screen it went through, the pop-up's answer.
        const char *event, *key, *value;
    };
    const std::vector<Case> cases = {
        {"level 16",
         "Boot",
         {"--autoplay-level", "16"},
         "newUnlock=16",
         "Waves/Wave16",
         "screen",
         "name",
         "LevelSelection"},
        {"stage 2",
         "Boot",
         {"--autoplay-level", "2", "--tournament"},
         "newTorniUnlock=2",
         "Tournament/Tourni2",
         "screen",
         "name",
         "TournamentSelection"},
        {"stage from the levels",
         "CharacterSelection",
         {"--autoplay-level", "1", "--tournament"},
         "newTorniUnlock=1",
         "Tournament/Tourni1",
         "screen",
         "name",
         "TournamentSelection"},
        {"rating",
         "Boot",
         {"--autoplay-level", "1"},
         "TotalFightPlayed=4",
         "Waves/Wave1",
         "ratepopup",
         "what",
         "no"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string progress = data(n++);
        auto set = fltest::runProgram({std::string(FISTLINE_BINARY_DIR) + "/fistline", "--progress", "--set",
                                       c.progress, "--data-dir", progress},
                                      {});
        ASSERT_EQ(set.status, 0) << set.output;
        std::vector<std::string> args = {"--scene", c.from, "--autoplay", "--seconds", "14", "--seed", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        BotRun r = run(args, progress);
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
        std::vector<std::string> want = kMenusToTheFight;
        if (std::string(c.from) != "Boot") want[0] = c.from; // the menus' scene, left for the main menu
        EXPECT_EQ(firstScenes(r, 4), want);
        int fight = r.find(0, "scene", "name", "1");
        ASSERT_GE(fight, 0);
        EXPECT_GE(r.find(0, c.event, c.key, c.value), 0) << c.event << " " << c.value;
        EXPECT_GE(r.find(0, "load", "path", c.loads), 0)
            << "the fight of that level: " << r.output.substr(0, 3000);
    }
}

TEST_F(AutoplayMenus, BadUsesOfTheOptionAreRefused) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"--autoplay-level", "1"}, "--autoplay-level goes with --autoplay"},
        {{"--autoplay", "--autoplay-level", "0"}, "--autoplay-level: 0 is not a level from 1 to 28"},
        {{"--autoplay", "--autoplay-level", "29"}, "--autoplay-level: 29 is not a level from 1 to 28"},
        {{"--autoplay", "--autoplay-level", "11", "--tournament"},
         "--autoplay-level: 11 is not a stage from 1 to 10"},
        {{"--autoplay", "--autoplay-level", "x"}, "--autoplay-level: "},
        {{"--autoplay", "--autoplay-level", "1", "--level", "1"},
         "--autoplay-level taps through the menus to its level; drop --level"},
        {{"--autoplay", "--autoplay-level", "1", "--fighter", "2"}, "--fighter goes with --level"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--frames", "1"});
        BotRun r = run(args);
        EXPECT_EQ(r.status, 2) << c.says;
        EXPECT_NE(r.output.find(std::string("fistline: ") + c.says), std::string::npos) << r.output;
    }
}

} // namespace
