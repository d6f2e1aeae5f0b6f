/*
 * Checks how a level begins, from the scene's set-up object to the fighter and scenery in place.
 * LevelInit creates the managers that are asked for, applies the settings, starts the music and
 * opens the first screen; PlayerSpawnPoint brings in the fighter and loads the content whose paths
 * LevelContent derives from the level's text. Both do their work as their object is activated, so
 * a test has to fill in GlobalGameData and the saved values first and can check the outcome
 * without stepping a frame. Results are read from the world, the key-value store and the logged
 * game events.
 */
#include "level_fixture.h"

#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/scene/template.h"
#include "engine/store/kvstore.h"
#include "game/core/game_events.h"
#include "game/core/global_game_data.h"
#include "game/input/input_manager.h"
#include "game/level/audio_player.h"
#include "game/level/camera_follow.h"
#include "game/level/level_content.h"
#include "game/level/level_init.h"
#include "game/level/player_spawn_point.h"
#include "game/ui/ui_manager.h"

#include <cmath>
#include <map>

namespace leveltest {
namespace {

using namespace Fistline;

// Base of the tests here that need a world. GlobalGameData is static and outlasts any one world,
// so it is reset on both sides of each test.
class Start : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        GlobalGameData::reset();
        events = GameEvents::log().subscribe([this](const std::string& kind, const GameEvents::Fields& f) {
            // Each event becomes one line, its kind followed by its fields as compact JSON. The
            // lines looked for must match to the character, the order of the fields included.
            log.push_back(kind + " " + f.dump());
        });
    }
    void TearDown() override {
        // The UI survives scene loads; it goes with the world.
        LevelTest::TearDown();
        // Comes after the world has gone, so a value written while it goes does not reach the next
        // test.
        GlobalGameData::reset();
    }
    // Builds a LevelInit whose fields are set by the callback while its object is still inactive.
    // Activation then runs its start-up work with those values; set any later, they would miss it.
    LevelInit* levelInit(std::function<void(LevelInit&)> set) {
        auto* o = w().createObject("LevelInit");
        o->setActive(false);
        auto* l = o->addComponent<LevelInit>();
        set(*l);
        o->setActive(true);
        return l;
    }
    template <class T> int count() { return static_cast<int>(w().findObjectsOfType<T>().size()); }
    UIManager* ui() { return w().findObjectOfType<UIManager>(); }
    // Needs a UIManager in the world. A screen missing from UIMenus counts as not shown, just like
    // a hidden one, so a misspelt name passes a check for false.
    bool shown(const char* screen) {
        auto* ui = this->ui();
        for (auto& s : ui->UIMenus)
            if (s.UI_Name == screen) return s.UI_Gameobject->activeSelf();
        return false;
    }
    bool logged(const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

    // Grows for the length of the test: fresh() does not empty it, so a line found may stem from
    // an earlier case.
    std::vector<std::string> log;
    eng::Subscription events;
};

TEST_F(Start, CreatesTheManagersTheSceneLacksAndAppliesTheSettings) {
    struct Case {
        const char* what;
        bool audio, input, ui, camera;
        std::string currentUI;
        bool sceneHasAudio;
        int audioPlayers, inputManagers, uiManagers, cameras;
    } cases[] = {
        {"everything asked for", true, true, true, true, "UIDead", false, 1, 1, 1, 1},
        {"nothing asked for", false, false, false, false, "UIDead", false, 0, 0, 0, 0},
        {"another UI name", true, true, true, true, "UIMenu", false, 1, 1, 0, 1},
        {"an audio player already there", true, false, false, false, "", true, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fresh();
        // Has to exist before LevelInit wakes, which then finds it and creates none: the count
        // stays at 1 and createdAudioPlayer() is null.
        if (c.sceneHasAudio) w().createObject("Own")->addComponent<AudioPlayer>();
        LevelInit* l = levelInit([&](LevelInit& l) {
            l.createAudioPlayer = c.audio;
            l.createInputManager = c.input;
            l.createUI = c.ui;
            l.createGameCamera = c.camera;
            l.currentUI = c.currentUI;
        });
        EXPECT_EQ(count<AudioPlayer>(), c.audioPlayers);
        EXPECT_EQ(count<InputManager>(), c.inputManagers);
        // The UI depends on the name as well as on the flag: with createUI set and currentUI at
        // "UIMenu" none is created, while the other managers still are.
        EXPECT_EQ(count<UIManager>(), c.uiManagers);
        EXPECT_EQ(count<CameraFollow>(), c.cameras);
        EXPECT_EQ(l->createdAudioPlayer() != nullptr, c.audio && !c.sceneHasAudio);
        // The settings apply in every case, even when no manager is asked for.
        EXPECT_FLOAT_EQ(w().time().timeScale, 0.9f) << "the settings' time scale";
        EXPECT_EQ(w().time().targetFrameRate, 30);
    }
}

TEST_F(Start, MusicOneSecondLaterOnlyFromItsOwnAudioPlayer) {
    levelInit([](LevelInit& l) { l.createAudioPlayer = true; });
    seconds(0.95); // at the settings' time scale of 0.9: 0.855 s of game time
    EXPECT_EQ(w().findByName("Music"), nullptr);
    // Now 69 frames or 1.15 s of real time have passed, 1.035 s at a scale of 0.9, so the second
    // is over by either clock.
    seconds(0.2);
    ASSERT_NE(w().findByName("Music"), nullptr);
    EXPECT_TRUE(w().findObjectOfType<AudioPlayer>()->musicSource()->isPlaying());

    fresh();
    w().createObject("Own")->addComponent<AudioPlayer>();
    levelInit([](LevelInit& l) { l.createAudioPlayer = true; });
    // Well past the one second the music waits, so its absence is not a matter of timing.
    seconds(2);
    EXPECT_EQ(w().findByName("Music"), nullptr) << "the scene's own player is not its to start";

    fresh();
    levelInit([](LevelInit& l) {
        l.createAudioPlayer = true;
        l.playMusic = false;
    });
    seconds(2);
    EXPECT_EQ(w().findByName("Music"), nullptr);
}

TEST_F(Start, TheFirstScreen) {
    struct Case {
        const char* asked;
        bool tournament;
        const char* opened;
    } cases[] = {{"LevelSelection", false, "LevelSelection"},
                 {"LevelSelection", true, "TournamentSelection"},
                 {"TournamentSelection", false, "TournamentSelection"},
                 {"HUD", true, "HUD"}};
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.asked << (c.tournament ? " in tournament mode" : ""));
        fresh();
        // Set for each case and before levelInit, which chooses the screen as it wakes. Tournament
        // mode swaps LevelSelection for TournamentSelection and leaves other names, such as HUD,
        // alone.
        GlobalGameData::Tournament = c.tournament;
        levelInit([&](LevelInit& l) {
            l.createUI = true;
            l.currentUI = "UIDead";
            l.showMenuAtStart = c.asked;
        });
        // Looks at all three screens, so a second one left open beside the right one fails too.
        for (const char* s : {"LevelSelection", "TournamentSelection", "HUD"})
            EXPECT_EQ(shown(s), std::string(s) == c.opened) << s;
    }
}

