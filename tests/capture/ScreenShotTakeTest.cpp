// Taking a screenshot as the program logs it: the settings lines, every refusal before the capture,
// the file name from the pattern, a capture or save the desktop layer cannot do, the overwrite
// warning, and the hot key press that asks for it. The desktop layer is a fake that records what it
// is asked and writes a small file.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "platform/ScreenCapture.h"
#include "capture/ScreenShot.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::ReadFile;

// A fake desktop layer. Capture hands out an Image only while captureResult is a success, and the
// Image reports its Scale and Save calls back into the owner's call log. Save records the target
// path even when it fails. On success it writes the bytes "picture", which tests read back to see
// that the file was written.
class FakeCapture : public IScreenCapture {
public:
    // Holds a reference to its FakeCapture, and every result it returns is read from the owner at
    // call time.
    class Image : public ICapturedImage {
    public:
        explicit Image(FakeCapture& owner) : owner_(owner) {}
        ImageResult Scale(unsigned width, unsigned height, PixelDepth depth) override {
            owner_.calls.push_back("scale " + std::to_string(width) + "x" + std::to_string(height) + " depth " +
                                   std::to_string(static_cast<int>(depth)));
            return owner_.scaleResult;
        }
        ImageResult Save(const std::filesystem::path& file, const std::wstring& format) override {
            owner_.calls.push_back("save " + ToUtf8(format));
            owner_.savedFile = file;
            // A failing save writes no file.
            if (!owner_.saveResult.Ok()) return owner_.saveResult;
            std::ofstream(file, std::ios::binary) << "picture";
            return ImageResult::Success();
        }

    private:
        FakeCapture& owner_;
    };

    // The area arrives as its number, 0 to 2 for the three capture types, and is logged as that
    // number.
    ImageResult Capture(CaptureArea area, std::unique_ptr<ICapturedImage>& image) override {
        calls.push_back("capture " + std::to_string(static_cast<int>(area)));
        if (captureResult.Ok()) image = std::make_unique<Image>(*this);
        return captureResult;
    }

    std::vector<std::string> calls;
    ImageResult captureResult;
    ImageResult scaleResult;
    ImageResult saveResult;
    std::filesystem::path savedFile;
};

class ScreenShotTakeTest : public testing::Test {
protected:
    // Two encoders are registered so that PNG can be found by name, and the fake becomes the
    // global capture layer. TearDown clears it so the destroyed fake is not left in place.
    void SetUp() override {
        CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP", L"image/bmp"}, {L"PNG", L"*.PNG", L"image/png"}});
        SetScreenCapture(&capture_);
    }
    void TearDown() override { SetScreenCapture(nullptr); }

    // PNG at 800 x 600, 24 bits, client area, into the test's folder.
    void Configure(CScreenShot& screenShot, const std::wstring& pattern = L"shot.png") {
        screenShot.SetFormat(CImageEncoderList::GetInstance().FindByFormat(L"PNG"));
        screenShot.SetTargetFolder(FromUtf8(folder_.Path().string()));
        screenShot.SetFilePattern(pattern);
        screenShot.SetWidth(800);
        screenShot.SetHeight(600);
        screenShot.SetColors(CScreenShot::k24Bits);
        screenShot.SetCaptureType(CScreenShot::kClientArea);
    }

    // The log entries from `first` on.
    std::vector<std::wstring> EntriesFrom(const std::wstring& first) const {
        // If first was never logged, find returns the end and the result is empty, so a missing
        // header makes the comparison fail instead of crashing.
        auto entries = log_.Entries();
        const auto start = std::find(entries.begin(), entries.end(), first);
        return {start, entries.end()};
    }
    std::wstring LastEntry() const {
        const auto entries = log_.Entries();
        // An empty log gives an empty string instead of reading past the end.
        return entries.empty() ? L"" : entries.back();
    }

    // Declared first, so the folder is removed last, after the log capture and the fake are gone.
    test::TempFolder folder_;
    test::AppLogCapture log_;
    FakeCapture capture_;
};

