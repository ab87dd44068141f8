#include "log/watch/LogTracker.h"

#include <sys/stat.h>

#include <fstream>

#include "log/parse/ParseThread.h"

namespace norvalo {

namespace {
// How many bytes before the saved position tell whether the file is still the one that was read.
constexpr std::uint64_t kFingerprintLength = 256;
}  // namespace

// --- CParseThreadRunner ----------------------------------------------------------------------

bool CParseThreadRunner::IsRunning() const { return run_.IsRunning(); }

bool CParseThreadRunner::Start(const std::filesystem::path& path, bool safeParsing) {
    return run_.Start(path, safeParsing);
}

bool CParseThreadRunner::Continue() { return run_.Continue(); }

std::uint64_t CParseThreadRunner::SavedPosition() const { return run_.SavedPosition(); }

// --- CLogTracker -----------------------------------------------------------------------------

CLogTracker::CLogTracker(ILogRunner& runner, std::filesystem::path gameLog, bool safeParsing)
    : runner_(runner), safeParsing_(safeParsing) {
    SetGameLog(gameLog);
}

void CLogTracker::SetGameLog(const std::filesystem::path& gameLog) {
    gameLog_ = gameLog;
    gameLogKey_ = CFileWatcher::KeyOf(gameLog);
    recordsValid_ = false;
    identity_.reset();
    fingerprint_.clear();
    fingerprintEnd_ = 0;
}

bool CLogTracker::IsGameLog(const FileInfo& file) const { return file.key == gameLogKey_; }

bool CLogTracker::FirstOfItsCheck(const FileInfo& file) {
    if (file.checkNumber != 0 && file.checkNumber == lastCheck_) return false;
    lastCheck_ = file.checkNumber;
    return true;
}

void CLogTracker::OnFileSizeChanged(const FileInfo& file) {
    // The size alone counts: a change within the second of the previous one may leave the
    // modification time as it was on file systems that keep whole seconds.
    if (IsGameLog(file) && FirstOfItsCheck(file)) Request(Run::Continue);
}

void CLogTracker::OnFileModified(const FileInfo& file) {
    if (IsGameLog(file) && FirstOfItsCheck(file)) Request(Run::Continue);
}

void CLogTracker::OnFileDeleted(const FileInfo& file) {
    if (IsGameLog(file) && FirstOfItsCheck(file)) Request(Run::Full);
}

void CLogTracker::OnFileCreated(const FileInfo& file) {
    if (IsGameLog(file) && FirstOfItsCheck(file)) Request(Run::Full);
}

void CLogTracker::OnParseStarted(bool fromWorker) {
    if (fromWorker) return;
    // A full run (ours or the window's) reads the file from the start: this is the file the
    // records will come from.
    fullRunBusy_ = true;
    recordsValid_ = false;
    identity_ = IdentityNow();
}

void CLogTracker::OnParseFinished(bool failed, bool fromWorker) {
    if (fromWorker) return;
    fullRunBusy_ = false;
    recordsValid_ = !failed;
    if (!failed) RememberWhatWasRead();
    Drain();
}

void CLogTracker::Request(Run run) {
    if (run > pending_) pending_ = run;
    Drain();
}

void CLogTracker::Drain() {
    if (draining_) return;  // a run in progress raised an event that asks for another
    draining_ = true;
    while (pending_ != Run::None && !fullRunBusy_ && !runner_.IsRunning()) {
        Run run = pending_;
        pending_ = Run::None;
        if (run == Run::Continue) run = DecideContinue();
        if (run == Run::None) continue;
        if (run == Run::Full) {
            ++fullRuns_;
            runner_.Start(gameLog_, safeParsing_);
        } else {
            ++continueRuns_;
            if (runner_.Continue() && recordsValid_) RememberWhatWasRead();
        }
    }
    draining_ = false;
}

std::optional<CLogTracker::Identity> CLogTracker::IdentityNow() const {
    struct stat st {};
    if (::stat(gameLog_.c_str(), &st) != 0) return std::nullopt;
    return Identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string CLogTracker::BytesBefore(std::uint64_t position) const {
    const std::uint64_t start = position > kFingerprintLength ? position - kFingerprintLength : 0;
    std::string bytes(static_cast<size_t>(position - start), '\0');
    std::ifstream file(gameLog_, std::ios::binary);
    if (!file.seekg(static_cast<std::streamoff>(start)) ||
        !file.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return {};
    return bytes;
}

void CLogTracker::RememberWhatWasRead() {
    fingerprintEnd_ = runner_.SavedPosition();
    fingerprint_ = BytesBefore(fingerprintEnd_);
}

CLogTracker::Run CLogTracker::DecideContinue() const {
    if (!recordsValid_) return Run::Full;
    struct stat st {};
    if (::stat(gameLog_.c_str(), &st) != 0) return Run::Full;
    const Identity now{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    if (!identity_ || *identity_ != now) return Run::Full;  // replaced by another file
    const std::uint64_t saved = runner_.SavedPosition();
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size < saved) return Run::Full;  // cut short
    // Rewritten in place: what lies before the saved position is not what was read there.
    if (saved != fingerprintEnd_ || BytesBefore(saved) != fingerprint_) return Run::Full;
    // Nothing new (a time that moved before the size did, or a touch): no run.
    if (size == saved) return Run::None;
    return Run::Continue;
}

}  // namespace norvalo
