#include "platform/ProcessLookup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace fs = std::filesystem;

namespace {

IMainWindowFinder*& InstalledFinder() {
    static IMainWindowFinder* finder = nullptr;
    return finder;
}

// The kernel keeps a process's short name in 15 bytes.
constexpr size_t kShortNameBytes = 15;

// What /proc tells about one process's program.
struct ProcessNames {
    std::wstring executable;   // the executable file (the Wine loader for a Windows program)
    std::wstring commandName;  // the first word of the command line (Wine puts the Windows path here)
    std::wstring shortName;    // the kernel's name of the process (Wine sets the program's file name)
    fs::path winePrefix;       // where a Wine process keeps its drives
};

std::string ReadProcFile(uint32_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool IsOwnedByThisUser(uint32_t pid) {
    struct stat info {};
    const std::string folder = "/proc/" + std::to_string(pid);
    return ::stat(folder.c_str(), &info) == 0 && info.st_uid == ::geteuid();
}

// The value of one variable in a process's environment ("NAME=value\0NAME=value\0").
std::string EnvironmentValue(const std::string& environment, std::string_view name) {
    size_t start = 0;
    while (start < environment.size()) {
        size_t end = environment.find('\0', start);
        if (end == std::string::npos) end = environment.size();
        const std::string_view entry(environment.data() + start, end - start);
        if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=')
            return std::string(entry.substr(name.size() + 1));
        start = end + 1;
    }
    return {};
}

fs::path WinePrefixOf(uint32_t pid) {
    const std::string environment = ReadProcFile(pid, "environ");
    if (auto prefix = EnvironmentValue(environment, "WINEPREFIX"); !prefix.empty()) return prefix;
    if (auto home = EnvironmentValue(environment, "HOME"); !home.empty()) return fs::path(home) / ".wine";
    return {};
}

std::optional<ProcessNames> ReadProcess(uint32_t pid) {
    std::error_code error;
    std::string executable = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error).string();
    if (error) return std::nullopt;  // gone, or not ours to read
    // A program replaced on disk while it runs (an upgrade) is still that program.
    constexpr std::string_view kDeleted = " (deleted)";
    if (executable.ends_with(kDeleted)) executable.resize(executable.size() - kDeleted.size());

    const std::string commandLine = ReadProcFile(pid, "cmdline");
    std::string shortName = ReadProcFile(pid, "comm");
    if (!shortName.empty() && shortName.back() == '\n') shortName.pop_back();
    return ProcessNames{FromUtf8(executable), FromUtf8(commandLine.substr(0, commandLine.find('\0'))),
                        FromUtf8(shortName), WinePrefixOf(pid)};
}

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

bool HasSeparator(std::wstring_view text) {
    return std::any_of(text.begin(), text.end(), IsSeparator);
}

std::wstring_view FileNameOf(std::wstring_view path) {
    const auto last = std::find_if(path.rbegin(), path.rend(), IsSeparator);
    return path.substr(static_cast<size_t>(path.rend() - last));
}

// Equal ignoring case, a slash standing for a backslash.
bool SamePath(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (IsSeparator(a[i]) && IsSeparator(b[i])) continue;
        if (ToLowerChar(a[i]) != ToLowerChar(b[i])) return false;
    }
    return true;
}

// "C:\..." as Wine shows a Windows program's path.
bool IsWindowsPath(std::wstring_view path) {
    return path.size() >= 3 && path[0] < 0x80 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == L':' &&
           IsSeparator(path[2]);
}

// Where a Windows path of a Wine process lies on this system: each drive is a link in the prefix's
// "dosdevices" folder ("c:" to "../drive_c", "z:" to "/").
std::optional<fs::path> NativePathOf(std::wstring_view windowsPath, const fs::path& prefix) {
    if (prefix.empty()) return std::nullopt;
    const fs::path drive = prefix / "dosdevices" / (std::string(1, static_cast<char>(ToLowerChar(windowsPath[0]))) + ":");
    std::error_code error;
    const fs::path target = fs::read_symlink(drive, error);
    if (error) return std::nullopt;
    std::wstring rest(windowsPath.substr(3));
    std::replace(rest.begin(), rest.end(), L'\\', L'/');
    const fs::path root = target.is_absolute() ? target : drive.parent_path() / target;
    return root / PathFromText(rest);
}

// The path with the links it goes through resolved, as far as it exists.
std::wstring ResolvedPath(const fs::path& path) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(path, error);
    return PathToText(error ? path.lexically_normal() : resolved);
}

bool ShortNameMatches(const std::wstring& shortName, const std::wstring& fileName) {
    if (EqualsIgnoreCase(shortName, fileName)) return true;
    const std::string bytes = ToUtf8(fileName);
    return bytes.size() > kShortNameBytes && EqualsIgnoreCase(shortName, FromUtf8(bytes.substr(0, kShortNameBytes)));
}

bool Matches(const ProcessNames& process, const std::wstring& wanted) {
    if (!HasSeparator(wanted))
        return EqualsIgnoreCase(FileNameOf(process.executable), wanted) ||
               EqualsIgnoreCase(FileNameOf(process.commandName), wanted) || ShortNameMatches(process.shortName, wanted);
    if (SamePath(process.executable, wanted) || SamePath(process.commandName, wanted)) return true;
    if (!IsWindowsPath(process.commandName) || IsWindowsPath(wanted)) return false;
    const auto native = NativePathOf(process.commandName, process.winePrefix);
    return native && SamePath(ResolvedPath(*native), ResolvedPath(PathFromText(wanted)));
}

std::vector<uint32_t> RunningProcessIds() {
    std::vector<uint32_t> ids;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        uint32_t pid = 0;
        const auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (status == std::errc() && end == name.data() + name.size()) ids.push_back(pid);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace

void SetMainWindowFinder(IMainWindowFinder* finder) {
    InstalledFinder() = finder;
}

IMainWindowFinder* GetMainWindowFinder() {
    return InstalledFinder();
}

std::vector<uint32_t> FindProcessesByExecutable(const std::wstring& executable) {
    std::vector<uint32_t> found;
    if (executable.empty()) return found;
    const auto self = static_cast<uint32_t>(::getpid());
    for (uint32_t pid : RunningProcessIds()) {
        if (pid == self || !IsOwnedByThisUser(pid)) continue;
        const auto names = ReadProcess(pid);
        if (names && Matches(*names, executable)) found.push_back(pid);
    }
    return found;
}

CProcessInfo FindProcess(const std::wstring& path, IMainWindowFinder& windows) {
    CProcessInfo info;
    for (uint32_t pid : FindProcessesByExecutable(path)) {
        if (const WindowHandle window = windows.FindMainWindow(pid)) {
            info.processId = pid;
            info.path = path;
            info.mainWindow = window;
            break;
        }
    }
    return info;
}

CProcessInfo FindProcess(const std::wstring& path) {
    IMainWindowFinder* windows = GetMainWindowFinder();
    return windows ? FindProcess(path, *windows) : CProcessInfo{};
}

}  // namespace norvalo
