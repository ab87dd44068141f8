/*
 * Turns image status numbers into English texts and holds the process's one installed screen
 * capture object, which callers set and read through a static pointer.
 */
#include "platform/ScreenCapture.h"

#include <array>

namespace norvalo {

namespace {
// Null until SetScreenCapture is called; the pointer is not owned, so the object must outlive its
// use.
IScreenCapture*& Installed() {
    static IScreenCapture* capture = nullptr;
    return capture;
}

// Indexed by the status value: the text for status n is entry n.
constexpr std::array<const wchar_t*, 21> kStatusTexts = {
    L"Success",
    L"Generic error. An error on the method call",
    L"One of the arguments passed to the method was not valid",
    L"Operating system is out of memory and could not allocate memory to process the method call",
    L"Already in use in another thread",
    L"Specified buffer is not large enough to hold the data",
    L"Method is not implemented",
    L"Method generated a Microsoft Win32 error",
    L"Object is in an invalid state",
    L"Method was aborted",
    L"Specified image file or metafile cannot be found",
    L"Method performed an arithmetic operation that produced a numeric overflow",
    L"Write operation is not allowed on the specified file",
    L"Specified image file format is not known",
    L"Specified font family cannot be found",
    L"Specified style is not available for the specified font family",
    L"Font is not a TrueType font and cannot be used",
    L"The version of GDI+ that is installed on the system is incompatible with the version with which the application was compiled",
    L"GDI+API is not in an initialized state",
    L"Specified property does not exist in the image",
    L"Specified property is not supported by the format of the image",
};
}  // namespace

std::wstring ImageStatusText(int status) {
    // Negative or too large numbers, such as -1 or 21, get "Unknown error" instead of reading
    // outside the table.
    if (status < 0 || static_cast<size_t>(status) >= kStatusTexts.size()) return L"Unknown error";
    return kStatusTexts[static_cast<size_t>(status)];
}

std::wstring ImageStatusText(ImageStatus status) {
    // The enum goes through its integer value, so both overloads give the same text.
    return ImageStatusText(static_cast<int>(status));
}

void SetScreenCapture(IScreenCapture* capture) {
    Installed() = capture;
}

IScreenCapture* GetScreenCapture() {
    return Installed();
}

}  // namespace norvalo
