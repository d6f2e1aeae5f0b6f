// A session played in a real window under a virtual display and recorded, then played again
// headless from the recording alone: the same frames, positions, hit points and events.
#include "support/xvfb.h"

#include "engine/store/kvstore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string binary() { return std::string(FISTLINE_BINARY_DIR) + "/fistline"; }

std::vector<std::string> jsonLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"frame\"", 0) == 0) out.push_back(line);
    return out;
}

std::string readFile(const fs::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// The run's JSON lines are the recorded ones, every one.
void expectSameLines(const std::string& wantOutput, const std::string& gotOutput, size_t atLeast) {
    auto want = jsonLines(wantOutput), got = jsonLines(gotOutput);
    ASSERT_GE(want.size(), atLeast);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i;
}

class Record : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fistline-record-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(Record, AWindowSessionPlaysAgainHeadlessFrameForFrame) {
    fltest::VirtualDisplay display;
    if (!display.start(1280, 720)) GTEST_SKIP() << display.why();
    // Walk into the enemies, punch and jump, on real frame times.
    fs::path input = dir / "input.replay", recording = dir / "session.replay";
    std::ofstream(input) << "0 stick -60 10\n50 stick release\n"
                            "60 press PUNCH\n62 release PUNCH\n70 press PUNCH\n72 release PUNCH\n"
                            "80 press KICK\n82 release KICK\n100 press JUMP\n103 release JUMP\n"
                            "130 stick 0 -80\n150 stick release\n";
    {
        // Progress the session starts from travels in the recording.
        eng::KeyValueStore store(dir / "data");
        store.setInt("totalCoins", 120);
        store.setString("Wolve3", "Wolve3");
    }
    auto window = fltest::runProgram({binary(), "--scene", "SandboxEnemies", "--frames", "180", "--seed", "7",
                                      "--replay", input.string(), "--record", recording.string(), "--watch",
                                      "Player", "--events", "--data-dir", (dir / "data").string()},
                                     {{"DISPLAY", display.display()}, {"SDL_AUDIODRIVER", "dummy"}}, 240);
    ASSERT_EQ(window.status, 0) << window.output;
    auto windowLines = jsonLines(window.output);
    ASSERT_GE(windowLines.size(), 180u);

    std::string rec = readFile(recording);
    EXPECT_NE(rec.find("session scene SandboxEnemies\n"), std::string::npos) << rec;
    EXPECT_NE(rec.find("session seed 7\n"), std::string::npos);
    EXPECT_NE(rec.find("progress int totalCoins 120\n"), std::string::npos);
    EXPECT_NE(rec.find("progress text Wolve3 \"Wolve3\"\n"), std::string::npos);
    EXPECT_NE(rec.find(" dt "), std::string::npos) << "real frame times differ from the step";
    EXPECT_NE(rec.find("180 end\n"), std::string::npos);

    // Nothing but the recording: scene, seed, length and input all come from it, and the saved
    // progress in the default place is not touched.
    fs::path home = dir / "home";
    auto headless = fltest::runProgram(
        {binary(), "--headless", "--replay", recording.string(), "--watch", "Player", "--events"},
        {{"HOME", home.string()}, {"XDG_DATA_HOME", (home / "share").string()}});
    ASSERT_EQ(headless.status, 0) << headless.output;
    auto headlessLines = jsonLines(headless.output);
    ASSERT_EQ(headlessLines.size(), windowLines.size());
    for (size_t i = 0; i < windowLines.size(); ++i)
        ASSERT_EQ(headlessLines[i], windowLines[i]) << "line " << i;
    EXPECT_FALSE(fs::exists(home / "share" / "fistline" / eng::KeyValueStore::kFileName));

    bool events = false, moved = false;
    for (auto& l : windowLines) {
        events = events || l.find("\"event\":\"tactic\"") != std::string::npos;
        // Walking: a horizontal velocity of walking speed.
        moved = moved || l.find("\"vel\":[2.9") != std::string::npos ||
                l.find("\"vel\":[-2.9") != std::string::npos;
    }
    EXPECT_TRUE(moved) << "the session walked";
    EXPECT_TRUE(events) << "and the enemies took up their tactics";
}

// A frame a recording gives no duration for lasted one step: played again in a window, it keeps
// that step rather than the window's own clock (a browser replays its recordings that way).
TEST_F(Record, ARecordingPlaysAgainInAWindowOnItsOwnFrameTimes) {
    fltest::VirtualDisplay display;
    if (!display.start(1280, 720)) GTEST_SKIP() << display.why();
    fs::path input = dir / "input.replay", recording = dir / "session.replay";
    std::ofstream(input) << "0 stick -60 10\n40 stick release\n50 press PUNCH\n52 release PUNCH\n"
                            "60 press KICK\n62 release KICK\n";
    const std::vector<std::pair<std::string, std::string>> env{{"DISPLAY", display.display()},
                                                               {"SDL_AUDIODRIVER", "dummy"}};
    auto first =
        fltest::runProgram({binary(), "--scene", "SandboxEnemies", "--frames", "90", "--seed", "7",
                            "--fixed-step", "--replay", input.string(), "--record", recording.string(),
                            "--watch", "Player", "--events", "--data-dir", (dir / "a").string()},
                           env, 240);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(readFile(recording).find(" dt "), std::string::npos) << "every frame was one step";
    auto again = fltest::runProgram({binary(), "--replay", recording.string(), "--watch", "Player",
                                     "--events", "--data-dir", (dir / "b").string()},
                                    env, 240);
    ASSERT_EQ(again.status, 0) << again.output;
    expectSameLines(first.output, again.output, 90);
}

// Several simulated frames for each frame shown (the browser's quick bot fights): the frames not
// drawn play exactly as a headless run plays them, and the run still stops at its last frame.
TEST_F(Record, AWindowSteppingSeveralFramesAFramePlaysAsHeadless) {
    fltest::VirtualDisplay display;
    if (!display.start(1280, 720)) GTEST_SKIP() << display.why();
    fs::path input = dir / "input.replay";
    std::ofstream(input) << "0 stick -60 10\n40 stick release\n50 press PUNCH\n52 release PUNCH\n"
                            "60 press KICK\n62 release KICK\n";
    const std::vector<std::string> run{"--scene",  "SandboxEnemies", "--frames", "93",     "--seed",  "7",
                                       "--replay", input.string(),   "--watch",  "Player", "--events"};
    std::vector<std::string> window{binary(), "--steps-per-frame", "4", "--data-dir", (dir / "a").string()};
    std::vector<std::string> headless{binary(), "--headless", "--data-dir", (dir / "b").string()};
    window.insert(window.end(), run.begin(), run.end());
    headless.insert(headless.end(), run.begin(), run.end());
    auto fast =
        fltest::runProgram(window, {{"DISPLAY", display.display()}, {"SDL_AUDIODRIVER", "dummy"}}, 240);
    ASSERT_EQ(fast.status, 0) << fast.output;
    auto plain = fltest::runProgram(headless, {});
    ASSERT_EQ(plain.status, 0) << plain.output;
    expectSameLines(plain.output, fast.output, 93);
}

// A fight started by level, stage and fighter is played again from the recording alone: the
// fight scene is the same for every level, so the level is what the recording must carry.
TEST_F(Record, ALevelSessionPlaysAgainAsThatLevel) {
    struct Case {
        std::vector<std::string> choice;
        std::string header;
    };
    const Case cases[] = {
        {{"--level", "3"}, "session level 3\n"},
        {{"--level", "2", "--tournament", "--fighter", "2"}, "session stage 2\nsession fighter 2\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        fs::path recording = dir / "level.replay";
        std::vector<std::string> args{
            binary(),     "--headless",        "--autoplay",       "--seed",  "3",      "--frames",
            "240",        "--record",          recording.string(), "--watch", "Player", "--events",
            "--data-dir", (dir / "a").string()};
        args.insert(args.begin() + 2, c.choice.begin(), c.choice.end());
        auto played = fltest::runProgram(args, {});
        ASSERT_EQ(played.status, 0) << played.output;
        std::string rec = readFile(recording);
        EXPECT_NE(rec.find(c.header), std::string::npos) << rec.substr(0, 300);
        EXPECT_EQ(rec.find("session scene"), std::string::npos) << "the level, not its scene";

        auto again = fltest::runProgram({binary(), "--headless", "--replay", recording.string(), "--watch",
                                         "Player", "--events", "--data-dir", (dir / "b").string()},
                                        {});
        ASSERT_EQ(again.status, 0) << again.output;
        expectSameLines(played.output, again.output, 240);

        // The command line's level wins over the recording's.
        auto other =
            fltest::runProgram({binary(), "--headless", "--level", "1", "--replay", recording.string(),
                                "--frames", "2", "--data-dir", (dir / "c").string()},
                               {});
        EXPECT_EQ(other.status, 0) << other.output;
    }
}

} // namespace
