/*
 * Captures the whole screen, the active window with its frame, or the active window without it, on
 * an X connection opened afresh for each capture. FindCaptureRect turns the chosen area into a
 * rectangle in root coordinates clipped to the screen. GrabScreen fetches that rectangle's pixels
 * with GetImage and wraps them in a QImage. CQtCapturedImage then scales the picture and saves it:
 * BMP through the program's own encoder, every other format through Qt. The picture is built in
 * memory first and the file replaced afterwards.
 */
#include "desktop/X11ScreenCapture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>

#include "capture/BmpWriter.h"
#include "platform/CodePage.h"
#include "platform/FileReplace.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {

// The window the user works in, or none.
std::optional<xcb_window_t> ActiveWindow(CX11Connection& x, bool& fromWindowManager) {
    // _NET_ACTIVE_WINDOW on the root is the window manager's choice. A missing property or a value
    // of none falls back to the input focus.
    const auto active = x.Property32Single(x.Root(), x.Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    fromWindowManager = active && *active != XCB_NONE;
    if (fromWindowManager) return *active;
    XcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(x.Get(), xcb_get_input_focus(x.Get()), nullptr));
    // PointerRoot, none and the root itself name no window to capture.
    if (!focus || focus->focus == XCB_NONE || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus->focus == x.Root())
        return std::nullopt;
    return focus->focus;
}

// The active window's two parts: the application's own window and the top-level window that holds
// it (the window manager's frame, or the window itself where nothing frames it).
struct WindowParts {
    xcb_window_t client = XCB_NONE;
    xcb_window_t topLevel = XCB_NONE;
};

// Walks from the window up to the child of the root. A window manager marks the windows it manages
// with WM_STATE: the first such window on the way is the client. The window named active by the
// window manager is a client already.
std::optional<WindowParts> PartsOf(CX11Connection& x, xcb_window_t window, bool fromWindowManager) {
    const xcb_atom_t wmState = x.Atom("WM_STATE");
    WindowParts parts;
    // A window the window manager names is the client already, so the WM_STATE test below is never
    // needed for it.
    if (fromWindowManager) parts.client = window;
    for (xcb_window_t current = window;;) {
        // Property32 returns a value, even an empty list, whenever the window has WM_STATE of type
        // WM_STATE, so any such window counts as the client.
        if (parts.client == XCB_NONE && x.Property32(current, wmState, wmState)) parts.client = current;
        const auto parent = x.Parent(current);
        if (!parent) return std::nullopt;  // gone meanwhile
        if (*parent == x.Root()) {
            parts.topLevel = current;
            break;
        }
        current = *parent;
    }
    // With no WM_STATE on the way up, as when no window manager runs, the top-level window stands
    // for the client.
    if (parts.client == XCB_NONE) parts.client = parts.topLevel;
    return parts;
}

// The client with its frame. A window manager that states the frame's extents is believed: its
// frame window may be larger than what is seen (invisible resize borders, shadows).
std::optional<ScreenRect> FramedRect(CX11Connection& x, const WindowParts& parts) {
    const auto extents = x.Property32(parts.client, x.Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // The extents are read as left, right, top, bottom. Example: a client at (100,50) of size
    // 800x600 with extents 1,1,30,1 gives {99,20,802,631}.
    if (extents && extents->size() == 4) {
        const auto client = x.WindowRect(parts.client, false);
        if (!client) return std::nullopt;
        const int left = static_cast<int>((*extents)[0]), right = static_cast<int>((*extents)[1]);
        const int top = static_cast<int>((*extents)[2]), bottom = static_cast<int>((*extents)[3]);
        return ScreenRect{client->x - left, client->y - top, client->width + left + right, client->height + top + bottom};
    }
    // Without extents, the top-level window together with its border is taken as the frame.
    return x.WindowRect(parts.topLevel, true);
}

// The visual type's masks say where red, green and blue lie in a pixel. The result is null if the
// setup does not list the root visual.
const xcb_visualtype_t* RootVisual(const xcb_screen_t* screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual) return visuals.data;
    return nullptr;
}

// The pixmap format for the root's depth gives the bits per pixel and the scanline padding of
// Z-pixmap data.
const xcb_format_t* PixmapFormat(xcb_connection_t* connection, uint8_t depth) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i)
        if (formats[i].depth == depth) return &formats[i];
    return nullptr;
}

// Z-pixmap data in the byte order of this machine.
void ToHostByteOrder(uint8_t* data, size_t size, int bitsPerPixel, uint8_t serverOrder) {
    const bool hostLittle = std::endian::native == std::endian::little;
    // There is nothing to do when the server's byte order already matches the host's. Otherwise
    // each pixel's bytes are reversed (ABCD becomes DCBA at 32 bits), and a tail shorter than one
    // pixel is left as it is.
    if ((serverOrder == XCB_IMAGE_ORDER_LSB_FIRST) == hostLittle) return;
    const size_t step = static_cast<size_t>(bitsPerPixel / 8);
    for (size_t i = 0; i + step <= size; i += step) std::reverse(data + i, data + i + step);
}

