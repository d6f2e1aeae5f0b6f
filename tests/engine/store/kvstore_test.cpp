/*
 * Exercises the store against real files in a temporary directory: values and their types,
 * reopening, crashes, foreign or damaged files, permissions, the default location and the store of
 * each session. Most tests write through one store, let it end, and read through a second one on
 * the same directory, so that the answer comes from the disk and not from memory. Where messages
 * matter, a trace capture is started before the store, because opening already reports. File
 * contents are taken before the store opens, so that a file set aside can be compared byte for
 * byte.
 */
#include "engine/scene/world.h"
#include "engine/store/kvstore.h"

#include "engine/scene/trace.h"
#include "store_test_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <random>

namespace fs = std::filesystem;
using eng::Context;
using eng::KeyValueStore;
using eng::World;
using store_test::TempDir;

namespace {

// Permission and special bits without the file type. If stat fails, that is recorded and the
// zeroed struct gives 0, which matches none of the modes expected here.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Builds an SQLite file the way another program would; each statement is constant.
// keepLog leaves the last commits in its write-ahead log, as a crash of that program would.
void makeSqliteFile(const fs::path& p, const std::vector<const char*>& statements, bool keepLog = false) {
    sqlite3* db = nullptr;
    // A fatal assertion returns from this helper alone and the calling test carries on, so callers
    // have to check that the file was made.
    ASSERT_EQ(sqlite3_open(p.c_str(), &db), SQLITE_OK);
    // Closing the last connection normally copies the log into the database and deletes it; this
    // switch keeps the -wal file in place.
    if (keepLog) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    for (const char* sql : statements)
        ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
}

// Sets or unsets one environment variable and puts the earlier state back at the end of the scope.
// Nested uses unwind in reverse order.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied into a string at once, since the setenv below may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Kept as a pointer, so the name must outlive the object; a string literal does.
    const char* name_;
    // Empty means the variable was not set at all, which the destructor restores with unsetenv and
    // not with an empty value.
    std::optional<std::string> old_;
};

} // namespace

TEST(KeyValueStore, EmptyStoreGivesTheDefaultsAndReadingStoresNothing) {
    TempDir dir;
    eng::Trace::Capture cap;
    {
        KeyValueStore store(dir.path());
        ASSERT_TRUE(store.isPersistent());
        EXPECT_EQ(store.filePath(), dir.path() / "progress.db");
        EXPECT_EQ(store.getInt("newUnlock", 1), 1);
        EXPECT_EQ(store.getInt("totalCoins", 0), 0);
        EXPECT_EQ(store.getString("Wolve2", "not"), "not");
        // Saving with no changes is a success, not a failure.
        EXPECT_TRUE(store.save());
    }
    // A read's default is not written back: another default shows through later.
    KeyValueStore store(dir.path());
    // The first store was asked with 1 and this one with 5: had the first default been stored,
    // this would read 1.
    EXPECT_EQ(store.getInt("newUnlock", 5), 5);
    EXPECT_EQ(store.getString("Wolve2", "other"), "other");
    // Covers both stores: a new file and a reopened one must open without any message.
    EXPECT_TRUE(cap.lines().empty()) << cap.dump();
}

