// Game data and saved progress: the choices record, the settings asset, every saved key with its
// default, writes made durable by the end of their frame (a kill right after loses nothing), and
// the outside view of a save.
#include "support/world_fixture.h"

#include "engine/scene/context.h"
#include "engine/scene/template.h"
#include "engine/store/kvstore.h"
#include "engine/ui/graphic.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/global_game_data.h"
#include "game/core/progress.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Fistline;
namespace fs = std::filesystem;

// A fresh directory for one test's saved files, deleted with the object. The name joins the test
// and the process id, so test processes running side by side do not share a save.
class ScratchDir {
public:
    ScratchDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path_ = fs::path(::testing::TempDir()) /
                (std::string("fl_progress_") + info->name() + "_" + std::to_string(::getpid()));
        // Process ids are reused, so a directory left by a run that was killed could have this
        // very name; old keys in it would hide a missing write.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        // With an error code the removal reports failure instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Runs a function in its update, once, in its n-th frame (from 1).
class WriteInFrame : public eng::Component {
public:
    int frame = 1;
    std::function<void(eng::World&)> write;
    void update() override {
        // Counts first and compares after, so with frame = 3 the first two updates do nothing and
        // the third writes. The count then moves past the number, which is why the write cannot
        // repeat. An empty function is skipped.
        if (++frames_ == frame && write) write(*world());
    }

private:
    int frames_ = 0;
};

class ProgressTest : public fltest::WorldTest {
protected:
    // Takes the world's store and listens to its event log before a test writes anything. Only
    // "progress" entries are kept, as JSON text, so a test can compare key, value and order in one
    // go.
    void SetUp() override {
        WorldTest::SetUp();
        store = &eng::KeyValueStore::of(w()); // in memory
        events = GameEvents::log(w()).subscribe([this](const std::string& kind, const GameEvents::Fields& f) {
            if (kind == "progress") seen.push_back(f.dump());
        });
    }
    void TearDown() override { WorldTest::TearDown(); }
    // The store the world had at set-up. Tests that put a disk store in its place work with the
    // reference they get back, not with this pointer.
    eng::KeyValueStore* store = nullptr;
    eng::Subscription events;
    std::vector<std::string> seen;
};

TEST_F(ProgressTest, EveryKeyInTableOrderWithTheDefaultAFreshInstallationSees) {
    std::vector<std::string> names;
    // The order is checked as well as the names: describe() lists the keys in this order, and
    // another test here picks a line by its index. Six fixed keys and the fourteen from Wolve2 to
    // Wolve15 make twenty.
    for (const auto& k : Progress::keys())
        names.emplace_back(k.name);
    std::vector<std::string> expected = {"totalCoins",       "newUnlock",   "newTorniUnlock",
                                         "TotalFightPlayed", "issuspended", "isRatingGiven"};
    for (int i = 2; i <= 15; ++i)
        expected.push_back("Wolve" + std::to_string(i));
    EXPECT_EQ(names, expected);

    // Nothing was stored, so every line is a default taken from the table. The two unlock counters
    // start at 1, not 0.
    EXPECT_EQ(
        Progress::describe(*store),
        (std::vector<std::string>{
            "totalCoins=0",    "newUnlock=1", "newTorniUnlock=1", "TotalFightPlayed=0", "issuspended=0",
            "isRatingGiven=0", "Wolve2=not",  "Wolve3=not",       "Wolve4=not",         "Wolve5=not",
            "Wolve6=not",      "Wolve7=not",  "Wolve8=not",       "Wolve9=not",         "Wolve10=not",
            "Wolve11=not",     "Wolve12=not", "Wolve13=not",      "Wolve14=not",        "Wolve15=not"}));
    // An empty store: one level, one stage, no coins, every buyable fighter locked.
    for (auto key : Progress::kFighterKeys)
        EXPECT_FALSE(Progress::isFighterUnlocked(w(), key)) << key;
    EXPECT_EQ(Progress::find("newTorniUnlock")->intDefault, 1);
    EXPECT_EQ(Progress::find("Player1Prefab"), nullptr) << "choices are not saved";
}

TEST_F(ProgressTest, AFighterIsOpenOnlyWhenItsKeyHoldsExactlyItsOwnName) {
    // Each row is one stored text for the key Wolve3. Case, a trailing space and another fighter's
    // name all leave it locked, because the whole text must equal the key.
    struct Case {
        const char* stored;
        bool open;
    } cases[] = {{"not", false},     {"", false},       {"wolve3", false}, {"WOLVE3", false},
                 {"Wolve3 ", false}, {"Wolve2", false}, {"Wolve3", true}};
    for (const auto& c : cases) {
        store->setString("Wolve3", c.stored);
        EXPECT_EQ(Progress::isFighterUnlocked(w(), "Wolve3"), c.open) << '"' << c.stored << '"';
    }
    // This key was never stored, so it reads as its default "not".
    EXPECT_FALSE(Progress::isFighterUnlocked(w(), "Wolve4"));
}

TEST_F(ProgressTest, AWriteThatChangesAValueIsLoggedOnce) {
    // Of the five calls only two change what a reader would get. Winning 0 coins leaves 300,
    // restarting stores a value that equals the default, and opening Wolve5 again finds it open
    // already, so none of these three is logged.
    Progress::coinsWon(w(), 300);
    Progress::coinsWon(w(), 0);
    Progress::tournamentRestarted(w()); // the default: nothing a reader sees changes
    Progress::fighterOpened(w(), "Wolve5");
    Progress::fighterOpened(w(), "Wolve5");
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"key":"totalCoins","value":300})",
                                              R"({"key":"Wolve5","value":"Wolve5"})"}));
    EXPECT_EQ(Progress::getInt(w(), "totalCoins", 0), 300);
}

