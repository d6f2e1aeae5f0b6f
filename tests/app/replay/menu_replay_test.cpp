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
    if (!fs::exists(fs::path(FISTLINE_CONTENT_DIR) / "Scenes" / "CharacterSelection.json"))
        GTEST_SKIP() << "the menu scene is written by tools/front_end_content.py once levels start up";
    // The boot scene shows for a moment; a tap on empty screen changes nothing.
    MenuRun r = run("30 tap 5 5\n120 click PlayTournament\n", 6);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> want = {"Boot", "StartLoading", "CharacterSelection"};
    EXPECT_EQ(r.scenes(), want) << r.err;
    EXPECT_GE(r.count("screen", "name", "TournamentSelection"), 1) << "tournament mode opens its stages";
    EXPECT_GE(r.count("ad", "what", "requested"), 1);
}

} // namespace
