#include "desktop/X11KeyGrabber.h"

#include <X11/keysym.h>

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

#include "platform/WideFormat.h"
#include "desktop/X11KeyMap.h"

namespace norvalo {

namespace {
constexpr uint8_t kBadAccess = 10;
constexpr uint16_t kKeyModifierBits = 0xFF;  // the rest of an event's state are mouse buttons
}  // namespace

CX11KeyGrabber::CX11KeyGrabber() {
    if (!x_.IsOpen()) return;
    symbols_ = xcb_key_symbols_alloc(x_.Get());
    ReadKeyboard();
    // Without an event loop on this thread grabs still work, but presses cannot be read.
    if (QAbstractEventDispatcher::instance()) {
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(x_.Get()), QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { ReadEvents(); });
    }
}

CX11KeyGrabber::~CX11KeyGrabber() {
    notifier_.reset();
    if (!x_.IsOpen()) return;
    while (!grabs_.empty()) Release(grabs_.front().id);
    xcb_flush(x_.Get());
    xcb_key_symbols_free(symbols_);
}

// Which modifiers the keyboard has Num Lock, Scroll Lock and Alt on, and whether it has the Finnish
// and Swedish letter keys.
void CX11KeyGrabber::ReadKeyboard() {
    numLockMask_ = scrollLockMask_ = 0;
    altMask_ = XCB_MOD_MASK_1;
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(x_.Get(), xcb_get_modifier_mapping(x_.Get()), nullptr));
    if (mapping) {
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(mapping.get());
        const int perModifier = mapping->keycodes_per_modifier;
        for (int modifier = 3; modifier < 8; ++modifier) {  // Mod1 to Mod5
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keysym_t keySym = xcb_key_symbols_get_keysym(symbols_, keycodes[modifier * perModifier + i], 0);
                const auto mask = static_cast<uint16_t>(1u << modifier);
                if (keySym == XK_Num_Lock) numLockMask_ = mask;
                if (keySym == XK_Scroll_Lock) scrollLockMask_ = mask;
                if (keySym == XK_Alt_L || keySym == XK_Alt_R) altMask_ = mask;
            }
        }
    }
    nordicKeyboard_ = KeyCodeOf(XK_odiaeresis) && KeyCodeOf(XK_adiaeresis);
}

std::optional<xcb_keycode_t> CX11KeyGrabber::KeyCodeOf(uint32_t keySym) const {
    XcbReply<xcb_keycode_t> keycodes(xcb_key_symbols_get_keycode(symbols_, keySym));
    if (!keycodes || keycodes.get()[0] == XCB_NO_SYMBOL) return std::nullopt;
    return keycodes.get()[0];
}

// Every state of the lock keys the X server may see with the key.
std::vector<uint16_t> CX11KeyGrabber::LockCombinations() const {
    std::vector<uint16_t> locks{0};
    for (const uint16_t lock : {static_cast<uint16_t>(XCB_MOD_MASK_LOCK), numLockMask_, scrollLockMask_}) {
        if (lock == 0 || std::find(locks.begin(), locks.end(), lock) != locks.end()) continue;
        const size_t count = locks.size();
        for (size_t i = 0; i < count; ++i) locks.push_back(static_cast<uint16_t>(locks[i] | lock));
    }
    return locks;
}

bool CX11KeyGrabber::IsGrabbed(xcb_keycode_t keycode, uint16_t modifiers) const {
    return std::any_of(grabs_.begin(), grabs_.end(),
                       [&](const Grabbed& g) { return g.keycode == keycode && g.modifiers == modifiers; });
}

