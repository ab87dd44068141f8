// Screenshots on a real X server (a private Xvfb): windows of solid colour blocks are captured whole
// screen, as the active window with its frame and as its client area, checked pixel by pixel at their
// own size and at the block centres when scaled; the colour depths reach the file; every encoder
// writes its own format; and the failures (no active window, an area off the screen, no display, a
// file that cannot be written) are logged.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <memory>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/TextCase.h"
#include "capture/ScreenShot.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestDesktop.h"
#include "support/Xvfb.h"
#include "desktop/QtImageEncoders.h"
#include "desktop/X11ScreenCapture.h"

namespace norvalo {
namespace {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 240;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kOdd = 0x123456, kGrey = 0x808080;

// What the screen shows: rectangles of colour painted in order over a black root.
class Scene {
public:
    void Paint(const ScreenRect& rect, uint32_t rgb) { painted_.push_back({rect, rgb}); }
    uint32_t At(int x, int y) const {
        uint32_t rgb = 0;
        for (const auto& [rect, colour] : painted_)
            if (x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height) rgb = colour;
        return rgb;
    }

private:
    std::vector<std::pair<ScreenRect, uint32_t>> painted_;
};

uint32_t Rgb(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

uint32_t Rgb565(uint32_t rgb) {
    return (rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F);
}

class ScreenCaptureTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsRunning()) << server_.Error();
        ASSERT_TRUE(desktop_.IsOpen());
        DetectEncoders();
        SetScreenCapture(&capture_);
    }
    void TearDown() override { SetScreenCapture(nullptr); }

    // A 200 x 100 window at x, y (in its parent) of four blocks: red, green / blue, an odd colour.
    xcb_window_t BlockWindow(xcb_window_t parent, int x, int y, int screenX, int screenY) {
        const xcb_window_t window = desktop_.Window(parent, x, y, 200, 100, 0xFFFF00);
        const uint32_t colours[] = {kRed, kGreen, kBlue, kOdd};
        for (int i = 0; i < 4; ++i) {
            const int bx = (i % 2) * 100, by = (i / 2) * 50;
            desktop_.Window(window, bx, by, 100, 50, colours[i]);
            scene_.Paint({screenX + bx, screenY + by, 100, 50}, colours[i]);
        }
        return window;
    }

    std::unique_ptr<CScreenShot> Settings(unsigned type, int width, int height, unsigned colors = CScreenShot::k32Bits,
                                          const std::wstring& format = L"PNG") {
        auto screenShot = std::make_unique<CScreenShot>(false);
        screenShot->SetFormat(CImageEncoderList::GetInstance().FindByFormat(format));
        screenShot->SetTargetFolder(FromUtf8(folder_.Path().string()));
        screenShot->SetFilePattern(L"shot." + ToLower(format));
        screenShot->SetCaptureType(type);
        screenShot->SetWidth(static_cast<unsigned>(width));
        screenShot->SetHeight(static_cast<unsigned>(height));
        screenShot->SetColors(colors);
        return screenShot;
    }

    // Takes the screenshot and reads the file back; a null image when nothing was written.
    QImage Take(CScreenShot& screenShot) {
        desktop_.Sync();
        std::wstring written;
        if (!screenShot.Take(&written)) return {};
        return QImage(QString::fromStdWString(written));
    }

    // Every pixel of the picture shows the scene at `origin` + its position.
    void ExpectShowsScene(const QImage& image, const ScreenRect& origin) {
        ASSERT_FALSE(image.isNull());
        ASSERT_EQ(image.width(), origin.width);
        ASSERT_EQ(image.height(), origin.height);
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Rgb(image, x, y) != scene_.At(origin.x + x, origin.y + y) && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << Rgb(image, x, y) << " instead of "
                                  << scene_.At(origin.x + x, origin.y + y);
        EXPECT_EQ(wrong, 0);
    }

    std::optional<ScreenRect> CaptureRect(CaptureArea area) {
        desktop_.Sync();
        CX11Connection x;
        std::wstring error;
        return FindCaptureRect(x, area, error);
    }

