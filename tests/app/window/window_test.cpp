// The game in a real window under a virtual display: a screenshot of a frame, checked against
// where the engine's own model puts things (the notes written beside the screenshot).
#include "support/screenshot_pixels.h"
#include "support/xvfb.h"

#include "engine/content/png.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using fltest::Rgb;

// What the screenshot run plays and what the check looks for in its frame.
struct Scenario {
    std::string scene;
    std::string replay; // relative to the source root; empty for none
    long frames;
    std::vector<std::string> meshes; // by object name or tag: drawn in their own colour
    // Buttons that are not interactable, with their colour in content (as a usable one shows it).
    std::vector<std::pair<std::string, std::array<double, 3>>> dimmed;
};

// The playground with the fighter walking and jumping, and a still scene with a locked button.
const Scenario kScenarios[] = {
    {"Sandbox", "tests/fixtures/Replays/WalkAndJump.txt", 120, {"Floor", "Crate", "Head", "BackWall"}, {}},
    {"WindowCheck", "", 120, {"Floor", "Crate", "Fighter", "Ball"}, {{"LockedButton", {32, 128, 240}}}},
};

std::string binary() {
    // Another build of the game may be checked instead.
    if (const char* b = std::getenv("FISTLINE_BINARY")) return b;
    return std::string(FISTLINE_BINARY_DIR) + "/fistline";
}

// Goes up two levels, as from tests/fixtures to the root. The macro must have no trailing slash,
// since parent_path would then remove only the slash.
fs::path sourceRoot() { return fs::path(FISTLINE_FIXTURES_DIR).parent_path().parent_path(); }

Rgb at(const eng::RgbImage& img, int x, int y) { return fltest::pixelAt(img, x, y); }

Rgb mean3x3(const eng::RgbImage& img, int x, int y) {
    Rgb s{0, 0, 0};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            Rgb p = at(img, x + dx, y + dy);
            for (int k = 0; k < 3; ++k)
                s[k] += p[k] / 9;
        }
    return s;
}

using fltest::maxDiff;
using fltest::rgbOf;

// The share of each channel: a lit surface keeps it while light and shade change its brightness.
Rgb chroma(const Rgb& c) {
    // For example (200, 100, 100) and the darker (100, 50, 50) both give (0.5, 0.25, 0.25).
    double s = c[0] + c[1] + c[2];
    // Black has no shares to compute; equal thirds avoid a division by zero.
    if (s <= 0) return {1 / 3.0, 1 / 3.0, 1 / 3.0};
    return {c[0] / s, c[1] / s, c[2] / s};
}

std::string show(const Rgb& c) { return fmt::format("({:.0f}, {:.0f}, {:.0f})", c[0], c[1], c[2]); }

struct UiRect {
    std::string name;
    double x, y, w, h; // pixels, origin top left
    // The right and bottom edges are outside: with x = 0 and w = 10, pixels 0 to 9 are inside and
    // 10 is not.
    bool contains(double px, double py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

class WindowRun : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() {
        dir_ = fs::temp_directory_path() / ("fistline-window-" + std::to_string(getpid()));
        fs::create_directories(dir_);
        display_ = std::make_unique<fltest::VirtualDisplay>();
        // The reason is kept so that SetUp can skip each test with it.
        if (!display_->start(1280, 720)) skip_ = "no display: " + display_->why();
    }
    static void TearDownTestSuite() {
        display_.reset();
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
        runs_.clear();
    }
    static const Scenario& sc() { return kScenarios[GetParam()]; }
    fs::path shot() const { return dir_ / std::to_string(GetParam()) / "out.png"; }

    // Each scenario runs once, on first use.
    const fltest::ProgramRun& runOf() {
        auto it = runs_.find(GetParam());
        if (it != runs_.end()) return it->second;
        fs::create_directories(shot().parent_path());
        std::vector<std::string> args{binary(),
                                      "--extra-content",
                                      std::string(FISTLINE_FIXTURES_DIR) + "/TestScenes",
                                      "--scene",
                                      sc().scene,
                                      "--screenshot",
                                      shot().string(),
                                      "--frames",
                                      std::to_string(sc().frames),
                                      "--data-dir",
                                      (dir_ / "data").string(),
                                      "--trace"};
        if (!sc().replay.empty()) {
            args.push_back("--replay");
            args.push_back((sourceRoot() / sc().replay).string());
        }
        // Sanitizer builds check for leaks too: the system libraries' own are suppressed in the build.
        return runs_[GetParam()] =
                   fltest::runProgram(args, {{"DISPLAY", display_->display()}, {"SDL_AUDIODRIVER", "dummy"}});
    }

    // The order matters: the display must be up before the run, and the run must succeed before
    // its image and notes are read. The ui list is filled last, ready for underUi.
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        const auto& run = runOf();
        // Exit status 3 counts as a missing display and skips the test; other nonzero codes fail
        // it.
        if (run.status == 3) GTEST_SKIP() << "the game found no usable display: " << run.output;
        ASSERT_EQ(run.status, 0) << run.output;
        std::string err;
        ASSERT_TRUE(eng::readPng(shot(), img, &err)) << err;
        // The notes share the screenshot's name: out.png goes with out.json.
        std::ifstream in(fs::path(shot()).replace_extension(".json"));
        ASSERT_TRUE(in) << "no frame notes beside the screenshot";
        notes = nlohmann::json::parse(in);
        for (auto& u : notes["ui"]) {
            auto& r = u["rect"];
            ui.push_back({u["name"], r[0], r[1], r[2], r[3]});
        }
    }