// Called by content, it opens the screen by its name as it stands: no tournament substitution.
TEST_F(Start, ShowMenuAtStartOpensTheScreenAsNamed) {
    // With the mode on, a substitution made in this call would open TournamentSelection instead.
    GlobalGameData::Tournament = true;
    LevelInit* l = levelInit([&](LevelInit& l) {
        l.createUI = true;
        l.currentUI = "UIDead";
    });
    EXPECT_FALSE(shown("LevelSelection")) << "nothing to open at start";
    // The start-up is over by now, so setting the name opens nothing by itself; the call below
    // reads it.
    l->showMenuAtStart = "LevelSelection";
    l->ShowMenuAtStart();
    EXPECT_TRUE(shown("LevelSelection"));
    EXPECT_FALSE(shown("TournamentSelection"));
}

class StartWithoutSettings : public Start {
protected:
    // This folder has no GameSettings, which the logged load with found false confirms.
    std::string contentRoot() const override { return fltest::fixturesDir(); }
};

TEST_F(StartWithoutSettings, TimeIsLeftAsItIs) {
    // 0.2 is neither the usual 1 nor the level settings' 0.9, so a default written in place of the
    // missing settings would show.
    w().time().timeScale = 0.2f; // a slow motion the last scene left behind
    levelInit([](LevelInit&) {});
    EXPECT_FLOAT_EQ(w().time().timeScale, 0.2f);
    EXPECT_TRUE(logged("load {\"path\":\"GameSettings\",\"found\":false}"));
}

