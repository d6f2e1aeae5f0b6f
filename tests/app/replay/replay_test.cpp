// Runs the built game headless with recorded input and reads what --watch prints.
#include "app/event_log.h"
#include "app/watch.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Runs the built game as a child process on a replay and judges it by exit status, watch lines and
// standard error. play() writes the text to a file and passes it to playFile(), which runs the
// command to its end and fills an Outcome. The game prints one watch line a frame starting at 0,
// so the tests use the frame number as index into frames. Runs within one test share a directory
// and overwrite each other's output, which is read back before the next run starts. The
// UnsafeReplays table covers refused input, and the Watch test calls the line formatters directly.
struct Outcome {
    // Exit codes are never negative, so -1 can only mean that the program did not exit normally.
    int status = -1;
    std::vector<json> frames; // the watch lines
    std::string err;
};

class Replay : public ::testing::Test {
protected:
    void SetUp() override {
        binary = fs::path(FISTLINE_BINARY_DIR) / "fistline";
        // A fatal failure in SetUp skips the test body, so a missing binary is reported as such
        // and not as a puzzling exit status.
        ASSERT_TRUE(fs::exists(binary)) << binary << " is not built (cmake --build --target fistline)";
        dir = fs::temp_directory_path() / ("fistline-replay-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A parameterised test's name contains a slash, which adds a level to the path;
        // create_directories makes the parent as well.
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    Outcome play(const std::string& replay, int frames, const std::string& tag = "Player") {
        fs::path file = dir / "input.replay";
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before the game opens it.
        std::ofstream(file) << replay;
        return playFile(file, frames, tag);
    }
    // Takes the path as it is, which lets a test name a device or a folder where a replay should
    // be. The data directory lies inside the test's own, keeping the run away from a player's
    // saved progress.
    Outcome playFile(const fs::path& file, int frames, const std::string& tag = "Player") {
        fs::path out = dir / "out.txt", err = dir / "err.txt";
        std::string cmd = "'" + binary.string() + "' --headless --scene Sandbox --frames " +
                          std::to_string(frames) + " --data-dir '" + (dir / "data").string() +
                          "' --replay '" + file.string() + "' --watch " + tag + " >'" + out.string() +
                          "' 2>'" + err.string() + "'";
        Outcome r;
        // std::system returns a wait status, not the exit code. It has to be decoded first, and a
        // run ended by a signal becomes -1, which matches neither the expected 0 nor 2.
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream o(out);
        // Only lines that begin with the frame key are parsed; whatever else the game prints on
        // standard output is passed over.
        for (std::string line; std::getline(o, line);)
            if (line.rfind("{\"frame\"", 0) == 0) r.frames.push_back(json::parse(line));
        std::stringstream e;
        e << std::ifstream(err).rdbuf();
        r.err = e.str();
        return r;
    }

    // A recorded replay kept with the test fixtures.
    static std::string fixture(const std::string& name) {
        // A file that can't be opened yields an empty string, and an empty replay is a valid run.
        // Callers therefore assert that the text is not empty before playing it.
        std::ifstream in(fs::path(FISTLINE_FIXTURES_DIR) / "Replays" / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path binary, dir;
};

// Leaves out the vertical component, so a jump or fall does not count as walking speed.
double horizontalSpeed(const json& frame) {
    return std::hypot(frame["vel"][0].get<double>(), frame["vel"][2].get<double>());
}

TEST_F(Replay, HoldingTheStickRightForOneSecondWalksThreeUnitsTowardMinusX) {
    // Sixty frames are 0 to 59, so the release at 60 lies past the end and the stick is held
    // throughout: 3 units a second for one second. The tolerance of 0.1 leaves room for the start.
    Outcome r = play("# one second to the right\n0 stick 50 0\n60 stick release\n", 60);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.frames.size(), 60u);
    EXPECT_EQ(r.frames.front()["frame"], 0);
    const json& last = r.frames.back();
    EXPECT_EQ(last["frame"], 59);
    EXPECT_EQ(last["name"], "Fighter1");
    EXPECT_NEAR(last["pos"][0].get<double>(), -3, 0.1);
    EXPECT_NEAR(last["pos"][1].get<double>(), 0, 0.05);
    EXPECT_NEAR(last["pos"][2].get<double>(), 0, 0.01);
    EXPECT_NEAR(last["vel"][0].get<double>(), -3, 0.01);
    EXPECT_EQ(last["dir"], -1) << "facing Right";
    // Each frame's movement input sets WALK; the combat's defend polling, later in the frame,
    // puts a grounded fighter that is not blocking back to IDLE.
    EXPECT_EQ(last["state"], "IDLE");
    EXPECT_EQ(last["hp"], 20);
    // A watch line carries the time after its frame's step: frame 59 reports 60/60 = 1 s, not
    // 59/60.
    EXPECT_NEAR(last["time"].get<double>(), 1.0, 1e-3);
}

TEST_F(Replay, StickUpBeyondTheRadiusWalksIntoTheDepthAndReleaseStops) {
    Outcome r = play("0 stick 0 500\n60 stick release\n", 90);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.frames.size(), 90u);
    EXPECT_NEAR(r.frames[59]["pos"][2].get<double>(), -1.5, 0.1) << "up is -z at ZSpeed";
    EXPECT_NEAR(r.frames[59]["pos"][0].get<double>(), 0, 0.01);
    EXPECT_EQ(r.frames[59]["dir"], -1) << "no horizontal input: the facing stays";
    EXPECT_EQ(r.frames.back()["state"], "IDLE");
    // The release comes at frame 60; from frame 62 to the last one the fighter must not drift.
    EXPECT_NEAR(r.frames.back()["pos"][2].get<double>(), r.frames[62]["pos"][2].get<double>(), 1e-3);
}

TEST_F(Replay, AJumpComesBackToTheFloorThroughLandToIdle) {
    Outcome r = play("10 press JUMP\n12 release JUMP\n", 150);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.frames.size(), 150u);
    std::vector<std::string> phases;
    double top = 0;
    size_t landed = 0;
    for (size_t i = 0; i < r.frames.size(); ++i) {
        std::string s = r.frames[i]["state"];
        // Repeated states collapse into one entry, so the list shows the order of the phases and
        // not how long each lasted.
        if (phases.empty() || phases.back() != s) phases.push_back(s);
        top = std::max(top, r.frames[i]["pos"][1].get<double>());
        // Zero doubles as "not landed yet". That works because the jump is pressed at frame 10, so
        // frame 0 can't be a landing.
        if (!landed && s == "LAND") landed = i;
    }
    EXPECT_EQ(phases, (std::vector<std::string>{"IDLE", "JUMPING", "LAND", "IDLE"}));
    EXPECT_GT(top, 1.5) << "JumpForce 8 lifts it about 3.2 / 2 units";
    ASSERT_GT(landed, 0u);
    EXPECT_NEAR(r.frames[landed]["pos"][1].get<double>(), 0, 0.1);
    EXPECT_NEAR(r.frames.back()["pos"][1].get<double>(), 0, 0.01);
    EXPECT_NEAR(r.frames.back()["pos"][0].get<double>(), 0, 1e-3) << "straight up and down";
}

TEST_F(Replay, WigglingTheStickAtTheViewEdgeNeverWalksPastWhereTheFighterStopped) {
    const std::string replay = fixture("WiggleAtTheViewEdge.txt");
    ASSERT_FALSE(replay.empty());
    Outcome r = play(replay, 480);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.frames.size(), 480u);
    // Held right from frame 0: stopped at the edge well before the wiggle starts at 180.
    double edge = r.frames[179]["pos"][0].get<double>();
    EXPECT_LT(edge, -4) << "it walked toward -x";
    // Frames 150 and 179 agree, so the fighter had really stopped and the position is a fair edge
    // to measure against.
    EXPECT_NEAR(r.frames[150]["pos"][0].get<double>(), edge, 1e-3) << "and stood there";
    EXPECT_EQ(r.frames[179]["state"], "IDLE");
    // Right is toward -x, so going past the edge shows as a smaller x: nearest collects the
    // minimum and farthest the maximum.
    double nearest = edge, farthest = edge;
    for (size_t i = 180; i < r.frames.size(); ++i) {
        double x = r.frames[i]["pos"][0].get<double>();
        nearest = std::min(nearest, x);
        farthest = std::max(farthest, x);
    }
    EXPECT_GE(nearest, edge - 1e-3) << "never past the edge it stopped at";
    EXPECT_GT(farthest, edge + 0.5) << "the wiggle did walk it back into the view";
}

