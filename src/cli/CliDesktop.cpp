#include "cli/CliDesktop.h"

#include "capture/ImageEncoders.h"

#ifdef NORVALO_WITH_DESKTOP
#include "desktop/DesktopPlatform.h"
#include "desktop/QtImageEncoders.h"
#endif

namespace norvalo {

#ifdef NORVALO_WITH_DESKTOP

void ListImageEncoders() {
    if (!CImageEncoderList::GetInstance().Entries().empty()) return;
    DetectEncoders();
}

CCliDesktop::CCliDesktop() : platform_(std::make_unique<CDesktopPlatform>(DesktopServices::kScreenCapture)) {
    if (!platform_->HasScreenCapture()) error_ = platform_->DisplayError();
}

#else

// This build has no desktop layer: there is never a platform to hold, nor a format to list.
class CDesktopPlatform {};

void ListImageEncoders() {}

CCliDesktop::CCliDesktop()
    : error_(L"this build of norvalo-cli has no screen capture (it was built without the desktop layer)") {}

#endif

CCliDesktop::~CCliDesktop() = default;

}  // namespace norvalo