// The level's content paths, written out for every level and stage from the tables.
TEST(LevelContentPaths, EveryLevelAndStage) {
    // Each row gives the environment and the sky, blank where the level sets none. Scenery is
    // shared between levels and a sky may still differ: 7 and 15 both use Environment7, one with
    // darkcity and one with forgottencity.
    const std::map<int, std::pair<std::string, std::string>> ordinary = {
        {1, {"Environment1", "NS_5_5"}},
        {2, {"Environment2", "DawnDusk Skybox"}},
        {3, {"Environment3", "Sunny1 Skybox"}},
        {4, {"Environment4", "Sunny1 Skybox"}},
        {5, {"Environment5", ""}},
        {6, {"Environment6", ""}},
        {7, {"Environment7", "darkcity"}},
        {8, {"Environment8", ""}},
        {9, {"Environment9", ""}},
        {10, {"Environment10", "NS_5_5"}},
        {11, {"Environment11", ""}},
        {12, {"Environment2", "DawnDusk Skybox"}},
        {13, {"Environment13", ""}},
        {14, {"Environment14", ""}},
        {15, {"Environment7", "forgottencity"}},
        {16, {"Environment16", "NS_5_5"}},
        {17, {"Environment8", ""}},
        {18, {"Environment5", "NS_5_5"}},
        {19, {"Environment19", ""}},
        {20, {"Environment11", ""}},
        {21, {"Environment21", "NS_5_5"}},
        {22, {"Environment6", ""}},
        {23, {"Environment3", "Sunny1 Skybox"}},
        {24, {"Environment24", "forgottencity"}},
        {25, {"Environment25", "NS_5_5"}},
        {26, {"Environment13", ""}},
        {27, {"Environment27", "NS_5_5"}},
        {28, {"Environment8", ""}},
    };
    for (auto& [n, row] : ordinary) {
        SCOPED_TRACE(testing::Message() << "level " << n);
        std::string l = std::to_string(n);
        LevelContent c = LevelContent::forLevel(l, false);
        // Waves, items and colliders follow the level's own number, even where the environment is
        // borrowed: level 12 has Waves/Wave12 beside Environment2.
        EXPECT_EQ(c.waves, "Waves/Wave" + l);
        EXPECT_EQ(c.items, "Items/Items" + l);
        EXPECT_EQ(c.colliders, "Colliders/LevelColliders" + l);
        ASSERT_TRUE(c.environment);
        // The folder's spelling is part of the path; changed here or in the code alone, it no
        // longer matches.
        EXPECT_EQ(c.environment->path, "Envrionments/" + row.first);
        EXPECT_EQ(c.environment->position, eng::Vec3(0, 0, 0));
        EXPECT_FALSE(c.environment->rotation);
        EXPECT_EQ(c.sky.value_or(""), row.second);
    }

    // Each row gives the whole environment path and the colliders. For stages the colliders come
    // from the table and need not bear the stage's number: stage 3 uses LevelColliders2 and stage
    // 8 LevelColliders5. Stage 11 has no environment at all.
    const std::map<int, std::pair<std::string, std::string>> stages = {
        {1, {"MyEnvrionments/Game", "Colliders/LevelColliders1"}},
        {2, {"MyEnvrionments/Game", "Colliders/LevelColliders1"}},
        {3, {"Envrionments/Environment8", "Colliders/LevelColliders2"}},
        {4, {"Envrionments/Environment8", "Colliders/LevelColliders2"}},
        {5, {"Envrionments/Environment11", "Colliders/LevelColliders5"}},
        {6, {"Envrionments/Environment10", "Colliders/LevelColliders3"}},
        {7, {"Envrionments/Environment9", "Colliders/LevelColliders4"}},
        {8, {"Envrionments/Environment11", "Colliders/LevelColliders5"}},
        {9, {"Envrionments/Environment10", "Colliders/LevelColliders3"}},
        {10, {"Envrionments/Environment9", "Colliders/LevelColliders4"}},
        {11, {"", "Colliders/LevelColliders11"}},
    };
    for (auto& [n, row] : stages) {
        SCOPED_TRACE(testing::Message() << "stage " << n);
        std::string l = std::to_string(n);
        LevelContent c = LevelContent::forLevel(l, true);
        EXPECT_EQ(c.waves, "Tournament/Tourni" + l);
        EXPECT_EQ(c.items, "Items/Items" + l);
        EXPECT_EQ(c.colliders, row.second);
        EXPECT_FALSE(c.sky) << "stages keep the scene's sky";
        EXPECT_EQ(c.environment ? c.environment->path : "", row.first);
        // Stages 1 and 2 share the one arena that carries its own position, turn and scale. The
        // others must leave the rotation unset, so that the template's own one stays.
        if (n <= 2) {
            ASSERT_TRUE(c.environment->rotation && c.environment->scale);
            EXPECT_EQ(c.environment->position, eng::Vec3(3, 0, -0.72f));
            eng::Vec3 fw = *c.environment->rotation * eng::Vec3(0, 0, 1);
            EXPECT_NEAR(fw.z, -1, 1e-5) << "half a turn about the vertical";
            EXPECT_EQ(*c.environment->scale, eng::Vec3(0.2f));
        } else if (c.environment) {
            EXPECT_FALSE(c.environment->rotation);
        }
    }

    // Rows are matched by text, not by number, so "07" is not level 7. The paths are then built
    // from the text as it stands; in tournament mode there is no such fallback for the
    // environment, which stays empty.
    LevelContent c = LevelContent::forLevel("07", false);
    EXPECT_EQ(c.waves, "Waves/Wave07");
    EXPECT_EQ(c.environment->path, "Envrionments/Environment07") << "no row matches";
    EXPECT_FALSE(c.sky) << "and no sky either, though 7 has one";
    c = LevelContent::forLevel("07", true);
    EXPECT_EQ(c.waves, "Tournament/Tourni07");
    EXPECT_FALSE(c.environment);
    EXPECT_EQ(c.colliders, "Colliders/LevelColliders07");
}