TEST_F(ScreenShotTakeTest, TakeLogsTheSettingsCapturesScalesAndSaves) {
    CScreenShot screenShot;
    Configure(screenShot);
    std::wstring written;
    // Take returns whether the picture was saved. Given a pointer, it also fills in the full path
    // it wrote.
    ASSERT_TRUE(screenShot.Take(&written));

    const std::wstring folder = FromUtf8(folder_.Path().string());
    EXPECT_EQ(written, folder + L"/shot.png");
    EXPECT_EQ(ReadFile(folder_.Path() / "shot.png"), "picture");
    // The three calls come in order: capture of area 2 (client area), scale to the configured size
    // at depth 1 (24 bits), then save under the format's name.
    EXPECT_EQ(capture_.calls, (std::vector<std::string>{"capture 2", "scale 800x600 depth 1", "save PNG"}));
    // The settings lines are indented with a tab and show the display names of capture type and
    // colours, not their numbers.
    const std::vector<std::wstring> expected = {
        L"Taking screenshot:",
        L"\tTarget directory: " + folder,
        L"\tFile pattern: shot.png",
        L"\tFile type: Aktiivisen ikkunan asiakasalue",
        L"\tSize: 800x600",
        L"\tFormat: PNG",
        L"\tColors: 16,7 milj. väriä (24bit)",
        L"Actual file name generated from file pattern: " + folder + L"/shot.png",
        L"Screenshot successfully taken",
    };
    EXPECT_EQ(EntriesFrom(L"Taking screenshot:"), expected);
}

TEST_F(ScreenShotTakeTest, CaptureTypesAndColoursReachTheDesktopLayer) {
    struct Case {
        unsigned type, colors;
        std::string capture, scale;
    };
    // Each case uses different numbers for type and colour wherever it can, and checks that they
    // pass through unchanged as area and depth.
    const Case cases[] = {{0, 0, "capture 0", "scale 800x600 depth 0"},
                          {1, 2, "capture 1", "scale 800x600 depth 2"},
                          {2, 1, "capture 2", "scale 800x600 depth 1"}};
    for (const auto& c : cases) {
        capture_.calls.clear();
        CScreenShot screenShot;
        Configure(screenShot);
        screenShot.SetCaptureType(c.type);
        screenShot.SetColors(c.colors);
        ASSERT_TRUE(screenShot.Take());
        EXPECT_EQ(capture_.calls, (std::vector<std::string>{c.capture, c.scale, "save PNG"}));
    }
}

TEST_F(ScreenShotTakeTest, RefusalsBeforeTheCaptureAreLogged) {
    struct Case {
        const char* name;
        void (*change)(CScreenShot&);
        std::wstring lastEntry;
    };
    // Each case makes one check fail, and each stops before the capture. Only the format and
    // folder refusals carry the ERROR prefix in their last line.
    const Case cases[] = {
        {"no format", [](CScreenShot& s) { s.SetFormat(nullptr); },
         L"ERROR: Could not take screenshot because image format is not defined"},
        {"no folder", [](CScreenShot& s) { s.SetTargetFolder(L""); }, L"ERROR: Target directory is not defined"},
        {"no pattern", [](CScreenShot& s) { s.SetFilePattern(L""); }, L"File pattern is not defined"},
        {"pattern too long", [](CScreenShot& s) { s.SetFilePattern(std::wstring(501, L'x')); },
         L"Could not make a file name from file pattern: " + std::wstring(501, L'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CScreenShot screenShot;
        Configure(screenShot);
        c.change(screenShot);
        EXPECT_FALSE(screenShot.Take());
        EXPECT_EQ(LastEntry(), c.lastEntry);
    }
    // No case reached the desktop layer.
    EXPECT_TRUE(capture_.calls.empty());
    CScreenShot noFormat;
    Configure(noFormat);
    noFormat.SetFormat(nullptr);
    noFormat.Take();
    // Without a format, the settings dump still shows a format line, marked as not defined.
    EXPECT_TRUE(log_.Contains("\t<NOT DEFINED>"));
}

TEST_F(ScreenShotTakeTest, TargetFolderIsMadeOneLevelDeep) {
    CScreenShot screenShot;
    Configure(screenShot);
    // Only the last folder level is created. A folder inside the existing test folder is made. One
    // under a missing parent fails with the system's reason, and so does one under a plain file.
    screenShot.SetTargetFolder(FromUtf8((folder_.Path() / "kuvat").string()));
    ASSERT_TRUE(screenShot.Take());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.Path() / "kuvat" / "shot.png"));

    screenShot.SetTargetFolder(FromUtf8((folder_.Path() / "missing" / "kuvat").string()));
    EXPECT_FALSE(screenShot.Take());
    EXPECT_EQ(LastEntry(), L"Could not create target directory: No such file or directory");

    folder_.Write("file", "x");
    screenShot.SetTargetFolder(FromUtf8((folder_.Path() / "file" / "kuvat").string()));
    EXPECT_FALSE(screenShot.Take());
    EXPECT_EQ(LastEntry(), L"Could not create target directory: Not a directory");
}

