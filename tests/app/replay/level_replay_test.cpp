// Shipped levels played from start to end with recorded touches: the autoplay bot's sessions,
// played again without it. When a change to the fight makes one fall short, record it again, in
// tests/fixtures/Replays, each with a fresh --data-dir (no saved progress goes with it) and another
// seed if that one no longer wins:
//   fistline --headless --level 1 --autoplay --seed 1 --seconds 60 --record Level1Autoplay.txt
//   fistline --headless --level 3 --autoplay --seed 199 --seconds 150 --record Level3Autoplay.txt
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

class LevelReplay : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("fistline-level-replay-" + std::to_string(::getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs fistline with the arguments; its stdout, and whether it exited 0 (else err says why).
    bool run(const std::string& args, std::string& out, std::string& err) {
        fs::path o = dir_ / "out.txt", e = dir_ / "err.txt";
        std::string cmd = quoted(fs::path(FISTLINE_BINARY_DIR) / "fistline") + " " + args + " >" + quoted(o) +
                          " 2>" + quoted(e);
        int raw = std::system(cmd.c_str());
        std::ifstream so(o), se(e);
        out.assign(std::istreambuf_iterator<char>(so), {});
        err.assign(std::istreambuf_iterator<char>(se), {});
        bool ok = WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
        if (!ok) err += " (exit status " + std::to_string(raw) + ")";
        return ok;
    }
    std::map<std::string, int> progress(const fs::path& data, const std::string& set = "") {
        std::string out, err;
        EXPECT_TRUE(run("--progress --data-dir " + quoted(data) + set, out, err)) << err;
        std::map<std::string, int> keys;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos) {
                try {
                    keys[line.substr(0, eq)] = std::stoi(line.substr(eq + 1));
                } catch (const std::exception&) {
                }
            }
        return keys;
    }
    // The event log of a headless run of the level with the replay.
    std::vector<json> play(int level, const char* replay, const fs::path& data, const std::string& length) {
        std::string out, err;
        bool ok = run("--headless --level " + std::to_string(level) + " " + length +
                          " --events --trace --data-dir " + quoted(data) + " --replay " +
                          quoted(fs::path(FISTLINE_FIXTURES_DIR) / "Replays" / replay),
                      out, err);
        EXPECT_TRUE(ok) << err;
        std::vector<json> events;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{\"frame\"", 0) == 0)
                events.push_back(json::parse(line));
            else if (line.rfind("[warning]", 0) == 0 || line.rfind("[error]", 0) == 0)
                complaints.push_back(line);
        return events;
    }

    fs::path dir_;
    // Warnings and errors the runs traced: a missing sound, resource or content fault.
    std::vector<std::string> complaints;
};

bool is(const json& e, const char* kind) { return e["event"] == kind; }

// Index of the first event of the kind for which pred holds, or -1.
template <class Pred> long find(const std::vector<json>& log, const char* kind, Pred pred) {
    for (size_t i = 0; i < log.size(); ++i)
        if (is(log[i], kind) && pred(log[i])) return static_cast<long>(i);
    return -1;
}
long find(const std::vector<json>& log, const char* kind) {
    return find(log, kind, [](const json&) { return true; });
}
long levelCompleteScreen(const std::vector<json>& log) {
    return find(log, "screen",
                [](const json& e) { return e["name"] == "LevelComplete" && e["what"] == "shown"; });
}

// Every enemy that dies falls to the fighter's own blow, and the fighter lives to the end.
void expectPunchedToDeath(const std::vector<json>& log) {
    int deaths = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (!is(log[i], "death")) continue;
        std::string name = log[i]["name"];
        EXPECT_NE(name, "Fighter1") << "the fighter dies at frame " << log[i]["frame"];
        if (name == "Fighter1") continue;
        ++deaths;
        // The killing blow is logged beside the death, in the same frame.
        bool byFighter = false;
        for (const json& e : log)
            byFighter |= is(e, "hit") && e["target"] == name && e["hp"] == 0 &&
                         e["frame"] == log[i]["frame"] && e["attacker"] == "Fighter1";
        // The boss fight's clearing may finish off what is left once the boss is gone.
        bool cleared = false;
        for (size_t k = 0; k < i; ++k)
            cleared |= is(log[k], "boss") && log[k]["state"] == "cleared";
        EXPECT_TRUE(byFighter || cleared)
            << name << " died at frame " << log[i]["frame"] << " without a punch";
    }
    EXPECT_GT(deaths, 0);
}

