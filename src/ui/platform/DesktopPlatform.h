#pragma once
// The desktop's services the core asks for, installed for the life of the object: the image encoders,
// screen capture, global hot keys and the window lookup. The desktop program makes one at start-up,
// before the settings are loaded (they look up their format and register their hot key), and drops it
// at shut-down, which unregisters the hot keys still registered.
#include "publish/KeyHook.h"
#include "ui/platform/X11KeyGrabber.h"
#include "ui/platform/X11ScreenCapture.h"
#include "ui/platform/X11WindowLookup.h"

namespace norvalo {

class CDesktopPlatform {
public:
    CDesktopPlatform();
    ~CDesktopPlatform();
    CDesktopPlatform(const CDesktopPlatform&) = delete;
    CDesktopPlatform& operator=(const CDesktopPlatform&) = delete;

    CKeyHook& KeyHook() { return keyHook_; }

private:
    CX11ScreenCapture capture_;
    CX11KeyGrabber grabber_;
    CKeyHook keyHook_{grabber_};  // after the grabber, so that it goes first
    CX11WindowLookup windows_;
};

}  // namespace norvalo