TEST_F(ScreenShotTakeTest, FailuresOfTheDesktopLayerNameTheStatusAndTheReason) {
    struct Case {
        const char* name;
        // A pointer to one of the fake's members picks which step fails, so one loop covers
        // capture, scale and save.
        ImageResult FakeCapture::*step;
        ImageResult result;
        std::vector<std::wstring> tail;
    };
    const Case cases[] = {
        {"capture", &FakeCapture::captureResult,
         ImageResult::Failure(ImageStatus::kInvalidParameter, L"The area to capture has no pixels on the screen"),
         {L"ERROR: Failed to take screenshot", L"\tOne of the arguments passed to the method was not valid",
          L"\tThe area to capture has no pixels on the screen"}},
        {"scale", &FakeCapture::scaleResult, ImageResult::Failure(ImageStatus::kOutOfMemory),
         {L"ERROR: Failed to take screenshot",
          L"\tOperating system is out of memory and could not allocate memory to process the method call"}},
        {"save", &FakeCapture::saveResult, ImageResult::Failure(ImageStatus::kAccessDenied, L"Permission denied"),
         {L"ERROR: Failed to save screenshot image", L"\tWrite operation is not allowed on the specified file",
          L"\tPermission denied"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fake clears the call log and sets all three results back to success before one
        // of them is set to fail.
        capture_ = FakeCapture{};
        capture_.*c.step = c.result;
        CScreenShot screenShot;
        Configure(screenShot);
        EXPECT_FALSE(screenShot.Take());
        auto entries = log_.Entries();
        ASSERT_GE(entries.size(), c.tail.size());
        // Only the tail of the log is compared, since the settings lines come before it.
        EXPECT_EQ(std::vector<std::wstring>(entries.end() - static_cast<long>(c.tail.size()), entries.end()), c.tail);
        EXPECT_FALSE(log_.Contains("Screenshot successfully taken"));
    }
}

TEST_F(ScreenShotTakeTest, WithoutACaptureNothingIsTaken) {
    // With no capture layer, the take fails before any file is made and logs the status text for a
    // layer that is not initialized.
    SetScreenCapture(nullptr);
    CScreenShot screenShot;
    Configure(screenShot);
    EXPECT_FALSE(screenShot.Take());
    EXPECT_TRUE(log_.Contains("\tGDI+API is not in an initialized state\r\n"));
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "shot.png"));
}

TEST_F(ScreenShotTakeTest, ExistingFileIsOverwrittenWithAWarning) {
    // The old file has different content, which shows that the overwrite really replaced it.
    folder_.Write("shot.png", "old picture");
    CScreenShot screenShot;
    Configure(screenShot);
    ASSERT_TRUE(screenShot.Take());
    EXPECT_EQ(ReadFile(folder_.Path() / "shot.png"), "picture");
    EXPECT_TRUE(log_.Contains("WARNING: Target file exists. Overwriting..."));
}

