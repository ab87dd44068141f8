#include "base/AppLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/CodePage.h"
#include "platform/FileReplace.h"
#include "platform/ProgramPaths.h"

namespace norvalo {

namespace {
CAppLog* g_instance = nullptr;

std::filesystem::path LogFileNameFor(const std::filesystem::path& program) {
    std::filesystem::path name = program.filename();
    if (name.empty()) name = "norvalo";
    if (name.has_extension())
        name.replace_extension(".log");
    else
        name += ".log";
    return name;
}

void WriteAll(int fd, const std::string& bytes) {
    const char* data = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0) return;  // a lost entry is not worth failing the program for
        data += written;
        left -= static_cast<size_t>(written);
    }
}
}  // namespace

CAppLog::~CAppLog() {
    std::lock_guard guard(lock_);
    CloseLocked();
}

CAppLog& CAppLog::GetInstance() {
    if (!g_instance) {
        g_instance = new CAppLog();
        g_instance->Open();
    }
    return *g_instance;
}

void CAppLog::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void CAppLog::Open() {
    const auto program = ProgramFile();
    const auto fileName = LogFileNameFor(program);
    const auto programFolder = program.parent_path();
    // A log beside the program that cannot be opened (read-only, or held by another running
    // instance) means no log at all: the state folder is for installs we cannot write to, and for
    // every installed tree (a package's /usr/bin is never written to, even by root).
    if (IsWritableFolder(programFolder) && !IsInstalledTree(programFolder)) {
        OpenAt(programFolder / fileName);
        return;
    }
    std::error_code error;
    const auto stateFolder = UserStateFolder();
    std::filesystem::create_directories(stateFolder, error);
    OpenAt(stateFolder / fileName);
}

std::filesystem::path CAppLog::PreviousLogPath(const std::filesystem::path& log) {
    std::filesystem::path previous = log;
    previous += ".1";
    return previous;
}

bool CAppLog::OpenAt(const std::filesystem::path& requested) {
    std::lock_guard guard(lock_);
    CloseLocked();
    // The log is written by the rule of every file the program replaces: a link another user
    // planted beside the program is not followed.
    std::error_code refused;
    const std::filesystem::path path = ResolveLinks(requested, refused);
    if (refused) return false;
    bool keptPrevious = false;
    if (!KeepPreviousLog(path, keptPrevious)) return false;
    // Never blocks on a named pipe put in the log's place.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return false;
    // Another running instance that writes this log keeps it; we then run without a log.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // A previous log that could not be renamed is continued rather than lost.
    if (keptPrevious && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    ::lseek(fd, 0, SEEK_END);
    fd_ = fd;
    path_ = requested;
    return true;
}

bool CAppLog::KeepPreviousLog(const std::filesystem::path& path, bool& kept) {
    kept = true;
    const int previous = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (previous < 0) return errno == ENOENT;
    // Held by a running instance: its log is neither ours to rename nor to write.
    if (::flock(previous, LOCK_EX | LOCK_NB) != 0) {
        ::close(previous);
        return false;
    }
    // Renamed while still locked, so no other start can take it for its own in between. The record
    // of a run that crashed is kept so until the start after the next one.
    kept = ::rename(path.c_str(), PreviousLogPath(path).c_str()) == 0;
    ::close(previous);
    return true;
}

void CAppLog::Close() {
    std::lock_guard guard(lock_);
    CloseLocked();
}

void CAppLog::CloseLocked() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

void CAppLog::Write(const std::wstring& text) {
    std::lock_guard guard(lock_);
    if (fd_ < 0 || text.empty()) return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64];
    const size_t stampLength = std::strftime(stamp, sizeof stamp, "[%d.%m.%Y %H:%M:%S] ", &local);
    std::string bytes(stamp, stampLength);
    bytes += EncodeWindows1252(text);
    // Every entry is a whole line, also one whose caller left the line end out or whose end was
    // cut off with an over-long text: the next entry's stamp never runs on in the same line.
    if (bytes.back() == '\r')
        bytes += '\n';
    else if (bytes.back() != '\n')
        bytes += "\r\n";
    // Unbuffered: each entry reaches the kernel at once, so a crash of the program loses nothing.
    // (A disk sync per entry would make a parse of a faulty log crawl.)
    WriteAll(fd_, bytes);
}

void CAppLog::WriteLine(const std::wstring& text) {
    if (text.empty() || text.back() == L'\r') {
        Write(text);
        return;
    }
    Write(text + L"\r\n");
}

void CAppLog::WriteWarning(const std::wstring& text) { Write(L"WARNING: " + text); }

void CAppLog::WriteErrorLine(const std::wstring& text) { WriteLine(L"ERROR: " + text); }

std::filesystem::path CAppLog::GetPath() const {
    std::lock_guard guard(lock_);
    return path_;
}

std::wstring CAppLog::Truncated(std::wstring text) {
    if (text.size() > kMaxFormattedLength) text.resize(kMaxFormattedLength);
    return text;
}

}  // namespace norvalo