    test::TempFolder folder_;
    test::AppLogCapture log_;
    test::XvfbServer server_{kScreenWidth, kScreenHeight};
    test::TestDesktop desktop_;
    CX11ScreenCapture capture_;
    Scene scene_;
};

TEST_F(ScreenCaptureTest, FullScreenIsCapturedPixelByPixelAndScaled) {
    BlockWindow(desktop_.Root(), 40, 30, 40, 30);

    ExpectShowsScene(Take(*Settings(CScreenShot::kFullScreen, kScreenWidth, kScreenHeight)),
                     {0, 0, kScreenWidth, kScreenHeight});

    const QImage half = Take(*Settings(CScreenShot::kFullScreen, kScreenWidth / 2, kScreenHeight / 2));
    ASSERT_EQ(half.size(), QSize(kScreenWidth / 2, kScreenHeight / 2));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{90, 55}, {190, 55}, {90, 105}, {190, 105}, {10, 10}, {300, 220}})
        EXPECT_EQ(Rgb(half, x / 2, y / 2), scene_.At(x, y)) << x << "," << y;

    // Stretched to another shape, as the settings ask: the blocks stay where they were, relatively.
    const QImage wide = Take(*Settings(CScreenShot::kFullScreen, 640, 120));
    ASSERT_EQ(wide.size(), QSize(640, 120));
    EXPECT_EQ(Rgb(wide, 90 * 2, 55 / 2), kRed);
    EXPECT_EQ(Rgb(wide, 190 * 2, 105 / 2), kOdd);
}

TEST_F(ScreenCaptureTest, ActiveWindowHasItsFrameAndTheClientAreaHasNot) {
    // A window manager's frame (grey) around the client it manages; the manager names the client active.
    const xcb_window_t frame = desktop_.TopLevel(30, 20, 220, 130, kGrey);
    scene_.Paint({30, 20, 220, 130}, kGrey);
    const xcb_window_t client = BlockWindow(frame, 10, 25, 40, 45);
    desktop_.SetWmState(client, 1);
    desktop_.SetActiveWindow(client);

    struct Case {
        unsigned type;
        ScreenRect rect;
    };
    for (const Case& c : {Case{CScreenShot::kActiveWindow, {30, 20, 220, 130}}, Case{CScreenShot::kClientArea, {40, 45, 200, 100}}}) {
        SCOPED_TRACE(c.type);
        ExpectShowsScene(Take(*Settings(c.type, c.rect.width, c.rect.height)), c.rect);
    }
}

TEST_F(ScreenCaptureTest, ActiveWindowIsFoundWithOrWithoutAWindowManager) {
    // No window manager: the focus is on a block inside a bordered top-level window.
    const xcb_window_t bordered = desktop_.Window(desktop_.Root(), 20, 10, 200, 100, kGrey, true, 3);
    const xcb_window_t block = desktop_.Window(bordered, 0, 0, 50, 50, kRed);
    desktop_.Focus(block);
    EXPECT_EQ(CaptureRect(CaptureArea::kActiveWindow), (ScreenRect{20, 10, 206, 106}));
    EXPECT_EQ(CaptureRect(CaptureArea::kActiveClientArea), (ScreenRect{23, 13, 200, 100}));
    EXPECT_EQ(CaptureRect(CaptureArea::kScreen), (ScreenRect{0, 0, kScreenWidth, kScreenHeight}));

    // A window manager without a frame window of its own states the frame's extents on the client.
    const xcb_window_t client = desktop_.TopLevel(50, 60, 100, 80, kBlue);
    desktop_.SetProperty(client, "_NET_FRAME_EXTENTS", XCB_ATOM_CARDINAL, {4, 6, 20, 8});
    desktop_.SetActiveWindow(client);
    EXPECT_EQ(CaptureRect(CaptureArea::kActiveWindow), (ScreenRect{46, 40, 110, 108}));
    EXPECT_EQ(CaptureRect(CaptureArea::kActiveClientArea), (ScreenRect{50, 60, 100, 80}));

    // A window reaching past the screen's edge is cut to the screen.
    const xcb_window_t edge = desktop_.TopLevel(250, 200, 200, 100, kGreen);
    desktop_.SetActiveWindow(edge);
    EXPECT_EQ(CaptureRect(CaptureArea::kActiveClientArea), (ScreenRect{250, 200, 70, 40}));
}

