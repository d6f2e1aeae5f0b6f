// The enemies' sandbox played with recorded input: the fighter walks into the nearest enemy and
// punches it again and again, then stands still among the rest. Read from the event log.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> playPunchEnemies(std::string& err) {
    fs::path dir = fs::temp_directory_path() / ("fistline-punch-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::path out = dir / "out.txt", errFile = dir / "err.txt";
    std::string cmd = "'" + (fs::path(FISTLINE_BINARY_DIR) / "fistline").string() +
                      "' --headless --scene SandboxEnemies --seconds 40 --events --data-dir '" +
                      (dir / "data").string() + "' --replay '" +
                      (fs::path(FISTLINE_FIXTURES_DIR) / "Replays" / "PunchEnemies.txt").string() + "' >'" +
                      out.string() + "' 2>'" + errFile.string() + "'";
    int raw = std::system(cmd.c_str());
    std::vector<json> events;
    std::ifstream o(out);
    for (std::string line; std::getline(o, line);)
        if (line.rfind("{\"frame\"", 0) == 0) events.push_back(json::parse(line));
    std::ifstream e(errFile);
    err.assign(std::istreambuf_iterator<char>(e), {});
    if (!(WIFEXITED(raw) && WEXITSTATUS(raw) == 0)) err += " (exit status " + std::to_string(raw) + ")";
    fs::remove_all(dir);
    return events;
}

bool is(const json& e, const char* kind) { return e["event"] == kind; }

TEST(PunchEnemies, TheChainKnocksDownEnemiesDieAndTheFighterLeftStandingFallsAndDies) {
    std::string err;
    std::vector<json> log = playPunchEnemies(err);
    ASSERT_FALSE(log.empty()) << err;

    // The first three punches are the chain, in order.
    std::vector<size_t> attacks;
    for (size_t i = 0; i < log.size(); ++i)
        if (is(log[i], "attack")) attacks.push_back(i);
    ASSERT_GE(attacks.size(), 6u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(log[attacks[k]]["name"], "PunchCombo[" + std::to_string(k) + "]");
        EXPECT_EQ(log[attacks[k]]["action"], "PUNCH");
    }

    // Each lands on the nearest enemy: its hit points fall by 2, 3 and 5, and the third knocks it down.
    std::vector<int> hp;
    bool knockedAtThird = false;
    for (size_t i = attacks[0]; i < attacks[3]; ++i) {
        if (is(log[i], "hit") && log[i]["target"] == "Enemy1") {
            EXPECT_EQ(log[i]["attacker"], "Fighter1");
            hp.push_back(log[i]["hp"].get<int>());
        }
        if (is(log[i], "knockdown") && log[i]["name"] == "Enemy1") knockedAtThird = i > attacks[2];
    }
    EXPECT_EQ(hp, (std::vector<int>{18, 15, 10}));
    EXPECT_TRUE(knockedAtThird);

    // Keep punching: enemies die, and each death sends a waiting enemy in.
    int enemyDeaths = 0, sentIn = 0;
    long fighterDied = -1;
    std::vector<long> deathFrames;
    for (const json& e : log)
        if (is(e, "death") && e["name"] != "Fighter1") deathFrames.push_back(e["frame"].get<long>());
    for (const json& e : log) {
        if (is(e, "death") && e["name"] != "Fighter1") ++enemyDeaths;
        // The registry reassigns tactics as a dead enemy leaves it.
        if (is(e, "tactic") && e["tactic"] == "ENGAGE" &&
            std::find(deathFrames.begin(), deathFrames.end(), e["frame"].get<long>()) != deathFrames.end())
            ++sentIn;
        if (is(e, "death") && e["name"] == "Fighter1") fighterDied = e["frame"].get<long>();
    }
    EXPECT_GE(enemyDeaths, 2);
    EXPECT_GE(sentIn, 2);

    // Then, standing still, the fighter is hurt, knocked down by a series of blows, and dies.
    std::vector<double> blows;
    bool seriesKnockdown = false;
    for (const json& e : log) {
        if (is(e, "hit") && e["target"] == "Fighter1") blows.push_back(e["time"].get<double>());
        if (is(e, "knockdown") && e["name"] == "Fighter1" && blows.size() >= 3) {
            size_t n = blows.size();
            // The blow that knocks down closes a series of three with gaps under 2 s.
            seriesKnockdown |= blows[n - 1] == e["time"].get<double>() && blows[n - 1] - blows[n - 2] < 2 &&
                               blows[n - 2] - blows[n - 3] < 2;
        }
    }
    EXPECT_GE(blows.size(), 5u);
    EXPECT_TRUE(seriesKnockdown);
    ASSERT_GE(fighterDied, 0) << "the fighter dies";
    for (const json& e : log) {
        if (e["frame"].get<long>() <= fighterDied) continue;
        EXPECT_FALSE(is(e, "attack")) << e.dump();
        EXPECT_FALSE(is(e, "hit") && e["target"] == "Fighter1") << "the enemies stand down: " << e.dump();
    }
}

} // namespace
