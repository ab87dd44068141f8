// File names between the program's wide text and the system's paths: UTF-8 bytes both ways, under
// any locale (the tests run under LANG=C, where the standard library's own conversion refuses "ä").
#include "platform/PathText.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"

namespace norvalo {
namespace {

TEST(PathTextTest, NamesOutsideAsciiAreUtf8BytesBothWays) {
    const struct {
        std::wstring text;
        std::string bytes;
    } cases[] = {
        {L"/home/pelaaja/playlog.txt", "/home/pelaaja/playlog.txt"},
        {L"/tmp/J\u00E4rvi/\u00F6ljy \u00E5/log.txt", "/tmp/J\xC3\xA4rvi/\xC3\xB6ljy \xC3\xA5/log.txt"},
        {L"kala \U0001F41F.html", "kala \xF0\x9F\x90\x9F.html"},  // outside the BMP: one code point
        {L"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathFromText(c.text).native(), c.bytes);
        EXPECT_EQ(PathToText(std::filesystem::path(c.bytes)), c.text);
    }
}

TEST(PathTextTest, BytesThatAreNoUtf8ShowAsReplacementCharacters) {
    EXPECT_EQ(PathToText(std::filesystem::path("J\xE4rvi")), L"J\uFFFDrvi");
}

TEST(PathTextTest, AFileMadeByItsTextNameIsFoundByItsBytes) {
    test::TempFolder folder;
    const std::wstring name = PathToText(folder.Path()) + L"/\u00E4 \u00F6 \u00E5 \U0001D11E.txt";
    folder.Write("\xC3\xA4 \xC3\xB6 \xC3\xA5 \xF0\x9D\x84\x9E.txt", "sis\xC3\xA4lt\xC3\xB6");
    EXPECT_TRUE(std::filesystem::is_regular_file(PathFromText(name)));
    EXPECT_EQ(test::ReadFile(PathFromText(name)), "sis\xC3\xA4lt\xC3\xB6");
}

}  // namespace
}  // namespace norvalo
