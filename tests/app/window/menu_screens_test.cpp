// Every screen in a real window, reached by clicks from the boot scene as a player would: one
// run of the game writes a screenshot of each (a second one the level-complete screen, which a
// replay cannot win its way to), and one test checks them all, so the slow window run happens
// once. Each screen's named elements are drawn where their rectangles say, in their own colour;
// what a screen must not show is absent; a full-screen advert covers the game.
// FISTLINE_KEEP_SCREENSHOTS=DIR keeps the pictures there.
#include "support/screenshot_pixels.h"
#include "support/xvfb.h"

#include "engine/content/png.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

enum class Pass { Flow, LevelComplete, EveryFighter };

struct Screen {
    const char* name;
    Pass run;
    long frame;
    std::vector<std::string> drawn;  // named elements drawn in their colour where their rectangle says
    std::vector<std::string> absent; // names not drawn at all
    bool advert = false;             // a full-screen advert covers the game
};

// Frames of tests/fixtures/Replays/EveryScreen.txt at 10 frames a second.
const Screen kScreens[] = {
    {"Boot", Pass::Flow, 10, {"Back"}, {"PlayLevels"}},
    {"Interstitial", Pass::Flow, 18, {}, {}, true},
    {"MainMenu",
     Pass::Flow,
     25,
     {"PlayLevels", "PlayTournament", "Rate", "MoreGames", "Exit"},
     {"LoadingScreen"}},
    {"Loading", Pass::Flow, 29, {"LoadingScreen", "Bar", "Indicator"}, {}},
    {"RateUs", Pass::Flow, 38, {"Yes", "No", "Box"}, {}},
    {"LevelSelection1",
     Pass::Flow,
     42,
     {"Back", "Level1", "Level3", "Level4", "Level14", "Arrow1"},
     {"Level15", "Arrow2"}},
    {"LevelSelection2", Pass::Flow, 46, {"Back", "Level15", "Level28", "Arrow2"}, {"Level1", "Arrow1"}},
    {"FighterSelection",
     Pass::Flow,
     58,
     {"Back", "ButtonWolve3", "ButtonWolve5", "Arrow1", "ContinueButton"},
     {"ButtonWolve2", "Wolve3", "BuyButton", "CoinError", "Panel2"}},
    {"FighterOffer", Pass::Flow, 62, {"BuyButton", "ButtonWolve3"}, {"ContinueButton", "CoinError"}},
    {"CoinError", Pass::Flow, 66, {"CoinError", "OK"}, {}},
    {"Fight",
     Pass::Flow,
     90,
     {"PauseButton", "PunchButton", "KickButton"},
     {"PausePanel", "CharacterSelection"}},
    {"Pause", Pass::Flow, 103, {"PausePanel", "Resume", "Menu"}, {}},
    {"GameOver", Pass::Flow, 285, {"ContinueButton", "MenuButton"}, {"NoVideo", "HUD"}},
    {"Rewarded", Pass::Flow, 297, {}, {}, true},
    {"TournamentSelection", Pass::Flow, 348, {"Back", "Stage1", "Stage2", "Stage3", "Stage10"}, {"Level1"}},
    {"LevelComplete", Pass::LevelComplete, 10, {"ContinueButton", "Wallet"}, {"HUD"}},
    // Frames of tests/fixtures/Replays/EveryFighter.txt: each page's five portraits, clear of the arrows.
    {"Fighters1", Pass::EveryFighter, 44, {"Arrow1", "ContinueButton"}, {"ButtonWolve2", "Arrow2", "Wolve6"}},
    {"Fighters2", Pass::EveryFighter, 50, {"Arrow2", "Arrow3"}, {"Fighter1", "Arrow1", "Wolve11"}},
    {"Fighters3", Pass::EveryFighter, 56, {"Arrow4"}, {"Wolve10", "Arrow3"}},
};

std::string binary() {
    if (const char* b = std::getenv("FISTLINE_BINARY")) return b;
    return std::string(FISTLINE_BINARY_DIR) + "/fistline";
}

using Rgb = std::array<double, 3>;

double maxDiff(const Rgb& a, const Rgb& b) {
    double d = 0;
    for (int k = 0; k < 3; ++k)
        d = std::max(d, std::abs(a[k] - b[k]));
    return d;
}

Rgb rgbOf(const json& c) {
    return {c[0].get<double>() * 255, c[1].get<double>() * 255, c[2].get<double>() * 255};
}

// One screenshot with its notes.
struct Shot {
    const Screen& screen;
    eng::RgbImage img;
    json notes;

