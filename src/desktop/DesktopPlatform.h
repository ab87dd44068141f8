#pragma once
// The desktop's services the core asks for, installed for the life of the object: the image encoders,
// screen capture, global hot keys and the window lookup. The desktop program makes one at start-up,
// before the settings are loaded (they look up their format and register their hot key), and drops it
// at shut-down, which unregisters the hot keys still registered. A program without windows (the
// command line) takes only the screen capture and the encoders.
#include <memory>
#include <string>

#include "capture/KeyHook.h"
#include "desktop/X11KeyGrabber.h"
#include "desktop/X11ScreenCapture.h"
#include "desktop/X11WindowLookup.h"

namespace norvalo {

enum class DesktopServices {
    kAll,            // the desktop program: everything, whether or not a display opens now
    kScreenCapture,  // encoders and capture, installed only when a display can be opened
};

class CDesktopPlatform {
public:
    explicit CDesktopPlatform(DesktopServices services = DesktopServices::kAll);
    ~CDesktopPlatform();
    CDesktopPlatform(const CDesktopPlatform&) = delete;
    CDesktopPlatform& operator=(const CDesktopPlatform&) = delete;

    // Whether the screen capture is installed; without it DisplayError() says why.
    bool HasScreenCapture() const { return captureInstalled_; }
    const std::wstring& DisplayError() const { return displayError_; }

    // Only with DesktopServices::kAll.
    CKeyHook& KeyHook() { return *keyHook_; }

private:
    void InstallScreenCapture();
    void InstallHotKeysAndWindowLookup();

    CX11ScreenCapture capture_;
    bool captureInstalled_ = false;
    std::wstring displayError_;
    std::unique_ptr<CX11KeyGrabber> grabber_;
    std::unique_ptr<CKeyHook> keyHook_;  // after the grabber, so that it goes first
    std::unique_ptr<CX11WindowLookup> windows_;
};

}  // namespace norvalo
