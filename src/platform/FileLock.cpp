/*
 * Takes a non-blocking exclusive flock on a file opened read-only. When another open file holds
 * the lock, it names the holder by matching the file's device and inode against /proc/locks, then
 * reads that process's /proc/<pid>/comm. The descriptor holding the lock stays in the object until
 * Release or the destructor closes it.
 */
#include "platform/FileLock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "platform/CodePage.h"
#include "platform/FileDescriptor.h"
#include "platform/TextCase.h"

namespace norvalo {
namespace {

std::string ReadProcFile(const std::filesystem::path& path) {
    std::string text;
    // Any read error gives empty text, which finds no holder and leaves the name empty.
    std::error_code ignored;
    // /proc files show a size of 0: they are read to their end, never by their size.
    if (!ReadWholeFile(path, text, ignored)) return {};
    return text;
}

LockHolder HolderOf(int descriptor) {
    LockHolder holder;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return holder;
    // The descriptor that was refused the lock still tells which device and inode to look up.
    const auto pid = FindFlockHolder(ReadProcFile("/proc/locks"), major(info.st_dev), minor(info.st_dev), info.st_ino);
    if (!pid) return holder;
    holder.processId = *pid;
    holder.programName = Trim(FromUtf8(ReadProcFile("/proc/" + std::to_string(*pid) + "/comm")));
    return holder;
}

}  // namespace

CFileLock::~CFileLock() {
    Release();
}

void CFileLock::Release() {
    if (descriptor_ < 0) return;
    // Closing the only descriptor of this open file drops its lock.
    ::close(descriptor_);
    descriptor_ = -1;
}

LockAttempt CFileLock::TryLock(const std::filesystem::path& path) {
    Release();
    LockAttempt attempt;
    const int descriptor = OpenRegularFileForReading(path, attempt.error);
    if (descriptor < 0) return attempt;
    int result = 0;
    do result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        descriptor_ = descriptor;
        attempt.outcome = LockAttempt::Outcome::Taken;
        return attempt;
    }
    // Only EWOULDBLOCK means another open file holds the lock; any other errno is reported as
    // Failed.
    if (errno == EWOULDBLOCK) {
        attempt.outcome = LockAttempt::Outcome::HeldElsewhere;
        attempt.holder = HolderOf(descriptor);
    } else {
        attempt.error = LastSystemError();
    }
    ::close(descriptor);
    return attempt;
}

std::optional<std::uint32_t> FindFlockHolder(std::string_view procLocks, unsigned deviceMajor, unsigned deviceMinor,
                                             std::uint64_t inode) {
    // "1: FLOCK  ADVISORY  WRITE 16173 fe:00:10953511 0 EOF"; a process waiting for the lock is
    // listed under it as "1: -> FLOCK ...", and holds nothing.
    std::istringstream lines{std::string(procLocks)};
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind >> mode >> access >> pid >> file)) continue;
        // A waiting line splits with "->" as its kind, so it is skipped here, and so are read
        // locks.
        if (kind != "FLOCK" || access != "WRITE") continue;
        unsigned fileMajor = 0, fileMinor = 0;
        unsigned long long fileInode = 0;
        char tail = 0;
        // Exactly three conversions must succeed. A fourth, the %c, means text trails the inode,
        // as in "fe:00:123x", and the line is skipped.
        if (std::sscanf(file.c_str(), "%x:%x:%llu%c", &fileMajor, &fileMinor, &fileInode, &tail) != 3) continue;
        if (fileMajor != deviceMajor || fileMinor != deviceMinor || fileInode != inode) continue;
        char* end = nullptr;
        const unsigned long value = std::strtoul(pid.c_str(), &end, 10);
        // A pid with anything after the digits, a pid of 0, or one past 32 bits ends the search
        // with none.
        if (*end != '\0' || value == 0 || value > UINT32_MAX) return std::nullopt;
        return static_cast<std::uint32_t>(value);
    }
    return std::nullopt;
}

}  // namespace norvalo
