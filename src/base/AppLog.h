#pragma once
// The program's own diagnostic log: one English entry per call, each stamped with the local time,
// written by every thread, flushed at once. The file is Windows-1252 (a single-byte code page,
// never UTF-8). Every start begins an empty log and keeps the previous run's log once, renamed
// "<name>.1", so the record of a crash outlives the next start. Every entry ends with a line end:
// the caller's own ("\r\n" or "\n"), else "\r\n".
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/WideFormat.h"

namespace norvalo {

class CAppLog {
public:
    virtual ~CAppLog();

    // The one log of the process; the first call creates it and opens its file.
    static CAppLog& GetInstance();
    // Closes and deletes the process-wide log (after its last entry).
    static void DestroyInstance();

    // Opens the log beside the program (<program name>.log) when that folder is writable,
    // otherwise in the user's state folder. Without a file every entry is dropped silently.
    void Open();
    // Opens a new log at a chosen path, the previous one kept as PreviousLogPath; used by Open and
    // by tests. False (and no log) when another running instance holds the log, or when the path
    // leads through a symbolic link another user planted.
    bool OpenAt(const std::filesystem::path& path);
    // Where the previous run's log is kept: "<log>.1".
    static std::filesystem::path PreviousLogPath(const std::filesystem::path& log);
    void Close();

    void Write(const std::wstring& text);
    void WriteLine(const std::wstring& text);
    void WriteWarning(const std::wstring& text);
    void WriteErrorLine(const std::wstring& text);

    template <typename... Args>
    void Print(const wchar_t* format, const Args&... args) {
        Write(Truncated(FormatWide(format, args...)));
    }
    template <typename... Args>
    void PrintWarning(const wchar_t* format, const Args&... args) {
        WriteWarning(Truncated(FormatWide(format, args...)));
    }
    template <typename... Args>
    void PrintError(const wchar_t* format, const Args&... args) {
        Write(L"ERROR: " + Truncated(FormatWide(format, args...)));
    }

    std::filesystem::path GetPath() const;

    // Formatted entries are cut to this many characters, like the program's fixed buffer.
    static constexpr size_t kMaxFormattedLength = 1023;

private:
    CAppLog() = default;
    static std::wstring Truncated(std::wstring text);
    void CloseLocked();
    // Renames a previous log at `path` to PreviousLogPath; `kept` false when that failed and the
    // previous log is continued instead. False when a running instance holds it.
    static bool KeepPreviousLog(const std::filesystem::path& path, bool& kept);

    mutable std::mutex lock_;
    int fd_ = -1;
    std::filesystem::path path_;
};

}  // namespace norvalo