TEST(KeyValueStore, ValuesSurviveReopenExactly) {
    TempDir dir;
    // The explicit length keeps the embedded NUL; built from the bare literal, the key would end
    // after the first letter.
    const std::string nulKey("a\0b", 3);
    const std::string nulText("x\0y", 3);
    // Both ends of the int range, a negative, an empty key, a key with a NUL and one shaped like
    // SQL.
    const std::vector<std::pair<std::string, int>> ints = {{"totalCoins", 300},
                                                           {"min", INT_MIN},
                                                           {"max", INT_MAX},
                                                           {"minusOne", -1},
                                                           {"", 42},
                                                           {nulKey, 7},
                                                           {"'); DROP TABLE entries; --", 13}};
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Wolve2", "Wolve2"},      {"empty", ""},    {"quotes", "it's \"quoted\"; --"},
        {"unicode", "Wölfe ✓ 狼"}, {"nul", nulText}, {"long", std::string(100000, 'z')},
        {"Wolve3", "Wolve3"}};

    // Run once before the save, when the values may come from memory, and once on a reopened
    // store.
    auto check = [&](const KeyValueStore& store) {
        for (const auto& [k, v] : ints)
            EXPECT_EQ(store.getInt(k, 0), v) << k;
        for (const auto& [k, v] : texts)
            EXPECT_EQ(store.getString(k, "not"), v) << k;
    };
    {
        KeyValueStore store(dir.path());
        // Becomes 300 below, after this 1 has been saved, so the second save must replace a row
        // and not just add one.
        store.setInt("totalCoins", 1); // overwritten before and after a save
        store.setString("Wolve3", "not");
        ASSERT_TRUE(store.save());
        for (const auto& [k, v] : ints)
            store.setInt(k, v);
        for (const auto& [k, v] : texts)
            store.setString(k, v);
        check(store);
        ASSERT_TRUE(store.save());
    }
    KeyValueStore store(dir.path());
    check(store);
    // The hostile key did not reach the SQL: the table is intact for further saves.
    store.setInt("after", 1);
    EXPECT_TRUE(store.save());
}

// A read of the wrong type gives the default: the integer 7 is not handed out as the text "7", nor
// the text as the integer.
TEST(KeyValueStore, IntegersAndTextsAreDistinct) {
    TempDir dir;
    auto check = [](const KeyValueStore& store) {
        EXPECT_EQ(store.getInt("i", -1), 7);
        EXPECT_EQ(store.getString("i", "d"), "d");
        EXPECT_EQ(store.getString("t", "d"), "7");
        EXPECT_EQ(store.getInt("t", -1), -1);
        // The last write decides the type.
        EXPECT_EQ(store.getString("changed", "d"), "now text");
        EXPECT_EQ(store.getInt("changed", -1), -1);
    };
    {
        KeyValueStore store(dir.path());
        store.setInt("i", 7);
        store.setString("t", "7");
        store.setInt("changed", 5);
        ASSERT_TRUE(store.save());
        // The key already lies in the file as the integer 5, so the next save must change its type
        // as well as its value.
        store.setString("changed", "now text");
        check(store);
        ASSERT_TRUE(store.save());
    }
    KeyValueStore store(dir.path());
    check(store);
}

TEST(KeyValueStore, OrderlyEndSavesWhatWasWritten) {
    // Each ending is a captureless lambda on an optional store, so that reset() can run the
    // destructor at a chosen point.
    const std::vector<std::pair<const char*, void (*)(std::optional<KeyValueStore>&)>> endings = {
        {"close", [](std::optional<KeyValueStore>& s) { s->close(); }},
        {"destruction", [](std::optional<KeyValueStore>& s) { s.reset(); }},
    };
    for (const auto& [name, end] : endings) {
        SCOPED_TRACE(name);
        TempDir dir;
        std::optional<KeyValueStore> store(std::in_place, dir.path());
        store->setInt("TotalFightPlayed", 3);
        store->setString("Wolve5", "Wolve5");
        // There is no save() before this: the ending alone has to write both values.
        end(store);
        KeyValueStore again(dir.path());
        EXPECT_EQ(again.getInt("TotalFightPlayed", 0), 3);
        EXPECT_EQ(again.getString("Wolve5", "not"), "Wolve5");
    }
}