    const json* element(const std::string& name) const {
        const json* found = nullptr;
        for (auto& u : notes["ui"])
            if (u["name"] == name && u.contains("color")) found = &u;
        return found;
    }
    std::string textOf(const std::string& path) const {
        for (auto& u : notes["ui"])
            if (u["path"].get<std::string>().ends_with(path) && u.contains("text")) return u["text"];
        return {};
    }
    Rgb pixel(double x, double y) const { return fltest::pixelAt(img, int(x), int(y)); }
    // Inside the left edge's middle, away from a caption in the middle and clear of the rounded
    // corners, shadow and rim.
    Rgb corner(const json& e) const {
        return pixel(e["rect"][0].get<double>() + 10,
                     e["rect"][1].get<double>() + e["rect"][3].get<double>() / 2);
    }
};

void checkDrawn(const Shot& s) {
    for (const std::string& name : s.screen.drawn) {
        const json* e = s.element(name);
        if (!e) {
            ADD_FAILURE() << name << " is not drawn";
            continue;
        }
        auto& r = (*e)["rect"];
        double x0 = r[0], y0 = r[1], w = r[2], h = r[3];
        EXPECT_TRUE(x0 >= -0.5 && y0 >= -0.5 && x0 + w <= s.img.width + 0.5 && y0 + h <= s.img.height + 0.5)
            << name << " leaves the screen: " << r.dump();
        Rgb inside = s.corner(*e);
        // An opaque element shows its own colour.
        if ((*e)["color"][3].get<double>() > 0.99) {
            EXPECT_LE(maxDiff(inside, rgbOf((*e)["color"])), 14)
                << name << " at " << x0 + 10 << "," << y0 + h / 2;
        }
        // Just outside its left (or top) edge, its colour is gone.
        if (x0 >= 4) {
            EXPECT_GT(maxDiff(s.pixel(x0 - 4, y0 + h / 2), inside), 12) << name << ": its colour spills left";
        } else if (y0 >= 4) {
            EXPECT_GT(maxDiff(s.pixel(x0 + w / 2, y0 - 4), inside), 12) << name << ": its colour spills up";
        }
    }
    for (const std::string& name : s.screen.absent)
        EXPECT_EQ(s.element(name), nullptr) << name << " is drawn";
    // No button lies over another (a button inside another one is part of it; one under a
    // pop-up's opaque box is hidden by it).
    std::vector<const json*> buttons;
    for (auto& u : s.notes["ui"]) {
        std::set<std::string> types(u["components"].begin(), u["components"].end());
        if (types.count("Button") && u.contains("color")) buttons.push_back(&u);
    }
    auto inside = [](const std::string& path, const std::string& of) { return path.starts_with(of + "/"); };
    auto onAPopUp = [&](const std::string& mine, const std::string& other) {
        for (auto& u : s.notes["ui"]) {
            std::string p = u["path"];
            if (inside(mine, p) && !inside(other, p) && u.contains("color") &&
                u["color"][3].get<double>() > 0.9)
                return true;
        }
        return false;
    };
    for (size_t i = 0; i < buttons.size(); ++i)
        for (size_t j = i + 1; j < buttons.size(); ++j) {
            const json &a = *buttons[i], &b = *buttons[j];
            std::string pa = a["path"], pb = b["path"];
            if (inside(pa, pb) || inside(pb, pa) || onAPopUp(pa, pb) || onAPopUp(pb, pa)) continue;
            auto& ra = a["rect"];
            auto& rb = b["rect"];
            double ox = std::min(ra[0].get<double>() + ra[2].get<double>(),
                                 rb[0].get<double>() + rb[2].get<double>()) -
                        std::max(ra[0].get<double>(), rb[0].get<double>());
            double oy = std::min(ra[1].get<double>() + ra[3].get<double>(),
                                 rb[1].get<double>() + rb[3].get<double>()) -
                        std::max(ra[1].get<double>(), rb[1].get<double>());
            EXPECT_FALSE(ox > 0.5 && oy > 0.5)
                << pa << " overlaps " << pb << ": " << ra.dump() << " and " << rb.dump();
        }
    std::set<uint32_t> colours;
    for (int y = 0; y < s.img.height; y += 4)
        for (int x = 0; x < s.img.width; x += 4) {
            const uint8_t* p = s.img.at(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 4u) << "a blank screen";
}

// The UI under a full-screen advert is still laid out, but none of its buttons shows through.
void checkCovered(const Shot& s) {
    int buttons = 0;
    for (auto& u : s.notes["ui"]) {
        std::set<std::string> types(u["components"].begin(), u["components"].end());
        if (!types.count("Button") || !u.contains("color")) continue;
        EXPECT_GT(maxDiff(s.corner(u), rgbOf(u["color"])), 30) << u["name"] << " shows through the advert";
        ++buttons;
    }
    EXPECT_GT(buttons, 0) << "nothing under the advert";
}

// What particular screens say.
void checkDetails(const Shot& s) {
    const std::string name = s.screen.name;
    if (name == "Boot") {
        // The banner preloaded at start sits at the bottom, full width.
        EXPECT_GT(maxDiff(s.pixel(s.img.width / 2, s.img.height - 5), s.pixel(s.img.width / 2, 5)), 10)
            << "no banner at the bottom";
        EXPECT_GT(maxDiff(s.pixel(5, s.img.height - 5), s.pixel(5, 5)), 10) << "the banner is not full width";
    } else if (name == "LevelSelection1" || name == "TournamentSelection") {
        // Open buttons in their colour, locked ones dimmed.
        bool levels = name == "LevelSelection1";
        const json *open = s.element(levels ? "Level3" : "Stage2"),
                   *locked = s.element(levels ? "Level4" : "Stage3");
        ASSERT_TRUE(open && locked);
        EXPECT_EQ((*open)["tint"], "normal");
        EXPECT_NE((*locked)["tint"], "normal");
        EXPECT_GT(maxDiff(s.corner(*open), s.corner(*locked)), 60) << "a locked button looks open";
        EXPECT_EQ(s.textOf(levels ? "LevelSelection/Coins/Amount" : "TournamentSelection/Coins/Amount"),
                  "600");
    } else if (name == "FighterSelection") {
        // The bought fighter's portrait in place of its lock; the free one's always.
        EXPECT_NE(s.element("Wolve2"), nullptr);
        EXPECT_NE(s.element("Fighter1"), nullptr);
    } else if (name == "Fight") {
        // The fighter picked on the selection screen: her name, and her portrait in her model's
        // colours, hair over face over shirt.
        EXPECT_EQ(s.textOf("PlayerHealthBar/Name"), "Mira");
        const json* p = s.element("Portrait");
        ASSERT_TRUE(p);
        double x = (*p)["rect"][0].get<double>() + (*p)["rect"][2].get<double>() / 2, y = (*p)["rect"][1],
               h = (*p)["rect"][3];
        EXPECT_LE(maxDiff(s.pixel(x, y + h * 0.05), Rgb{0xc0, 0x20, 0x20}), 14) << "hair";
        EXPECT_LE(maxDiff(s.pixel(x, y + h * 0.35), Rgb{0xe0, 0xb0, 0x90}), 14) << "face";
        EXPECT_LE(maxDiff(s.pixel(x, y + h * 0.9), Rgb{0xc0, 0x30, 0x60}), 14) << "shirt";
    } else if (name.starts_with("Fighters")) {
        // The page's five portraits, none under a page arrow.
        int page = name.back() - '0', portraits = 0;
        for (int n = page * 5 - 4; n <= page * 5; ++n) {
            const json* p = s.element(n == 1 ? "Fighter1" : fmt::format("Wolve{}", n));
            ASSERT_TRUE(p) << "fighter " << n << " is not drawn";
            ++portraits;
            auto& a = (*p)["rect"];
            for (const char* arrow : {"Arrow1", "Arrow2", "Arrow3", "Arrow4"}) {
                const json* e = s.element(arrow);
                if (!e) continue;
                auto& b = (*e)["rect"];
                bool apart = a[0].get<double>() + a[2].get<double>() <= b[0].get<double>() ||
                             b[0].get<double>() + b[2].get<double>() <= a[0].get<double>() ||
                             a[1].get<double>() + a[3].get<double>() <= b[1].get<double>() ||
                             b[1].get<double>() + b[3].get<double>() <= a[1].get<double>();
                EXPECT_TRUE(apart) << "fighter " << n << " under " << arrow << ": " << a.dump() << " and "
                                   << b.dump();
            }
        }
        EXPECT_EQ(portraits, 5);
    } else if (name == "FighterOffer") {
        EXPECT_EQ(s.textOf("BuyButton/Price"), "1500");
    } else if (name == "GameOver") {
        std::string count = s.textOf("GameOver/Count");
        ASSERT_EQ(count.size(), 1u) << count;
        EXPECT_TRUE(count[0] >= '0' && count[0] < '5') << "the countdown runs: " << count;
    } else if (name == "LevelComplete") {
        int enemies = std::stoi(s.textOf("Enemies/Value")), strikes = std::stoi(s.textOf("Strikes/Value"));
        EXPECT_EQ(std::stoi(s.textOf("EnemyCoins/Value")), enemies * 10);
        EXPECT_EQ(std::stoi(s.textOf("Total/Value")), strikes + 10 * enemies);
    }
}

class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              fmt::format("fistline-screens-{}-{}", getpid(),
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        if (!display.start(1280, 720)) GTEST_SKIP() << "no display: " << display.why();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path file(const Screen& s) const { return dir / (std::string(s.name) + ".png"); }

    // One run of the game writing every screen of the run; then each screen checked.
    void runAndCheck(Pass run) {
        fs::path data = dir / "data";
        // Progress that opens a few levels and stages, owns the second fighter, can pay for it
        // but not the third, and has played four fights.
        auto prep = fltest::runProgram({binary(), "--progress", "--data-dir", data.string(), "--set",
                                        "totalCoins=600", "--set", "TotalFightPlayed=4", "--set",
                                        "Wolve2=Wolve2", "--set", "newUnlock=3", "--set", "newTorniUnlock=2"},
                                       {});
        ASSERT_EQ(prep.status, 0) << prep.output;
        if (run == Pass::EveryFighter) {
            std::vector<std::string> own{binary(),      "--progress", "--data-dir",
                                         data.string(), "--set",      "TotalFightPlayed=0"};
            for (int n = 2; n <= 15; ++n)
                own.insert(own.end(), {"--set", fmt::format("Wolve{0}=Wolve{0}", n)});
            auto bought = fltest::runProgram(own, {});
            ASSERT_EQ(bought.status, 0) << bought.output;
        }
        std::vector<std::string> args{binary(), "--fps", "10", "--data-dir", data.string()};
        if (run == Pass::Flow)
            args.insert(args.end(), {"--ads", "duration=0.5", "--replay",
                                     std::string(FISTLINE_FIXTURES_DIR) + "/Replays/EveryScreen.txt"});
        else if (run == Pass::EveryFighter)
            args.insert(args.end(), {"--ads", "fill=never", "--replay",
                                     std::string(FISTLINE_FIXTURES_DIR) + "/Replays/EveryFighter.txt"});
        else
            args.insert(args.end(), {"--extra-content", std::string(FISTLINE_FIXTURES_DIR) + "/TestScenes",
                                     "--scene", "LevelCompleteCheck"});
        for (const Screen& s : kScreens)
            if (s.run == run) args.push_back(fmt::format("--screenshot-at={}:{}", s.frame, file(s).string()));
        auto r =
            fltest::runProgram(args, {{"DISPLAY", display.display()}, {"SDL_AUDIODRIVER", "dummy"}}, 900);
        if (r.status == 3) GTEST_SKIP() << "the game found no usable display: " << r.output;
        ASSERT_EQ(r.status, 0) << r.output;
        const char* keep = std::getenv("FISTLINE_KEEP_SCREENSHOTS");
        for (const Screen& s : kScreens) {
            if (s.run != run) continue;
            SCOPED_TRACE(s.name);
            Shot shot{s, {}, {}};
            std::string err;
            ASSERT_TRUE(eng::readPng(file(s), shot.img, &err)) << err;
            std::ifstream in(fs::path(file(s)).replace_extension(".json"));
            ASSERT_TRUE(in) << "no frame notes beside " << file(s);
            shot.notes = json::parse(in);
            EXPECT_EQ(shot.notes["frame"], s.frame);
            checkDrawn(shot);
            if (s.advert) checkCovered(shot);
            checkDetails(shot);
            if (keep) {
                std::error_code ec;
                fs::create_directories(keep, ec);
                fs::copy_file(file(s), fs::path(keep) / file(s).filename(),
                              fs::copy_options::overwrite_existing, ec);
            }
        }
    }

    fltest::VirtualDisplay display;
    fs::path dir;
};

TEST_F(MenuScreens, EveryScreenReachedByClicksFromTheBootSceneShowsItsElements) { runAndCheck(Pass::Flow); }

TEST_F(MenuScreens, LevelCompleteShowsTheBonusAndItsSum) { runAndCheck(Pass::LevelComplete); }

TEST_F(MenuScreens, EveryFighterPageShowsItsPortraitsClearOfTheArrows) { runAndCheck(Pass::EveryFighter); }

} // namespace
