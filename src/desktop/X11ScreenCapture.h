#pragma once
// Screen capture on X11: the pixels are read from the root window, so a window is captured as it is
// seen on the screen (with whatever covers it), like the game's own result screen the user looks at.
// The pictures are Qt images, scaled, converted and saved by Qt.
//
// The active window is the one the window manager names active (_NET_ACTIVE_WINDOW on the root);
// where no window manager runs, the window that has the keyboard focus. "Active window" is that
// window with the frame the window manager draws around it; "client area" is the window without
// that frame: the application's (Wine's) own window.
#include <optional>
#include <string>

#include <QImage>

#include "platform/ScreenCapture.h"
#include "desktop/X11Connection.h"

namespace norvalo {

class CX11ScreenCapture : public IScreenCapture {
public:
    ImageResult Capture(CaptureArea area, std::unique_ptr<ICapturedImage>& image) override;
};

// Where the area lies on the screen now, cut to the screen; none, with the reason, when there is no
// active window.
std::optional<ScreenRect> FindCaptureRect(CX11Connection& x, CaptureArea area, std::wstring& error);

// The screen's pixels in the rectangle (which must lie on the screen); a null image, with the reason,
// when the X server cannot give them.
QImage GrabScreen(CX11Connection& x, const ScreenRect& rect, std::wstring& error);

// A captured picture held as a Qt image.
class CQtCapturedImage : public ICapturedImage {
public:
    explicit CQtCapturedImage(QImage image) : image_(std::move(image)) {}

    ImageResult Scale(unsigned width, unsigned height, PixelDepth depth) override;
    // Written to a temporary file beside the target and renamed over it, so that a failure never
    // leaves half a picture. A bitmap keeps the depth the picture was scaled to (Qt's writer would
    // make it 24-bit); the other formats take what their writer can hold of it.
    ImageResult Save(const std::filesystem::path& file, const std::wstring& format) override;

    const QImage& Image() const { return image_; }

private:
    QImage image_;
    PixelDepth depth_ = PixelDepth::k24Bits;
};

}  // namespace norvalo
