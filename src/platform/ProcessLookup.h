#pragma once
// Finding a running program and its main window: start-up brings a running instance to the front
// instead of starting a second one.
//
// Processes come from /proc. A process matches an executable by its executable file, by the program
// name in its command line, or by its short name. Under Wine a Windows program's process runs the
// Wine loader, but its command line starts with the Windows path of the program
// ("C:\Games\Selmikko 2\Selmikko2.exe") and its short name is the program's file name, so such a
// process is found by that Windows path, by the path of the same file in the Wine prefix, or by the
// file name alone. Windows come from the desktop layer, which installs a window finder at start-up.
#include <cstdint>
#include <string>
#include <vector>

namespace norvalo {

// A top-level window of the desktop (an X window id); 0 for none.
using WindowHandle = uint64_t;

class CProcessInfo {
public:
    virtual ~CProcessInfo() = default;

    uint32_t processId = 0;  // 0 when nothing was found
    std::wstring path;       // the path asked for
    WindowHandle mainWindow = 0;
};

class IMainWindowFinder {
public:
    virtual ~IMainWindowFinder() = default;
    // The first visible top-level window of the process; 0 when it has none.
    virtual WindowHandle FindMainWindow(uint32_t processId) = 0;
};

// The process's window finder; none means no process is ever found with a window.
void SetMainWindowFinder(IMainWindowFinder* finder);
IMainWindowFinder* GetMainWindowFinder();

// The running processes of this user, other than this one, whose executable is `executable` (a full
// path, native or Windows, or a bare file name), compared ignoring case; in process id order.
// Processes that cannot be read are skipped.
std::vector<uint32_t> FindProcessesByExecutable(const std::wstring& executable);

// The first of those processes that has a visible top-level window, with that window. When none has
// one, process id 0 and no window.
CProcessInfo FindProcess(const std::wstring& path, IMainWindowFinder& windows);
// The same with the installed window finder.
CProcessInfo FindProcess(const std::wstring& path);

}  // namespace norvalo
