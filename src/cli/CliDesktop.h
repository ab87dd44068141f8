#pragma once
// What the commands take from the desktop: the screen capture and the image encoders, installed for
// the life of the object when this build has the desktop layer and a display can be opened. The
// rest of the command line never asks which build it is.
#include <memory>
#include <string>

namespace norvalo {

class CDesktopPlatform;

// Lists the image formats this build can write, once: the settings name their screenshot format
// among them, so without the list a loaded file would show and save no format. Needs no display;
// a build without the desktop layer has no formats to list.
void ListImageEncoders();

class CCliDesktop {
public:
    CCliDesktop();
    ~CCliDesktop();
    CCliDesktop(const CCliDesktop&) = delete;
    CCliDesktop& operator=(const CCliDesktop&) = delete;

    bool HasScreenCapture() const { return error_.empty(); }
    // Why there is no screen capture: no display, or a build without the desktop layer.
    const std::wstring& Error() const { return error_; }

private:
    std::unique_ptr<CDesktopPlatform> platform_;
    std::wstring error_;
};

}  // namespace norvalo