TEST_F(ScreenCaptureTest, WithoutAnActiveWindowNothingIsTaken) {
    EXPECT_EQ(CaptureRect(CaptureArea::kActiveWindow), std::nullopt);  // a fresh server's focus follows the pointer
    EXPECT_TRUE(Take(*Settings(CScreenShot::kActiveWindow, 100, 100)).isNull());
    EXPECT_TRUE(log_.Contains("ERROR: Failed to take screenshot\r\n\tOne of the arguments passed to the method was not valid\r\n"));
    EXPECT_TRUE(log_.Contains("\tThere is no active window\r\n"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "shot.png"));
}

TEST_F(ScreenCaptureTest, ClientAreaOffTheScreenIsEmptyAndFails) {
    const xcb_window_t away = desktop_.TopLevel(400, 300, 100, 100, kRed);
    desktop_.SetActiveWindow(away);
    EXPECT_TRUE(Take(*Settings(CScreenShot::kClientArea, 100, 100)).isNull());
    EXPECT_TRUE(log_.Contains("ERROR: Failed to take screenshot\r\n\tOne of the arguments passed to the method was not valid\r\n"));
    EXPECT_TRUE(log_.Contains("\tThe area to capture has no pixels on the screen\r\n"));
}

TEST_F(ScreenCaptureTest, ColourDepthReachesTheFile) {
    const xcb_window_t window = desktop_.TopLevel(10, 10, 64, 32, kOdd);
    desktop_.SetActiveWindow(window);
    struct Case {
        unsigned colors;
        uint32_t rgb;  // 0x12 0x34 0x56 in 5-6-5 bits loses the low bits of red and blue
        bool alpha;
    };
    for (const Case& c : {Case{CScreenShot::k16Bits, 0x103452, false}, Case{CScreenShot::k24Bits, kOdd, false},
                          Case{CScreenShot::k32Bits, kOdd, true}}) {
        SCOPED_TRACE(c.colors);
        const QImage image = Take(*Settings(CScreenShot::kClientArea, 64, 32, c.colors));
        ASSERT_EQ(image.size(), QSize(64, 32));
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {63, 31}, {20, 17}})
            EXPECT_EQ(Rgb(image, x, y), c.rgb) << std::hex << Rgb(image, x, y);
    }
}

// What a viewer reads in the file's header: a bitmap keeps every depth (16 bits as 5-6-5 with its
// masks, 32 bits with alpha); PNG holds 24 bits or 32 with alpha, and stores 16 bits as 24 with the
// colours of 5-6-5; JPEG is always 24.
TEST_F(ScreenCaptureTest, TheFileHoldsTheChosenDepthWhereItsFormatCan) {
    const xcb_window_t window = desktop_.TopLevel(10, 10, 64, 32, kOdd);
    desktop_.SetActiveWindow(window);
    struct Case {
        const wchar_t* format;
        unsigned colors;
        size_t depthAt;  // where the header names the depth
        unsigned depth;  // bits per pixel of a bitmap; the colour type of a PNG (2 RGB, 6 RGBA)
    };
    const Case cases[] = {
        {L"BMP", CScreenShot::k16Bits, 28, 16}, {L"BMP", CScreenShot::k24Bits, 28, 24},
        {L"BMP", CScreenShot::k32Bits, 28, 32}, {L"PNG", CScreenShot::k16Bits, 25, 2},
        {L"PNG", CScreenShot::k24Bits, 25, 2},  {L"PNG", CScreenShot::k32Bits, 25, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToUtf8(c.format) + " " + std::to_string(c.colors));
        const QImage image = Take(*Settings(CScreenShot::kClientArea, 64, 32, c.colors, c.format));
        ASSERT_EQ(image.size(), QSize(64, 32));
        // Readers widen 5-6-5 back to 8 bits each in their own way; what was kept is the same.
        if (c.colors == CScreenShot::k16Bits)
            EXPECT_EQ(Rgb565(Rgb(image, 20, 17)), Rgb565(kOdd)) << std::hex << Rgb(image, 20, 17);
        else
            EXPECT_EQ(Rgb(image, 20, 17), kOdd) << std::hex << Rgb(image, 20, 17);
        const std::string file = test::ReadFile(folder_.Path() / ("shot." + ToUtf8(ToLower(c.format))));
        ASSERT_GT(file.size(), c.depthAt);
        EXPECT_EQ(static_cast<uint8_t>(file[c.depthAt]), c.depth);
    }
}

