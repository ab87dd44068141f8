// Finding running programs in /proc: a native program by its path or name, a Windows program under
// Wine by the Windows path Wine shows, by the same file's path in the Wine prefix or by its file
// name, a program known only by the kernel's short name, letter case ignored; never this process,
// and a process counts only with a visible window. Real child processes: copies of sleep and sh.
#include "platform/ProcessLookup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "platform/CodePage.h"
#include "platform/ProgramPaths.h"
#include "platform/TextCase.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using test::ChildProcess;

std::wstring Wide(const fs::path& path) {
    return FromUtf8(path.string());
}

bool Contains(const std::vector<uint32_t>& pids, pid_t pid) {
    return std::find(pids.begin(), pids.end(), static_cast<uint32_t>(pid)) != pids.end();
}

// Windows of processes, as a desktop would have them.
class FakeWindows : public IMainWindowFinder {
public:
    WindowHandle FindMainWindow(uint32_t processId) override {
        const auto found = windows.find(processId);
        return found == windows.end() ? 0 : found->second;
    }
    std::map<uint32_t, WindowHandle> windows;
};

class ProcessLookupTest : public testing::Test {
protected:
    // A copy of sleep under the given name, so that the test knows what to look for.
    fs::path CopyOfSleep(const std::string& name) {
        const fs::path copy = folder_.Path() / name;
        fs::copy_file("/bin/sleep", copy);
        return copy;
    }

    test::TempFolder folder_;
};

TEST_F(ProcessLookupTest, NativeProgramIsFoundByPathOrNameIgnoringCase) {
    const fs::path program = CopyOfSleep("norvalo-probe");
    const ChildProcess child(program, {program.string(), "30"});
    ASSERT_TRUE(child.IsRunning());
    const std::wstring path = Wide(program);

    struct Case {
        std::wstring asked;
        bool found;
    };
    const Case cases[] = {
        {path, true},
        {ToUpper(path), true},
        {L"norvalo-probe", true},
        {L"NORVALO-PROBE", true},
        {path + L"x", false},
        {Wide(folder_.Path() / "other" / "norvalo-probe"), false},
        {L"norvalo-prob", false},
        {L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.asked));
        EXPECT_EQ(Contains(FindProcessesByExecutable(c.asked), child.Pid()), c.found);
    }
}

