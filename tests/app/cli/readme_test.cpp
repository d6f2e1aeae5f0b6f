// Every fistline command the README shows runs as written on a fresh data folder, and what the
// README says it shows is in its event log. Commands that take a screenshot run headless for as
// many frames (the window plays the same frames) and their pictures' claims are checked in the
// events; one of them also runs in a window when a virtual display can be had.
#include "support/xvfb.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The fixtures folder lies two levels down: root/tests/fixtures gives root.
const fs::path kRoot = fs::path(FISTLINE_FIXTURES_DIR).parent_path().parent_path();

// Splits on whitespace alone, so a command's indentation vanishes and no word is empty, but quotes
// are not understood: a quoted argument with a space in it would become two words.
std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The README's fistline commands: lines of its indented blocks (with their "\" continuations) and
// `build/release/fistline ...` in running text, comments dropped.
std::vector<std::string> readmeCommands() {
    std::ifstream in(kRoot / "README.md");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> out;
    std::istringstream lines(text);
    std::string pending;
    for (std::string line; std::getline(lines, line);) {
        // A non-empty pending means the previous line ended in a backslash, so this line belongs
        // to the same command whatever it starts with.
        if (!pending.empty()) {
            pending += " " + line;
        } else if (line.rfind("    fistline ", 0) == 0 || line.rfind("    build/release/fistline ", 0) == 0) {
            pending = line;
        } else {
            continue;
        }
        if (!pending.empty() && pending.back() == '\\') {
            pending.pop_back();
            continue;
        }
        // The comment is cut once the continuations are joined. The space before the # is
        // required, so a # inside a word stays.
        if (auto hash = pending.find(" #"); hash != std::string::npos) pending.resize(hash);
        out.push_back(pending);
        pending.clear();
    }
    // Running text may wrap in the middle of a command; with newlines turned into spaces the
    // pattern still matches it in one piece.
    std::string flat = std::regex_replace(text, std::regex("\n"), " ");
    static const std::regex inline_("`(build/release/fistline [^`]*)`");
    for (std::sregex_iterator m(flat.begin(), flat.end(), inline_), end; m != end; ++m)
        out.push_back((*m)[1].str());
    // Synopses with placeholders (FILE, R, N, [options]) are not commands to run.
    std::erase_if(out, [](const std::string& c) {
        // Placeholders must be whole words: "--seed N" drops the command, while a word that merely
        // contains an N does not.
        for (const std::string& w : words(c))
            if (w == "FILE" || w == "R" || w == "N" || w == "TAG" || w == "DIR" || w.front() == '[')
                return true;
        return false;
    });
    return out;
}

// What one run left behind. Callers of first() read a result of 0 or more as "it happened by that
// frame" and a negative one as "it did not"; an event that lacks the field never matches a given
// value.
struct CommandRun {
    int status = -1;
    std::string output;
    std::vector<json> events;
    // The first event of the kind (and, when given, with field == value) at or before frame; -1 if none.
    long first(const std::string& kind, const char* field = nullptr, const char* value = nullptr,
               long before = 1L << 40) const {
        for (const json& e : events)
            if (e["event"] == kind && (!field || e.value(field, json()) == value) && e["frame"] <= before)
                return e["frame"];
        return -1;
    }
};

class Readme : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("fistline-readme-" + std::to_string(::getpid()));
        // A crashed earlier process with the same id may have left its folder, and old progress in
        // it would spoil the fresh start.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The command's words with the game's path, a fresh data folder, and its screenshots turned
    // into a headless run of as many frames with the event log; the shots asked for in `shots`.
    CommandRun headless(const std::string& command, std::vector<std::pair<long, std::string>>& shots) {
        std::vector<std::string> args;
        long frames = 0;
        bool headlessAlready = false, events = false;
        for (const std::string& w : words(command)) {
            // The first word, with or without build/release/ in front, is replaced by the binary
            // under test.
            if (args.empty()) {
                args.push_back(std::string(FISTLINE_BINARY_DIR) + "/fistline");
                continue;
            }
            if (w.rfind("--screenshot-at", 0) == 0 || w.rfind("--screenshot", 0) == 0) continue;
            if (w.find(".png") != std::string::npos) {
                // "120:bat.png" gives frame 120 and the name bat.png. Without a colon the frame is
                // 1, and colon + 1 wraps from npos to 0, so substr keeps the whole word.
                auto colon = w.find(':');
                long at = colon == std::string::npos ? 1 : std::stol(w.substr(0, colon));
                shots.emplace_back(at, w.substr(colon + 1));
                // Frames count from 0, so reaching frame 120 takes 121 of them; with several shots
                // the latest decides.
                frames = std::max(frames, at + 1);
                continue;
            }
            headlessAlready |= w == "--headless";
            events |= w == "--events";
            args.push_back(w);
        }
        if (!headlessAlready) args.push_back("--headless");
        if (!events) args.push_back("--events");
        // A command without screenshots keeps the length it was written with.
        if (frames > 0) args.insert(args.end(), {"--frames", std::to_string(frames)});
        // The counter gives each call its own folder, data1, data2 and so on, so no command sees
        // progress saved by another.
        args.insert(args.end(), {"--data-dir", (dir / ("data" + std::to_string(++runs))).string()});
        CommandRun r;
        auto p = fltest::runProgram(args, {}, 600);
        r.status = p.status;
        r.output = p.output;
        std::istringstream in(p.output);
        // Other output is passed over here but stays in r.output. With exceptions off, a malformed
        // line gives a discarded value instead of throwing.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("{\"frame\"", 0) == 0) r.events.push_back(json::parse(line, nullptr, false));
        return r;
    }

    fs::path dir;
    int runs = 0;
};

