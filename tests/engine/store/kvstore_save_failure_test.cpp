// Saves that fail: the writes stay in memory, the failure says why, and the next save once the
// disk takes writes again makes every one of them durable; what was saved before is never lost.
#include "engine/store/kvstore.h"

#include "engine/scene/trace.h"
#include "store_test_dir.h"
#include "support/failing_disk.h"

#include <gtest/gtest.h>

#include <functional>

using eng::KeyValueStore;

namespace {

struct Fault {
    const char* name;
    // Turns the fault on (true) or off for the store at dir.
    std::function<void(fltest::FailingDisk&, bool on)> set;
    const char* reason; // a fragment of saveError()
};

class FailedSave : public ::testing::TestWithParam<Fault> {};

TEST_P(FailedSave, KeepsTheWritesSaysWhyAndSavesThemOnceItCan) {
    store_test::TempDir dir;
    fltest::FailingDisk disk;
    const Fault& f = GetParam();
    {
        KeyValueStore before(dir.path());
        before.setInt("totalCoins", 100);
        ASSERT_TRUE(before.save());
    }
    f.set(disk, true);
    eng::Trace::Capture traces;
    KeyValueStore store(dir.path());
    ASSERT_TRUE(store.isPersistent()) << store.unavailableReason();
    EXPECT_EQ(store.getInt("totalCoins", 0), 100);
    store.setInt("totalCoins", 549);
    store.setString("Wolve2", "Wolve2");
    EXPECT_FALSE(store.save());
    EXPECT_NE(store.saveError().find(f.reason), std::string::npos) << store.saveError();
    EXPECT_TRUE(store.hasUnsavedChanges());
    EXPECT_EQ(store.getInt("totalCoins", 0), 549);
    // Tried again at every frame end: told once, not at every try.
    EXPECT_FALSE(store.save());
    store.setInt("newUnlock", 2);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(traces.count("saving"), 1) << traces.dump();
    {
        // The file still holds what was saved before.
        KeyValueStore reader(dir.path());
        EXPECT_EQ(reader.getInt("totalCoins", 0), 100);
    }

    f.set(disk, false);
    EXPECT_TRUE(store.save()) << store.saveError();
    EXPECT_EQ(store.saveError(), "");
    EXPECT_FALSE(store.hasUnsavedChanges());
    store.close();
    KeyValueStore after(dir.path());
    EXPECT_EQ(after.getInt("totalCoins", 0), 549);
    EXPECT_EQ(after.getString("Wolve2", "locked"), "Wolve2");
    EXPECT_EQ(after.getInt("newUnlock", 1), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Store, FailedSave,
    ::testing::Values(Fault{"DiskFull", [](fltest::FailingDisk& d, bool on) { d.full(on); }, "full"},
                      Fault{"ReadOnlyFile", [](fltest::FailingDisk& d, bool on) { d.readOnly(on); },
                            "cannot be written"}),
    [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

TEST(FailedSave, CloseSaysWhenTheLastSaveFailed) {
    store_test::TempDir dir;
    fltest::FailingDisk disk;
    KeyValueStore store(dir.path());
    store.setInt("totalCoins", 10);
    EXPECT_TRUE(store.close());
    ASSERT_TRUE(store.open(dir.path()));
    store.setInt("totalCoins", 20);
    disk.full(true);
    EXPECT_FALSE(store.close());
    EXPECT_NE(store.saveError().find("full"), std::string::npos) << store.saveError();
    disk.full(false);
    KeyValueStore reader(dir.path());
    EXPECT_EQ(reader.getInt("totalCoins", 0), 10);
}

} // namespace
