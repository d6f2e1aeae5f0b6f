// The menus through recorded taps and clicks, headless from the boot scene, read back from the
// event log.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

struct MenuRun {
    int status = -1;
    std::vector<json> events;
    std::string err;
    // The names of the scenes in the order they became active.
    std::vector<std::string> scenes() const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e["event"] == "scene") out.push_back(e["name"]);
        return out;
    }
    int count(const std::string& kind, const std::string& key = {}, const std::string& value = {}) const {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == kind && (key.empty() || (e.contains(key) && e[key] == value))) ++n;
        return n;
    }
};

class MenuReplay : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fistline-menus-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    MenuRun run(const std::string& replay, double seconds, const std::string& extra = {}) {
        fs::path file = dir / "menus.replay", out = dir / "out.txt", err = dir / "err.txt";
        std::ofstream(file) << replay;
        std::string cmd = "'" + (fs::path(FISTLINE_BINARY_DIR) / "fistline").string() +
                          "' --headless --events --seconds " + std::to_string(seconds) + " --data-dir '" +
                          (dir / "data").string() + "' --replay '" + file.string() + "' " + extra + " >'" +
                          out.string() + "' 2>'" + err.string() + "'";
        MenuRun r;
        int raw = std::system(cmd.c_str());
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream o(out);
        for (std::string line; std::getline(o, line);)
            if (line.rfind("{\"frame\"", 0) == 0) r.events.push_back(json::parse(line));
        std::stringstream e;
        e << std::ifstream(err).rdbuf();
        r.err = e.str();
        return r;
    }
    fs::path dir;
};

TEST_F(MenuReplay, AClickOnNoSuchButtonStopsTheRunNamingFrameAndButton) {
    MenuRun r = run("3 click NoSuchButton\n", 2);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("frame 3"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\"NoSuchButton\""), std::string::npos) << r.err;
}

TEST_F(MenuReplay, BadTapOrClickLinesAreRefused) {
    for (const char* bad : {"1 tap 10\n", "1 tap a b\n", "1 click\n", "1 click A B\n"}) {
        MenuRun r = run(bad, 1);
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("menus.replay:1"), std::string::npos) << r.err;
    }
}

TEST_F(MenuReplay, FromTheBootSceneTheMainMenuLoadsTheMenusOnAClick) {
    // The boot scene shows for a moment; a tap on empty screen changes nothing.
    MenuRun r = run("30 tap 5 5\n120 click PlayTournament\n", 6);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> want = {"Boot", "StartLoading", "CharacterSelection"};
    EXPECT_EQ(r.scenes(), want) << r.err;
    EXPECT_GE(r.count("screen", "name", "TournamentSelection"), 1) << "tournament mode opens its stages";
    EXPECT_GE(r.count("ad", "what", "requested"), 1);
}

// Index of the first event of a kind (with key = value) at or after from; -1 when none.
int find(const MenuRun& r, size_t from, const std::string& kind, const std::string& key = {},
         const std::string& value = {}) {
    for (size_t i = from; i < r.events.size(); ++i) {
        const json& e = r.events[i];
        if (e["event"] == kind && (key.empty() || (e.contains(key) && e[key] == value))) return int(i);
    }
    return -1;
}

std::string flowReplay() {
    std::ifstream in(fs::path(FISTLINE_FIXTURES_DIR) / "Replays" / "BootToFightAndContinue.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The whole way in from the boot scene by clicks; with every advert filled the fallen fighter is
// offered the game-over screen, and its continue plays a video and puts the fighter back.
TEST_F(MenuReplay, FromBootToAFightAndAContinuePaidByAVideo) {
    MenuRun r = run(flowReplay(), 30);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> want = {"Boot", "StartLoading", "CharacterSelection", "1"};
    EXPECT_EQ(r.scenes(), want) << r.err;
    int fight = find(r, 0, "scene", "name", "1");
    ASSERT_GE(fight, 0);
    EXPECT_GE(find(r, size_t(fight), "hit"), 0) << "a fight";
    int death = find(r, size_t(fight), "death", "name", "Fighter1");
    ASSERT_GE(death, 0) << "the fighter falls";
    int over = find(r, size_t(death), "screen", "name", "GameOver");
    ASSERT_GE(over, 0);
    EXPECT_EQ(r.events[size_t(over)]["what"], "shown");
    int video = find(r, size_t(over), "ad", "placement", "continue-free");
    ASSERT_GE(video, 0) << "the continue plays the rewarded video";
    EXPECT_EQ(r.events[size_t(video)]["what"], "shown");
    int closed = find(r, size_t(video), "ad", "what", "closed");
    ASSERT_GE(closed, 0);
    EXPECT_EQ(r.events[size_t(closed)]["format"], "rewarded");
    int cont = find(r, size_t(closed), "continue");
    ASSERT_GE(cont, 0) << "the closed video continues the fighter";
    EXPECT_EQ(r.events[size_t(cont)]["frame"], r.events[size_t(closed)]["frame"]);
    EXPECT_GE(find(r, size_t(cont), "screen", "name", "HUD"), 0) << "play goes on";
    EXPECT_EQ(r.count("scene", "name", "CharacterSelection"), 1) << "nobody went back to the menus";
    EXPECT_EQ(r.count("gameover", "what", "menu"), 0);
}

// With no advert to be had the game-over screen is never offered: the fallen fighter goes back
// to the menus.
TEST_F(MenuReplay, WithNoAdvertsTheFallenFighterGoesBackToTheMenus) {
    MenuRun r = run(flowReplay(), 24, "--ads fill=never");
    // The continue click finds no button: the game-over screen never opened.
    ASSERT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\"ContinueButton\""), std::string::npos) << r.err;
    std::vector<std::string> want = {"Boot", "StartLoading", "CharacterSelection", "1", "CharacterSelection"};
    EXPECT_EQ(r.scenes(), want) << r.err;
    int death = find(r, 0, "death", "name", "Fighter1");
    ASSERT_GE(death, 0);
    EXPECT_GE(find(r, size_t(death), "scene", "name", "CharacterSelection"), 0);
    EXPECT_EQ(r.count("screen", "name", "GameOver"), 0);
    EXPECT_EQ(r.count("ad", "what", "shown"), 0);
}

} // namespace
