#include "cli/CliDesktop.h"

#ifdef NORVALO_WITH_DESKTOP
#include "desktop/DesktopPlatform.h"
#endif

namespace norvalo {

#ifdef NORVALO_WITH_DESKTOP

CCliDesktop::CCliDesktop() : platform_(std::make_unique<CDesktopPlatform>(DesktopServices::kScreenCapture)) {
    if (!platform_->HasScreenCapture()) error_ = platform_->DisplayError();
}

#else

// This build has no desktop layer: there is never a platform to hold.
class CDesktopPlatform {};

CCliDesktop::CCliDesktop()
    : error_(L"this build of norvalo-cli has no screen capture (it was built without the desktop layer)") {}

#endif

CCliDesktop::~CCliDesktop() = default;

}  // namespace norvalo