TEST(KeyValueStore, SavedWritesSurviveAnAbruptExit) {
    TempDir dir;
    // Forks before either process opens the store, because an SQLite connection must not be
    // carried across a fork.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // No test machinery in the child, and no orderly end: _exit skips every destructor.
        auto* store = new KeyValueStore(dir.path());
        store->setInt("saved", 1);
        store->setString("savedText", "yes");
        const bool ok = store->save();
        // Written after the save and never saved explicitly, so the parent accepts either 1 or 2
        // for this key.
        store->setInt("saved", 2);
        store->setInt("unsaved", 3);
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    // The child must be gone before the parent opens the file. Its exit code carries the result of
    // save(), as it can't report through gtest.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    eng::Trace::Capture cap;
    KeyValueStore store(dir.path());
    ASSERT_TRUE(store.isPersistent());
    EXPECT_EQ(store.getString("savedText", "no"), "yes");
    // Either the saved value or the later one, never the default.
    EXPECT_NE(store.getInt("saved", 0), 0);
    // Picking up after an abrupt exit is ordinary work and must not produce a message.
    EXPECT_TRUE(cap.lines().empty()) << cap.dump();
}

// A file the store must not adopt, and the function that puts it at the given path.
struct ForeignFile {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*make)(const fs::path&);
};

// Found by gtest through the argument's type; it prints the case name where gtest would otherwise
// dump the struct's bytes.
void PrintTo(const ForeignFile& f, std::ostream* os) { *os << f.name; }

class KeyValueStoreForeignFile : public ::testing::TestWithParam<ForeignFile> {};