// The Qt format of the screen's pixels; Format_Invalid for a screen we cannot read. `swapped` tells
// that red and blue trade places.
QImage::Format QtFormatOf(const xcb_visualtype_t& visual, int bitsPerPixel, bool& swapped) {
    // Only three layouts are read: 32-bit with red in the high byte, 32-bit with red in the low
    // byte (read as RGB32 and swapped afterwards), and 16-bit 5-6-5.
    swapped = false;
    if (bitsPerPixel == 32 && visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF)
        return QImage::Format_RGB32;
    if (bitsPerPixel == 32 && visual.red_mask == 0xFF && visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF0000) {
        swapped = true;
        return QImage::Format_RGB32;
    }
    if (bitsPerPixel == 16 && visual.red_mask == 0xF800 && visual.green_mask == 0x7E0 && visual.blue_mask == 0x1F)
        return QImage::Format_RGB16;
    return QImage::Format_Invalid;
}

// The depth asked for when scaling; 32 bits becomes ARGB32.
QImage::Format QtFormatOf(PixelDepth depth) {
    switch (depth) {
        case PixelDepth::k16Bits: return QImage::Format_RGB16;
        case PixelDepth::k24Bits: return QImage::Format_RGB888;
        case PixelDepth::k32Bits: return QImage::Format_ARGB32;
    }
    return QImage::Format_ARGB32;
}

ImageResult WriteFailure(ImageStatus status, const QString& reason) {
    return ImageResult::Failure(status, reason.toStdWString());
}

}  // namespace

// The whole screen needs no window; otherwise the active window is looked up again on every call.
// The rectangle is always clipped to the root, so a window partly off screen yields only its
// visible part, and one wholly off screen yields an empty rectangle, which Capture refuses.
std::optional<ScreenRect> FindCaptureRect(CX11Connection& x, CaptureArea area, std::wstring& error) {
    std::optional<ScreenRect> rect = x.RootRect();
    if (area != CaptureArea::kScreen) {
        bool fromWindowManager = false;
        const auto window = ActiveWindow(x, fromWindowManager);
        const auto parts = window ? PartsOf(x, *window, fromWindowManager) : std::nullopt;
        if (!parts) {
            error = L"There is no active window";
            return std::nullopt;
        }
        rect = area == CaptureArea::kActiveWindow ? FramedRect(x, *parts) : x.WindowRect(parts->client, false);
        if (!rect) {
            error = L"The active window closed while it was being captured";
            return std::nullopt;
        }
    }
    return rect->Intersected(x.RootRect());
}

QImage GrabScreen(CX11Connection& x, const ScreenRect& rect, std::wstring& error) {
    const xcb_visualtype_t* visual = RootVisual(x.Screen());
    const xcb_format_t* format = PixmapFormat(x.Get(), x.Screen()->root_depth);
    bool swapped = false;
    // The pixel format is checked before any pixels are requested, so an unreadable screen costs
    // no transfer.
    const QImage::Format qtFormat = visual && format ? QtFormatOf(*visual, format->bits_per_pixel, swapped) : QImage::Format_Invalid;
    if (qtFormat == QImage::Format_Invalid) {
        error = L"The screen's pixel format (depth " + std::to_wstring(x.Screen()->root_depth) + L") is not supported";
        return {};
    }
    xcb_generic_error_t* failure = nullptr;
    // The plane mask ~0u asks for every plane. On failure xcb hands back the error, which must be
    // freed here.
    XcbReply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
        x.Get(),
        xcb_get_image(x.Get(), XCB_IMAGE_FORMAT_Z_PIXMAP, x.Root(), static_cast<int16_t>(rect.x), static_cast<int16_t>(rect.y),
                      static_cast<uint16_t>(rect.width), static_cast<uint16_t>(rect.height), ~0u),
        &failure));
    if (!reply) {
        error = L"The X server did not give the screen's pixels (error " + std::to_wstring(failure ? failure->error_code : 0) + L")";
        std::free(failure);
        return {};
    }
    uint8_t* data = xcb_get_image_data(reply.get());
    const size_t size = static_cast<size_t>(xcb_get_image_data_length(reply.get()));
    const int pad = format->scanline_pad;
    // Each row is padded to scanline_pad bits. Example: width 3 at 32 bits with a pad of 32 is 96
    // bits, so 12 bytes. At 16 bits, 48 bits round up to 64, so 8 bytes.
    const qsizetype bytesPerLine = (static_cast<qsizetype>(rect.width) * format->bits_per_pixel + pad - 1) / pad * pad / 8;
    // A reply shorter than rows times height would let QImage read past the data, so it is
    // refused.
    if (size < static_cast<size_t>(bytesPerLine * rect.height)) {
        error = L"The X server gave fewer pixels than asked for";
        return {};
    }
    ToHostByteOrder(data, size, format->bits_per_pixel, xcb_get_setup(x.Get())->image_byte_order);
    // A QImage built over the reply's buffer does not own it. copy() gives the image its own
    // pixels before the reply frees that buffer on return.
    QImage image = QImage(data, rect.width, rect.height, bytesPerLine, qtFormat).copy();  // the reply is freed
    return swapped ? image.rgbSwapped() : image;
}