TEST_F(ProcessLookupTest, WindowsProgramUnderWineIsFoundByWhatWineShows) {
    // Wine runs its loader; the command line starts with the Windows path, and drive C: is a link in
    // the prefix.
    const fs::path prefix = folder_.Path() / "prefix";
    fs::create_directories(prefix / "dosdevices");
    fs::create_directories(prefix / "drive_c" / "Games" / "Selmikko 2");
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    const fs::path loader = CopyOfSleep("wine64-preloader");
    const ChildProcess game(loader, {"C:\\Games\\Selmikko 2\\Selmikko2.exe", "30"}, {"WINEPREFIX=" + prefix.string()});
    ASSERT_TRUE(game.IsRunning());

    struct Case {
        std::wstring asked;
        bool found;
    };
    const Case cases[] = {
        {L"C:\\Games\\Selmikko 2\\Selmikko2.exe", true},
        {L"c:\\games\\selmikko 2\\SELMIKKO2.EXE", true},
        {L"C:/Games/Selmikko 2/Selmikko2.exe", true},
        {Wide(prefix / "drive_c" / "Games" / "Selmikko 2" / "Selmikko2.exe"), true},
        {Wide(prefix / "dosdevices" / "c:" / "games" / "selmikko 2" / ".." / "Selmikko 2" / "selmikko2.exe"), true},
        {L"Selmikko2.exe", true},
        {L"selmikko2.EXE", true},
        {L"D:\\Games\\Selmikko 2\\Selmikko2.exe", false},
        {Wide(prefix / "drive_d" / "Games" / "Selmikko 2" / "Selmikko2.exe"), false},
        {L"C:\\Games\\Selmikko 2\\Selmikko3.exe", false},
        {L"Selmikko3.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.asked));
        EXPECT_EQ(Contains(FindProcessesByExecutable(c.asked), game.Pid()), c.found);
    }
}

TEST_F(ProcessLookupTest, ShortNameAloneFindsTheProcessEvenCutShort) {
    // Wine names its processes after the program; the kernel keeps 15 bytes of the name.
    int input[2];
    ASSERT_EQ(::pipe(input), 0);
    const std::string script = "printf %s SelmikkoLongName2.exe > /proc/self/comm; read line";
    const ChildProcess shell("/bin/sh", {"sh", "-c", script}, {}, input[0]);
    ::close(input[0]);
    ASSERT_TRUE(shell.IsRunning());
    const std::string comm = "/proc/" + std::to_string(shell.Pid()) + "/comm";
    for (int i = 0; i < 200 && test::ReadFile(comm) != "SelmikkoLongNam\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(test::ReadFile(comm), "SelmikkoLongNam\n");

    EXPECT_TRUE(Contains(FindProcessesByExecutable(L"SelmikkoLongName2.exe"), shell.Pid()));
    EXPECT_TRUE(Contains(FindProcessesByExecutable(L"selmikkolongname2.EXE"), shell.Pid()));
    EXPECT_TRUE(Contains(FindProcessesByExecutable(L"SelmikkoLongNam"), shell.Pid()));
    EXPECT_FALSE(Contains(FindProcessesByExecutable(L"SelmikkoLong.exe"), shell.Pid()));
    ::close(input[1]);
}

TEST_F(ProcessLookupTest, ThisProcessIsNeverFound) {
    const std::wstring self = Wide(ProgramFile());
    ASSERT_FALSE(self.empty());
    EXPECT_FALSE(Contains(FindProcessesByExecutable(self), ::getpid()));
    FakeWindows windows;
    windows.windows[static_cast<uint32_t>(::getpid())] = 0x1400007;
    EXPECT_EQ(FindProcess(self, windows).processId, 0u);
}

TEST_F(ProcessLookupTest, OnlyAProcessWithAVisibleWindowIsFound) {
    const fs::path program = CopyOfSleep("norvalo-probe");
    const ChildProcess hidden(program, {program.string(), "30"});
    const ChildProcess shown(program, {program.string(), "30"});
    ASSERT_TRUE(hidden.IsRunning() && shown.IsRunning());
    FakeWindows windows;
    const std::wstring path = Wide(program);

    CProcessInfo none = FindProcess(path, windows);
    EXPECT_EQ(none.processId, 0u);
    EXPECT_EQ(none.mainWindow, 0u);

    windows.windows[static_cast<uint32_t>(shown.Pid())] = 0x1400007;
    const CProcessInfo found = FindProcess(ToUpper(path), windows);
    EXPECT_EQ(found.processId, static_cast<uint32_t>(shown.Pid()));
    EXPECT_EQ(found.path, ToUpper(path));
    EXPECT_EQ(found.mainWindow, 0x1400007u);

    // Two with windows: the first in process order.
    windows.windows[static_cast<uint32_t>(hidden.Pid())] = 0x1200003;
    const pid_t first = std::min(hidden.Pid(), shown.Pid());
    EXPECT_EQ(FindProcess(path, windows).processId, static_cast<uint32_t>(first));

    // Without a window finder nothing has a window.
    EXPECT_EQ(FindProcess(path).processId, 0u);
    SetMainWindowFinder(&windows);
    EXPECT_EQ(FindProcess(path).processId, static_cast<uint32_t>(first));
    SetMainWindowFinder(nullptr);

    const CProcessInfo copy = found;
    EXPECT_EQ(copy.processId, found.processId);
    EXPECT_EQ(copy.mainWindow, found.mainWindow);
}

}  // namespace
}  // namespace norvalo
