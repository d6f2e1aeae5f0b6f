// The replay reader's limits and orderings, and the --check rules, each on its own: what a
// whole-level run would only notice as "something changed".
#include "app/invariants.h"
#include "app/replay.h"
#include "support/world_fixture.h"

#include "engine/content/scene_manager.h"
#include "engine/store/kvstore.h"
#include "game/core/health_system.h"
#include "game/enemies/enemy_manager.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using app::Replay;

// Tests the replay reader, the recorder and the invariant rules inside the test process, without
// starting the game. The reader tests go through this helper, which parses text under the name R
// and returns the error, so an empty string means the text was accepted. A test that needs the
// session, end frame or event count passes its own Replay. The recording test steps a fixture
// world, writes a file and loads it again, while the Check tests start from an accepted state,
// break one rule and look for the message that names it.
std::string parse(const std::string& text, Replay* out = nullptr) {
    Replay local;
    Replay& r = out ? *out : local;
    std::istringstream in(text);
    return r.parse(in, "R");
}

TEST(ReplayReader, LinesUpToTheLimitAreReadAndOneByteMoreIsRefused) {
    // The "#" makes up the last byte of the limit: 1 + 4095 = 4096. As a comment, the line gives
    // the parser nothing but its length to object to.
    const std::string atLimit = "#" + std::string(Replay::kMaxLineBytes - 1, 'x');
    EXPECT_EQ(parse("0 press PUNCH\n" + atLimit + "\n1 release PUNCH\n"), "");
    // The line break is not counted: 4096 bytes plus a newline pass above, 4097 bytes fail here.
    EXPECT_EQ(parse(atLimit + "x\n"), "--replay R:1: the line is longer than 4096 bytes");
    EXPECT_EQ(parse("0 press PUNCH\n" + atLimit), "") << "a last line without its newline";
}

TEST(ReplayReader, AFileUpToTheLimitIsReadAndOneByteMoreIsRefused) {
    // Each line is far below the line limit, so only the file limit can refuse the text: 16384
    // lines of 1024 bytes make exactly 16777216.
    const std::string line = "#" + std::string(1022, 'x') + "\n"; // 1 KiB
    std::string file;
    for (size_t i = 0; i < Replay::kMaxFileBytes / line.size(); ++i)
        file += line;
    ASSERT_EQ(file.size(), Replay::kMaxFileBytes);
    EXPECT_EQ(parse(file), "");
    std::string err = parse(file + "#");
    EXPECT_NE(err.find("the file is larger than 16777216 bytes"), std::string::npos) << err;
}

TEST(ReplayReader, FramesMayRepeatButNeverGoBackwards) {
    Replay r;
    EXPECT_EQ(parse("0 press PUNCH\n5 release PUNCH\n5 press KICK\n9 release KICK\n", &r), "");
    EXPECT_EQ(r.eventsLeft(), 4u);
    // Comments and blank lines count in the reported number: frame 9 stands on the fourth line,
    // though it is only the second event.
    EXPECT_EQ(parse("# a comment\n\n10 press PUNCH\n9 release PUNCH\n"),
              "--replay R:4: frame 9 comes after frame 10: frames never go backwards");
}

TEST(ReplayReader, SessionAndProgressComeBeforeTheFramesAndAreKept) {
    Replay r;
    EXPECT_EQ(parse("session scene Sandbox\nsession seed 12\nsession fps 30\nprogress int totalCoins 120\n"
                    "progress text Wolve3 \"Wolve3\"\n0 end\n",
                    &r),
              "");
    EXPECT_EQ(r.session().scene, "Sandbox");
    EXPECT_EQ(r.session().seed, 12u);
    EXPECT_EQ(r.session().fps, 30);
    ASSERT_TRUE(r.session().hasProgress);
    EXPECT_EQ(std::get<int>(r.session().progress.at("totalCoins")), 120);
    EXPECT_EQ(std::get<std::string>(r.session().progress.at("Wolve3")), "Wolve3");
    EXPECT_EQ(r.endFrame(), 0);
    // One frame line is enough to close the header, even when the late line is well formed.
    EXPECT_EQ(parse("0 press PUNCH\nsession seed 3\n"),
              "--replay R:2: \"session\" lines come before the frames");
    EXPECT_EQ(parse("0 press PUNCH\nprogress int totalCoins 3\n"),
              "--replay R:2: \"progress\" lines come before the frames");
}

