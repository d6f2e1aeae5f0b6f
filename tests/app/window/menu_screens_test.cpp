// The menus in a real window: a screenshot of each screen, reached by clicks as a player would,
// and each of its named buttons drawn where its rectangle says, in its own colour.
#include "support/xvfb.h"

#include "engine/platform/png.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

struct Screen {
    const char* name;
    const char* scene;
    const char* replay; // lines of the replay
    long frames;
    std::vector<std::string> buttons;
};

const Screen kScreens[] = {
    {"MainMenu", "StartLoading", "", 5, {"PlayLevels", "PlayTournament", "Rate", "MoreGames", "Exit"}},
    {"Loading", "StartLoading", "1 click PlayLevels\n", 4, {}},
};

class MenuScreens : public ::testing::TestWithParam<Screen> {
protected:
    static void SetUpTestSuite() {
        display_ = std::make_unique<fltest::VirtualDisplay>();
        if (!display_->start(1280, 720)) skip_ = "no display: " + display_->why();
    }
    static void TearDownTestSuite() { display_.reset(); }

    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        dir = fs::temp_directory_path() / fmt::format("fistline-menus-{}-{}", getpid(), GetParam().name);
        fs::create_directories(dir);
        fs::path replay = dir / "screen.replay", shot = dir / "screen.png";
        std::ofstream(replay) << GetParam().replay;
        std::vector<std::string> args{std::string(FISTLINE_BINARY_DIR) + "/fistline",
                                      "--scene",
                                      GetParam().scene,
                                      "--screenshot",
                                      shot.string(),
                                      "--frames",
                                      std::to_string(GetParam().frames),
                                      "--data-dir",
                                      (dir / "data").string(),
                                      "--replay",
                                      replay.string()};
        auto run = fltest::runProgram(args, {{"DISPLAY", display_->display()}, {"SDL_AUDIODRIVER", "dummy"}});
        if (run.status == 3) GTEST_SKIP() << "the game found no usable display: " << run.output;
        ASSERT_EQ(run.status, 0) << run.output;
        std::string err;
        ASSERT_TRUE(eng::readPng(shot, img, &err)) << err;
        std::ifstream in(fs::path(shot).replace_extension(".json"));
        notes = nlohmann::json::parse(in);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    static inline std::unique_ptr<fltest::VirtualDisplay> display_;
    static inline std::string skip_;
    fs::path dir;
    eng::RgbImage img;
    nlohmann::json notes;
};

TEST_P(MenuScreens, NamedButtonsAreDrawnWhereTheirRectanglesSay) {
    for (const std::string& name : GetParam().buttons) {
        const nlohmann::json* entry = nullptr;
        for (auto& u : notes["ui"])
            if (u["name"] == name && u.contains("color")) entry = &u;
        ASSERT_NE(entry, nullptr) << name << " is not drawn";
        auto& r = (*entry)["rect"];
        auto& c = (*entry)["color"];
        // Inside the rectangle, away from its caption in the middle.
        int x = static_cast<int>(r[0].get<double>() + 6), y = static_cast<int>(r[1].get<double>() + 6);
        const uint8_t* p = img.at(x, y);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(p[k], c[k].get<double>() * 255, 14)
                << name << " at " << x << "," << y << " channel " << k;
        // Just outside it, the button's colour is gone.
        int ox = static_cast<int>(r[0].get<double>() - 4);
        if (ox >= 0) {
            const uint8_t* q = img.at(ox, y);
            double d = 0;
            for (int k = 0; k < 3; ++k)
                d = std::max(d, std::abs(q[k] - c[k].get<double>() * 255));
            EXPECT_GT(d, 20) << name << ": its colour spills left of its rectangle";
        }
    }
}

TEST_P(MenuScreens, ScreenIsNotBlank) {
    std::set<uint32_t> colours;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const uint8_t* p = img.at(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuScreens, ::testing::ValuesIn(kScreens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