// Each case makes a file at the store's path, opens the store over it, compares what was set
// aside, then reopens to see that the new file is accepted.
TEST_P(KeyValueStoreForeignFile, IsSetAsideIntactAndTheStoreStartsAfresh) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    GetParam().make(file);
    const std::string original = store_test::readBytes(file);
    const fs::path log = dir.path() / "progress.db-wal";
    // Empty when the case leaves no log; OtherProgramsWalDatabase is the one that asks to keep it.
    const std::optional<std::string> originalLog =
        fs::exists(log) ? std::optional(store_test::readBytes(log)) : std::nullopt;
    // Stops a case that made nothing. An empty database file is allowed as long as a log lies
    // beside it.
    ASSERT_FALSE(original.empty() && !originalLog);

    {
        eng::Trace::Capture cap;
        KeyValueStore store(dir.path());
        EXPECT_TRUE(cap.contains("set aside")) << cap.dump();
        EXPECT_TRUE(cap.contains(file.string())) << cap.dump();
        ASSERT_TRUE(store.isPersistent()) << cap.dump();
        // Matters most for the WAL case, whose own entries table holds totalCoins = 5: that value
        // must not leak into the new store.
        EXPECT_EQ(store.getInt("totalCoins", 0), 0);
        EXPECT_EQ(store.getString("Wolve2", "not"), "not");
        store.setInt("totalCoins", 300);
        EXPECT_TRUE(store.save());
    }
    const auto aside = store_test::setAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(store_test::readBytes(aside[0]), original);
    // Its log goes with it, untouched: it holds that program's last commits.
    if (originalLog) {
        // SQLite finds a log by the database's name plus -wal, so the log has to take the new name
        // too or its commits would be lost to that file.
        EXPECT_EQ(store_test::readBytes(aside[0].string() + "-wal"), *originalLog);
    }

    eng::Trace::Capture cap;
    KeyValueStore store(dir.path());
    // The second opening finds the 300 and sets nothing aside, so the replacement file passes the
    // store's own checks.
    EXPECT_EQ(store.getInt("totalCoins", 0), 300);
    EXPECT_FALSE(cap.contains("set aside")) << cap.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyValueStoreForeignFile,
    ::testing::Values(
        ForeignFile{"ShortText", [](const fs::path& p) { store_test::writeBytes(p, "hello"); }},
        ForeignFile{"RandomBytes",
                    [](const fs::path& p) {
                        // The fixed seed gives the same bytes on every run.
                        std::mt19937 rng(7);
                        std::string bytes(8192, '\0');
                        for (char& c : bytes)
                            c = static_cast<char>(rng());
                        store_test::writeBytes(p, bytes);
                    }},
        ForeignFile{"SqliteHeaderThenGarbage",
                    [](const fs::path& p) {
                        // Length 16 includes the closing NUL of the SQLite signature; with 8176
                        // more bytes the file is 8192 long. It looks right at the start but has no
                        // usable content.
                        store_test::writeBytes(p, std::string("SQLite format 3\0", 16) +
                                                      std::string(8176, '\xab'));
                    }},
        ForeignFile{"OurDatabaseDamaged",
                    [](const fs::path& p) {
                        {
                            // Opens the parent directory, which works because the test always
                            // passes the store's own file name. The end of the scope saves the
                            // entries and closes the file before it is damaged.
                            KeyValueStore store(p.parent_path());
                            for (int i = 0; i < 500; ++i)
                                store.setString("key" + std::to_string(i), "a value");
                        }
                        std::string bytes = store_test::readBytes(p);
                        ASSERT_GT(bytes.size(), 8192u);
                        // Overwrites bytes 4096 to 8191 and leaves the header alone, so the damage
                        // shows up only past the first 4096 bytes.
                        std::fill(bytes.begin() + 4096, bytes.begin() + 8192, '\x5a');
                        store_test::writeBytes(p, bytes);
                    }},
        ForeignFile{
            "OtherProgramsDatabase",
            [](const fs::path& p) {
                makeSqliteFile(p, {"CREATE TABLE users (name TEXT)", "INSERT INTO users VALUES ('ann')"});
            }},
        ForeignFile{"OtherProgramsWalDatabase",
                    [](const fs::path& p) {
                        // The table has the store's table name and a familiar key, yet the file
                        // must still be refused: a matching name does not make it ours.
                        makeSqliteFile(p,
                                       {"PRAGMA journal_mode = WAL", "CREATE TABLE entries (key, value)",
                                        "INSERT INTO entries VALUES ('totalCoins', 5)"},
                                       true);
                    }},
        ForeignFile{"OtherApplicationId",
                    [](const fs::path& p) {
                        makeSqliteFile(p, {"PRAGMA application_id = 42", "PRAGMA user_version = 1"});
                    }},
        ForeignFile{"OurMarkWithoutTable",
                    [](const fs::path& p) {
                        // The reverse case: the application id is meant to match, but the entries
                        // table is absent, so the id alone is not enough either.
                        makeSqliteFile(p, {"PRAGMA application_id = 1181315956", "CREATE TABLE other (x)"});
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyValueStore, ASetAsideFileIsNeverOverwritten) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    store_test::writeBytes(file, "first damaged file");
    { KeyValueStore store(dir.path()); }
    // The file was valid in between; now it is damaged again within the same second.
    fs::remove(file);
    // Opening above left a new valid database here, which had to be removed before a second bad
    // file could take its place.
    store_test::writeBytes(file, "second damaged file");
    { KeyValueStore store(dir.path()); }

    auto aside = store_test::setAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {store_test::readBytes(aside[0]), store_test::readBytes(aside[1])};
    // The order of the two files is not part of the promise, so the contents are sorted before
    // comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damaged file", "second damaged file"}));
}

TEST(KeyValueStore, FilesAreOwnerOnlyWhateverTheUmask) {
    TempDir dir;
    // With a mask of 0 the system removes no permission bits, so the strict modes checked below
    // must come from the store itself.
    const mode_t oldMask = ::umask(0);
    // Two levels are missing, and both have to be created with mode 0700.
    const fs::path data = dir.path() / "share" / "fistline";
    {
        KeyValueStore store(data);
        ASSERT_TRUE(store.isPersistent());
        store.setInt("totalCoins", 1);
        ASSERT_TRUE(store.save());
        EXPECT_EQ(modeOf(dir.path() / "share"), 0700u);
        EXPECT_EQ(modeOf(data), 0700u);
        int files = 0;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
            const fs::path p = data / (std::string("progress.db") + suffix);
            // Which side files exist depends on the journal mode, so absent ones are skipped; the
            // count below keeps the loop from passing on nothing.
            if (!fs::exists(p)) continue;
            ++files;
            EXPECT_EQ(modeOf(p), 0600u) << p;
        }
        EXPECT_GE(files, 2); // the database and its journal while open
    }
    // A file left readable by others is tightened on open.
    ::chmod((data / "progress.db").c_str(), 0666);
    {
        KeyValueStore store(data);
        // Checked while the store is open: 0666 has to become 0600 on opening, not at the next
        // save or close.
        EXPECT_EQ(modeOf(data / "progress.db"), 0600u);
        EXPECT_EQ(store.getInt("totalCoins", 0), 1);
    }
    ::umask(oldMask);
}