class Spawn : public Start {
protected:
    // Builds a spawn point at (2, 0, 1) with the offsets (-1, 0, 0), (-2, 0, 0) and (-3, 0, 0) for
    // levels 1 to 3. Activation spawns the fighter and loads the level at once, so CurrentLevel,
    // Tournament and Player1Prefab must be set before the call.
    PlayerSpawnPoint* spawnPoint(bool withDefault = true) {
        auto* o = w().createObject("PlayerSpawnPoint");
        o->transform().setPosition({2, 0, 1});
        o->setActive(false);
        auto* s = o->addComponent<PlayerSpawnPoint>();
        if (withDefault) s->defaultPlayerTemplate = resources().load<eng::Template>("Fighter");
        for (int i = 1; i <= 3; ++i)
            s->spawnPostion.push_back({-static_cast<float>(i), 0, 0});
        o->setActive(true);
        return s;
    }
    // Looks at top-level objects and not at their children; null if none has the name.
    eng::SceneObject* root(const char* name) {
        for (auto* r : w().roots())
            if (r->name == name) return r;
        return nullptr;
    }
};

TEST_F(Spawn, LevelOneComesWithItsFighterContentSkyAndCount) {
    // Values other than the defaults, so the checks at the end see a real change: the count goes
    // from 4 to 5 and the suspended mark from 1 to 0.
    kv().setInt("TotalFightPlayed", 4);
    kv().setInt("issuspended", 1);
    GlobalGameData::CurrentLevel = "1";
    spawnPoint();
    eng::SceneObject* hero = w().findWithTag("Player");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, "Hero");
    EXPECT_EQ(hero->transform().position(), eng::Vec3(1, 0, 1)) << "own position + spawnPostion[0]";
    ASSERT_NE(root("Wave1"), nullptr);
    // The wave has a place and a turn of its own, its forward pointing along +x, while items,
    // environment and colliders stand at the origin.
    EXPECT_EQ(root("Wave1")->transform().position(), eng::Vec3(3.49f, 0, -1.31f));
    EXPECT_NEAR((root("Wave1")->transform().rotation() * eng::Vec3(0, 0, 1)).x, 1, 1e-5)
        << "the template's own rotation";
    for (const char* n : {"Items1", "Environment1", "LevelColliders1"}) {
        ASSERT_NE(root(n), nullptr) << n;
        EXPECT_EQ(root(n)->transform().position(), eng::Vec3(0, 0, 0)) << n;
    }
    auto sky = eng::RenderSettings::of(w()).sky();
    ASSERT_NE(sky, nullptr);
    // Compares the objects themselves, which works because a path that is already loaded yields
    // the same material again.
    EXPECT_EQ(sky, resources().load<eng::Material>("NS_5_5"));
    EXPECT_EQ(kv().getInt("TotalFightPlayed", 0), 5);
    EXPECT_EQ(kv().getInt("issuspended", 1), 0);
    EXPECT_TRUE(logged("sky {\"name\":\"NS_5_5\"}"));
    EXPECT_TRUE(logged("load {\"path\":\"Waves/Wave1\",\"found\":true}"));
}

