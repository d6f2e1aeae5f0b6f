// A writer process is killed at random moments; every time, the store must open cleanly and hold
// one consistent save, no older than the last save the writer saw complete.
#include "engine/scene/trace.h"
#include "engine/store/kvstore.h"
#include "store_test_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using eng::KeyValueStore;

namespace {

// Runs in the forked child only: no test machinery here, and it never returns.
[[noreturn]] void runWriter(const fs::path& dir, int reportFd) {
    KeyValueStore store(dir);
    if (!store.isPersistent()) ::_exit(3);
    int n = store.getInt("n", 0);
    for (;;) {
        ++n;
        store.setInt("n", n);
        store.setString("t", std::to_string(n));
        store.setInt("check", n * 7);
        if (!store.save()) ::_exit(4);
        // Only now is n known to be durable.
        if (::write(reportFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) ::_exit(5);
    }
}

// The last value the writer reported as saved, or fallback when it reported none.
int lastReported(int fd, int fallback) {
    int value = fallback;
    int n = 0;
    while (::read(fd, &n, sizeof n) == static_cast<ssize_t>(sizeof n))
        value = n;
    return value;
}

} // namespace

TEST(KeyValueStoreKill, KilledWriterLeavesTheLastSaveOrLater) {
    store_test::TempDir dir;
    std::mt19937 rng(20240607);
    int stored = 0;
    int maxSeen = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Now and then start from nothing, so that kills also land while the file is created.
        const bool fresh = round % 10 == 0;
        if (fresh) {
            fs::remove_all(dir.path());
            stored = 0;
        }
        // Odd rounds kill only after a first save, so that saves are reached even on a slow machine;
        // the others kill blind, also while the writer opens and recovers the file.
        const bool afterFirstSave = round % 2 == 1;
        const int delayUs = std::uniform_int_distribution<int>(0, fresh ? 1500 : 8000)(rng);

        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            runWriter(dir.path(), fds[1]);
        }
        ::close(fds[1]);
        int first = stored;
        if (afterFirstSave) {
            ASSERT_EQ(::read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const int reported = lastReported(fds[0], first);
        ::close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped by itself with status " << status;

        eng::Trace::Capture cap;
        KeyValueStore store(dir.path());
        ASSERT_TRUE(store.isPersistent()) << cap.dump();
        EXPECT_FALSE(cap.contains("set aside")) << cap.dump();
        const int n = store.getInt("n", 0);
        EXPECT_EQ(store.getInt("check", 0), n * 7);
        EXPECT_EQ(store.getString("t", "0"), std::to_string(n));
        // Everything saved is there; at most the save in flight at the kill is there too.
        EXPECT_GE(n, reported);
        EXPECT_LE(n, reported + 1);
        stored = n;
        maxSeen = std::max(maxSeen, n);
    }
    EXPECT_TRUE(store_test::setAsideFiles(dir.path()).empty());
    EXPECT_GT(maxSeen, 0);
}