TEST_F(Replay, OutsideTheViewHoldingUpOrDownKeepsTheFighterOnTheStageAtWalkingSpeed) {
    // The diagonals also push sideways while the fighter is outside the view, which the plain
    // directions do not.
    for (const char* hold : {"Up", "Down", "UpRight", "DownRight"}) {
        SCOPED_TRACE(hold);
        const std::string replay = fixture(std::string("JumpOutOfViewThenHold") + hold + ".txt");
        ASSERT_FALSE(replay.empty());
        // The first 240 frames cover the jump out of the view; then the stick is held for 30
        // seconds at 60 frames each, 2040 in all.
        Outcome r = play(replay, 240 + 30 * 60);
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.frames.size(), 2040u);
        std::vector<std::string> phases;
        // The window opens at frame 140 with the fighter idle, so exactly one jump must fit
        // between there and the start of the hold.
        for (size_t i = 140; i < 240; ++i)
            if (phases.empty() || phases.back() != r.frames[i]["state"])
                phases.push_back(r.frames[i]["state"]);
        EXPECT_EQ(phases, (std::vector<std::string>{"IDLE", "JUMPING", "LAND", "IDLE"}))
            << "jumped and landed";
        double x0 = r.frames[239]["pos"][0].get<double>(), z0 = r.frames[239]["pos"][2].get<double>();
        double travelled = 0;
        for (size_t i = 240; i < r.frames.size(); ++i) {
            const json& f = r.frames[i];
            // Names the frame in a failure, since the same assertions run 1800 times for each
            // direction.
            SCOPED_TRACE(testing::Message() << "frame " << i);
            double x = f["pos"][0].get<double>(), y = f["pos"][1].get<double>(),
                   z = f["pos"][2].get<double>();
            // The stage: side walls with inner faces at x = -20 and 20, the back wall's face at
            // z = -3.5, the front kerb's at 3.5, the floor's top at 0.
            ASSERT_GT(x, -20);
            ASSERT_LT(x, 20);
            ASSERT_GT(z, -3.5);
            ASSERT_LT(z, 3.5);
            ASSERT_NEAR(y, 0, 0.05) << "on the floor";
            ASSERT_LE(horizontalSpeed(f), 3 + 1e-3) << "no faster than walking";
            // The greatest straight-line distance from where the hold began, not the length of the
            // path.
            travelled = std::max(travelled, std::hypot(x - x0, z - z0));
        }
        // A fighter that never moved would meet every limit above, so the movement has to be shown
        // as well.
        EXPECT_GT(travelled, 1) << "the held stick did move it";
    }
}

