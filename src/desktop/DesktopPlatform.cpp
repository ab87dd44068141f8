#include "desktop/DesktopPlatform.h"

#include "platform/ProcessLookup.h"
#include "platform/ScreenCapture.h"
#include "desktop/QtImageEncoders.h"
#include "desktop/X11Connection.h"

namespace norvalo {

CDesktopPlatform::CDesktopPlatform(DesktopServices services) {
    if (services == DesktopServices::kScreenCapture) {
        // Without a display such a program goes on without screenshots and says why.
        if (const CX11Connection display; !display.IsOpen()) {
            displayError_ = display.Error();
            return;
        }
        InstallScreenCapture();
        return;
    }
    InstallScreenCapture();
    InstallHotKeysAndWindowLookup();
}

CDesktopPlatform::~CDesktopPlatform() {
    if (windows_ && GetMainWindowFinder() == windows_.get()) SetMainWindowFinder(nullptr);
    if (captureInstalled_ && GetScreenCapture() == &capture_) SetScreenCapture(nullptr);
    // The key hook unregisters its keys and steps down as registrar when it goes.
}

// The encoders first: the screenshot settings look their format up among them.
void CDesktopPlatform::InstallScreenCapture() {
    DetectEncoders();
    SetScreenCapture(&capture_);
    captureInstalled_ = true;
}

void CDesktopPlatform::InstallHotKeysAndWindowLookup() {
    grabber_ = std::make_unique<CX11KeyGrabber>();
    keyHook_ = std::make_unique<CKeyHook>(*grabber_);
    SetHotKeyRegistrar(keyHook_.get());
    windows_ = std::make_unique<CX11WindowLookup>();
    SetMainWindowFinder(windows_.get());
}

}  // namespace norvalo
