#include "ui/platform/DesktopPlatform.h"

#include "platform/ProcessLookup.h"
#include "platform/ScreenCapture.h"
#include "ui/platform/QtImageEncoders.h"

namespace norvalo {

CDesktopPlatform::CDesktopPlatform() {
    DetectEncoders();
    SetScreenCapture(&capture_);
    SetHotKeyRegistrar(&keyHook_);
    SetMainWindowFinder(&windows_);
}

CDesktopPlatform::~CDesktopPlatform() {
    if (GetMainWindowFinder() == &windows_) SetMainWindowFinder(nullptr);
    if (GetScreenCapture() == &capture_) SetScreenCapture(nullptr);
    // The key hook unregisters its keys and steps down as registrar when it goes.
}

}  // namespace norvalo