TEST(KeyValueStore, UnusableDirectoryKeepsTheValuesInMemory) {
    TempDir dir;
    store_test::writeBytes(dir.path() / "plainfile", "x");
    eng::Trace::Capture cap;
    // The parent is a plain file, so the directory can't be created; the constructor must still
    // give a working store.
    KeyValueStore store(dir.path() / "plainfile" / "fistline");
    EXPECT_FALSE(store.isPersistent());
    EXPECT_TRUE(cap.contains("in memory")) << cap.dump();
    EXPECT_EQ(store.getInt("newUnlock", 1), 1);
    store.setInt("newUnlock", 4);
    store.setString("Wolve2", "Wolve2");
    EXPECT_EQ(store.getInt("newUnlock", 1), 4);
    EXPECT_EQ(store.getString("Wolve2", "not"), "Wolve2");
    // Drops the messages from opening, so the one checked next must come from save().
    cap.clear();
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(cap.contains("not saved")) << cap.dump();
}

TEST(KeyValueStore, DefaultDataDirFollowsXdgDataHome) {
    struct Case {
        // Empty optional means the variable is unset, which is tested apart from a variable set to
        // an empty string.
        std::optional<std::string> xdg;
        std::string expected;
    };
    // A relative path counts as no path, as the XDG rules demand, so it falls back to the home
    // directory just as unset and empty do.
    const std::vector<Case> cases = {
        {"/xdg/data", "/xdg/data/fistline"},
        {"", "/home/ann/.local/share/fistline"},
        {std::nullopt, "/home/ann/.local/share/fistline"},
        {"relative/data", "/home/ann/.local/share/fistline"},
    };
    // Declared outside the loop so that HOME stays fixed for every case, while XDG_DATA_HOME is
    // replaced and restored each time round.
    ScopedEnv home("HOME", "/home/ann");
    for (const auto& c : cases) {
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(KeyValueStore::defaultDataDir(), fs::path(c.expected)) << c.xdg.value_or("(unset)");
    }
}

TEST(KeyValueStore, EachSessionReachesItsOwnStore) {
    TempDir dir;
    Context saved, fresh;
    // The context takes ownership of this store; the other context gets none, so its session falls
    // back to one kept in memory.
    saved.set<KeyValueStore>(std::make_unique<KeyValueStore>(dir.path()));
    World a(saved), b(fresh);
    KeyValueStore::of(a).setInt("totalCoins", 9);
    KeyValueStore::of(b).setInt("totalCoins", 2);
    // Compares addresses: a world and its context must reach the same object, not two stores with
    // equal values.
    EXPECT_EQ(&KeyValueStore::of(a), &KeyValueStore::of(saved));
    EXPECT_EQ(KeyValueStore::of(a).getInt("totalCoins", 0), 9);
    EXPECT_EQ(KeyValueStore::of(b).getInt("totalCoins", 0), 2);
    // The session without a data folder keeps its progress in memory, by choice.
    EXPECT_FALSE(KeyValueStore::of(fresh).isPersistent());
    // True here, unlike the store whose directory could not be used: with no folder asked for,
    // there is nothing that failed to be saved.
    EXPECT_TRUE(KeyValueStore::of(fresh).save());
    EXPECT_TRUE(KeyValueStore::of(saved).save());
    // A temporary second store on the same directory reads the committed 9 while the session's
    // store is still open.
    EXPECT_EQ(KeyValueStore(dir.path()).getInt("totalCoins", 0), 9);
}