TEST_F(Replay, AMalformedLineStopsTheRunBeforeTheFirstFrame) {
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"0 stick 1", "stick with one number"},
        {"zero stick 1 0", "a frame that is not a number"},
        {"-4 stick 1 0", "a negative frame"},
        {"3 stick 1 nan", "a number that is not finite"},
        {"3 stick release now", "extra words"},
        {"3 press SPIN", "an unknown button"},
        {"3 press", "a press without a button"},
        {"3 hop", "an unknown event"},
        {"3", "a frame without an event"},
        {"3 dt -1", "a negative frame time"},
        {"3 dt 0.1 0.2", "two frame times"},
        {"3 screen 0 720 160", "an empty screen"},
        {"3 screen 1280 720", "a screen without density"},
        {"3 pointer tap 1 2 3", "an unknown pointer change"},
        {"3 pointer down x 2 3", "a pointer id that is not a number"},
        {"3 key down Banana", "an unknown key"},
        {"3 end now", "words after end"},
        {"session seed 1", "a session line after the frames"},
        {"progress int totalCoins x", "progress after the frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Outcome r = play(std::string("# header\n\n0 stick 1 0\n") + c.line + "\n5 press PUNCH\n", 10);
        EXPECT_EQ(r.status, 2);
        // Frame 0 has a valid event of its own, yet it does not run: the whole replay is read
        // before the simulation starts.
        EXPECT_TRUE(r.frames.empty()) << "no frame ran";
        EXPECT_NE(r.err.find(":4:"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line: " << r.err;
    }
}

TEST_F(Replay, WatchWithoutSuchObjectPrintsFrameAndTimeOnly) {
    Outcome r = play("", 3, "Nobody");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.frames.size(), 3u);
    // With no object to describe, the line still appears for each frame but holds just its two
    // general keys.
    EXPECT_EQ(r.frames[2].size(), 2u) << r.frames[2].dump();
    EXPECT_EQ(r.frames[2]["frame"], 2);
}