    // A frame that looks wrong on one machine only: what the game said there tells why.
    void TearDown() override {
        auto it = runs_.find(GetParam());
        if (HasFailure() && it != runs_.end())
            std::cout << "the game's output:\n" << it->second.output.substr(0, 4000) << "\n";
    }

    // Tells whether a UI rectangle covers the point, in which case the pixel says nothing about
    // the scene behind it. An element can be left out by name.
    bool underUi(double x, double y, const std::string& except = {}) const {
        for (auto& u : ui)
            if (u.name != except && u.contains(x, y)) return true;
        return false;
    }

    static inline fs::path dir_;
    static inline std::unique_ptr<fltest::VirtualDisplay> display_;
    static inline std::map<int, fltest::ProgramRun> runs_;
    static inline std::string skip_;
    eng::RgbImage img;
    nlohmann::json notes;
    std::vector<UiRect> ui;
};

TEST_P(WindowRun, FrameIsTheRequestedOneAndNotBlank) {
    EXPECT_EQ(notes["frame"], sc().frames);
    EXPECT_EQ(img.width, notes["width"].get<int>());
    EXPECT_EQ(img.height, notes["height"].get<int>());
    EXPECT_EQ(img.width, 1280);
    EXPECT_EQ(img.height, 720);
    std::set<uint32_t> colours;
    double sum = 0, sum2 = 0;
    // Every third pixel in each direction is enough to judge variety and contrast.
    for (int y = 0; y < img.height; y += 3)
        for (int x = 0; x < img.width; x += 3) {
            const uint8_t* p = img.at(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            double l = 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
            sum += l;
            sum2 += l * l;
        }
    // Adding 2 rounds the division up to match the loops: 720 rows give 240 samples and 1280
    // columns give 427, so n is 102480.
    double n = double((img.height + 2) / 3) * ((img.width + 2) / 3);
    // Rounding can push the variance of a flat image slightly below zero, and the square root
    // would then give NaN.
    double sd = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
    // A frame of one flat colour would give a single colour and a deviation of 0.
    EXPECT_GT(colours.size(), 100u);
    EXPECT_GT(sd, 15.0);
}

TEST_P(WindowRun, ScreenshotIsCompressed) {
    // A stored (uncompressed) frame is 2.7 MB; a deflated one of these scenes is tens of kB.
    auto bytes = fs::file_size(shot());
    EXPECT_LT(bytes, img.pixels.size() / 10) << bytes << " bytes";
}

TEST_P(WindowRun, SkyFillsTheTopWhereNothingCoversIt) {
    ASSERT_TRUE(notes.contains("skyTop"));
    Rgb want = rgbOf(notes["skyTop"]);
    int checked = 0;
    // At a width of 1280 these are columns 38, 256, 640, 1024 and 1241, all in the row at y = 3.
    for (double fx : {0.03, 0.2, 0.5, 0.8, 0.97}) {
        int x = int(fx * img.width), y = 3;
        if (underUi(x, y)) continue;
        Rgb got = at(img, x, y);
        EXPECT_LE(maxDiff(got, want), 8) << "sky at " << x << ": " << show(got) << " for " << show(want);
        ++checked;
    }
    // Covered points are skipped, so this keeps the test from passing with hardly anything
    // compared.
    EXPECT_GE(checked, 2);
}

TEST_P(WindowRun, MeshesShowTheirColoursWhereTheCameraPutsThem) {
    Rgb sky = rgbOf(notes["skyTop"]);
    for (const std::string& want : sc().meshes) {
        const nlohmann::json* found = nullptr;
        for (auto& o : notes["objects"])
            if (o["name"] == want || o["tag"] == want) found = &o;
        ASSERT_TRUE(found) << want << " is not in the frame";
        double x = (*found)["pixel"][0], y = (*found)["pixel"][1];
        ASSERT_TRUE(x >= 0 && y >= 0 && x < img.width && y < img.height) << want << " is off screen";
        EXPECT_FALSE(underUi(x, y)) << want << " is covered by the UI; pick another object";
        Rgb got = mean3x3(img, int(x), int(y));
        Rgb albedo = rgbOf((*found)["albedo"]);
        EXPECT_GT(got[0] + got[1] + got[2], 30) << want << " is black at " << x << ", " << y;
        EXPECT_GT(maxDiff(got, sky), 30) << want << " shows the sky at " << x << ", " << y;
        EXPECT_LE(maxDiff(chroma(got), chroma(albedo)), 0.07)
            << want << " at " << int(x) << ", " << int(y) << " is " << show(got) << ", its colour "
            << show(albedo);
    }
}

TEST_P(WindowRun, ButtonsAreDrawnWhereTheirRectanglesSay) {
    int buttons = 0;
    for (auto& u : notes["ui"]) {
        std::set<std::string> types(u["components"].begin(), u["components"].end());
        if (!u.contains("color") || !(types.count("Button") || types.count("UIButton"))) continue;
        ++buttons;
        std::string name = u["name"];
        auto& r = u["rect"];
        double x0 = r[0], y0 = r[1], w = r[2], h = r[3];
        Rgb c = rgbOf(u["color"]);
        double a = u["color"][3];
        // Across each edge's middle: inside is the button's colour over what is just outside.
        // Inside is taken clear of the rounded art's shadow and rim.
        struct Edge {
            double ix, iy, ox, oy;
        };
        const double m = 16;
        const Edge edges[] = {{x0 + m, y0 + h / 2, x0 - 3, y0 + h / 2},
                              {x0 + w - m, y0 + h / 2, x0 + w + 3, y0 + h / 2},
                              {x0 + w / 2, y0 + m, x0 + w / 2, y0 - 3},
                              {x0 + w / 2, y0 + h - m, x0 + w / 2, y0 + h + 3}};
        int checked = 0;
        for (auto& e : edges) {
            if (e.ox < 0 || e.oy < 0 || e.ox >= img.width || e.oy >= img.height || underUi(e.ox, e.oy))
                continue;
            Rgb outside = at(img, int(e.ox), int(e.oy)), inside = at(img, int(e.ix), int(e.iy));
            Rgb want;
            for (int k = 0; k < 3; ++k)
                want[k] = outside[k] * (1 - a) + c[k] * a;
            EXPECT_LE(maxDiff(inside, want), 14)
                << name << " at " << e.ix << ", " << e.iy << ": " << show(inside) << " for " << show(want)
                << " over " << show(outside);
            ++checked;
        }
        EXPECT_GE(checked, 2) << name;
    }
    EXPECT_GT(buttons, 0);
}

TEST_P(WindowRun, ButtonsThatCannotBeUsedLookDimmed) {
    if (sc().dimmed.empty()) GTEST_SKIP() << sc().scene << " has no locked button";
    for (auto& [name, usable] : sc().dimmed) {
        const nlohmann::json* found = nullptr;
        for (auto& u : notes["ui"])
            if (u["name"] == name) found = &u;
        ASSERT_TRUE(found) << name;
        auto& r = (*found)["rect"];
        // Near a corner, away from the label.
        Rgb inside = at(img, int(r[0].get<double>() + 6), int(r[1].get<double>() + 6));
        // One channel must differ by more than 60 from the usable colour. For (32, 128, 240), a
        // blue below 180 is enough.
        EXPECT_GT(maxDiff(inside, usable), 60) << name << " looks usable: " << show(inside);
    }
}

// A new entry in kScenarios runs only when its index is added here. The scene name becomes the
// test's suffix, so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, WindowRun, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& i) { return kScenarios[i.param].scene; });

} // namespace
