// --watch over several objects and --events, read together from one headless run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> run(const std::string& args, int& status) {
    fs::path dir = fs::temp_directory_path() / ("fistline-events-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "out.txt";
    std::string cmd = std::string(FISTLINE_BINARY_DIR) + "/fistline --headless --data-dir '" +
                      (dir / "data").string() + "' " + args + " >'" + out.string() + "' 2>/dev/null";
    int raw = std::system(cmd.c_str());
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::vector<json> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{", 0) == 0) lines.push_back(json::parse(line));
    fs::remove_all(dir);
    return lines;
}

TEST(EventsAndWatch, EveryEnemyEachFrameWithTheEventsInBetween) {
    int status = -1;
    auto lines = run("--scene SandboxEnemies --frames 30 --watch Enemy --events", status);
    ASSERT_EQ(status, 0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(),
              json::parse(R"({"frame":0,"time":0.0,"event":"scene","name":"SandboxEnemies"})"));

    std::vector<json> watch, events;
    for (auto& l : lines)
        (l.contains("event") ? events : watch).push_back(l);
    ASSERT_EQ(watch.size(), 30u * 5);
    for (int frame = 0; frame < 30; ++frame)
        for (int i = 0; i < 5; ++i) {
            const json& l = watch[frame * 5 + i];
            EXPECT_EQ(l["frame"], frame);
            EXPECT_EQ(l["name"], "Enemy" + std::to_string(i + 1)) << "in the order they were created";
            for (const char* key : {"pos", "vel", "dir", "state", "enemyState", "enemyTactic", "range", "hp"})
                EXPECT_TRUE(l.contains(key)) << key;
            EXPECT_EQ(l["state"], l["enemyState"]);
        }
    EXPECT_EQ(watch.back()["enemyTactic"], "KEEPMEDIUMDISTANCE");
    EXPECT_EQ(watch[0]["range"], "MIDRANGE") << "4 away";
    EXPECT_EQ(watch[4]["range"], "FARRANGE") << "10 away";

    // The tactics handed out a tenth of a second in, logged once each, before that frame's lines.
    std::vector<std::string> tactics;
    for (auto& e : events)
        if (e["event"] == "tactic") {
            tactics.push_back(e["name"].get<std::string>() + " " + e["tactic"].get<std::string>());
            EXPECT_EQ(e["frame"], 6);
        }
    EXPECT_EQ(tactics, (std::vector<std::string>{"Enemy4 KEEPMEDIUMDISTANCE", "Enemy5 KEEPMEDIUMDISTANCE"}));
    size_t firstTactic = 0, firstWatchOfFrame6 = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!firstTactic && lines[i].value("event", "") == "tactic") firstTactic = i;
        if (!firstWatchOfFrame6 && !lines[i].contains("event") && lines[i]["frame"] == 6)
            firstWatchOfFrame6 = i;
    }
    EXPECT_LT(firstTactic, firstWatchOfFrame6);
}

TEST(EventsAndWatch, ATagNoActiveObjectCarriesGivesOneBareLinePerFrame) {
    int status = -1;
    auto lines = run("--scene SandboxEnemies --frames 3 --watch Nobody", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], json::parse(R"({"frame":2,"time":0.05})"));
}

} // namespace