TEST_F(ProgressTest, ChoicesStartEmptyAndTheBonusWalletIsNotTheSavedWallet) {
    // The record is reset before it is read, so the values below are what reset() leaves.
    GlobalGameData::of(w()).reset();
    EXPECT_EQ(GlobalGameData::of(w()).Player1Prefab, nullptr);
    EXPECT_EQ(GlobalGameData::of(w()).CurrentLevel, "0");
    EXPECT_FALSE(GlobalGameData::of(w()).gamestarted);
    EXPECT_FALSE(GlobalGameData::of(w()).Tournament);
    EXPECT_EQ(GlobalGameData::of(w()).PlayerHUDPortrait, nullptr);
    EXPECT_EQ(GlobalGameData::of(w()).playerName, "");
    EXPECT_EQ(GlobalGameData::of(w()).enemiesKilledBonus, 0);
    EXPECT_EQ(GlobalGameData::of(w()).strikeBonus, 0);
    EXPECT_EQ(GlobalGameData::of(w()).totalCoins, 0);
    EXPECT_EQ(GlobalGameData::of(w()).gameLink, GlobalGameData::defaultGameLink());
    EXPECT_FALSE(GlobalGameData::of(w()).gameLink.empty());

    // Two amounts share the name totalCoins: one in the choices record, one in the store. Setting
    // the first to 70 leaves the saved one at 0, and winning 5 saved coins leaves the 70.
    GlobalGameData::of(w()).totalCoins = 70;
    EXPECT_EQ(Progress::getInt(w(), "totalCoins", 0), 0);
    Progress::coinsWon(w(), 5);
    EXPECT_EQ(GlobalGameData::of(w()).totalCoins, 70);

    // Changes fields away from their starting values, so that the second reset has something to
    // undo.
    GlobalGameData::of(w()).CurrentLevel = "4";
    GlobalGameData::of(w()).Tournament = true;
    GlobalGameData::of(w()).reset();
    EXPECT_EQ(GlobalGameData::of(w()).CurrentLevel, "0");
    EXPECT_FALSE(GlobalGameData::of(w()).Tournament);
    EXPECT_EQ(GlobalGameData::of(w()).totalCoins, 0);
}

