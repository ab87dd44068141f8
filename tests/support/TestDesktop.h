#pragma once
// A client of the test's X server that plays the other programs on the desktop: it makes windows of
// solid colours (children make blocks of other colours inside them), sets the properties a window
// manager and Wine would set, and moves the keyboard focus. Only for tests linked with the desktop
// layer (xcb).
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace norvalo::test {

class TestDesktop {
public:
    TestDesktop() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~TestDesktop() { xcb_disconnect(connection_); }
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool IsOpen() const { return screen_ != nullptr; }
    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return screen_->root; }

    // A window filled with `rgb` (0xRRGGBB on the 24-bit screen); shown unless `map` is false.
    xcb_window_t Window(xcb_window_t parent, int x, int y, int width, int height, uint32_t rgb, bool map = true,
                        int border = 0, bool overrideRedirect = false) {
        const xcb_window_t window = xcb_generate_id(connection_);
        const uint32_t values[] = {rgb, rgb, overrideRedirect ? 1u : 0u};
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, parent, static_cast<int16_t>(x), static_cast<int16_t>(y),
                          static_cast<uint16_t>(width), static_cast<uint16_t>(height), static_cast<uint16_t>(border),
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        if (map) xcb_map_window(connection_, window);
        return window;
    }
    xcb_window_t TopLevel(int x, int y, int width, int height, uint32_t rgb, bool map = true, int border = 0) {
        return Window(Root(), x, y, width, height, rgb, map, border);
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    void SetProperty(xcb_window_t window, const char* name, xcb_atom_t type, const std::vector<uint32_t>& values) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, Atom(name), type, 32,
                            static_cast<uint32_t>(values.size()), values.data());
    }
    void SetProperty(xcb_window_t window, const char* name, const char* type, const std::vector<uint32_t>& values) {
        SetProperty(window, name, Atom(type), values);
    }
    void DeleteProperty(xcb_window_t window, const char* name) { xcb_delete_property(connection_, window, Atom(name)); }

    // What a window manager marks the windows it manages with (1 shown, 3 minimised).
    void SetWmState(xcb_window_t window, uint32_t state) { SetProperty(window, "WM_STATE", "WM_STATE", {state, XCB_NONE}); }
    void SetActiveWindow(xcb_window_t window) { SetProperty(Root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {window}); }
    void Focus(xcb_window_t window) {
        xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_NONE, window, XCB_CURRENT_TIME);
    }

    // Waits until the server has done everything asked so far.
    void Sync() {
        std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }

private:
    xcb_connection_t* connection_;
    xcb_screen_t* screen_ = nullptr;
};

}  // namespace norvalo::test
