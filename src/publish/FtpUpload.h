#pragma once
// FTP upload of team play results files: CFtpUpload sends one local file per transfer
// on its worker thread through libcurl and tells its listeners when a transfer starts and ends;
// files handed over while a transfer runs wait in its queue. TestConnection is the server settings
// page's connection test.
//
// A transfer never writes the public file itself: it sends the file under a hidden temporary name in
// the server folder and renames it over the public name once the server has confirmed the whole
// file (FTP "RNFR"/"RNTO", SFTP "rename"), so that readers of the page see the old file or the new
// one, whole, whatever happens to the connection. A transfer that fails removes its temporary file
// on a short connection of its own when the server lets it. The file name is a name: one with a
// folder in it is refused before any connection (the folder setting holds the folders).
//
// The password goes to libcurl as an option, never inside a URL, and never reaches the
// application log: in debug mode the client's "PASS" command is written as "PASS ****". FTP asks
// the server for TLS as the settings choose, SFTP checks the host key (TransferSecurity.h). Temporary
// files (the test file; the copies the team play hands over) have unpredictable names and
// permissions 0600, and none is left behind, whatever the outcome of the transfer.
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <boost/thread/thread.hpp>

#include "base/ListenerImpl.h"
#include "publish/ServerSettings.h"

namespace norvalo {

class CTransferSecurity;

// Both operations are called on the uploader's worker thread and have empty default bodies.
class IFtpUploadListener {
public:
    virtual ~IFtpUploadListener() = default;
    // A transfer with these server settings begins.
    virtual void OnUploadStarted(const CServerSettings& /*settings*/) {}
    // The transfer has ended; success when libcurl reported no error. The uploader is no longer
    // running here, so the listener may call Upload again.
    virtual void OnUploadFinished(const CServerSettings& /*settings*/, bool /*success*/) {}
};

// Before a transfer replaces the file on the server, the file there may have to be kept under
// another name first (a new team play keeps the previous evening's page). One check is handed
// with every transfer of a team play and done by the first of them that reaches the server: it
// downloads the file there and asks for the name to keep it under; an empty name keeps nothing.
// The first free name is taken; a name that holds the same bytes already means it was kept before.
// While the check fails, every transfer that carries it fails with it, and the file on the server
// stays as it is.
class CPreviousFileCheck {
public:
    // The name (no folder) to keep the server's file `fileName` under, given its bytes, at the
    // `attempt`-th try (from 1, the next while names are taken by other files); empty: nothing to
    // keep. Called on the uploader's worker.
    using NameFor = std::function<std::wstring(std::string_view bytes, const std::wstring& fileName, unsigned attempt)>;

    CPreviousFileCheck(NameFor nameFor, unsigned attempts) : nameFor_(std::move(nameFor)), attempts_(attempts) {}

    std::wstring NameToKeep(std::string_view bytes, const std::wstring& fileName, unsigned attempt) const {
        return nameFor_(bytes, fileName, attempt);
    }
    unsigned Attempts() const { return attempts_; }
    bool IsDone() const { return done_; }
    void SetDone() { done_ = true; }

private:
    NameFor nameFor_;
    unsigned attempts_;
    std::atomic<bool> done_{false};
};

class CFtpUpload : private CListenerImpl<IFtpUploadListener> {
public:
    // The tag of every application log line of FTP transfers.
    static constexpr const wchar_t* kTag = L" [FTP] ";
    // libcurl's result for a transfer ended by the uploader (CURLE_ABORTED_BY_CALLBACK).
    static constexpr int kAborted = 42;
    // The result code of a transfer that failed before it was attempted.
    static constexpr int kNotAttempted = -1;

    explicit CFtpUpload(const CServerSettings* serverSettings = nullptr);
    // A running transfer ends at its next read (result 42); files still waiting are dropped (and
    // deleted when marked so); then waits for the worker.
    ~CFtpUpload();
    CFtpUpload(const CFtpUpload&) = delete;
    CFtpUpload& operator=(const CFtpUpload&) = delete;

    // Listeners may join and leave at any time; one that has left is not called again once
    // RemoveListener has returned (so it must not be called from within a listener call).
    void AddListener(IFtpUploadListener* listener);
    void RemoveListener(IFtpUploadListener* listener);

    // The settings the next transfers use; they are copied when a file is handed over.
    void SetServerSettings(const CServerSettings* serverSettings);

    // Starts a transfer of the file on the worker. The file is deleted after the transfer, in
    // every outcome, when `deleteAfterTransfer` is set (the team play hands over a temporary copy).
    // False, and the file stays the caller's, while a transfer runs or files wait (the owner queues
    // them, or uses Enqueue), without server settings, or once the uploader is being destroyed.
    bool Upload(const std::filesystem::path& localPath, bool deleteAfterTransfer = true);
    // Transfers the file after the ones already waiting (at once when none runs). False only
    // without server settings or once the uploader is being destroyed; the file stays the caller's.
    // With `check`, the transfer first does the check unless it is done (see CPreviousFileCheck).
    bool Enqueue(const std::filesystem::path& localPath, bool deleteAfterTransfer = true,
                 std::shared_ptr<CPreviousFileCheck> check = nullptr);

