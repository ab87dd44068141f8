#pragma once
// What the log tracking tests share: appending to a file in one write (as the game does), setting a
// file's modification time to the nanosecond, a listener that remembers file events, and pumping a
// queued channel until something holds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log/watch/FileWatcher.h"
#include "platform/EventChannel.h"

namespace norvalo::test {

// One write() call, so a check sees the file either before or after it.
inline void AppendInOneWrite(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string());
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short write");
}

// Replaces the content in place (same file, same inode), in one write.
inline void RewriteInPlace(const std::filesystem::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + path.string());
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    ::close(fd);
    if (written != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("short write");
}

inline void SetModificationTime(const std::filesystem::path& path, std::int64_t seconds, long nanoseconds) {
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_nsec = nanoseconds;
    if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat failed");
}

inline timespec ModificationTime(const std::filesystem::path& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mtim;
}

struct RecordedFileEvent {
    FileEvent kind;
    FileInfo file;
    std::thread::id thread;
};

inline const char* EventName(FileEvent kind) {
    switch (kind) {
        case FileEvent::Created: return "Created";
        case FileEvent::Deleted: return "Deleted";
        case FileEvent::SizeChanged: return "SizeChanged";
        case FileEvent::Modified: return "Modified";
    }
    return "?";
}

// Remembers every event with the thread it came on (the poll thread or the pumping one).
class RecordingFileListener : public IFileWatcherListener {
public:
    void OnFileSizeChanged(const FileInfo& file) override { Add(FileEvent::SizeChanged, file); }
    void OnFileModified(const FileInfo& file) override { Add(FileEvent::Modified, file); }
    void OnFileDeleted(const FileInfo& file) override { Add(FileEvent::Deleted, file); }
    void OnFileCreated(const FileInfo& file) override { Add(FileEvent::Created, file); }

    std::vector<RecordedFileEvent> Events() const {
        std::lock_guard guard(lock_);
        return events_;
    }
    // "Created", "Modified", ... in arrival order.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : Events()) names.push_back(EventName(e.kind));
        return names;
    }
    size_t Count() const {
        std::lock_guard guard(lock_);
        return events_.size();
    }
    void Clear() {
        std::lock_guard guard(lock_);
        events_.clear();
    }

private:
    void Add(FileEvent kind, const FileInfo& file) {
        std::lock_guard guard(lock_);
        events_.push_back({kind, file, std::this_thread::get_id()});
    }
    mutable std::mutex lock_;
    std::vector<RecordedFileEvent> events_;
};

// Runs what the channel gets until the condition holds or the time is up; the condition's last value.
inline bool PumpUntil(CQueuedEventChannel& channel, const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        channel.Pump();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        channel.WaitAndPump(std::chrono::milliseconds(2));
    }
}

// Waits (without pumping) until the condition holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace norvalo::test