TEST(ReplayReader, TheEarliestEndWins) {
    Replay r;
    // An end does not stop the reading: the press on its own frame and the later end are still
    // accepted, and the smaller of 3 and 7 is kept.
    EXPECT_EQ(parse("3 end\n3 press PUNCH\n7 end\n", &r), "");
    EXPECT_EQ(r.endFrame(), 3);
}

// A recording says what it takes to play the session again, and the reader reads it back as said.
class Recording : public fltest::WorldTest {};

TEST_F(Recording, WhatIsWrittenReadsBackAsTheSession) {
    namespace fs = std::filesystem;
    fs::path file = fs::temp_directory_path() / ("fistline-record-" + std::to_string(::getpid()) + ".txt");
    eng::KeyValueStore& kv = eng::KeyValueStore::of(w());
    kv.setInt("totalCoins", 120);
    kv.setString("Wolve3", "Wol\"ve\n3"); // a quote and a line break survive as JSON text
    app::ReplaySession session;
    session.scene = "Sandbox";
    session.seed = 5;
    session.fps = 30;
    session.ads = "fill=never";
    app::ReplayRecorder rec;
    ASSERT_EQ(rec.open(file.string(), session, kv), "");
    // The input is injected before the step and the frame is recorded after it, with the same
    // duration the world was stepped by. That puts the key press on frame 0 and its release on
    // frame 2.
    auto& in = w().system<eng::Input>();
    in.injectKeyDown(eng::Key::Z);
    w().step(1.0 / 30);
    rec.frame(w(), 0, 1.0 / 30);
    // At 30 fps a frame lasts about 0.033 s, so 0.05 needs a dt line and the other two frames need
    // none.
    w().step(0.05);
    rec.frame(w(), 1, 0.05); // a long frame
    in.injectKeyUp(eng::Key::Z);
    w().step(1.0 / 30);
    rec.frame(w(), 2, 1.0 / 30);
    rec.close();

    std::ifstream written(file);
    std::string text((std::istreambuf_iterator<char>(written)), {});
    std::vector<std::string> frames;
    std::istringstream lines(text);
    // Header lines start with a word and drop out here, as does the screen line, which is only
    // counted further down. The cast is needed because isdigit is undefined for negative char
    // values.
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])) &&
            line.find(" screen ") == std::string::npos)
            frames.push_back(line);
    EXPECT_EQ(frames, (std::vector<std::string>{"0 key down Z", "1 dt 0.05", "2 key up Z", "3 end"}))
        << "only the frame that was not 1/fps long has its duration; it ends before the frame after the last";

    Replay r;
    ASSERT_EQ(r.load(file.string()), "");
    fs::remove(file);
    EXPECT_EQ(r.session().scene, "Sandbox");
    EXPECT_EQ(r.session().seed, 5u);
    EXPECT_EQ(r.session().fps, 30);
    EXPECT_EQ(r.session().ads, "fill=never");
    EXPECT_EQ(std::get<int>(r.session().progress.at("totalCoins")), 120);
    EXPECT_EQ(std::get<std::string>(r.session().progress.at("Wolve3")), "Wol\"ve\n3");
    EXPECT_EQ(r.endFrame(), 3);
    // The end line is kept apart as endFrame() and is not among the four.
    EXPECT_EQ(r.eventsLeft(), 4u) << "the screen, the two keys and the duration";
}

// --check: each rule broken on its own, and the message that names it.
class Check : public fltest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The registry is static and outlives a test's world, so it is emptied on both sides:
        // before a test against leftovers, and in TearDown before the world its entries point into
        // goes away.
        Fistline::EnemyManager::reset();
    }
    void TearDown() override {
        Fistline::EnemyManager::reset();
        WorldTest::TearDown();
    }
    // One Invariants object serves all calls within a test, so a check after a scene load can
    // build on what an earlier one saw.
    std::string check() { return rules.check(w(), eng::KeyValueStore::of(w())); }
    app::Invariants rules;
};

