// --watch over several objects and --events, read together from one headless run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The JSON lines of a headless run; its progress in data, or in a scratch folder.
std::vector<json> run(const std::string& args, int& status, const fs::path& data = {}) {
    // The process id keeps test processes running side by side out of each other's folder. Without
    // a data folder from the caller, progress goes to dir / "data" and is deleted with dir at the
    // end; a folder that is passed in has to lie outside dir to outlive the run.
    fs::path dir = fs::temp_directory_path() / ("fistline-events-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "out.txt";
    std::string cmd = std::string(FISTLINE_BINARY_DIR) + "/fistline --headless --data-dir '" +
                      (data.empty() ? dir / "data" : data).string() + "' " + args + " >'" + out.string() +
                      "' 2>/dev/null";
    int raw = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. A run ended by a signal becomes -1,
    // which fails the callers' check for 0.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::vector<json> lines;
    std::ifstream in(out);
    // Lines that don't start with a brace are skipped; a malformed JSON line makes json::parse
    // throw, which fails the test.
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

    // Splitting keeps the order within each kind but loses it between them, so the check on frame
    // 6 below goes back to lines.
    std::vector<json> watch, events;
    for (auto& l : lines)
        (l.contains("event") ? events : watch).push_back(l);
    ASSERT_EQ(watch.size(), 30u * 5);
    for (int frame = 0; frame < 30; ++frame)
        for (int i = 0; i < 5; ++i) {
            // Each frame is a block of five lines: frame 6 with i = 3 is watch[33], which must be
            // Enemy4.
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
    // 0 stands for "not found yet", which works because lines[0] is expected to be the scene
    // event. With no watch line for frame 6 the second index stays 0 and the comparison fails.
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
    // Frames count from 0, so the third one is frame 2, and 0.05 s is three steps of 1/60 s.
    EXPECT_EQ(lines[2], json::parse(R"({"frame":2,"time":0.05})"));
}

// The saved progress of a data folder, key by key, as --progress prints it.
std::map<std::string, std::string> progress(const fs::path& data) {
    // The output goes beside the data folder, so the parent of data must exist beforehand.
    fs::path out = data.parent_path() / "progress.txt";
    std::string cmd = std::string(FISTLINE_BINARY_DIR) + "/fistline --progress --data-dir '" + data.string() +
                      "' >'" + out.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, std::string> keys;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        if (auto eq = line.find('='); eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    return keys;
}

// A won level 1, as the event log tells it: every key the win changed in the saved progress has
// its "progress" events, the last with the value saved; every death comes after the blow that
// left its unit at 0.
TEST(EventsAndWatch, AWonLevelLogsEveryProgressChangeAndEachKillingBlowBeforeItsDeath) {
    // The prefix differs from the one in run(), whose clean-up would otherwise delete the progress
    // that is read again after the fight.
    fs::path dir = fs::temp_directory_path() / ("fistline-won-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto before = progress(dir / "data");
    int status = -1;
    auto lines = run("--level 1 --autoplay --seed 1 --seconds 60 --events", status, dir / "data");
    ASSERT_EQ(status, 0);
    bool won = false;
    // A later event for the same key overwrites the earlier one, leaving the last value to compare
    // with the save.
    std::map<std::string, json> logged;
    std::map<std::string, int> lastHp; // each target's hit points after its last logged blow
    int deaths = 0;
    for (const json& l : lines) {
        const std::string kind = l.value("event", "");
        if (kind == "levelcomplete") won = true;
        if (kind == "progress") logged[l["key"]] = l["value"];
        // A blow without a numeric hp leaves the target's earlier entry as it was.
        if (kind == "hit" && l["hp"].is_number()) lastHp[l["target"]] = l["hp"];
        if (kind == "death") {
            ++deaths;
            // lastHp holds just the blows read so far, so a killing blow logged after its death is
            // not found here, or leaves a value above 0.
            auto hp = lastHp.find(l["name"]);
            ASSERT_NE(hp, lastHp.end()) << "a death with no blow logged before it: " << l.dump();
            EXPECT_EQ(hp->second, 0) << "the killing blow comes before " << l.dump();
        }
    }
    ASSERT_TRUE(won);
    EXPECT_GT(deaths, 0);
    const auto after = progress(dir / "data");
    int changed = 0;
    for (const auto& [key, value] : after) {
        // at() throws for a key that the first reading lacked, so a key that first appears after
        // the win fails the test.
        if (before.at(key) == value) continue;
        ++changed;
        ASSERT_TRUE(logged.count(key)) << key << " changed to " << value << " without a progress event";
        const json& v = logged[key];
        // dump() would put quotes round a string, while the saved text has none; a number such as
        // 420 dumps as plain 420.
        EXPECT_EQ(v.is_string() ? v.get<std::string>() : v.dump(), value) << key;
    }
    EXPECT_GE(changed, 3) << "coins, the next level, the fights played";
    fs::remove_all(dir);
}

} // namespace
