// The main window of a process on a real X server (a private Xvfb): windows carry the process id as
// Wine and toolkits set it (_NET_WM_PID). Without a window manager the root's children are the
// top-level windows; with one, its client list is, in its order. Hidden windows and pop-ups are
// passed over, minimised ones are not; and the whole lookup finds a real child process by its path.
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "support/ChildProcess.h"
#include "support/TempFolder.h"
#include "support/TestDesktop.h"
#include "support/Xvfb.h"
#include "desktop/X11WindowLookup.h"

namespace norvalo {
namespace {

constexpr uint32_t kProcess = 4242;
constexpr uint32_t kOtherProcess = 4343;

class WindowLookupTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning()) << server_.Error();
        ASSERT_TRUE(desktop_.IsOpen());
    }

    xcb_window_t WindowOf(uint32_t pid, bool map = true, bool popup = false) {
        const xcb_window_t window = desktop_.Window(desktop_.Root(), 10, 10, 50, 50, 0x336699, map, 0, popup);
        desktop_.SetProperty(window, "_NET_WM_PID", XCB_ATOM_CARDINAL, {pid});
        return window;
    }

    WindowHandle MainWindow(uint32_t pid) {
        desktop_.Sync();
        return CX11WindowLookup().FindMainWindow(pid);
    }

    test::XvfbServer server_;
    test::TestDesktop desktop_;
};

TEST_F(WindowLookupTest, WithoutAWindowManagerTheRootsChildrenAreSearched) {
    const xcb_window_t popup = WindowOf(kProcess, true, true);
    const xcb_window_t hidden = WindowOf(kProcess, false);
    desktop_.TopLevel(0, 0, 20, 20, 0xFFFFFF);  // no process named
    WindowOf(kOtherProcess);
    const xcb_window_t shown = WindowOf(kProcess);
    WindowOf(kProcess);

    EXPECT_EQ(MainWindow(kProcess), shown);
    EXPECT_EQ(MainWindow(kOtherProcess + 1), 0u);

    // The iterators collect every match in order, visible or not when asked so.
    CX11Connection x;
    CMainWindowIterator all(x, kProcess, false);
    all.Collect();
    EXPECT_EQ(all.Windows().size(), 3u);
    EXPECT_EQ(all.Windows().front(), hidden);
    EXPECT_EQ(std::count(all.Windows().begin(), all.Windows().end(), popup), 0);
    CWindowIterator everything(x);
    everything.Collect();
    EXPECT_EQ(everything.Windows().size(), 5u);
}

TEST_F(WindowLookupTest, AWindowManagersClientListDecidesAndMinimisedWindowsCount) {
    const xcb_window_t first = WindowOf(kProcess);
    const xcb_window_t minimised = WindowOf(kProcess, false);
    desktop_.SetWmState(minimised, 3);
    const xcb_window_t withdrawn = WindowOf(kProcess, false);
    const xcb_window_t other = WindowOf(kOtherProcess);

    desktop_.SetProperty(desktop_.Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {other, withdrawn, minimised, first});
    EXPECT_EQ(MainWindow(kProcess), minimised);
    EXPECT_EQ(MainWindow(kOtherProcess), other);

    desktop_.SetProperty(desktop_.Root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {withdrawn});
    EXPECT_EQ(MainWindow(kProcess), 0u) << "a window outside the list is not looked at";
}

TEST_F(WindowLookupTest, WithoutADisplayNoProcessHasAWindow) {
    WindowOf(kProcess);
    desktop_.Sync();
    ::unsetenv("DISPLAY");
    EXPECT_EQ(CX11WindowLookup().FindMainWindow(kProcess), 0u);
}

TEST_F(WindowLookupTest, ARunningProgramIsFoundWithItsWindow) {
    test::TempFolder folder;
    const auto program = folder.Path() / "norvalo-probe";
    std::filesystem::copy_file("/bin/sleep", program);
    const test::ChildProcess child(program, {program.string(), "30"});
    ASSERT_TRUE(child.IsRunning());
    const auto pid = static_cast<uint32_t>(child.Pid());
    CX11WindowLookup windows;
    const std::wstring path = FromUtf8(program.string());

    const xcb_window_t hidden = WindowOf(pid, false);
    desktop_.Sync();
    EXPECT_EQ(FindProcess(path, windows).processId, 0u) << "a hidden window is not enough";

    xcb_map_window(desktop_.Connection(), hidden);
    desktop_.Sync();
    const CProcessInfo found = FindProcess(path, windows);
    EXPECT_EQ(found.processId, pid);
    EXPECT_EQ(found.mainWindow, hidden);
    EXPECT_EQ(found.path, path);
}

}  // namespace
}  // namespace norvalo
