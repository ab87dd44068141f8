/*
 * Polls a set of files by path on a background thread and tells listeners when a file appears,
 * disappears, or changes its modification time or size. Entries live in files_, keyed by the
 * lower-cased path text and guarded by lock_ together with running_ and interval_. Each check
 * compares a fresh stat with the stored one and collects events under lock_; Raise then calls the
 * listeners after lock_ is released, holding only listenersLock_. Start and Stop are serialised by
 * startStop_ and launch or end PollThread, while CheckNow runs one pass on the caller's thread.
 * CFileWatcherMessageSync reposts each event through an event channel and drops it if the sync
 * object is gone or the file is no longer tracked.
 */
#include "log/watch/FileWatcher.h"

#include <sys/stat.h>

#include <cerrno>

#include "app/AppLog.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {

enum class Lookup { Found, Missing, Unknown };

// One directory lookup; no file is opened.
Lookup LookUp(const std::filesystem::path& path, FileFindData& data) {
    struct stat st {};
    // stat follows symbolic links. On success every field of data is overwritten; on failure data
    // is left as it was.
    if (::stat(path.c_str(), &st) == 0) {
        data.size = static_cast<std::uint64_t>(st.st_size);
        data.modifiedSeconds = st.st_mtim.tv_sec;
        data.modifiedNanoseconds = st.st_mtim.tv_nsec;
        data.changedSeconds = st.st_ctim.tv_sec;
        data.changedNanoseconds = st.st_ctim.tv_nsec;
        data.device = static_cast<std::uint64_t>(st.st_dev);
        data.inode = static_cast<std::uint64_t>(st.st_ino);
        data.mode = static_cast<std::uint32_t>(st.st_mode);
        return Lookup::Found;
    }
    // Only "not found" and "path not found" mean the file is gone; any other failure (no access
    // for a moment, say) tells nothing about it.
    return (errno == ENOENT || errno == ENOTDIR) ? Lookup::Missing : Lookup::Unknown;
}

}  // namespace

// Paths that differ only in letter case map to one entry.
std::wstring CFileWatcher::KeyOf(const std::filesystem::path& path) { return ToLower(PathToText(path)); }

CFileWatcher::CFileWatcher() = default;

CFileWatcher::~CFileWatcher() { Stop(); }

void CFileWatcher::AddListener(IFileWatcherListener* listener) {
    std::lock_guard guard(listenersLock_);
    CListenerImpl::AddListener(listener);
}

void CFileWatcher::RemoveListener(IFileWatcherListener* listener) {
    std::lock_guard guard(listenersLock_);
    CListenerImpl::RemoveListener(listener);
}

void CFileWatcher::AddFile(const std::filesystem::path& path, int action, int actionFlags) {
    // The entry is built and the file looked up before lock_ is taken, so the stat does not hold
    // up other users of the lock.
    auto info = std::make_unique<FileInfo>();
    info->path = path;
    info->key = KeyOf(path);
    // An Unknown lookup is treated like a missing file here, so such a file is reported as Created
    // on the first check that finds it.
    info->exists = LookUp(path, info->findData) == Lookup::Found;
    if (!info->exists) info->findData = {};
    info->action = action;
    info->actionFlags = actionFlags;

    std::lock_guard guard(lock_);
    auto found = files_.find(info->key);
    // Adding a tracked path again changes only its action and flags; its id, state and enabled
    // switch stay as they were.
    if (found != files_.end()) {
        found->second->action = action;
        found->second->actionFlags = actionFlags;
        return;
    }
    // Ids only grow, so a path removed and added again gets a new id, which lets Deliver drop
    // events of the earlier entry.
    info->id = nextId_++;
    files_.emplace(info->key, std::move(info));
}

bool CFileWatcher::RemoveFile(const std::filesystem::path& path) {
    std::lock_guard guard(lock_);
    // Returns whether the path was tracked.
    return files_.erase(KeyOf(path)) > 0;
}

bool CFileWatcher::SetEnabled(const std::filesystem::path& path, bool enabled) {
    std::lock_guard guard(lock_);
    auto found = files_.find(KeyOf(path));
    if (found == files_.end()) return false;
    found->second->enabled = enabled;
    return true;
}