TEST_F(ScreenShotTakeTest, FileNameComesFromThePatternAndTheTime) {
    // A fixed local time. Setting tm_isdst to -1 lets mktime decide daylight saving, and mktime
    // also fills in the day of the year that %j needs.
    std::tm when{};
    when.tm_year = 2024 - 1900;
    when.tm_mon = 0;
    when.tm_mday = 31;
    when.tm_hour = 23;
    when.tm_min = 59;
    when.tm_sec = 59;
    when.tm_isdst = -1;
    std::mktime(&when);
    struct Case {
        std::wstring folder, pattern;
        std::optional<std::wstring> name;
    };
    // Patterns use the usual strftime conversions, with %% for a literal percent sign. A trailing
    // slash on the folder is not doubled, but a leading slash in the pattern is kept after the
    // added one, so the file stays inside the folder. The expanded pattern may be at most 500
    // characters: 496 x plus ".png" is 500 and passes, while 497 x plus ".png" is 501 and gives no
    // name. "%Y" followed by 497 x is 499 characters before expansion and 501 after, so it gives
    // no name either.
    const Case cases[] = {
        {L"/shots", L"shot_%Y%m%d_%H%M%S.png", L"/shots/shot_20240131_235959.png"},
        {L"/shots/", L"shot_%Y%m%d_%H%M%S.png", L"/shots/shot_20240131_235959.png"},
        {L"/kuvat", L"kisa_%d.%m.%y_%H.%M.jpg", L"/kuvat/kisa_31.01.24_23.59.jpg"},  // the pattern's extension
        {L"/kuvat", L"järvi_%j_%%.bmp", L"/kuvat/järvi_031_%.bmp"},
        {L"/kuvat", L"/abs_%Y.png", L"/kuvat//abs_2024.png"},                      // stays in the folder
        {L"/kuvat", std::wstring(496, L'x') + L".png", L"/kuvat/" + std::wstring(496, L'x') + L".png"},
        {L"/kuvat", std::wstring(497, L'x') + L".png", std::nullopt},
        {L"/kuvat", L"%Y" + std::wstring(497, L'x'), std::nullopt},                  // too long once expanded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.pattern));
        EXPECT_EQ(CScreenShot::MakeFileName(c.folder, c.pattern, when), c.name);
    }
}

TEST_F(ScreenShotTakeTest, TheFileNameCarriesTheFormatsExtension) {
    const CImageEncoderInfo jpeg{L"JPEG", L"*.JPG;*.JPEG", L"image/jpeg"};
    const CImageEncoderInfo bmp{L"BMP", L"*.BMP;*.DIB;*.RLE", L"image/bmp"};
    const CImageEncoderInfo none{L"RAW", L"", L""};
    struct Case {
        std::wstring name;
        const CImageEncoderInfo& format;
        std::wstring written;
    };
    // A name keeps its extension when that extension is one the format lists, compared without
    // case. Otherwise the format's first extension is added in lower case, even after another
    // format's extension or a dotted date. A bare word like "jpg" is not taken as an extension,
    // and a format with an empty list adds nothing.
    const Case cases[] = {
        {L"/kuvat/kuva_235959", jpeg, L"/kuvat/kuva_235959.jpg"},
        {L"/kuvat/kuva.jpg", jpeg, L"/kuvat/kuva.jpg"},
        {L"/kuvat/kuva.JPEG", jpeg, L"/kuvat/kuva.JPEG"},  // any of the format's, in any case
        {L"/kuvat/kuva.dib", bmp, L"/kuvat/kuva.dib"},
        {L"/kuvat/kuva.png", bmp, L"/kuvat/kuva.png.bmp"},  // a name must not claim another format
        {L"/kuvat/kisa_31.01.24", bmp, L"/kuvat/kisa_31.01.24.bmp"},
        {L"/kuvat/jpg", jpeg, L"/kuvat/jpg.jpg"},
        {L"/kuvat/kuva", none, L"/kuvat/kuva"},  // a format without extensions adds none
    };
    for (const Case& c : cases)
        EXPECT_EQ(CScreenShot::WithFormatExtension(c.name, c.format), c.written) << ToUtf8(c.name);

    CScreenShot screenShot(false);
    // This pattern has no extension, so the saved file gets the PNG format's. The fake's record of
    // the saved path must equal the name Take reports.
    Configure(screenShot, L"kuva_%H%M%S");
    std::wstring written;
    ASSERT_TRUE(screenShot.Take(&written));
    EXPECT_TRUE(written.ends_with(L".png")) << ToUtf8(written);
    EXPECT_EQ(capture_.savedFile, std::filesystem::path(ToUtf8(written)));
    EXPECT_TRUE(std::filesystem::exists(capture_.savedFile));
}

