// The encoder list made of Qt's image writers: one entry per kind of image named as settings written
// on Windows name it, BMP first, GIF never, and the start-up log of what was found.
#include "desktop/QtImageEncoders.h"

#include <gtest/gtest.h>

#include "platform/TextCase.h"
#include "support/LogCapture.h"

namespace norvalo {
namespace {

// Collects the format names in list order so that order and counts can be checked directly.
std::vector<std::wstring> Formats(const std::vector<CImageEncoderInfo>& encoders) {
    std::vector<std::wstring> formats;
    for (const auto& encoder : encoders) formats.push_back(encoder.formatDescription);
    return formats;
}

TEST(ImageEncodersTest, QtWritersAreListedByTheirNamesOnWindows) {
    const auto encoders = QtImageEncoders();
    const auto formats = Formats(encoders);
    ASSERT_FALSE(encoders.empty());
    EXPECT_EQ(formats.front(), L"BMP");
    // GIF is never listed, and JPG counts only as an extension of JPEG, not as an entry of its
    // own.
    EXPECT_EQ(std::count(formats.begin(), formats.end(), L"GIF"), 0);
    EXPECT_EQ(std::count(formats.begin(), formats.end(), L"JPG"), 0) << "an alias is no format of its own";
    for (const auto& encoder : encoders) {
        // Each name is upper case, appears among its own extensions as *.NAME, and comes with an
        // image/ MIME type.
        EXPECT_EQ(encoder.formatDescription, ToUpper(encoder.formatDescription));
        EXPECT_NE(encoder.fileExtensions.find(L"*." + encoder.formatDescription), std::wstring::npos);
        EXPECT_TRUE(encoder.mimeType.starts_with(L"image/"));
    }
    const auto jpeg = std::find(formats.begin(), formats.end(), L"JPEG");
    ASSERT_NE(jpeg, formats.end());
    // The JPEG entry lists *.JPG before *.JPEG.
    EXPECT_EQ(encoders[static_cast<size_t>(jpeg - formats.begin())].fileExtensions, L"*.JPG;*.JPEG");
    EXPECT_EQ(encoders[static_cast<size_t>(jpeg - formats.begin())].mimeType, L"image/jpeg");
    EXPECT_NE(std::find(formats.begin(), formats.end(), L"PNG"), formats.end());
}

TEST(ImageEncodersTest, DetectEncodersFillsTheListAndLogsIt) {
    test::AppLogCapture log;
    // Empties the shared singleton first, so the checks see what DetectEncoders put there rather
    // than what an earlier test left behind.
    CImageEncoderList::GetInstance().Set({});
    DetectEncoders();
    const auto& list = CImageEncoderList::GetInstance();
    EXPECT_EQ(list.Entries().size(), QtImageEncoders().size());
    // The lookup is made in lower case and must still find the JPEG entry.
    ASSERT_NE(list.FindByFormat(L"jpeg"), nullptr);
    EXPECT_EQ(list.First()->formatDescription, L"BMP");

    const auto entries = log.Entries();
    // The log is expected to hold a heading, a count line, and one tab-indented line per encoder
    // with its extensions in list order, so BMP's line comes third.
    ASSERT_GE(entries.size(), 3u);
    EXPECT_EQ(entries[0], L"Detecting installed image encoders...");
    EXPECT_EQ(entries[1], L"Found " + std::to_wstring(list.Entries().size()) + L" encoders:");
    EXPECT_EQ(entries[2], L"\tBMP (*.BMP)");
    EXPECT_NE(std::find(entries.begin(), entries.end(), L"\tJPEG (*.JPG;*.JPEG)"), entries.end());
}

}  // namespace
}  // namespace norvalo