TEST_F(LevelReplay, LevelOneIsPunchedThroughWaveByWaveToLevelComplete) {
    fs::path data = dir_ / "data";
    auto before = progress(data, " --set totalCoins=120");
    std::vector<json> log = play(1, "Level1Autoplay.txt", data, "--seconds 60");
    ASSERT_FALSE(log.empty());

    // The waves come one after another, each once the one before it is wiped out.
    std::vector<long> released;
    for (size_t i = 0; i < log.size(); ++i)
        if (is(log[i], "wave")) {
            EXPECT_EQ(log[i]["index"], released.size());
            EXPECT_EQ(log[i]["enemies"], released.size() + 2) << "rising";
            released.push_back(static_cast<long>(i));
        }
    ASSERT_EQ(released.size(), 3u);
    for (size_t k = 0; k + 1 < released.size(); ++k) {
        std::string prefix = "W" + std::to_string(k) + "Enemy";
        int dead = 0;
        for (long i = released[k]; i < released[k + 1]; ++i)
            dead += is(log[i], "death") && log[i]["name"].get<std::string>().rfind(prefix, 0) == 0;
        EXPECT_EQ(dead, static_cast<int>(k) + 2) << "wave " << k << " is wiped out before the next comes";
    }
    expectPunchedToDeath(log);
    long complete = find(log, "levelcomplete");
    ASSERT_GT(complete, released.back());
    EXPECT_GT(levelCompleteScreen(log), complete);

    // 300 coins for the level (the level-complete screen adds its own bonus on top), one more level
    // open, one more fight played.
    auto after = progress(data);
    EXPECT_GE(after["totalCoins"], before["totalCoins"] + 300);
    EXPECT_EQ(after["newUnlock"], before["newUnlock"] + 1);
    EXPECT_EQ(after["TotalFightPlayed"], before["TotalFightPlayed"] + 1);

    // Stopped before the screen pays its bonus, the level's own reward is exactly 300.
    fs::path early = dir_ / "early";
    auto start = progress(early, " --set totalCoins=120");
    long frame = log[static_cast<size_t>(complete)]["frame"].get<long>() + 180;
    std::vector<json> again = play(1, "Level1Autoplay.txt", early, "--frames " + std::to_string(frame));
    EXPECT_GE(find(again, "levelcomplete"), 0) << "the run is the same every time";
    EXPECT_LT(levelCompleteScreen(again), 0);
    auto won = progress(early);
    EXPECT_EQ(won["totalCoins"], start["totalCoins"] + 300);
    EXPECT_EQ(won["newUnlock"], start["newUnlock"] + 1);
    EXPECT_EQ(won["TotalFightPlayed"], start["TotalFightPlayed"] + 1);
    for (const auto& c : complaints)
        ADD_FAILURE() << c;
}

TEST_F(LevelReplay, LevelThreeTakesAWeaponBreaksACrateSurvivesAGrenadeAndBeatsTheBoss) {
    std::vector<json> log = play(3, "Level3Autoplay.txt", dir_ / "data", "--seconds 150");
    ASSERT_FALSE(log.empty());
    long screen = levelCompleteScreen(log);
    ASSERT_GT(screen, 0) << "the level is won";

    auto weapon = [&](const char* state) {
        return find(log, "weapon", [&](const json& e) { return e["state"] == state && e["name"] == "Bat"; });
    };
    long taken = weapon("taken"), worn = weapon("worn"), broken = weapon("broken");
    EXPECT_GE(find(log, "pickup", [](const json& e) { return e["name"] == "Bat"; }), 0);
    ASSERT_GE(taken, 0);
    EXPECT_GT(worn, taken);
    EXPECT_GT(broken, worn);

    long crate = find(log, "breakable", [](const json& e) { return !e["drop"].is_null(); });
    ASSERT_GE(crate, 0) << "a crate breaks and drops its item";
    EXPECT_EQ(log[static_cast<size_t>(crate)]["drop"], "Health");

    // The grenadier's grenade goes off.
    long thrown = find(log, "explosion", [](const json& e) { return e["name"] == "Grenade"; });
    EXPECT_GE(thrown, 0);

    long woken = find(log, "boss", [](const json& e) { return e["state"] == "woken"; });
    long closed = find(log, "boss", [](const json& e) { return e["state"] == "arena closed"; });
    long cleared = find(log, "boss", [](const json& e) { return e["state"] == "cleared"; });
    ASSERT_GE(woken, 0);
    EXPECT_GT(closed, woken);
    EXPECT_GT(cleared, closed);
    EXPECT_LT(cleared, screen);
    EXPECT_GE(find(log, "death", [](const json& e) { return e["name"] == "W2Boss"; }), 0);
    EXPECT_LT(find(log, "levelcomplete"), screen);
    expectPunchedToDeath(log);
    for (const auto& c : complaints)
        ADD_FAILURE() << c;
}

} // namespace