struct UnsafeReplay {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;  // the replay, unless file is given
    // When set it wins over text, and the error then names this path instead of input.replay.
    const char* file;  // read instead of text
    const char* error; // fragment of the one line on standard error
};

// Replay is already a gtest fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class UnsafeReplays : public Replay, public ::testing::WithParamInterface<UnsafeReplay> {};

TEST_P(UnsafeReplays, StopTheRunWithAnErrorNamingFileAndLine) {
    const UnsafeReplay& u = GetParam();
    Outcome r = u.file ? playFile(u.file, 5) : play(u.text, 5);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.frames.empty()) << "no frame ran";
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find(u.error), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, UnsafeReplays,
    ::testing::Values(
        UnsafeReplay{"NoEndOfLine", "", "/dev/zero", "/dev/zero:1: the line is longer than 4096 bytes"},
        UnsafeReplay{"LongLine", "0 stick 1 0\n0 press PUNCH " + std::string(5000, ' ') + "\n", nullptr,
                     "input.replay:2: the line is longer than 4096 bytes"},
        UnsafeReplay{"HugeFile", std::string((16u << 20) + 1, '\n'), nullptr,
                     "input.replay:16777217: the file is larger than 16777216 bytes"},
        UnsafeReplay{"FramesGoBack", "0 stick 1 0\n5 press PUNCH\n3 press KICK\n", nullptr,
                     "input.replay:3: frame 3 comes after frame 5"},
        UnsafeReplay{"OffsetBeyondAFloat", "0 stick 1e39 0\n", nullptr,
                     "input.replay:1: stick wants two numbers"},
        UnsafeReplay{"AFolder", "", FISTLINE_FIXTURES_DIR "/Replays",
                     "--replay: \"" FISTLINE_FIXTURES_DIR "/Replays\" is a folder, not a replay"},
        // Numbers are plain decimal, as on the command line.
        UnsafeReplay{"HexNumber", "0 stick 0x10 0\n", nullptr, "input.replay:1: stick wants two numbers"},
        UnsafeReplay{"HexFloat", "0 tap 0x1p4 3\n", nullptr, "input.replay:1: tap wants two numbers"},
        UnsafeReplay{"Infinity", "0 dt inf\n", nullptr, "input.replay:1: dt wants the frame's duration"},
        UnsafeReplay{"UnknownProgressKey", "progress int bogusKey 5\n", nullptr,
                     "input.replay:1: unknown progress key \"bogusKey\""},
        UnsafeReplay{"ProgressOfTheWrongKind", "# saved\nprogress text totalCoins \"5\"\n", nullptr,
                     "input.replay:2: progress key \"totalCoins\" holds an int"}),
    [](const ::testing::TestParamInfo<UnsafeReplay>& i) { return std::string(i.param.name); });