TEST_F(Readme, EveryCommandRunsAsWrittenAndShowsWhatItSays) {
    std::vector<std::string> commands = readmeCommands();
    // Without this, a README scan that found nothing would leave the loop below with nothing to
    // run.
    ASSERT_GE(commands.size(), 9u) << "the README's commands were found";
    int claims = 0;
    for (const std::string& c : commands) {
        SCOPED_TRACE(c);
        std::vector<std::pair<long, std::string>> shots;
        CommandRun r = headless(c, shots);
        ASSERT_EQ(r.status, 0) << r.output.substr(0, 3000);
        // Runs cut to a screenshot's frame are exempt, as they may stop before their replay does.
        if (shots.empty()) {
            EXPECT_EQ(r.output.find("past the end of the run"), std::string::npos)
                << "every replay line is played";
        }
        for (auto& [at, name] : shots) {
            SCOPED_TRACE(name);
            if (name == "bat.png") {
                long taken = r.first("weapon", "state", "taken", at);
                EXPECT_GE(taken, 0) << "a weapon in hand by frame " << at;
                long gone = r.first("weapon", "state", "broken", at);
                EXPECT_LT(gone, 0) << "and not broken yet";
                ++claims;
            } else if (name == "blast.png") {
                long blast = r.first("explosion", "name", "Grenade", at);
                // For a shot at frame 300 the first grenade must burst in frames 270 to 300; an
                // earlier first burst fails, and so does the -1 of no burst at all.
                EXPECT_GE(blast, at - 30) << "a grenade bursts just before frame " << at;
                ++claims;
            } else if (name == "boss.png") {
                EXPECT_GE(r.first("boss", "state", "woken", at), 0);
                EXPECT_LT(r.first("screen", "name", "LevelComplete", at), 0) << "still fighting";
                ++claims;
            } else if (name == "complete.png") {
                EXPECT_GE(r.first("screen", "name", "LevelComplete", at), 0);
                ++claims;
            } else if (name == "fire.png") {
                long fire = r.first("explosion", "name", "Molotov", at);
                // Needed beside the next check: for a shot at frame 150 the lower bound is -50,
                // which the -1 of a missing explosion would pass.
                EXPECT_GE(fire, 0);
                EXPECT_GE(fire, at - 200) << "still burning";
                ++claims;
            }
        }
        if (c.find("SandboxWeapons") != std::string::npos) {
            // No frame limit here: these may happen anywhere in the run.
            EXPECT_GE(r.first("explosion", "name", "Grenade"), 0);
            EXPECT_GE(r.first("explosion", "name", "Molotov"), 0);
            EXPECT_GE(r.first("boss", "state", "woken"), 0);
            ++claims;
        }
        if (c.find("--watch Enemy") != std::string::npos) {
            std::vector<std::string> walking;
            for (const json& e : r.events)
                if (e.value("state", "") == "WALK" && e.contains("name")) walking.push_back(e["name"]);
            // An enemy is listed once for every line that shows it walking. std::unique drops only
            // neighbouring repeats, hence the sort: Enemy2, Enemy1, Enemy2 ends as two names.
            std::sort(walking.begin(), walking.end());
            walking.erase(std::unique(walking.begin(), walking.end()), walking.end());
            EXPECT_EQ(walking.size(), 5u) << "five enemies walk up to the fighter";
            ++claims;
        }
        if (c.find("PunchEnemies") != std::string::npos) {
            EXPECT_GE(r.first("death", "name", "Enemy1"), 0) << "kills some";
            EXPECT_GE(r.first("death", "name", "Fighter1"), 0) << "then the rest beat the fighter down";
            ++claims;
        }
        if (c.find("--autoplay-level 1") != std::string::npos) {
            EXPECT_GE(r.first("screen", "name", "LevelComplete"), 0)
                << "the bot wins level 1 from the boot scene";
            ++claims;
        }
    }
    // Five pictures and four kinds of command make 9. A renamed picture or a dropped command
    // lowers the count, and a second command matching one of the checks raises it, so either calls
    // for an update here.
    EXPECT_EQ(claims, 9) << "each claim was checked";
}

// The every-screen command in a window, on a fresh data folder, writes its picture.
TEST_F(Readme, TheEveryScreenScreenshotWorksOnAFreshDataFolder) {
    fltest::VirtualDisplay display;
    if (!display.start()) GTEST_SKIP() << display.why();
    std::string command;
    for (const std::string& c : readmeCommands())
        if (c.find("EveryScreen.txt") != std::string::npos) command = c;
    ASSERT_FALSE(command.empty());
    std::vector<std::string> args;
    // The shot keeps its frame prefix but is written to the test's folder: "5:x.png" becomes "5:"
    // plus the path of levels.png. Without a colon the prefix is empty.
    for (const std::string& w : words(command))
        args.push_back(args.empty() ? std::string(FISTLINE_BINARY_DIR) + "/fistline"
                       : w.find(".png") != std::string::npos
                           ? w.substr(0, w.find(':') + 1) + (dir / "levels.png").string()
                           : w);
    args.insert(args.end(), {"--data-dir", (dir / "fresh").string()});
    // SDL's dummy audio driver lets the windowed run start on a machine with no sound device.
    auto r = fltest::runProgram(args, {{"DISPLAY", display.display()}, {"SDL_AUDIODRIVER", "dummy"}}, 300);
    // Exit status 3 is taken as a display that can't be used and skips the test; any other
    // non-zero status fails it.
    if (r.status == 3) GTEST_SKIP() << "no usable display: " << r.output;
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / "levels.png"));
}

} // namespace