TEST_F(ProgressTest, SettingsComeFromTheAssetAndANewRecordHasTheDefaults) {
    GameSettings fresh;
    EXPECT_EQ(fresh.timeScale, 1.f);
    EXPECT_EQ(fresh.framerate, 60);
    EXPECT_FALSE(fresh.showFPSCounter);
    EXPECT_FLOAT_EQ(fresh.MusicVolume, 0.7f);
    EXPECT_FLOAT_EQ(fresh.SFXVolume, 0.9f);

    // This fixture folder holds an asset that sets four of the five fields. The fifth, SFXVolume,
    // must come out as the 0.9 of a new record, not as 0.
    resources().setContentRoot(fltest::fixturesDir() + "/GameSettings");
    auto s = GameSettings::load(w());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->timeScale, 0.5f);
    EXPECT_EQ(s->framerate, 30);
    EXPECT_TRUE(s->showFPSCounter);
    EXPECT_FLOAT_EQ(s->MusicVolume, 0.25f);
    EXPECT_FLOAT_EQ(s->SFXVolume, 0.9f) << "a field left out keeps a new record's value";

    // One level up there is no such asset. The null result also shows that a load follows the
    // current content root and does not hand back the record loaded before.
    resources().setContentRoot(fltest::fixturesDir());
    EXPECT_EQ(GameSettings::load(w()), nullptr) << "no asset, no record";
    resources().setContentRoot(FISTLINE_CONTENT_DIR);
    EXPECT_NE(GameSettings::load(w()), nullptr) << "the shipped asset";
}

