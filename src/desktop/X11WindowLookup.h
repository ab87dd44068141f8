#pragma once
// The top-level windows of the X11 desktop and the main window of a process.
//
// The top-level windows are the window manager's client list (_NET_CLIENT_LIST on the root, oldest
// first); where no window manager keeps one, the root's own children (bottom to top), leaving out
// the pop-ups that ask to be left alone (override-redirect). A window belongs to the process that
// its _NET_WM_PID names (Wine sets it for a Windows program's windows). A window counts as visible
// when it is shown (viewable) or minimised (iconic): a minimised instance is still there to be
// brought back, a withdrawn one is hidden.
#include <vector>

#include "platform/ProcessLookup.h"
#include "desktop/X11Connection.h"

namespace norvalo {

class CWindowIterator {
public:
    explicit CWindowIterator(CX11Connection& x) : x_(x) {}
    virtual ~CWindowIterator() = default;

    // Enumerates the desktop's top-level windows into Windows().
    void Collect();
    const std::vector<xcb_window_t>& Windows() const { return windows_; }

    // Keeps the window when Accept says so.
    virtual void Add(xcb_window_t window);
    virtual bool Accept(xcb_window_t /*window*/) { return true; }

protected:
    CX11Connection& x_;

private:
    std::vector<xcb_window_t> TopLevelWindows();

    std::vector<xcb_window_t> windows_;
};

class CMainWindowIterator : public CWindowIterator {
public:
    CMainWindowIterator(CX11Connection& x, uint32_t processId, bool visibleOnly);
    bool Accept(xcb_window_t window) override;

private:
    bool IsVisible(xcb_window_t window);

    uint32_t processId_;
    bool visibleOnly_;
    xcb_atom_t pidAtom_;
    xcb_atom_t wmStateAtom_;
};

class CX11WindowLookup : public IMainWindowFinder {
public:
    // Connects to $DISPLAY on each call; without a display no process has a window.
    WindowHandle FindMainWindow(uint32_t processId) override;
};

}  // namespace norvalo
