/*
 * Finds a process's main X11 window by walking the desktop's top-level windows and keeping those a
 * filter accepts. CWindowIterator gathers the candidates and hands each one to the virtual Accept.
 * CMainWindowIterator accepts a window whose _NET_WM_PID matches the process and, when asked, that
 * is viewable or iconic. FindMainWindow opens its own connection for a single lookup and takes the
 * first accepted window.
 */
#include "desktop/X11WindowLookup.h"

namespace norvalo {

namespace {
constexpr uint32_t kIconicState = 3;  // WM_STATE of a minimised window
}  // namespace

std::vector<xcb_window_t> CWindowIterator::TopLevelWindows() {
    // When the window manager keeps a client list, it is taken whole. The root's children are
    // filtered only when that list is absent.
    if (auto clients = x_.Property32(x_.Root(), x_.Atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW)) return *clients;
    std::vector<xcb_window_t> topLevel;
    for (const xcb_window_t child : x_.Children(x_.Root())) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(x_.Get(), xcb_get_window_attributes(x_.Get(), child), nullptr));
        // A child whose attributes cannot be read is left out, along with the override-redirect
        // ones.
        if (attributes && !attributes->override_redirect) topLevel.push_back(child);
    }
    return topLevel;
}

void CWindowIterator::Collect() {
    // Cleared first so that a second Collect does not list any window twice.
    windows_.clear();
    for (const xcb_window_t window : TopLevelWindows()) Add(window);
}

void CWindowIterator::Add(xcb_window_t window) {
    if (Accept(window)) windows_.push_back(window);
}

CMainWindowIterator::CMainWindowIterator(CX11Connection& x, uint32_t processId, bool visibleOnly)
    : CWindowIterator(x),
      processId_(processId),
      visibleOnly_(visibleOnly),
      pidAtom_(x.Atom("_NET_WM_PID")),
      wmStateAtom_(x.Atom("WM_STATE")) {}

bool CMainWindowIterator::Accept(xcb_window_t window) {
    const auto pid = x_.Property32Single(window, pidAtom_, XCB_ATOM_CARDINAL);
    return pid && *pid == processId_ && (!visibleOnly_ || IsVisible(window));
}

bool CMainWindowIterator::IsVisible(xcb_window_t window) {
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x_.Get(), xcb_get_window_attributes(x_.Get(), window), nullptr));
    // A window whose attributes cannot be read counts as hidden.
    if (!attributes) return false;
    if (attributes->map_state == XCB_MAP_STATE_VIEWABLE) return true;
    // WM_STATE is typed as itself, so its atom serves both as the property and as the expected
    // type.
    const auto state = x_.Property32Single(window, wmStateAtom_, wmStateAtom_);
    return state && *state == kIconicState;
}

WindowHandle CX11WindowLookup::FindMainWindow(uint32_t processId) {
    CX11Connection x;
    if (!x.IsOpen()) return 0;
    CMainWindowIterator windows(x, processId, true);
    windows.Collect();
    // The first accepted window in list order wins. 0 means that no window matched or that no
    // display could be opened.
    return windows.Windows().empty() ? 0 : windows.Windows().front();
}

}  // namespace norvalo
