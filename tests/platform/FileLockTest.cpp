// The lock that lets one team play follow a log: a second taker is refused and told who holds it,
// whatever name it uses for the file; the lock goes with the holder, released or killed.
#include "platform/FileLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/CodePage.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::TempFolder;

std::wstring OwnShortName() {
    std::ifstream in("/proc/self/comm");
    std::string name;
    std::getline(in, name);
    return FromUtf8(name);
}

TEST(FileLockTest, ASecondTakerIsRefusedAndToldWhoHoldsItUntilItIsReleased) {
    TempFolder folder;
    const auto log = folder.Write("playlog.txt", "line\r\n");
    std::filesystem::create_symlink(log, folder.Path() / "link.txt");
    std::filesystem::create_hard_link(log, folder.Path() / "hard.txt");

    CFileLock first;
    ASSERT_EQ(first.TryLock(log).outcome, LockAttempt::Outcome::Taken);
    for (const char* name : {"playlog.txt", "link.txt", "hard.txt"}) {
        SCOPED_TRACE(name);
        CFileLock second;
        const LockAttempt refused = second.TryLock(folder.Path() / name);
        ASSERT_EQ(refused.outcome, LockAttempt::Outcome::HeldElsewhere);
        EXPECT_FALSE(second.IsLocked());
        EXPECT_EQ(refused.holder.processId, static_cast<std::uint32_t>(::getpid()));
        EXPECT_EQ(refused.holder.programName, OwnShortName());
    }
    // The holder reading and closing the file elsewhere keeps its lock.
    EXPECT_EQ(test::ReadFile(log), "line\r\n");
    CFileLock again;
    EXPECT_EQ(again.TryLock(log).outcome, LockAttempt::Outcome::HeldElsewhere);

    first.Release();
    EXPECT_EQ(again.TryLock(log).outcome, LockAttempt::Outcome::Taken);
}

TEST(FileLockTest, WhatCannotBeLockedSaysWhy) {
    TempFolder folder;
    CFileLock lock;
    for (const auto& path : {folder.Path() / "missing.txt", folder.Path()}) {
        const LockAttempt attempt = lock.TryLock(path);
        EXPECT_EQ(attempt.outcome, LockAttempt::Outcome::Failed) << path;
        EXPECT_TRUE(attempt.error) << path;
        EXPECT_FALSE(lock.IsLocked());
    }
}

TEST(FileLockTest, AKilledHolderLeavesNoLockBehind) {
    TempFolder folder;
    const auto log = folder.Write("playlog.txt", "line\r\n");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        CFileLock held;
        const bool taken = held.TryLock(log).outcome == LockAttempt::Outcome::Taken;
        const char answer = taken ? 'y' : 'n';
        if (::write(ready[1], &answer, 1) != 1) ::_exit(1);
        ::pause();
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(answer, 'y');

    CFileLock mine;
    const LockAttempt refused = mine.TryLock(log);
    EXPECT_EQ(refused.outcome, LockAttempt::Outcome::HeldElsewhere);
    EXPECT_EQ(refused.holder.processId, static_cast<std::uint32_t>(child));

    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(mine.TryLock(log).outcome, LockAttempt::Outcome::Taken);
}

TEST(FileLockTest, TheHolderIsReadFromTheKernelsListOfLocks) {
    const std::string locks =
        "1: POSIX  ADVISORY  WRITE 111 fe:00:42 0 EOF\n"     // another kind of lock on the file
        "2: FLOCK  ADVISORY  READ 222 fe:00:42 0 EOF\n"      // shared: nobody's alone
        "3: FLOCK  ADVISORY  WRITE 333 fe:01:42 0 EOF\n"     // another device
        "4: FLOCK  ADVISORY  WRITE 444 fe:00:420 0 EOF\n"    // another file
        "4: -> FLOCK  ADVISORY  WRITE 555 fe:00:42 0 EOF\n"  // waits for it, holds nothing
        "5: FLOCK  ADVISORY  WRITE 666 fe:00:42 0 EOF\n";
    EXPECT_EQ(FindFlockHolder(locks, 0xfe, 0, 42), 666u);
    EXPECT_EQ(FindFlockHolder(locks, 0xfe, 0, 43), std::nullopt);
    EXPECT_EQ(FindFlockHolder("", 0xfe, 0, 42), std::nullopt);
    // A process of another namespace shows as 0: the holder is not named then.
    EXPECT_EQ(FindFlockHolder("1: FLOCK  ADVISORY  WRITE 0 fe:00:42 0 EOF\n", 0xfe, 0, 42), std::nullopt);
    EXPECT_EQ(FindFlockHolder("1: FLOCK  ADVISORY  WRITE 12 08:11:42 0 EOF\n", 8, 17, 42), 12u);
}

}  // namespace
}  // namespace norvalo
