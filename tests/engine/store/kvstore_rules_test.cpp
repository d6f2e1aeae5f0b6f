// The store when saving fails, when a file of ours fails its check, with integers beyond 32 bits,
// and the durability settings its connection really runs with.
#include "engine/scene/trace.h"
#include "engine/store/kvstore.h"
#include "store_test_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace fs = std::filesystem;
using eng::KeyValueStore;
using store_test::TempDir;

namespace {

// Every connection opened in this process while a Watch lives, the store's own included.
std::vector<sqlite3*> gOpened;
// SQLite calls this for each new connection. Anything but SQLITE_OK would make that open fail, the
// store's included.
int noteConnection(sqlite3* db, char**, const void*) {
    // The handle is borrowed: it is valid just until its owner closes the connection.
    gOpened.push_back(db);
    return SQLITE_OK;
}
using Entry = void (*)();
// Registers the callback for its own lifetime. Declare it before the store, or the store's
// connection is opened unseen.
struct Watch {
    Watch() {
        gOpened.clear();
        sqlite3_auto_extension(reinterpret_cast<Entry>(&noteConnection));
    }
    ~Watch() { sqlite3_cancel_auto_extension(reinterpret_cast<Entry>(&noteConnection)); }
};

// Another program's connection to the same file.
struct Other {
    sqlite3* db = nullptr;
    // A failed open is recorded but does not stop the test; the destructor still closes whatever
    // handle SQLite returned.
    explicit Other(const fs::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~Other() { sqlite3_close(db); }
    // Runs several statements separated by semicolons and stops at the first that fails, returning
    // its code.
    int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
};

// First column of the first row, or -1 when there is no row. If preparing fails, the null
// statement gives no row either, so the result is again -1.
long long pragmaInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    long long v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
}

std::string pragmaText(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &s, nullptr), SQLITE_OK);
    std::string v;
    // Copied before the finalize, which frees the text SQLite returned.
    if (sqlite3_step(s) == SQLITE_ROW) v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return v;
}

// Follows one batch through a blocked save, a further write and a good save, then checks it both
// from another connection and after reopening.
TEST(KeyValueStoreRules, ASaveThatFailsIsRetriedWithItsChangesByTheNextSave) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    {
        KeyValueStore store(dir.path());
        ASSERT_TRUE(store.isPersistent());
        store.setInt("kept", 1);
        ASSERT_TRUE(store.save());
        store.setInt("coins", 10);
        store.setString("name", "ann");
        {
            // Another writer holds the file: this save cannot go through.
            Other other(file);
            // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until its
            // first statement, and the save could succeed.
            ASSERT_EQ(other.exec("BEGIN IMMEDIATE"), SQLITE_OK);
            eng::Trace::Capture cap;
            EXPECT_FALSE(store.save());
            EXPECT_TRUE(cap.contains("saving")) << cap.dump();
            other.exec("ROLLBACK");
        }
        EXPECT_TRUE(store.isPersistent());
        EXPECT_EQ(store.getInt("coins", 0), 10); // still readable meanwhile
        // Added after the failure, so the next save has to carry the old batch (coins, name) and
        // this write together.
        store.setInt("later", 5);
        EXPECT_TRUE(store.save());
        // Nothing is left to save: a store killed now loses nothing.
        Other reader(file);
        // A separate connection sees committed data only, so these reads can't be answered from
        // the store's memory.
        EXPECT_EQ(pragmaInt(reader.db, "SELECT value FROM entries WHERE key = 'coins'"), 10);
        EXPECT_EQ(pragmaText(reader.db, "SELECT value FROM entries WHERE key = 'name'"), "ann");
        EXPECT_EQ(pragmaInt(reader.db, "SELECT value FROM entries WHERE key = 'later'"), 5);
    }
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.getInt("kept", 0), 1);
    EXPECT_EQ(store.getInt("coins", 0), 10);
    EXPECT_EQ(store.getString("name", ""), "ann");
    EXPECT_EQ(store.getInt("later", 0), 5);
}