std::optional<FileInfo> CFileWatcher::GetFile(const std::filesystem::path& path) const {
    std::lock_guard guard(lock_);
    auto found = files_.find(KeyOf(path));
    if (found == files_.end()) return std::nullopt;
    // The caller receives its own FileInfo, unaffected by later checks.
    return *found->second;
}

bool CFileWatcher::IsTracked(std::uint64_t id) const {
    std::lock_guard guard(lock_);
    // The scan is linear because files_ is keyed by path, not by id.
    for (const auto& [key, info] : files_)
        if (info->id == id) return true;
    return false;
}

std::vector<std::filesystem::path> CFileWatcher::GetPaths() const {
    std::lock_guard guard(lock_);
    std::vector<std::filesystem::path> paths;
    for (const auto& [key, info] : files_) paths.push_back(info->path);
    return paths;
}

void CFileWatcher::SetInterval(std::chrono::milliseconds interval) {
    {
        std::lock_guard guard(lock_);
        // A zero or negative interval becomes 1 ms. A wait already in progress keeps the value it
        // started with, and the new one applies from the next wait.
        interval_ = interval.count() > 0 ? interval : std::chrono::milliseconds(1);
    }
    wake_.notify_all();
}

std::chrono::milliseconds CFileWatcher::GetInterval() const {
    std::lock_guard guard(lock_);
    return interval_;
}

bool CFileWatcher::IsRunning() const {
    std::lock_guard guard(lock_);
    return running_;
}

void CFileWatcher::Start() {
    std::lock_guard startStop(startStop_);
    std::vector<std::filesystem::path> paths;
    {
        std::lock_guard guard(lock_);
        // A second Start while running changes nothing.
        if (running_) return;
        // running_ is set before the thread starts, so the thread's first check already sees it.
        running_ = true;
        // The paths are copied under lock_ only so they can be logged after the lock is released.
        for (const auto& [key, info] : files_) paths.push_back(info->path);
    }
    // A poll thread that stopped itself (a listener called Stop on it) has ended or is ending.
    if (thread_.joinable()) thread_.join();
    thread_ = boost::thread(&CFileWatcher::PollThread, this);

    auto& log = CAppLog::GetInstance();
    log.WriteLine(L"File tracking started. Files:");
    for (const auto& path : paths) log.Print(L"\t%s\r\n", PathToText(path));
}

void CFileWatcher::Stop() {
    std::lock_guard startStop(startStop_);
    {
        std::lock_guard guard(lock_);
        if (!running_) return;
        running_ = false;
    }
    wake_.notify_all();
    // A thread cannot join itself.
    if (thread_.get_id() == boost::this_thread::get_id()) {
        // Called by a listener on the poll thread: the loop ends by itself after this check; the
        // next Start or the destructor joins it.
    } else if (thread_.joinable()) {
        thread_.join();
    }
    CAppLog::GetInstance().WriteLine(L"File tracking stopped");
}

void CFileWatcher::PollThread() {
    for (;;) {
        // Keys are snapshotted so that listeners run between files can change files_ without
        // breaking this loop.
        std::vector<std::wstring> keys;
        {
            std::lock_guard guard(lock_);
            if (!running_) return;
            for (const auto& [key, info] : files_) keys.push_back(key);
        }
        for (const auto& key : keys) {
            std::vector<RaisedEvent> events;
            {
                std::lock_guard guard(lock_);
                // The flag is checked for each file, so a Stop during a pass ends the thread
                // before the next file.
                if (!running_) return;
                auto found = files_.find(key);
                // A file removed or disabled since the snapshot is skipped.
                if (found == files_.end() || !found->second->enabled) continue;
                CheckLocked(*found->second, events);
            }
            // Listeners are called without the lock, so they may add, remove or enable files.
            Raise(events);
        }
        std::unique_lock guard(lock_);
        // Sleeps for the interval, but returns early when Stop clears running_ and notifies.
        wake_.wait_for(guard, interval_, [this] { return !running_; });
        if (!running_) return;
    }
}

void CFileWatcher::CheckNow() {
    std::vector<RaisedEvent> events;
    {
        std::lock_guard guard(lock_);
        // Unlike PollThread, this checks all enabled files under one hold of lock_ and raises
        // their events together afterwards.
        for (auto& [key, info] : files_)
            if (info->enabled) CheckLocked(*info, events);
    }
    Raise(events);
}