TEST_F(ScreenShotTakeTest, HotKeyTakesAScreenshotOnlyWhileActive) {
    CScreenShot screenShot;
    Configure(screenShot);
    screenShot.SetHotKey(851, L"Ctrl + Shift + S");
    CHotKey& key = *screenShot.GetHotKey();
    // Setting a hot key makes the screenshot the key's listener, so a press reaches its OnHotKey.
    ASSERT_EQ(key.GetListener(), &screenShot);

    // A press while inactive is logged and ignored. After Activate, the same press runs a full
    // take, which makes three calls on the layer.
    key.GetListener()->OnHotKey(key);
    EXPECT_EQ(LastEntry(), L"\tScreenshot not activated. Ignoring...");
    EXPECT_TRUE(capture_.calls.empty());

    screenShot.Activate();
    key.GetListener()->OnHotKey(key);
    EXPECT_EQ(LastEntry(), L"Screenshot successfully taken");
    EXPECT_EQ(capture_.calls.size(), 3u);
}

TEST_F(ScreenShotTakeTest, ASharedHotKeyReportsToTheActiveSettingsAndNeverToADeadCopy) {
    CScreenShot settings;
    Configure(settings);
    settings.Activate();
    {
        // A settings page works on a copy, sets a new key there and hands the result back.
        CScreenShot page;
        // CopyFrom shares the hot key object, and copying back into settings makes settings its
        // listener again.
        page.CopyFrom(settings);
        page.SetHotKey(0x0450, L"Alt + P");
        settings.CopyFrom(page);
        EXPECT_EQ(settings.GetHotKey()->GetListener(), &settings);

        // A snapshot taken now shares the key too, but it is not the one that takes screenshots.
        CScreenShot snapshot;
        // Copying into the snapshot does not move the listener away from settings.
        snapshot.CopyFrom(settings);
        EXPECT_EQ(settings.GetHotKey()->GetListener(), &settings);
    }
    // Page and snapshot are destroyed by now, and the key still reaches settings, so a copy that
    // never held the listener does not clear it.
    CHotKey& key = *settings.GetHotKey();
    key.GetListener()->OnHotKey(key);
    EXPECT_EQ(LastEntry(), L"Screenshot successfully taken");

    auto orphan = std::make_unique<CScreenShot>();
    orphan->SetHotKey(0x0451, L"Alt + Q");
    const auto shared = orphan->GetHotKey();
    // Destroying the listener while the key is still held elsewhere clears the key's listener, so
    // a press cannot reach a destroyed object.
    orphan.reset();
    EXPECT_EQ(shared->GetListener(), nullptr);
}

TEST_F(ScreenShotTakeTest, TeamPlayVariantIgnoresHotKeys) {
    CTeamPlayScreenShot teamPlay;
    Configure(teamPlay);
    teamPlay.Activate();
    CHotKey key(851, L"Ctrl + Shift + S");
    // The team play variant's OnHotKey does nothing even while active, yet its Take still works.
    teamPlay.OnHotKey(key);
    EXPECT_TRUE(capture_.calls.empty());
    ASSERT_TRUE(teamPlay.Take());  // it is taken by the team play's timer instead
}

TEST(ImageStatusTextTest, NumbersNameTheStatusTexts) {
    // Status numbers pick a text from a table. 20 is the last number with its own text; 21 or a
    // negative number gives the unknown text.
    EXPECT_EQ(ImageStatusText(0), L"Success");
    EXPECT_EQ(ImageStatusText(ImageStatus::kAccessDenied), L"Write operation is not allowed on the specified file");
    EXPECT_EQ(ImageStatusText(20), L"Specified property is not supported by the format of the image");
    EXPECT_EQ(ImageStatusText(21), L"Unknown error");
    EXPECT_EQ(ImageStatusText(-1), L"Unknown error");
}

}  // namespace
}  // namespace norvalo
