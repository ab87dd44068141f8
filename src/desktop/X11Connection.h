#pragma once
// One connection to the X server of $DISPLAY, with the few requests the desktop layer needs. Screen
// capture, global hot keys and the window lookup each open their own: they then work whatever
// platform Qt itself runs on (an X11 session, or Wayland with XWayland where the game's Wine
// windows live).
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norvalo {

// Replies of xcb are malloc'ed.
struct CFreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, CFreeDeleter>;

// A rectangle in root window (screen) coordinates.
struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    ScreenRect Intersected(const ScreenRect& other) const;
    bool operator==(const ScreenRect&) const = default;
};

class CX11Connection {
public:
    // Connects to $DISPLAY; IsOpen() tells whether that worked and Error() why not.
    CX11Connection();
    ~CX11Connection();
    CX11Connection(const CX11Connection&) = delete;
    CX11Connection& operator=(const CX11Connection&) = delete;

    bool IsOpen() const { return connection_ != nullptr; }
    const std::wstring& Error() const { return error_; }

    xcb_connection_t* Get() const { return connection_; }
    xcb_screen_t* Screen() const { return screen_; }
    xcb_window_t Root() const { return screen_->root; }
    ScreenRect RootRect() const { return {0, 0, screen_->width_in_pixels, screen_->height_in_pixels}; }

    xcb_atom_t Atom(const char* name);
    // The 32-bit values of a property; none when the window does not have it (or has another type).
    std::optional<std::vector<uint32_t>> Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    std::optional<uint32_t> Property32Single(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
    // The window's parent; none for the root or a window that is gone.
    std::optional<xcb_window_t> Parent(xcb_window_t window);
    std::vector<xcb_window_t> Children(xcb_window_t window);
    // Where the window lies on the screen: inside its border, or with it (`withBorder`).
    std::optional<ScreenRect> WindowRect(xcb_window_t window, bool withBorder);
    // A request that waits for its answer, so that everything sent before has been done.
    void RoundTrip();

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    std::wstring error_;
};

}  // namespace norvalo