TEST_F(Check, HitPointsStayWithinZeroAndTheMaximum) {
    auto* h = w().createObject("Unit")->addComponent<Fistline::HealthSystem>();
    h->MaxHp = 20;
    // Both bounds are inclusive: a dead unit at 0 and an unhurt one at 20 are valid.
    for (int hp : {0, 20}) {
        h->CurrentHp = hp;
        EXPECT_EQ(check(), "") << hp;
    }
    h->CurrentHp = -1;
    EXPECT_EQ(check(), "Unit has -1 hit points of 20");
    h->CurrentHp = 21;
    EXPECT_EQ(check(), "Unit has 21 hit points of 20");
}

TEST_F(Check, SavedProgressCountersStayInTheirRanges) {
    struct Case {
        const char* key;
        int good, low, high; // low or high: 0 when there is no such bound to break
    } cases[] = {{"totalCoins", 0, -1, 0},       {"newUnlock", 28, 0, 29},  {"newTorniUnlock", 10, 0, 11},
                 {"TotalFightPlayed", 0, -1, 0}, {"issuspended", 1, -1, 2}, {"isRatingGiven", 1, -1, 2}};
    for (auto c : cases) {
        SCOPED_TRACE(c.key);
        // A bad value left from the previous key would fail the next good check, so each case
        // starts a new session, fetches the store again and uses fresh rules.
        newSession();
        eng::KeyValueStore& kv = eng::KeyValueStore::of(w());
        app::Invariants fresh;
        kv.setInt(c.key, c.good);
        EXPECT_EQ(fresh.check(w(), kv), "");
        kv.setInt(c.key, c.low);
        EXPECT_NE(fresh.check(w(), kv).find(std::string("saved progress \"") + c.key + "\" is " +
                                            std::to_string(c.low)),
                  std::string::npos);
        if (c.high != 0) {
            kv.setInt(c.key, c.high);
            // For newUnlock, 28 passes and 29 must give a message containing "is 29, outside".
            EXPECT_NE(fresh.check(w(), kv).find("is " + std::to_string(c.high) + ", outside"),
                      std::string::npos);
        }
    }
}

TEST_F(Check, TheRegistryHoldsNoDestroyedOrDeadEnemyAsActive) {
    auto* e = w().createObject("Enemy1");
    auto* h = e->addComponent<Fistline::HealthSystem>();
    h->MaxHp = 10;
    h->CurrentHp = 10;
    // The entry is put in by hand and stays there while the enemy dies and is destroyed, since a
    // stale entry is what the rule has to find.
    Fistline::EnemyManager::activeEnemies.emplace_back(e);
    EXPECT_EQ(check(), "");
    h->CurrentHp = 0;
    EXPECT_EQ(check(), "the enemy registry holds the dead Enemy1 as active");
    w().destroyImmediate(e);
    EXPECT_EQ(check(), "the enemy registry holds a destroyed enemy as active");
}

TEST_F(Check, NothingOfTheSceneBeforeIsLeftAfterALoad) {
    auto& scenes = eng::SceneManager::of(w());
    ASSERT_TRUE(scenes.loadSceneNow("Enemies/Pit"));
    w().dontDestroyOnLoad(w().createObject("Kept"));
    auto* leak = w().createObject("Leak");
    EXPECT_EQ(check(), "");
    ASSERT_TRUE(scenes.loadSceneNow("Enemies/Pit"));
    EXPECT_EQ(check(), "") << "the load removed the scene's objects; what survives loads may stay";
    // The first Leak went with the load, so the old pointer can't be used again.
    leak = w().createObject("Leak");
    EXPECT_EQ(check(), "");
    // The order matters: the check above saw Leak as an ordinary object of the scene, and only
    // then is it made to survive. Kept was marked before the first check and is therefore no
    // leftover.
    w().dontDestroyOnLoad(leak); // a scene's object that a load fails to remove
    ASSERT_TRUE(scenes.loadSceneNow("Enemies/Pit"));
    EXPECT_EQ(check(), "\"Leak\" was left over after the scene load");
}

} // namespace
