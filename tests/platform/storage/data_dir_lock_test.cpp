/*
 * Checks that one data directory has at most one lock holder at a time, within a process as well
 * as between processes. Both tests take the lock in a fresh temporary directory, try again while
 * it is held, and try once more after the holder has gone. A refusal comes back as an empty
 * optional, with the directory and the holder's process id in the caller's error string.
 */
#include "platform/storage/data_dir_lock.h"

#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace convoy {
namespace {

using testing::TempDir;

TEST(DataDirLock, ASecondHolderIsRefusedWithTheFirstOnesProcessUntilItGoes) {
    TempDir dir;
    std::string error;
    std::optional<DataDirLock> first = DataDirLock::acquire(dir.path(), error);
    ASSERT_TRUE(first.has_value()) << error;
    EXPECT_EQ(first->file(), dir.path() / "convoy.lock");
    std::optional<DataDirLock> second = DataDirLock::acquire(dir.path(), error);
    EXPECT_FALSE(second.has_value());
    EXPECT_NE(error.find("data directory " + dir.path().string() + " is in use"), std::string::npos) << error;
    EXPECT_NE(error.find("process " + std::to_string(::getpid())), std::string::npos) << error;
    // Destroying the held object releases the lock; until then even the process that owns it is
    // refused.
    first.reset();
    EXPECT_TRUE(DataDirLock::acquire(dir.path(), error).has_value()) << error;
}

// Another process holds the directory, then is killed: the lock goes with it.
TEST(DataDirLock, IsHeldAcrossProcessesAndFreedWhenTheHolderIsKilled) {
    TempDir dir;
    int ready[2] = {-1, -1};
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string e;
        std::optional<DataDirLock> held = DataDirLock::acquire(dir.path(), e);
        const char ok = held ? 'y' : 'n';
        (void)::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried for the lock, so the attempt below cannot win the race
    // against it.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    std::string error;
    EXPECT_FALSE(DataDirLock::acquire(dir.path(), error).has_value());
    EXPECT_NE(error.find("process " + std::to_string(child)), std::string::npos) << error;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_TRUE(DataDirLock::acquire(dir.path(), error).has_value()) << error;
}

}  // namespace
}  // namespace convoy
