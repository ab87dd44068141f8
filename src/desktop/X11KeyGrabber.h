#pragma once
// Global hot keys on X11: a passive grab of the key on the root window, so that the X server sends
// the key to us whichever window has the focus. The grab is made for every state of Caps Lock, Num
// Lock and Scroll Lock, since the X server compares those too and the user should not have to think
// of them. A grab another program holds is refused by the X server (BadAccess) and reported.
//
// Presses are read from the connection in the Qt event loop of the thread that made the grabber
// (a socket notifier), so the listener runs on the UI thread.
#include <xcb/xcb_keysyms.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/KeyGrabber.h"
#include "desktop/X11Connection.h"

class QSocketNotifier;

namespace norvalo {

class CX11KeyGrabber : public IKeyGrabber {
public:
    // Connects to $DISPLAY. Without a display every grab fails with the reason.
    CX11KeyGrabber();
    ~CX11KeyGrabber() override;
    CX11KeyGrabber(const CX11KeyGrabber&) = delete;
    CX11KeyGrabber& operator=(const CX11KeyGrabber&) = delete;

    bool Grab(int id, uint8_t virtualKey, uint8_t modifiers, std::wstring& error) override;
    void Release(int id) override;
    void SetPressHandler(std::function<void(int id)> handler) override { handler_ = std::move(handler); }

    // Reads what the X server sent; the event loop calls it when the connection has data.
    void ReadEvents();

private:
    struct Grabbed {
        int id;
        xcb_keycode_t keycode;
        uint16_t modifiers;
    };

    void ReadKeyboard();
    std::optional<xcb_keycode_t> KeyCodeOf(uint32_t keySym) const;
    std::vector<uint16_t> LockCombinations() const;
    bool GrabOnServer(xcb_keycode_t keycode, uint16_t modifiers, std::wstring& error);
    void UngrabOnServer(xcb_keycode_t keycode, uint16_t modifiers);
    bool IsGrabbed(xcb_keycode_t keycode, uint16_t modifiers) const;
    void OnKeyPress(const xcb_key_press_event_t& event);
    void ReadEventsSoon();

    CX11Connection x_;
    xcb_key_symbols_t* symbols_ = nullptr;
    uint16_t numLockMask_ = 0;
    uint16_t scrollLockMask_ = 0;
    uint16_t altMask_ = XCB_MOD_MASK_1;
    bool nordicKeyboard_ = false;
    std::vector<Grabbed> grabs_;
    std::function<void(int id)> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace norvalo
