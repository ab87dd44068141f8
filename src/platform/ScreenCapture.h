#pragma once
// Capturing the screen and saving the picture. The core decides what to capture, where and how big;
// the desktop layer does the pixels (the X server and Qt's images) and installs itself at start-up.
// Without it (the core's own tests, a program that never installed one) every capture fails.
#include <filesystem>
#include <memory>
#include <string>

namespace norvalo {

enum class CaptureArea { kScreen, kActiveWindow, kActiveClientArea };

// Pixel formats of the saved picture: 5-6-5 RGB, 8-8-8 RGB, 8-8-8-8 ARGB.
enum class PixelDepth { k16Bits, k24Bits, k32Bits };

// The status numbers of the graphics library the program was first written for. The screenshot's log
// lines name a failure by these texts, so the numbers and texts stay as they were.
enum class ImageStatus : int {
    kOk = 0,
    kGenericError = 1,
    kInvalidParameter = 2,
    kOutOfMemory = 3,
    kObjectBusy = 4,
    kInsufficientBuffer = 5,
    kNotImplemented = 6,
    kWin32Error = 7,
    kWrongState = 8,
    kAborted = 9,
    kFileNotFound = 10,
    kValueOverflow = 11,
    kAccessDenied = 12,
    kUnknownImageFormat = 13,
    kFontFamilyNotFound = 14,
    kFontStyleNotFound = 15,
    kNotTrueTypeFont = 16,
    kUnsupportedGdiplusVersion = 17,
    kGdiplusNotInitialized = 18,
    kPropertyNotFound = 19,
    kPropertyNotSupported = 20,
};

std::wstring ImageStatusText(ImageStatus status);
std::wstring ImageStatusText(int status);

// What an image operation gave: the status and, on failure, the system's own reason when it has one.
struct ImageResult {
    ImageStatus status = ImageStatus::kOk;
    std::wstring reason;

    bool Ok() const { return status == ImageStatus::kOk; }
    static ImageResult Success() { return {}; }
    static ImageResult Failure(ImageStatus status, std::wstring reason = {}) { return {status, std::move(reason)}; }
};

// One captured picture, kept by the desktop layer until it is saved.
class ICapturedImage {
public:
    virtual ~ICapturedImage() = default;
    // Stretches the whole picture over width x height and converts it to the depth.
    virtual ImageResult Scale(unsigned width, unsigned height, PixelDepth depth) = 0;
    // Saves with the encoder of this format name ("BMP", "PNG", "JPEG", as the encoder list names it).
    virtual ImageResult Save(const std::filesystem::path& file, const std::wstring& format) = 0;
};

class IScreenCapture {
public:
    virtual ~IScreenCapture() = default;
    // The area as it is on the screen now, at its own size. On failure `image` stays empty.
    virtual ImageResult Capture(CaptureArea area, std::unique_ptr<ICapturedImage>& image) = 0;
};

// The process's capture; none means every capture fails with kGdiplusNotInitialized.
void SetScreenCapture(IScreenCapture* capture);
IScreenCapture* GetScreenCapture();

// Installs a capture for the life of the object, then puts back the one before.
class CScopedScreenCapture {
public:
    explicit CScopedScreenCapture(IScreenCapture& capture) : previous_(GetScreenCapture()) { SetScreenCapture(&capture); }
    ~CScopedScreenCapture() { SetScreenCapture(previous_); }
    CScopedScreenCapture(const CScopedScreenCapture&) = delete;
    CScopedScreenCapture& operator=(const CScopedScreenCapture&) = delete;

private:
    IScreenCapture* previous_;
};

}  // namespace norvalo