// Errors in finding the area give kInvalidParameter; a missing display or unreadable pixels give
// kGenericError. The image is handed back only on success.
ImageResult CX11ScreenCapture::Capture(CaptureArea area, std::unique_ptr<ICapturedImage>& image) {
    CX11Connection x;
    if (!x.IsOpen()) return ImageResult::Failure(ImageStatus::kGenericError, x.Error());
    std::wstring error;
    const auto rect = FindCaptureRect(x, area, error);
    if (!rect) return ImageResult::Failure(ImageStatus::kInvalidParameter, error);
    if (rect->IsEmpty())
        return ImageResult::Failure(ImageStatus::kInvalidParameter, L"The area to capture has no pixels on the screen");
    QImage pixels = GrabScreen(x, *rect, error);
    if (pixels.isNull()) return ImageResult::Failure(ImageStatus::kGenericError, error);
    image = std::make_unique<CQtCapturedImage>(std::move(pixels));
    return ImageResult::Success();
}

// Scales without keeping the aspect ratio and converts to the requested depth. image_ and depth_
// change only on success, so a failure leaves the picture as it was.
ImageResult CQtCapturedImage::Scale(unsigned width, unsigned height, PixelDepth depth) {
    if (width == 0 || height == 0 || image_.isNull()) return ImageResult::Failure(ImageStatus::kInvalidParameter);
    QImage scaled = image_.scaled(static_cast<int>(width), static_cast<int>(height), Qt::IgnoreAspectRatio,
                                  Qt::SmoothTransformation)
                        .convertToFormat(QtFormatOf(depth));
    if (scaled.isNull()) return ImageResult::Failure(ImageStatus::kOutOfMemory);
    image_ = std::move(scaled);
    depth_ = depth;
    return ImageResult::Success();
}

namespace {
// Converting to ARGB32 lets EncodeBmp read one 32-bit value per pixel, with the row stride given
// in pixels. Returns false when the conversion fails or the buffer takes fewer bytes than were
// written.
bool WriteBitmap(QIODevice& out, const QImage& image, PixelDepth depth) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) return false;
    const std::vector<uint8_t> bytes =
        EncodeBmp(static_cast<unsigned>(argb.width()), static_cast<unsigned>(argb.height()), depth,
                  reinterpret_cast<const uint32_t*>(argb.constBits()), static_cast<size_t>(argb.bytesPerLine() / 4));
    return out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}
}  // namespace

ImageResult CQtCapturedImage::Save(const std::filesystem::path& file, const std::wstring& format) {
    // The picture is made in memory and the file replaced by the one rule every written file obeys
    // (links another user planted are not followed).
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    // "BMP" is matched without regard to case and bypasses Qt, writing at depth_ as Scale set it.
    if (EqualsIgnoreCase(format, L"BMP")) {
        if (!WriteBitmap(out, image_, depth_)) return WriteFailure(ImageStatus::kOutOfMemory, out.errorString());
    } else {
        // The format name is passed to Qt in lower case, so the description "JPEG" becomes "jpeg".
        QImageWriter writer(&out, QString::fromStdWString(ToLower(format)).toLatin1());
        if (!writer.write(image_)) {
            // Each kind of Qt writer error maps to one of the program's statuses; any other kind
            // becomes kGenericError.
            switch (writer.error()) {
                case QImageWriter::UnsupportedFormatError:
                    return WriteFailure(ImageStatus::kUnknownImageFormat, writer.errorString());
                case QImageWriter::InvalidImageError:
                    return WriteFailure(ImageStatus::kInvalidParameter, writer.errorString());
                case QImageWriter::DeviceError: return WriteFailure(ImageStatus::kAccessDenied, writer.errorString());
                default: return WriteFailure(ImageStatus::kGenericError, writer.errorString());
            }
        }
    }
    std::error_code error;
    // The file is touched only after the whole picture has been encoded, so a failed encode leaves
    // an existing file as it was.
    if (!ReplaceFileContent(file, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), error))
        return ImageResult::Failure(ImageStatus::kAccessDenied, ReplaceFailureText(file, error));
    return ImageResult::Success();
}

}  // namespace norvalo