bool CX11KeyGrabber::Grab(int id, uint8_t virtualKey, uint8_t modifiers, std::wstring& error) {
    if (!x_.IsOpen()) {
        error = x_.Error() + L"; global hot keys need an X11 display";
        return false;
    }
    const uint32_t keySym = KeySymOfVirtualKey(virtualKey, nordicKeyboard_);
    if (keySym == 0) {
        error = FormatWide(L"The key (virtual-key code %u) has no counterpart in X11", static_cast<unsigned>(virtualKey));
        return false;
    }
    const auto keycode = KeyCodeOf(keySym);
    if (!keycode) {
        error = FormatWide(L"The key (virtual-key code %u, X11 key symbol 0x%X) is not on this keyboard",
                           static_cast<unsigned>(virtualKey), static_cast<unsigned>(keySym));
        return false;
    }
    const uint16_t mask = ModifierMaskOf(modifiers, altMask_);
    // The same combination under another id is ours already (two codes can name one key).
    if (!IsGrabbed(*keycode, mask) && !GrabOnServer(*keycode, mask, error)) return false;
    grabs_.push_back({id, *keycode, mask});
    ReadEventsSoon();
    return true;
}

bool CX11KeyGrabber::GrabOnServer(xcb_keycode_t keycode, uint16_t modifiers, std::wstring& error) {
    std::vector<xcb_void_cookie_t> requests;
    for (const uint16_t locks : LockCombinations())
        requests.push_back(xcb_grab_key_checked(x_.Get(), 1, x_.Root(), static_cast<uint16_t>(modifiers | locks), keycode,
                                                XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    uint8_t refusal = 0;
    for (const auto& request : requests) {
        if (XcbReply<xcb_generic_error_t> failure{xcb_request_check(x_.Get(), request)}; failure && !refusal)
            refusal = failure->error_code;
    }
    if (!refusal) return true;
    UngrabOnServer(keycode, modifiers);  // the states that were had are given back
    error = refusal == kBadAccess ? L"The key combination is already taken by another program (X11 BadAccess)"
                                  : FormatWide(L"The X server refused to grab the key (X11 error %u)", static_cast<unsigned>(refusal));
    return false;
}

void CX11KeyGrabber::UngrabOnServer(xcb_keycode_t keycode, uint16_t modifiers) {
    for (const uint16_t locks : LockCombinations())
        xcb_ungrab_key(x_.Get(), keycode, x_.Root(), static_cast<uint16_t>(modifiers | locks));
    // Done when we return: another program may take the key at once.
    x_.RoundTrip();
    ReadEventsSoon();
}

void CX11KeyGrabber::Release(int id) {
    const auto found = std::find_if(grabs_.begin(), grabs_.end(), [id](const Grabbed& g) { return g.id == id; });
    if (found == grabs_.end()) return;
    const Grabbed released = *found;
    grabs_.erase(found);
    if (!IsGrabbed(released.keycode, released.modifiers)) UngrabOnServer(released.keycode, released.modifiers);
}

// Waiting for a reply reads whatever else the server sent into the connection's queue, where the
// socket notifier does not see it: read it on the next turn of the event loop.
void CX11KeyGrabber::ReadEventsSoon() {
    if (notifier_) QTimer::singleShot(0, notifier_.get(), [this] { ReadEvents(); });
}

void CX11KeyGrabber::ReadEvents() {
    if (!x_.IsOpen()) return;
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(x_.Get())}) {
        switch (event->response_type & 0x7F) {
            case XCB_KEY_PRESS: OnKeyPress(*reinterpret_cast<const xcb_key_press_event_t*>(event.get())); break;
            case XCB_MAPPING_NOTIFY:
                xcb_refresh_keyboard_mapping(symbols_, reinterpret_cast<xcb_mapping_notify_event_t*>(event.get()));
                ReadKeyboard();
                break;
            default: break;
        }
    }
    // A server that went away leaves the socket readable for ever; stop listening to it.
    if (xcb_connection_has_error(x_.Get()) && notifier_) notifier_->setEnabled(false);
}

void CX11KeyGrabber::OnKeyPress(const xcb_key_press_event_t& event) {
    const auto locks = static_cast<uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_ | scrollLockMask_);
    const auto held = static_cast<uint16_t>(event.state & kKeyModifierBits & ~locks);
    const auto found = std::find_if(grabs_.begin(), grabs_.end(),
                                    [&](const Grabbed& g) { return g.keycode == event.detail && g.modifiers == held; });
    if (found == grabs_.end() || !handler_) return;
    const int id = found->id;  // the handler may release it
    handler_(id);
}

}  // namespace norvalo