// Read once: a replay that comes through a pipe plays as the same file does.
TEST_F(Replay, AReplayFromAPipePlaysAsItsFileDoes) {
    fs::path file = dir / "input.replay";
    std::ofstream(file) << "0 stick 1 0\n20 stick release\n";
    Outcome fromFile = playFile(file, 30);
    ASSERT_EQ(fromFile.status, 0) << fromFile.err;
    fs::path out = dir / "piped.txt";
    // A pipe can't be rewound, so a reader that opened or scanned its input twice would find
    // nothing the second time.
    std::string cmd = "cat '" + file.string() + "' | '" + binary.string() +
                      "' --headless --scene Sandbox --frames 30 --data-dir '" + (dir / "data").string() +
                      "' --replay /dev/stdin --watch Player >'" + out.string() + "' 2>/dev/null";
    // The shell returns the status of the last command in the pipeline, which is the game and not
    // cat.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream o(out);
    std::vector<json> piped;
    for (std::string line; std::getline(o, line);)
        if (line.rfind("{\"frame\"", 0) == 0) piped.push_back(json::parse(line));
    ASSERT_EQ(piped.size(), fromFile.frames.size());
    EXPECT_EQ(piped.back(), fromFile.frames.back());
    // Two runs that both ignored the stick would also agree, so the piped one must have moved.
    EXPECT_NE(piped.back()["pos"], piped.front()["pos"]) << "the stick walked it";
}

TEST_F(Replay, AStickFarBeyondItsReachIsHeldAtTheRadius) {
    // 1e30 is a valid float but its square is not, so a length computed in floats would overflow.
    // The result has to equal that of a merely large offset exactly, with no tolerance.
    Outcome huge = play("0 stick 1e30 0\n", 30), far = play("0 stick 1000 0\n", 30);
    ASSERT_EQ(huge.status, 0) << huge.err;
    ASSERT_EQ(huge.frames.size(), 30u);
    ASSERT_EQ(far.frames.size(), 30u);
    EXPECT_LT(huge.frames.back()["pos"][0].get<double>(), -0.5) << "it walks";
    EXPECT_EQ(huge.frames.back()["pos"], far.frames.back()["pos"]);
}

TEST_F(Replay, LinesPastTheEndOfTheRunAreReportedOnce) {
    Outcome r = play("0 stick 1 0\n8 stick release\n9 press PUNCH\n", 5);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.frames.size(), 5u);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2)
        << r.err << ": the warning and the run's summary";
    EXPECT_NE(r.err.find("input.replay:2: 2 line(s) from here on are past the end of the run"),
              std::string::npos)
        << r.err;
}

// Watch lines are read by machines: a value JSON cannot hold prints as null.
TEST(Watch, NonFiniteValuesPrintAsNullAndTheLineStaysValidJson) {
    eng::World world;
    auto* o = world.createObject("Runaway");
    o->tag = "Player";
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Covers all three values JSON has no number for: both infinities and not-a-number.
    o->transform().setLocalPosition(eng::Vec3(inf, nan, -inf));
    std::string line = app::Watch::line(world, 0, "Player");
    // With exceptions turned off, a bad line comes back as a discarded value, so the assertion can
    // print the line itself.
    json j = json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    EXPECT_EQ(j["pos"], json::parse("[null, null, null]")) << line;
    // Finite values stay numbers, but tiny ones are rounded away: -0.00001 prints as 0 while 1.5
    // is kept.
    o->transform().setLocalPosition(eng::Vec3(1.5f, -0.00001f, 0));
    EXPECT_EQ(json::parse(app::Watch::line(world, 0, "Player"))["pos"], json::parse("[1.5, 0, 0]"));
    // The event log too.
    line = app::EventLog::line(3, std::numeric_limits<double>::infinity(), "hit", json{{"damage", nan}});
    j = json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << line;
    EXPECT_TRUE(j["time"].is_null() && j["damage"].is_null()) << line;
}

} // namespace
