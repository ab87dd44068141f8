#pragma once
// Log tracking: a poll thread looks up a set of files (the game's "playlog.txt" and "chatlog.txt")
// every interval and reports when a file appears, disappears, changes its modification time or
// changes its size. The events are raised on the poll thread; CFileWatcherMessageSync carries them
// to the UI thread.
//
// Modification times are compared at the file system's full resolution (nanoseconds), not in whole
// seconds: the game may write a competition's results within the second of the previous change.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <boost/thread/thread.hpp>

#include "base/ListenerImpl.h"
#include "platform/EventChannel.h"

namespace norvalo {

// The directory entry of a file at one check; all zero while the file does not exist.
struct FileFindData {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;  // since the epoch
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;  // the entry's own change time (ctime)
    std::int64_t changedNanoseconds = 0;
    std::uint64_t device = 0;  // with the inode: which file this is (a re-created file is another)
    std::uint64_t inode = 0;
    std::uint32_t mode = 0;

    bool SameModificationTime(const FileFindData& other) const {
        return modifiedSeconds == other.modifiedSeconds && modifiedNanoseconds == other.modifiedNanoseconds;
    }
    bool SameFile(const FileFindData& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileFindData&) const = default;
};

// One tracked file. Listeners get a copy taken when the event was raised, never the watcher's own
// entry, so an event that is still on its way when the file is removed names nothing deleted.
class FileInfo {
public:
    std::filesystem::path path;  // as given to AddFile
    std::wstring key;            // the path in lower case (the map key)
    FileFindData findData;       // from the last check
    bool exists = false;         // the file existed at the last check
    bool enabled = true;         // events are reported only while set
    int action = 0;              // two integers given to AddFile (0 in this program)
    int actionFlags = 0;
    // The entry's identity for the watcher's whole life: a file removed and added again is a new entry.
    std::uint64_t id = 0;
    // Which check raised the event: the events of one check of one file share it, so a listener
    // can treat "size changed" and "modified" of the same change as one.
    std::uint64_t checkNumber = 0;
    // The directory entry before this check (what the change is measured against).
    FileFindData previous;
};

// What the watcher reports; every operation has an empty default body.
class IFileWatcherListener {
public:
    virtual ~IFileWatcherListener() = default;
    virtual void OnFileSizeChanged(const FileInfo& /*file*/) {}
    virtual void OnFileModified(const FileInfo& /*file*/) {}
    virtual void OnFileDeleted(const FileInfo& /*file*/) {}
    virtual void OnFileCreated(const FileInfo& /*file*/) {}
};

// The events by the private window message numbers the program has always given them.
enum class FileEvent : unsigned {
    Created = 0x620,
    Deleted = 0x621,
    SizeChanged = 0x622,
    Modified = 0x623,
};

class CFileWatcher : private CListenerImpl<IFileWatcherListener> {
public:
    static constexpr std::chrono::milliseconds kDefaultInterval{250};

    CFileWatcher();
    ~CFileWatcher();
    CFileWatcher(const CFileWatcher&) = delete;
    CFileWatcher& operator=(const CFileWatcher&) = delete;

    // Listeners may join and leave while the poll thread runs; a listener that has left is not
    // called again once RemoveListener has returned.
    void AddListener(IFileWatcherListener* listener);
    void RemoveListener(IFileWatcherListener* listener);

    // Tracks a file (looking it up once to know whether it exists). A path already tracked, in any
    // letter case, keeps its entry and gets the two new integers.
    void AddFile(const std::filesystem::path& path, int action = 0, int actionFlags = 0);
    // Stops tracking the file; false when it was not tracked.
    bool RemoveFile(const std::filesystem::path& path);
    // Events of a disabled file are not reported; on enabling, the next check compares with the
    // state of its last check, so what changed meanwhile is reported then. False when not tracked.
    bool SetEnabled(const std::filesystem::path& path, bool enabled);

    // A copy of the entry, when the path is tracked.
    std::optional<FileInfo> GetFile(const std::filesystem::path& path) const;
    // Whether the entry with this id is still tracked.
    bool IsTracked(std::uint64_t id) const;
    // The tracked paths in map order.
    std::vector<std::filesystem::path> GetPaths() const;

    // The pause between two checks of all files (250 ms unless set).
    void SetInterval(std::chrono::milliseconds interval);
    std::chrono::milliseconds GetInterval() const;

    void Start();
    void Stop();
    bool IsRunning() const;

    // One check of every enabled file on the calling thread, as the poll thread makes it.
    void CheckNow();

    static std::wstring KeyOf(const std::filesystem::path& path);

private:
    struct RaisedEvent {
        FileEvent kind;
        FileInfo file;
    };

    void PollThread();
    // Checks the entry (under the lock) and adds what is to be reported.
    void CheckLocked(FileInfo& info, std::vector<RaisedEvent>& events);
    void Raise(const std::vector<RaisedEvent>& events);

    mutable std::mutex lock_;  // the files and their flags
    std::map<std::wstring, std::unique_ptr<FileInfo>> files_;
    std::uint64_t nextId_ = 1;
    std::uint64_t nextCheck_ = 1;
    std::chrono::milliseconds interval_ = kDefaultInterval;
    bool running_ = false;
    std::condition_variable_any wake_;  // ends the pause at once on Stop
    boost::thread thread_;
    std::mutex startStop_;  // one Start or Stop at a time

    // Held while listeners are called and while the list changes.
    mutable std::recursive_mutex listenersLock_;
};

// Brings the watcher's events to the UI thread: each event is posted through the channel and
// delivered there to the sync's own listeners. An event whose file has been removed from the
// watcher meanwhile (or re-added as a new entry) is dropped; one that is delivered carries the
// copy of the entry made when it was raised.
class CFileWatcherMessageSync : public IFileWatcherListener, public CListenerImpl<IFileWatcherListener> {
public:
    // Joins the watcher's listeners; leaves them when destroyed. Destroy it on the UI thread,
    // before the watcher.
    CFileWatcherMessageSync(CFileWatcher& watcher, IEventChannel& channel);
    ~CFileWatcherMessageSync() override;
    CFileWatcherMessageSync(const CFileWatcherMessageSync&) = delete;
    CFileWatcherMessageSync& operator=(const CFileWatcherMessageSync&) = delete;

    void OnFileSizeChanged(const FileInfo& file) override;
    void OnFileModified(const FileInfo& file) override;
    void OnFileDeleted(const FileInfo& file) override;
    void OnFileCreated(const FileInfo& file) override;

    // Delivers one event to the listeners (what the posted message does on arrival).
    void Deliver(FileEvent kind, const FileInfo& file);

private:
    void Post(FileEvent kind, const FileInfo& file);

    CFileWatcher& watcher_;
    IEventChannel& channel_;
    // Shared with posted tasks, so a task that outlives this object does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Calls the listener's operation for the event.
void DispatchFileEvent(IFileWatcherListener& listener, FileEvent kind, const FileInfo& file);

}  // namespace norvalo
