// The autoplay bot, run through the built game headless: it wins the enemies' sandbox, the same
// way every time for a seed, and only ever through the on-screen controls (a recording of its
// run, played back without the bot, is the same run).
#include "support/xvfb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts the game as a separate process and judges it by its exit status and its printed events.
// Every run goes through the fixture's run(), which adds the common switches and a data directory
// of its own, so runs share only the files a test hands from one to the next. The event lines are
// then filtered out of the output, to be searched for deaths and blows or compared whole between
// runs.
std::string binary() { return std::string(FISTLINE_BINARY_DIR) + "/fistline"; }

// Keeps only lines that begin with {"frame", so other output can't upset a comparison of two runs.
// rfind with position 0 looks at the start of the line alone.
std::vector<std::string> jsonLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"frame\"", 0) == 0) out.push_back(line);
    return out;
}

class Autoplay : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests running side by side out of each other's
        // files.
        dir = fs::temp_directory_path() / ("fistline-autoplay-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fltest::ProgramRun run(std::vector<std::string> args) {
        args.insert(args.begin(), binary());
        // --data-dir must stay last, as the path pushed after the loop is its value.
        for (const char* a : {"--headless", "--events", "--check", "--data-dir"})
            args.push_back(a);
        // The count gives data0, data1 and so on, so progress saved by one run is not found by the
        // next.
        args.push_back((dir / ("data" + std::to_string(runs++))).string());
        return fltest::runProgram(args, {});
    }
    fs::path dir;
    int runs = 0;
};

// Who died, in order.
std::vector<std::string> deaths(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    // Relies on the name coming directly after the event: from "event":"death","name":"Enemy2" the
    // text up to the next quote is Enemy2.
    const std::string key = "\"event\":\"death\",\"name\":\"";
    for (auto& l : lines)
        if (auto at = l.find(key); at != std::string::npos) {
            auto from = at + key.size();
            out.push_back(l.substr(from, l.find('"', from) - from));
        }
    return out;
}

TEST_F(Autoplay, ClearsTheEnemiesSandboxInAtLeastOneOfThreeSeeds) {
    int won = 0;
    for (const char* seed : {"1", "2", "3"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        auto r = run({"--scene", "SandboxEnemies", "--autoplay", "--seconds", "60", "--seed", seed});
        // Ends the whole test, so a run that fails is not excused by another seed's win.
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 2000);
        auto dead = deaths(jsonLines(r.output));
        bool fighterDied = std::count(dead.begin(), dead.end(), "Fighter1") > 0;
        std::set<std::string> enemies;
        for (auto& d : dead)
            if (d.rfind("Enemy", 0) == 0) enemies.insert(d);
        // A win takes five different enemy names among the dead and no Fighter1; the set keeps a
        // name seen twice from counting twice.
        won += !fighterDied && enemies.size() == 5;
    }
    EXPECT_GE(won, 1);
}

TEST_F(Autoplay, PlaysTheSameForASeedAndOnlyThroughTheControls) {
    fs::path rec = dir / "bot.replay";
    const std::vector<std::string> common{"--scene", "SandboxEnemies", "--seconds", "12", "--seed",
                                          "5",       "--watch",        "Player"};
    auto with = [&](std::vector<std::string> extra) {
        auto args = common;
        args.insert(args.end(), extra.begin(), extra.end());
        return run(args);
    };
    auto first = with({"--autoplay", "--record", rec.string()});
    auto again = with({"--autoplay"});
    ASSERT_EQ(first.status, 0) << first.output.substr(0, 2000);
    auto lines = jsonLines(first.output);
    // Guards the comparisons below, which two empty outputs would pass.
    ASSERT_GT(lines.size(), 700u);
    EXPECT_EQ(jsonLines(again.output), lines) << "the same seed plays the same";
    EXPECT_NE(std::count_if(lines.begin(), lines.end(),
                            [](auto& l) { return l.find("\"attacker\":\"Fighter1\"") != std::string::npos; }),
              0)
        << "the bot landed blows";

    // Played back without the bot: its touches were all it did.
    auto replayed = run({"--replay", rec.string(), "--watch", "Player"});
    ASSERT_EQ(replayed.status, 0) << replayed.output.substr(0, 2000);
    EXPECT_EQ(jsonLines(replayed.output), lines);

    // This comes after the --seed 5 in common, and the test depends on the later one winning.
    auto other = with({"--autoplay", "--seed", "6"});
    EXPECT_NE(jsonLines(other.output), lines) << "another seed plays otherwise";
}

TEST_F(Autoplay, ABrokenRuleStopsTheRunWithItsFrameAndARecordingThatBreaksItAgain) {
    // Progress no game could have written: more levels open than there are.
    fs::path bad = dir / "bad.replay", rec = dir / "failure.replay";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // game reads it.
    std::ofstream(bad) << "progress int newUnlock 29\nprogress int totalCoins 5\n0 stick 50 0\n";
    auto r =
        run({"--scene", "Sandbox", "--frames", "30", "--replay", bad.string(), "--record", rec.string()});
    EXPECT_EQ(r.status, 4);
    EXPECT_NE(r.output.find("check failed at frame 0: saved progress \"newUnlock\" is 29, outside 1..28"),
              std::string::npos)
        << r.output;
    std::stringstream text;
    text << std::ifstream(rec).rdbuf();
    EXPECT_NE(text.str().find("progress int newUnlock 29\n"), std::string::npos) << text.str();
    // The check fails at frame 0 and the recording ends at 1, though 30 frames were asked for.
    EXPECT_NE(text.str().find("\n1 end\n"), std::string::npos) << "ends where it failed: " << text.str();
    auto again = run({"--replay", rec.string()});
    EXPECT_EQ(again.status, 4) << again.output;

    // Opening the file again empties it first, so only the allowed progress is left in it.
    std::ofstream(bad) << "progress int newUnlock 28\nprogress int totalCoins 5\n";
    EXPECT_EQ(run({"--scene", "Sandbox", "--frames", "30", "--replay", bad.string()}).status, 0)
        << "the top of the range is allowed";
}

} // namespace
