// A portrait's fighter is read when it is chosen, not when the screen carrying it loads: a level
// carries the selection screen, and reading all fifteen fighters (rigs and models) at each load
// cost more than the rest of the level.
#include "support/world_fixture.h"

#include "engine/scene/template.h"
#include "game/ui/char_selection_portrait.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Fistline::UICharSelectionPortrait;

// The tests write a small content folder to disk, load screens from it and check when the fighter
// named by a portrait is really read. One screen names a good fighter, one a file that doesn't
// exist and one a file with an unknown key, so a missing file and a broken one can be told apart
// by the moment they fail. The folder must be complete before the world is set up on it, and it
// goes only after the world has been torn down.
void put(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// The path is pasted into the JSON unescaped, so it must hold no quotes or backslashes.
std::string screenNaming(const std::string& fighter) {
    return R"({"kind": "template", "name": "Screen", "components": [{"type": "UICharSelectionPortrait",
               "PlayerPrefab": {"asset": ")" +
           fighter + R"("}, "fighterName": "Ada"}]})";
}

class PortraitPrefab : public fltest::WorldTest {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's
        // folders. contentRoot() returns this path, so it is set before the base SetUp.
        dir = fs::temp_directory_path() / ("fl_portrait_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        put(dir / "Resources/Fighters/Ada.json", R"({"kind": "template", "name": "Ada"})");
        put(dir / "Resources/Fighters/Broken.json", R"({"kind": "template", "name": "Broken", "bogus": 1})");
        put(dir / "Resources/Screen.json", screenNaming("Fighters/Ada"));
        put(dir / "Resources/ScreenMissing.json", screenNaming("Fighters/Nobody"));
        put(dir / "Resources/ScreenBroken.json", screenNaming("Fighters/Broken"));
        WorldTest::SetUp();
    }
    void TearDown() override {
        WorldTest::TearDown();
        fs::remove_all(dir);
    }
    std::string contentRoot() const override { return dir.string(); }

    UICharSelectionPortrait* portraitOf(const char* screen) {
        auto tmpl = resources().load<eng::Template>(screen);
        if (!tmpl) return nullptr;
        // The component belongs to the new instance in the world, not to the template.
        return w().instantiate(*tmpl)->getComponent<UICharSelectionPortrait>();
    }
    fs::path dir;
};

TEST_F(PortraitPrefab, IsReadWhenAskedForAndIsTheSessionsCopy) {
    auto* p = portraitOf("Screen");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PlayerPrefab.path(), "Fighters/Ada");
    EXPECT_FALSE(p->PlayerPrefab.loaded()) << "read with the screen";
    auto chosen = p->PlayerPrefab.get(resources());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->name(), "Ada");
    // Compares the handles, not the contents: a second read of the same file would fail here.
    EXPECT_EQ(chosen, resources().load<eng::Template>("Fighters/Ada")) << "not the session's shared copy";
}

TEST_F(PortraitPrefab, AMissingFighterFailsTheScreenAsBefore) {
    EXPECT_FALSE(resources().load<eng::Template>("ScreenMissing"));
    EXPECT_GT(traces.count("missing resource \"Fighters/Nobody\""), 0) << traces.dump().substr(0, 3000);
}

TEST_F(PortraitPrefab, ABrokenFighterIsToldWhenAskedForAndGivesNothing) {
    auto* p = portraitOf("ScreenBroken");
    // The screen loads because the fighter's file exists; its bad key comes to light only in
    // get().
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->PlayerPrefab.get(resources()));
    EXPECT_GT(traces.count("bogus"), 0) << traces.dump().substr(0, 3000);
}

} // namespace
