/*
 * Opens the X connection named by DISPLAY and wraps the few xcb requests the desktop code uses:
 * atoms, 32-bit properties, the window tree and window geometry. A failed connection leaves
 * connection_ null and a readable reason in error_, so callers test IsOpen() before any other
 * call. Each query sends its request and waits for the reply at once, and XcbReply frees that
 * reply. A query that gets no reply returns none or an empty list instead of failing loudly.
 */
#include "desktop/X11Connection.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage.h"

namespace norvalo {

namespace {
// Called only when DISPLAY is unset or empty. A non-empty WAYLAND_DISPLAY adds the hint that
// XWayland is what is missing.
std::wstring MissingDisplayReason() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return L"No X11 display: DISPLAY is not set (a Wayland session without XWayland offers no X11 display)";
    return L"No X11 display: DISPLAY is not set";
}

// Any code not listed, such as a plain socket error, falls to the last phrase.
std::wstring ConnectionErrorText(int code) {
    switch (code) {
        case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return L"an extension the connection needs is missing";
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return L"out of memory";
        case XCB_CONN_CLOSED_PARSE_ERR: return L"the display name cannot be read";
        case XCB_CONN_CLOSED_INVALID_SCREEN: return L"the display has no such screen";
        default: return L"the X server cannot be reached or refused the connection";
    }
}
}  // namespace

// When the rectangles do not overlap, right - left or bottom - top goes negative and is clamped to
// 0, so the result is empty. Example: {0,0,100,100} with {80,90,50,50} gives {80,90,20,10}.
ScreenRect ScreenRect::Intersected(const ScreenRect& other) const {
    const int left = std::max(x, other.x);
    const int top = std::max(y, other.y);
    const int right = std::min(x + width, other.x + other.width);
    const int bottom = std::min(y + height, other.y + other.height);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

CX11Connection::CX11Connection() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        error_ = MissingDisplayReason();
        return;
    }
    // xcb_connect fills this with the screen number parsed from the display name, for example 1
    // for ":0.1".
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    // xcb_connect returns a connection object even when it fails, which is why it is still
    // disconnected here.
    if (const int code = xcb_connection_has_error(connection)) {
        error_ = L"Cannot connect to the X11 display \"" + FromUtf8(display) + L"\": " + ConnectionErrorText(code);
        xcb_disconnect(connection);
        return;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the requested screen. If the setup lists fewer screens, rem reaches 0 and the
    // display is refused as having no such screen.
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    if (!screens.rem) {
        error_ = L"Cannot connect to the X11 display \"" + FromUtf8(display) + L"\": " +
                 ConnectionErrorText(XCB_CONN_CLOSED_INVALID_SCREEN);
        xcb_disconnect(connection);
        return;
    }
    connection_ = connection;
    screen_ = screens.data;
}

CX11Connection::~CX11Connection() {
    if (connection_) xcb_disconnect(connection_);
}

// only_if_exists is 0, so the server creates the atom if it does not know it yet. The result is
// NONE when no reply comes.
xcb_atom_t CX11Connection::Atom(const char* name) {
    XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::optional<std::vector<uint32_t>> CX11Connection::Property32(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // Long enough for any client list a desktop will have.
    constexpr uint32_t kMaxValues = 1u << 20;
    // A property of another type comes back with its own type and no values, and the type check
    // below turns that into none.
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, property, type, 0, kMaxValues), nullptr));
    if (!reply || reply->type != type || reply->format != 32) return std::nullopt;
    const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The value length is counted in bytes, so dividing by 4 gives the number of 32-bit values.
    return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

std::optional<uint32_t> CX11Connection::Property32Single(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    const auto values = Property32(window, property, type);
    if (!values || values->empty()) return std::nullopt;
    return values->front();
}

std::optional<xcb_window_t> CX11Connection::Parent(xcb_window_t window) {
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    // The root's reply has no parent, so the root is recognised by comparing the window with the
    // root the reply names.
    if (!tree || window == tree->root) return std::nullopt;
    return tree->parent;
}

std::vector<xcb_window_t> CX11Connection::Children(xcb_window_t window) {
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// The geometry's x and y are relative to the parent, so the position is found by translating (0,0)
// to root coordinates instead; that point is the inside corner of the border. Example: a border of
// 2 on a 100x50 window at (10,10) gives {8,8,104,54} with the border.
std::optional<ScreenRect> CX11Connection::WindowRect(xcb_window_t window, bool withBorder) {
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!geometry) return std::nullopt;
    XcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(connection_, xcb_translate_coordinates(connection_, window, Root(), 0, 0), nullptr));
    if (!origin) return std::nullopt;
    ScreenRect rect{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
    if (withBorder) {
        const int border = geometry->border_width;
        rect = {rect.x - border, rect.y - border, rect.width + 2 * border, rect.height + 2 * border};
    }
    return rect;
}

// The reply is thrown away: getting it is the point, since the server handles requests in order.
void CX11Connection::RoundTrip() {
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

}  // namespace norvalo
