// A window on the simulated clock (--fixed-step, as the browser build's checks run) plays frame for
// frame what a headless run plays, and --controls tells where its buttons are.
#include "support/xvfb.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Keeps the matching lines in their printed order, so two runs can be compared as sequences; no
// match gives an empty vector.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    std::istringstream in(text);
    // rfind with position 0 can match only at the line's start, so a prefix further along a line
    // doesn't count.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    return out;
}

TEST(FixedStepWindow, PlaysTheHeadlessRunsEventsAndPrintsItsButtons) {
    fltest::VirtualDisplay display;
    if (!display.start(1280, 720)) GTEST_SKIP() << display.why();
    const std::string bin = std::string(FISTLINE_BINARY_DIR) + "/fistline";
    // The process id keeps concurrent test processes apart, and run adds a subdirectory per mode
    // so neither run reads data the other saved.
    const std::string dir = testing::TempDir() + "fistline-fixed-step-" + std::to_string(::getpid());
    // Scene, level, seed and frame count are the same for both runs; only the data directory and
    // extra differ.
    auto run = [&](const std::string& mode, std::vector<std::string> extra) {
        std::vector<std::string> args{
            bin,        "--scene", "Boot",     "--autoplay", "--autoplay-level", "1", "--seed", "1",
            "--frames", "400",     "--events", "--data-dir", dir + "/" + mode};
        args.insert(args.end(), extra.begin(), extra.end());
        return fltest::runProgram(args, {{"DISPLAY", display.display()}, {"SDL_AUDIODRIVER", "dummy"}});
    };
    const auto window = run("window", {"--fixed-step", "--controls"});
    // Must come before the check for 0, or a machine without a usable display would fail instead
    // of skip.
    if (window.status == 3) GTEST_SKIP() << "the game found no usable display: " << window.output;
    ASSERT_EQ(window.status, 0) << window.output;
    const auto headless = run("headless", {"--headless"});
    ASSERT_EQ(headless.status, 0) << headless.output;

    const auto events = linesStarting(window.output, "{\"frame\"");
    // Two empty lists would compare equal below, so at least 11 events are required first.
    ASSERT_GT(events.size(), 10u) << window.output;
    EXPECT_EQ(events, linesStarting(headless.output, "{\"frame\""));

    // The main menu's PLAY button, where the frame drew it (top-left origin, inside the window).
    bool play = false;
    // Each PlayLevels entry overwrites play, so the last one printed decides.
    for (const auto& line : linesStarting(window.output, "{\"controls\"")) {
        const auto c = nlohmann::json::parse(line)["controls"];
        for (const auto& b : c["buttons"]) {
            if (b["name"] != "PlayLevels") continue;
            const auto& r = b["rect"];
            // The rectangle is x, y, width, height, and touching the edge is allowed: on a
            // 1280-wide screen, x 1000 with width 280 passes, 281 doesn't.
            play = r[0].get<double>() >= 0 && r[1].get<double>() >= 0 && r[2].get<double>() > 0 &&
                   r[0].get<double>() + r[2].get<double>() <= c["screen"][0].get<double>() &&
                   r[1].get<double>() + r[3].get<double>() <= c["screen"][1].get<double>() &&
                   b["screen"] == "MainMenu" && b["labels"][0] == "PLAY";
        }
    }
    EXPECT_TRUE(play) << "no PLAY button among the printed controls";
}

} // namespace