TEST_F(Spawn, TheChosenFighterWinsOverTheDefault) {
    GlobalGameData::CurrentLevel = "2";
    // The spawn point still gets its default fighter, so both are on offer and the chosen one must
    // win.
    GlobalGameData::Player1Prefab = resources().load<eng::Template>("Other");
    spawnPoint();
    eng::SceneObject* hero = w().findWithTag("Player");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->name, "Chosen");
    // Level 2 takes the second offset: 2 - 2 = 0 in x.
    EXPECT_EQ(hero->transform().position(), eng::Vec3(0, 0, 1));
    EXPECT_NE(root("Environment2"), nullptr);
    // The test content has no Wave2. The gap is logged and traced, and the environment and the sky
    // are loaded all the same.
    EXPECT_TRUE(logged("load {\"path\":\"Waves/Wave2\",\"found\":false}")) << "missing content is traced";
    EXPECT_TRUE(traces.contains("template \"Waves/Wave2\" not found"));
    EXPECT_TRUE(logged("load {\"path\":\"DawnDusk Skybox\",\"found\":true}"));
}

TEST_F(Spawn, LevelTwelveSharesLevelTwosSceneryWithItsOwnWavesItemsAndColliders) {
    GlobalGameData::CurrentLevel = "12";
    spawnPoint();
    for (const char* n : {"Wave12", "Items12", "Environment2", "LevelColliders12"})
        EXPECT_NE(root(n), nullptr) << n;
    EXPECT_EQ(eng::RenderSettings::of(w()).sky(), resources().load<eng::Material>("DawnDusk Skybox"));
}