// Called with lock_ held.
void CFileWatcher::CheckLocked(FileInfo& info, std::vector<RaisedEvent>& events) {
    FileFindData now;
    std::vector<FileEvent> kinds;
    const Lookup lookup = LookUp(info.path, now);
    // A lookup that cannot tell leaves the stored state as it is, so no event is raised and the
    // next check compares against the same data.
    if (lookup == Lookup::Unknown) return;
    if (lookup == Lookup::Found) {
        if (!info.exists) {
            info.exists = true;
            kinds.push_back(FileEvent::Created);
        } else {
            // Full resolution: two changes within one second are two changes.
            if (!now.SameModificationTime(info.findData)) kinds.push_back(FileEvent::Modified);
            if (now.size != info.findData.size) kinds.push_back(FileEvent::SizeChanged);
        }
    } else {
        // While the file is missing, findData holds zeroed values.
        now = {};
        if (info.exists) {
            info.exists = false;
            kinds.push_back(FileEvent::Deleted);
        }
    }
    // previous keeps the data of the check before this one, even when nothing changed.
    info.previous = info.findData;
    info.findData = now;
    if (kinds.empty()) return;
    // The check number advances only on checks that raise events, and all events of one check
    // share it.
    info.checkNumber = nextCheck_++;
    for (FileEvent kind : kinds) events.push_back({kind, info});
}

void CFileWatcher::Raise(const std::vector<RaisedEvent>& events) {
    if (events.empty()) return;
    // listenersLock_ is held for the whole dispatch, so a RemoveListener on another thread waits
    // until the listeners have been called.
    std::lock_guard guard(listenersLock_);
    for (const auto& event : events)
        Notify([&event](IFileWatcherListener& listener) { DispatchFileEvent(listener, event.kind, event.file); });
}

void DispatchFileEvent(IFileWatcherListener& listener, FileEvent kind, const FileInfo& file) {
    switch (kind) {
        case FileEvent::Created: listener.OnFileCreated(file); break;
        case FileEvent::Deleted: listener.OnFileDeleted(file); break;
        case FileEvent::SizeChanged: listener.OnFileSizeChanged(file); break;
        case FileEvent::Modified: listener.OnFileModified(file); break;
    }
}

// --- CFileWatcherMessageSync -----------------------------------------------------------------

CFileWatcherMessageSync::CFileWatcherMessageSync(CFileWatcher& watcher, IEventChannel& channel)
    : watcher_(watcher), channel_(channel) {
    // Registered at construction, so events flow from the start.
    watcher_.AddListener(this);
}

CFileWatcherMessageSync::~CFileWatcherMessageSync() {
    // After this the poll thread no longer calls us; tasks already posted see the flag.
    watcher_.RemoveListener(this);
    *alive_ = false;
}

// Each callback only posts; this object's own listeners are called later, from the channel.
void CFileWatcherMessageSync::OnFileSizeChanged(const FileInfo& file) { Post(FileEvent::SizeChanged, file); }
void CFileWatcherMessageSync::OnFileModified(const FileInfo& file) { Post(FileEvent::Modified, file); }
void CFileWatcherMessageSync::OnFileDeleted(const FileInfo& file) { Post(FileEvent::Deleted, file); }
void CFileWatcherMessageSync::OnFileCreated(const FileInfo& file) { Post(FileEvent::Created, file); }

void CFileWatcherMessageSync::Post(FileEvent kind, const FileInfo& file) {
    // The task owns its copy of the entry: nothing in it points into the watcher.
    channel_.Post([this, alive = alive_, kind, file] {
        if (!*alive) return;
        Deliver(kind, file);
    });
}

void CFileWatcherMessageSync::Deliver(FileEvent kind, const FileInfo& file) {
    // The file was removed (or removed and added again) while the event was on its way.
    if (!watcher_.IsTracked(file.id)) return;
    // Runs on the channel's side and passes the event on to this object's own listeners.
    Notify([kind, &file](IFileWatcherListener& listener) { DispatchFileEvent(listener, kind, file); });
}

}  // namespace norvalo