TEST_F(ScreenCaptureTest, EveryEncoderWritesItsOwnFormat) {
    desktop_.TopLevel(0, 0, 160, 120, kBlue);
    const auto encoders = CImageEncoderList::GetInstance().Entries();
    ASSERT_FALSE(encoders.empty());
    for (const auto& encoder : encoders) {
        SCOPED_TRACE(ToUtf8(encoder->formatDescription));
        const QImage image = Take(*Settings(CScreenShot::kFullScreen, 64, 48, CScreenShot::k24Bits, encoder->formatDescription));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(64, 48));
        const auto file = folder_.Path() / ("shot." + ToUtf8(ToLower(encoder->formatDescription)));
        QImageReader reader(QString::fromStdString(file.string()));
        reader.setDecideFormatFromContent(true);
        EXPECT_EQ(ToUpper(FromUtf8(reader.format().toStdString())), encoder->formatDescription);
    }
}

TEST_F(ScreenCaptureTest, WithoutADisplayTheReasonIsLogged) {
    struct Case {
        const char* display;
        std::string reason;
    };
    const Case cases[] = {
        {nullptr, "\tNo X11 display: DISPLAY is not set\r\n"},
        {":4711", "\tCannot connect to the X11 display \":4711\": the X server cannot be reached or refused the connection\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        if (c.display)
            ::setenv("DISPLAY", c.display, 1);
        else
            ::unsetenv("DISPLAY");
        EXPECT_TRUE(Take(*Settings(CScreenShot::kFullScreen, 100, 100)).isNull());
        EXPECT_TRUE(log_.Contains("ERROR: Failed to take screenshot\r\n\tGeneric error. An error on the method call\r\n"));
        EXPECT_TRUE(log_.Contains(c.reason));
    }
}

TEST_F(ScreenCaptureTest, AFileThatCannotBeWrittenFailsAndLeavesWhatWasThere) {
    // The file's name is taken by a folder with something in it: even root cannot write there.
    folder_.Write("shot.png/keep.txt", "kept");
    EXPECT_TRUE(Take(*Settings(CScreenShot::kFullScreen, 100, 100)).isNull());
    EXPECT_TRUE(log_.Contains("WARNING: Target file exists. Overwriting..."));
    EXPECT_TRUE(log_.Contains("ERROR: Failed to save screenshot image\r\n\tWrite operation is not allowed on the specified file\r\n"));
    EXPECT_EQ(folder_.Read("shot.png/keep.txt"), "kept");
    EXPECT_FALSE(log_.Contains("Screenshot successfully taken"));
}

TEST_F(ScreenCaptureTest, AnExistingPictureIsReplaced) {
    folder_.Write("shot.png", "not a picture");
    desktop_.TopLevel(0, 0, kScreenWidth, kScreenHeight, kGreen);
    const QImage image = Take(*Settings(CScreenShot::kFullScreen, 32, 24));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(Rgb(image, 16, 12), kGreen);
    EXPECT_TRUE(log_.Contains("WARNING: Target file exists. Overwriting..."));
}

}  // namespace
}  // namespace norvalo