TEST_F(ProgressTest, AssignmentsFromOutsideAreCheckedAgainstTheTable) {
    // Each row is an argument, whether it is accepted, and the value expected for its key's type.
    // The text splits at the first equals sign, so Wolve9 gets "a=b". Integers must use up the
    // whole text and fit 32 bits: 2147483647 passes, 2147483648 does not. An empty value is fine
    // for a text key but not for a number.
    struct Case {
        const char* arg;
        bool ok;
        int number;
        const char* text;
    } cases[] = {
        {"totalCoins=5", true, 5, ""},
        {"totalCoins=-40", true, -40, ""},
        {"newUnlock=2147483647", true, 2147483647, ""},
        {"newUnlock=-2147483648", true, -2147483647 - 1, ""},
        {"Wolve2=Wolve2", true, 0, "Wolve2"},
        {"Wolve2=", true, 0, ""},
        {"Wolve9=a=b", true, 0, "a=b"},
        {"totalCoins=", false, 0, ""},
        {"totalCoins=abc", false, 0, ""},
        {"totalCoins=12x", false, 0, ""},
        {"totalCoins=1.5", false, 0, ""},
        {"totalCoins= 5", false, 0, ""},
        {"totalCoins=+5", false, 0, ""},
        {"totalCoins=2147483648", false, 0, ""},
        {"totalcoins=5", false, 0, ""},
        {"Wolve1=Wolve1", false, 0, ""},
        {"totalCoins", false, 0, ""},
        {"=5", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        std::string error;
        auto a = Progress::parseAssignment(c.arg, error);
        EXPECT_EQ(a.has_value(), c.ok) << error;
        // The error text is empty exactly when the assignment is accepted, so a caller may go by
        // either.
        EXPECT_EQ(error.empty(), c.ok);
        if (!a) continue;
        // Only the member that matches the key's type is compared; the row's other column is a
        // filler.
        if (a->key->type == Progress::Type::Integer)
            EXPECT_EQ(a->number, c.number);
        else
            EXPECT_EQ(a->text, c.text);
    }
}

TEST_F(ProgressTest, ATextIsShownOnOneLine) {
    store->setString("Wolve7", "two\nlines\r\x7f");
    auto lines = Progress::describe(*store);
    EXPECT_EQ(lines[11], "Wolve7=two\\x0alines\\x0d\\x7f");
}

TEST_F(ProgressTest, AWriteIsOnDiskByTheEndOfItsFrame) {
    ScratchDir dir;
    // Replaces the in-memory store, and must come before the write; otherwise the write would go
    // to memory and never reach the directory.
    auto& disk = w().context().set<eng::KeyValueStore>(std::make_unique<eng::KeyValueStore>(dir.path()));
    ASSERT_TRUE(disk.isPersistent());
    auto* writer = w().createObject("Writer")->addComponent<WriteInFrame>();
    writer->frame = 3;
    writer->write = [](eng::World& w) {
        Progress::coinsWon(w, 300);
        Progress::fighterOpened(w, "Wolve4");
    };
    // Opens a second store on the same directory at each call, so it sees what is in the files and
    // not what the running store holds in memory.
    auto onDisk = [&] {
        eng::KeyValueStore reader(dir.path());
        return reader.getInt("totalCoins", 0) == 300 && reader.getString("Wolve4", "not") == "Wolve4";
    };
    w().step();
    w().step();
    // Two frames have run and the writer waits for the third, so the files must not have the
    // values yet. This proves that the check after the next step sees that frame's save.
    EXPECT_FALSE(onDisk());
    w().step(); // the frame that writes
    EXPECT_TRUE(onDisk());
}

TEST_F(ProgressTest, AWriteStraightToTheStoreIsSavedByTheEndOfItsFrameToo) {
    ScratchDir dir;
    auto& disk = w().context().set<eng::KeyValueStore>(std::make_unique<eng::KeyValueStore>(dir.path()));
    auto* writer = w().createObject("Writer")->addComponent<WriteInFrame>();
    writer->frame = 2;
    writer->write = [](eng::World& w) {
        // The value read is not used. The call makes this frame one in which Progress is used,
        // while the write below goes past its setters.
        Progress::getInt(w, "TotalFightPlayed", 0); // progress is in use
        eng::KeyValueStore::of(w).setInt("TotalFightPlayed", 4);
    };
    w().step();
    w().step();
    EXPECT_FALSE(disk.hasUnsavedChanges());
    eng::KeyValueStore reader(dir.path());
    EXPECT_EQ(reader.getInt("TotalFightPlayed", 0), 4);
    // Saving and logging are separate: the value reached the disk, yet no "progress" entry was
    // recorded.
    EXPECT_TRUE(seen.empty()) << "only the setters log";
}

// The child plays a frame that writes coins and an unlock, one more frame, and is killed.
TEST_F(ProgressTest, AKillOneFrameAfterAWriteLosesNothing) {
    ScratchDir dir;
    // The write must survive the death of a real process, so a child does the playing and the
    // parent reads the files afterwards.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // No orderly end: nothing here is ever destroyed.
        auto* world = new eng::World(eng::WorldOptions{1, 60});
        auto& disk =
            world->context().set<eng::KeyValueStore>(std::make_unique<eng::KeyValueStore>(dir.path()));
        // Leaves without running the exit handlers or flushing the buffers copied from the parent.
        // The codes 3 and 4 are ordinary exits, so the parent's check for a kill signal fails and
        // prints the status.
        if (!disk.isPersistent()) ::_exit(3);
        auto* writer = world->createObject("Writer")->addComponent<WriteInFrame>();
        writer->frame = 2;
        writer->write = [](eng::World& w) {
            Progress::levelWon(w, false); // coins and the next level
            Progress::fighterOpened(w, "Wolve6");
        };
        // Frame 1 does nothing, frame 2 writes and frame 3 is the one frame of grace. The kill
        // signal cannot be caught, so no cleanup code gets a chance to save.
        world->step();
        world->step(); // writes
        world->step();
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    // Waiting comes before the files are opened, so the child is surely gone and can no longer
    // write.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    eng::KeyValueStore after(dir.path());
    ASSERT_TRUE(after.isPersistent());
    // The won level gave 300 coins and moved newUnlock from its default 1 to 2; the fighter was
    // opened in the same frame. Each fallback differs from the expected value, so a lost key
    // cannot pass.
    EXPECT_EQ(after.getInt("totalCoins", 0), 300);
    EXPECT_EQ(after.getInt("newUnlock", 1), 2);
    EXPECT_EQ(after.getString("Wolve6", "not"), "Wolve6");
}

} // namespace