TEST(KeyValueStoreRules, OurFileThatOpensButFailsItsCheckIsSetAside) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    {
        KeyValueStore store(dir.path());
        for (int i = 0; i < 200; ++i)
            store.setString("key" + std::to_string(i), "a value");
        store.setInt("totalCoins", 70);
    }
    // A wrong free-page count in the header: every entry still reads, but the check fails.
    std::string bytes = store_test::readBytes(file);
    // Bytes 36 to 39 are patched next, so the file must reach past them.
    ASSERT_GT(bytes.size(), 40u);
    // The header's numbers are big-endian, so 0, 0, 0, 3 reads as 3 free pages.
    bytes[36] = 0, bytes[37] = 0, bytes[38] = 0, bytes[39] = 3;
    store_test::writeBytes(file, bytes);
    {
        // Proves the premise first: the entry still reads, and it is the check that fails. The
        // scope closes this connection before the store opens the file.
        Other check(file);
        ASSERT_EQ(pragmaInt(check.db, "SELECT value FROM entries WHERE key = 'totalCoins'"), 70);
        ASSERT_NE(pragmaText(check.db, "PRAGMA quick_check"), "ok");
    }

    // Must start before the store is built, since the constructor does the checking and tracing.
    eng::Trace::Capture cap;
    KeyValueStore store(dir.path());
    EXPECT_TRUE(cap.contains("is damaged")) << cap.dump();
    EXPECT_TRUE(cap.contains("set aside")) << cap.dump();
    ASSERT_TRUE(store.isPersistent());
    EXPECT_EQ(store.getInt("totalCoins", 0), 0);
    auto aside = store_test::setAsideFiles(dir.path());
    ASSERT_EQ(aside.size(), 1u);
    // The comparison with the patched bytes shows that the file was kept as found, with no repair.
    EXPECT_EQ(store_test::readBytes(aside[0]), bytes);
}

TEST(KeyValueStoreRules, IntegersBeyond32BitsInTheFileReadAsTheDefault) {
    TempDir dir;
    const fs::path file = dir.path() / "progress.db";
    {
        KeyValueStore store(dir.path());
        store.setInt("max", INT_MAX);
        store.setInt("min", INT_MIN);
        // These three rows must exist first: an UPDATE that matches no row still returns SQLITE_OK
        // and would leave nothing to test.
        store.setInt("above", 0);
        store.setInt("below", 0);
        store.setInt("huge", 0);
    }
    {
        Other other(file);
        // One above INT_MAX, one below INT_MIN, and the largest 64-bit value. Cut to 32 bits they
        // would read as INT_MIN, INT_MAX and -1, all plausible integers.
        ASSERT_EQ(other.exec("UPDATE entries SET value = 2147483648 WHERE key = 'above';"
                             "UPDATE entries SET value = -2147483649 WHERE key = 'below';"
                             "UPDATE entries SET value = 9223372036854775807 WHERE key = 'huge';"),
                  SQLITE_OK);
    }
    eng::Trace::Capture cap;
    KeyValueStore store(dir.path());
    EXPECT_EQ(store.getInt("max", 0), INT_MAX);
    EXPECT_EQ(store.getInt("min", 0), INT_MIN);
    // The default 7 differs from the 0 first stored, so a stale value can't pass for it.
    EXPECT_EQ(store.getInt("above", 7), 7);
    EXPECT_EQ(store.getInt("below", 7), 7);
    EXPECT_EQ(store.getInt("huge", 7), 7);
    EXPECT_TRUE(cap.contains("2147483648 is not a 32-bit integer")) << cap.dump();
    EXPECT_TRUE(cap.contains("-2147483649 is not a 32-bit integer")) << cap.dump();
}

TEST(KeyValueStoreRules, TheConnectionCommitsDurably) {
    TempDir dir;
    for (int round = 0; round < 2; ++round) { // a new file, then the same file again
        SCOPED_TRACE(round);
        Watch watch;
        KeyValueStore store(dir.path());
        ASSERT_TRUE(store.isPersistent());
        ASSERT_FALSE(gOpened.empty());
        // Takes the last connection opened as the one the store keeps, so the store must open no
        // short-lived connection after it.
        sqlite3* db = gOpened.back();
        EXPECT_EQ(pragmaText(db, "PRAGMA journal_mode"), "wal");
        // This setting belongs to a connection and is not stored in the file, so it has to be read
        // through the store's own handle.
        EXPECT_EQ(pragmaInt(db, "PRAGMA synchronous"), 2); // FULL
        store.setInt("x", round);
        EXPECT_TRUE(store.save());
    }
}

} // namespace