TEST_F(Spawn, TournamentStageOneGetsTheArenaTurnedAndScaled) {
    GlobalGameData::CurrentLevel = "1";
    GlobalGameData::Tournament = true;
    // Taken before the spawn, since a stage must leave the scene's sky as it was.
    auto before = eng::RenderSettings::of(w()).sky();
    spawnPoint();
    eng::SceneObject* arena = root("Game");
    // Without the tournament flag the same "1" would bring Environment1 and Wave1.
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->transform().position(), eng::Vec3(3, 0, -0.72f));
    EXPECT_NEAR((arena->transform().rotation() * eng::Vec3(0, 0, 1)).z, -1, 1e-5);
    EXPECT_EQ(arena->transform().localScale(), eng::Vec3(0.2f));
    EXPECT_NE(root("Tourni1"), nullptr);
    EXPECT_NE(root("LevelColliders1"), nullptr);
    EXPECT_EQ(eng::RenderSettings::of(w()).sky(), before);
}

// The offset used is the one at the level's number less one. "0" and "-1" fall before the list,
// "4" and "07" behind its three entries, and "abc", "2x" and the blank text are not numbers; all
// of these leave the fighter on the spawn point itself. "3" is the one valid case: 2 - 3 = -1.
// Reading just the 2 of "2x" would give x = 0 instead.
TEST_F(Spawn, SpawnOffsetsOutsideTheListAreZero) {
    struct Case {
        const char* level;
        eng::Vec3 at;
    } cases[] = {{"0", {2, 0, 1}},  {"4", {2, 0, 1}},  {"abc", {2, 0, 1}}, {"", {2, 0, 1}},
                 {"-1", {2, 0, 1}}, {"3", {-1, 0, 1}}, {"07", {2, 0, 1}},  {"2x", {2, 0, 1}}};
    for (auto c : cases) {
        SCOPED_TRACE(c.level);
        fresh();
        // Set after fresh() and before spawnPoint(), which reads it while the object is activated.
        GlobalGameData::CurrentLevel = c.level;
        spawnPoint();
        eng::SceneObject* hero = w().findWithTag("Player");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(hero->transform().position(), c.at);
    }
    fresh();
    GlobalGameData::CurrentLevel = "07";
    spawnPoint();
    EXPECT_NE(root("Items07"), nullptr) << "paths keep the text as stored";
    EXPECT_TRUE(logged("load {\"path\":\"Waves/Wave07\",\"found\":false}"));
}

TEST_F(Spawn, WithoutAnyFighterNothingLoads) {
    GlobalGameData::CurrentLevel = "1";
    // No fighter is chosen either, as SetUp reset GlobalGameData. The spawn point gives up before
    // it loads content or counts the fight, so the count stays at 0.
    spawnPoint(false);
    EXPECT_TRUE(traces.contains("default player template"));
    EXPECT_EQ(w().findWithTag("Player"), nullptr);
    EXPECT_EQ(root("Wave1"), nullptr);
    EXPECT_EQ(kv().getInt("TotalFightPlayed", 0), 0);
}

} // namespace
} // namespace leveltest

namespace leveltest {
namespace {

TEST_F(Start, ScreensLeftOpenAreHiddenBeforeTheNextSceneComes) {
    levelInit([](LevelInit& l) {
        l.createUI = true;
        l.currentUI = "UIDead";
        l.showMenuAtStart = "LevelSelection";
    });
    ASSERT_TRUE(shown("LevelSelection"));
    ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow("Quiet"));
    EXPECT_EQ(count<UIManager>(), 1) << "the UI survived";
    EXPECT_FALSE(shown("LevelSelection")) << "no menu takes the next scene's touches";
    // Opened again by hand, so that the second load has a screen to hide as well.
    ui()->ShowMenu("LevelSelection", false);
    ASSERT_TRUE(eng::SceneManager::of(w()).loadSceneNow("Fight"));
    EXPECT_FALSE(shown("LevelSelection"));
    // This also fixes the order: if the old screens were hidden after the new scene had started,
    // its HUD would be closed with them.
    EXPECT_TRUE(shown("HUD")) << "the new scene's own first screen";
}

} // namespace
} // namespace leveltest
