#pragma once
// An exclusive advisory lock on a file, held by this process until it is released or the process
// ends: the system drops it when the process dies, however it dies, so a crash never leaves a lock
// behind. Used to let only one team play follow a game's log at a time.
//
// The lock is a flock() on the file itself, opened for reading only (links followed): no lock file
// is made beside it, so there is no file of ours another user could plant a link for, and two names
// of the same file (a link, another mount) meet on the same lock. The game that writes the file
// takes no such lock and is never held up by it: the lock binds only those that ask for it. It
// belongs to the open file, not to the process's other descriptors of the same file, so reading
// and appending to the file elsewhere in the program leave it in place.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace norvalo {

// The process that holds a lock this process was refused.
struct LockHolder {
    std::uint32_t processId = 0;  // 0 when the system does not say (a process of another namespace)
    std::wstring programName;     // its short name, empty when it could not be read
};

struct LockAttempt {
    enum class Outcome { Taken, HeldElsewhere, Failed } outcome = Outcome::Failed;
    LockHolder holder;      // HeldElsewhere
    std::error_code error;  // Failed: why the file could not be opened or locked
};

class CFileLock {
public:
    CFileLock() = default;
    ~CFileLock();
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;

    // Takes the lock without waiting. A lock this object holds already is released first.
    LockAttempt TryLock(const std::filesystem::path& path);
    void Release();
    bool IsLocked() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

// The process holding a flock() on the file with this device and inode, as the kernel lists it in
// `procLocks` (the text of /proc/locks); none when the list does not show one.
std::optional<std::uint32_t> FindFlockHolder(std::string_view procLocks, unsigned deviceMajor, unsigned deviceMinor,
                                             std::uint64_t inode);

}  // namespace norvalo
