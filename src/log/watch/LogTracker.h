#pragma once
// What the program does when the game's log changes (the core of the log window's
// reactions): a grown or modified "playlog.txt" is parsed further by a continue run, a created or
// deleted one, or one that was cut short or rewritten, by a full run. The raw text views are the
// user interface's business.
//
// Every event comes to the tracker on the UI thread: file events through CFileWatcherMessageSync,
// parse events through CSK2LogMessageSync. A run is never started while a full run is in progress
// and never twice for one change: a request that arrives while a full run is busy is remembered
// and carried out when that run has finished (a full request wins over a continue request).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "log/parse/LogListener.h"
#include "log/watch/FileWatcher.h"

namespace norvalo {

class CParseThread;

// What the tracker needs of a parse run.
class ILogRunner {
public:
    virtual ~ILogRunner() = default;
    // A full run is in progress (its end reaches the tracker as OnParseFinished).
    virtual bool IsRunning() const = 0;
    // A full run of the file; false when it could not start (its end has then been told already).
    virtual bool Start(const std::filesystem::path& path, bool safeParsing) = 0;
    // A continue run from the saved position, on the calling thread.
    virtual bool Continue() = 0;
    // Where the next continue run starts, in bytes.
    virtual std::uint64_t SavedPosition() const = 0;
};

// The program's one parse run as the tracker's runner.
class CParseThreadRunner : public ILogRunner {
public:
    explicit CParseThreadRunner(CParseThread& run) : run_(run) {}
    bool IsRunning() const override;
    bool Start(const std::filesystem::path& path, bool safeParsing) override;
    bool Continue() override;
    std::uint64_t SavedPosition() const override;

private:
    CParseThread& run_;
};

class CLogTracker : public IFileWatcherListener, public ILogListener {
public:
    enum class Run { None, Continue, Full };

    CLogTracker(ILogRunner& runner, std::filesystem::path gameLog, bool safeParsing);

    // The game's log changed (setting "sk2logfile"); the caller starts a full run for it.
    void SetGameLog(const std::filesystem::path& gameLog);
    const std::filesystem::path& GetGameLog() const { return gameLog_; }
    void SetSafeParsing(bool safeParsing) { safeParsing_ = safeParsing; }

    // A full run of the game's log, now or, while a full run is busy, after it.
    void RequestFullRun() { Request(Run::Full); }
    // A continue run, now or after the busy full run; it becomes a full run when the file is no
    // longer the one the records came from.
    void RequestContinueRun() { Request(Run::Continue); }

    // File events (UI thread). Events of other files than the game's log are ignored.
    void OnFileSizeChanged(const FileInfo& file) override;
    void OnFileModified(const FileInfo& file) override;
    void OnFileDeleted(const FileInfo& file) override;
    void OnFileCreated(const FileInfo& file) override;

    // Parse events (UI thread; events still on the worker are ignored).
    void OnParseStarted(bool fromWorker) override;
    void OnParseFinished(bool failed, bool fromWorker) override;

    // What the tracker has done, for the status and for tests.
    unsigned FullRunsStarted() const { return fullRuns_; }
    unsigned ContinueRunsStarted() const { return continueRuns_; }
    Run PendingRun() const { return pending_; }
    bool IsFullRunBusy() const { return fullRunBusy_ || runner_.IsRunning(); }

private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        bool operator==(const Identity&) const = default;
    };

    bool IsGameLog(const FileInfo& file) const;
    // The events of one check of the file count once.
    bool FirstOfItsCheck(const FileInfo& file);
    void Request(Run run);
    void Drain();
    // What a continue request becomes: a full run when the file is no longer the one the records
    // came from (no records to go on from, another file at the path, a file shorter than the saved
    // position, other bytes before the saved position than the run read there), nothing when the
    // file has no bytes beyond the saved position, otherwise a continue run.
    Run DecideContinue() const;
    void RememberWhatWasRead();
    std::optional<Identity> IdentityNow() const;
    std::string BytesBefore(std::uint64_t position) const;

    ILogRunner& runner_;
    std::filesystem::path gameLog_;
    std::wstring gameLogKey_;
    bool safeParsing_;

    Run pending_ = Run::None;
    bool draining_ = false;
    bool fullRunBusy_ = false;    // a full run has started and its end has not reached us yet
    bool recordsValid_ = false;   // the last run ended well: its records can be gone on from
    std::optional<Identity> identity_;  // the file the records came from
    std::uint64_t fingerprintEnd_ = 0;
    std::string fingerprint_;     // the bytes just before the saved position, as read
    std::uint64_t lastCheck_ = 0;
    unsigned fullRuns_ = 0;
    unsigned continueRuns_ = 0;
};

}  // namespace norvalo
