// Paths the store must not use: it refuses them with a reason, keeps working in memory, and
// touches nothing outside its data directory.
#include "engine/store/kvstore.h"

#include "store_test_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using eng::KeyValueStore;

namespace {

// One row of the suite. WithAReasonAndTouchesNothingOutside runs once per row, calls setUp in a
// fresh root and opens the path it returns.
struct Refusal {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold just
    // letters, digits or underscores.
    const char* name;
    // Prepares the case under root and returns the data directory to open.
    std::function<fs::path(const fs::path& root)> setUp;
    // A fragment searched for in unavailableReason(), so wording around it may change but these
    // words may not.
    const char* reason;
};

class StoreRefuses : public ::testing::TestWithParam<Refusal> {};

// Outside the data directory: must keep its bytes and its mode.
fs::path outsider(const fs::path& root) {
    fs::path p = root / "outside.txt";
    store_test::writeBytes(p, "not progress");
    ::chmod(p.c_str(), 0644);
    return p;
}

// The witness file is made first, then the case, then the store runs a full open, write, save and
// close before the witness is looked at again.
TEST_P(StoreRefuses, WithAReasonAndTouchesNothingOutside) {
    store_test::TempDir tmp;
    const Refusal& r = GetParam();
    fs::path out = outsider(tmp.path());
    fs::path dataDir = r.setUp(tmp.path());
    KeyValueStore store;
    EXPECT_FALSE(store.open(dataDir));
    EXPECT_FALSE(store.isPersistent());
    EXPECT_NE(store.unavailableReason().find(r.reason), std::string::npos) << store.unavailableReason();
    // A refused store still takes writes, but save() has to report false because nothing reaches
    // the disk.
    store.setInt("coins", 300);
    EXPECT_FALSE(store.save());
    store.close();
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also carries, leaving the permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(store_test::readBytes(out), "not progress");
    // LinkToNothing points here: opening the database through that link would create its target,
    // so a file here means the link was followed.
    EXPECT_FALSE(fs::exists(tmp.path() / "gone.txt"));
}

fs::path dataDirIn(const fs::path& root) {
    fs::create_directories(root / "data");
    return root / "data";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, StoreRefuses,
    ::testing::Values(Refusal{"LinkToAFile",
                              [](const fs::path& root) {
                                  fs::path d = dataDirIn(root);
                                  fs::create_symlink(root / "outside.txt", d / KeyValueStore::kFileName);
                                  return d;
                              },
                              "is a symbolic link"},
                      Refusal{"LinkToNothing",
                              [](const fs::path& root) {
                                  fs::path d = dataDirIn(root);
                                  fs::create_symlink(root / "gone.txt", d / KeyValueStore::kFileName);
                                  return d;
                              },
                              "is a symbolic link"},
                      Refusal{"LinkAtTheJournal",
                              [](const fs::path& root) {
                                  fs::path d = dataDirIn(root);
                                  // Here the database file itself is absent and just its
                                  // write-ahead log is a link. The expected reason includes the
                                  // suffix, so the message has to blame the log.
                                  fs::create_symlink(root / "outside.txt",
                                                     d / (std::string(KeyValueStore::kFileName) + "-wal"));
                                  return d;
                              },
                              "-wal is a symbolic link"},
                      Refusal{"DataDirectoryIsAFile",
                              [](const fs::path& root) {
                                  store_test::writeBytes(root / "afile", "x");
                                  return root / "afile";
                              },
                              "is not a directory"},
                      Refusal{"DataDirectoryCannotBeCreated",
                              [](const fs::path& root) {
                                  store_test::writeBytes(root / "afile", "x");
                                  // The parent is a plain file, so creating a directory below it
                                  // fails whatever the user's rights, even for root.
                                  return root / "afile" / "fistline";
                              },
                              "cannot create the data directory"}),
    [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

} // namespace

// A home folder (or any folder above the data directory) may be a link: only the file itself and
// its journals must not be one.
TEST(StoreFollows, LinksAboveTheFile) {
    store_test::TempDir tmp;
    fs::create_directories(tmp.path() / "real" / "home");
    fs::create_directory_symlink(tmp.path() / "real" / "home", tmp.path() / "home");
    fs::create_directories(tmp.path() / "real" / "data");
    // The path runs through the home link just made, so this link really lies in real/home and
    // leads on to real/data.
    fs::create_directory_symlink(tmp.path() / "real" / "data", tmp.path() / "home" / "fistline");
    // The first directory does not exist yet and has to be created below a linked parent; the
    // second is itself a link to an existing directory.
    for (const fs::path& dir : {tmp.path() / "home" / "share", tmp.path() / "home" / "fistline"}) {
        {
            KeyValueStore store;
            ASSERT_TRUE(store.open(dir)) << dir << ": " << store.unavailableReason();
            store.setInt("totalCoins", 42);
            EXPECT_TRUE(store.save());
        }
        KeyValueStore reader(dir);
        EXPECT_EQ(reader.getInt("totalCoins", 0), 42) << dir;
    }
    // Looks at the real location: the second store's file must have landed in the link's target.
    EXPECT_TRUE(fs::is_regular_file(tmp.path() / "real" / "data" / KeyValueStore::kFileName));
}