    // From the start of a transfer until its end (cleared before OnUploadFinished).
    bool IsRunning() const { return running_; }
    // A transfer runs, its listeners are being told it ended, or files wait.
    bool IsBusy() const;
    size_t QueuedCount() const;
    // Ends the running transfer at its next read or progress report (result 42, "Lataus
    // peruutettu") and drops the waiting files (deleting those marked for deletion).
    void Abort();
    // Drops the waiting files (deleting those marked for deletion) and lets the running transfer
    // end by itself; returns how many were dropped.
    size_t DropQueued();
    // Waits until nothing runs and nothing waits; false when the time ran out first.
    bool WaitUntilIdle(std::chrono::milliseconds timeout = std::chrono::milliseconds::max());

    // The user text of the latest failure (translated); empty after a success.
    std::wstring GetErrorText() const;
    // libcurl's result of the latest transfer (0 = success), kNotAttempted when it failed before.
    int GetResultCode() const { return resultCode_; }

    // Whether the running transfer is to end at its next read (Abort, destruction).
    bool IsAbortRequested() const { return abort_ || stopping_; }
    // Whether the uploader is being destroyed: even the tidying up after a transfer ends then.
    bool IsStopping() const { return stopping_; }

private:
    struct Job {
        std::filesystem::path localPath;
        bool deleteAfterTransfer = true;
        CServerSettings settings;  // copied when the file was handed over
        std::shared_ptr<CPreviousFileCheck> check;
    };

    bool Hand(const std::filesystem::path& localPath, bool deleteAfterTransfer, bool onlyWhenIdle,
              std::shared_ptr<CPreviousFileCheck> check = nullptr);
    void WorkerLoop();
    void Run(const Job& job);
    // Performs the transfer; the result code, or kNotAttempted with the error text set.
    int Transfer(const Job& job);
    // The job's check of the file on the server (its security applied to every connection); 0
    // when it is done, else the failure's result code with the error text set.
    int KeepPreviousFile(const Job& job, CTransferSecurity& security);
    void SetErrorText(std::wstring text);
    void DropQueueLocked();

    const CServerSettings* serverSettings_ = nullptr;

    mutable std::mutex lock_;  // the queue, the flags below it and the worker's start
    std::condition_variable changed_;
    std::deque<Job> queue_;
    bool workerBusy_ = false;  // a job was taken and its listeners have not all heard its end
    std::atomic<bool> stopping_{false};
    std::atomic<bool> abort_{false};
    boost::thread worker_;

    std::atomic<bool> running_{false};
    std::atomic<int> resultCode_{0};
    mutable std::mutex errorLock_;
    std::wstring errorText_;

    mutable std::recursive_mutex listenersLock_;
};

// What the connection test shows: the user interface shows message boxes, the command line prints.
class IFtpTestReporter {
public:
    virtual ~IFtpTestReporter() = default;
    virtual void ShowError(const std::wstring& text) = 0;
    virtual void ShowInformation(const std::wstring& text) = 0;
    // A connection that worked but sent the password unencrypted.
    virtual void ShowWarning(const std::wstring& text) { ShowInformation(text); }
};

// The connection test: uploads a small temporary file under its own name into the
// server folder, which the server deletes right after ("DELE", over SFTP "rm"), and reports the
// outcome with the protection the connection used ("FTP over TLS", "SFTP", or plain FTP as a
// warning). The time-out is the settings' one, at most 20 seconds. True when the connection worked.
bool TestConnection(const CServerSettings& settings, IFtpTestReporter& reporter);

// --- helpers, shared with the tests ----------------------------------------------------------

// The URL libcurl gets: the settings' URL with the characters a URL cannot carry in its path
// (blanks, controls, non-ASCII bytes, '#', '?', ...) percent-encoded as UTF-8; '%' is kept, so a
// path the user encoded stays as written.
std::string TransferUrl(const CServerSettings& settings);
// The URL as the application log shows it: a password written into the host ("user:secret@")
// is replaced by "****".
std::wstring LoggedUrl(const std::wstring& url);
// Where a transfer goes, as the application log shows it: the logged URL with the port the transfer
// uses written after the host (a port written into the host gives way to it, as it does in the
// transfer).
std::wstring LoggedAddress(const CServerSettings& settings);
// A libcurl debug message as the application log may show it: the argument of a "PASS" command
// (any letter case, either direction) and every occurrence of the password are replaced by "****".
std::string MaskPassword(std::string_view message, std::string_view password);

}  // namespace norvalo
