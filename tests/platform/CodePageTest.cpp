// Windows-1252, the code page of the game's log and of the application log.
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalo {
namespace {

TEST(CodePageTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::wstring text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(EncodeWindows1252(text), all);
}

// Lines are widened sixteen bytes at a time with the rest one by one: every byte decodes alike in
// every place of a line, alone (one by one) or among plain letters and other high bytes.
TEST(CodePageTest, EveryByteDecodesAlikeAtEveryPlaceOfALine) {
    for (int b = 0; b < 256; ++b) {
        const std::wstring alone = DecodeWindows1252(std::string(1, static_cast<char>(b)));
        ASSERT_EQ(alone.size(), 1u);
        for (const size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 48u}) {
            for (size_t at = 0; at < length; ++at) {
                std::string line(length, 'k');
                line[at] = static_cast<char>(b);
                std::wstring expected(length, L'k');
                expected[at] = alone[0];
                if (at + 1 < length) {
                    line[length - 1] = '\x9F';  // a byte to mend in another block of the same line
                    expected[length - 1] = L'\u0178';
                }
                ASSERT_EQ(DecodeWindows1252(line), expected) << "byte " << b << " at " << at << " of " << length;
            }
        }
    }
}

TEST(CodePageTest, AppendingKeepsWhatIsThereAndReusesTheBuffer) {
    std::wstring text = L"Järvi: ";
    AppendWindows1252("\x80 ahven", text);  // a byte that needs mending among plain ones
    AppendWindows1252("", text);
    AppendWindows1252(" s\xE4rki", text);
    EXPECT_EQ(text, L"Järvi: € ahven särki");
    std::wstring reused = L"a longer earlier line";
    DecodeWindows1252("\x9F", reused);
    EXPECT_EQ(reused, L"\u0178");
}

TEST(CodePageTest, HighBytesDecodeToTheirUnicodeLetters) {
    struct Case {
        unsigned char byte;
        wchar_t character;
    };
    const Case cases[] = {
        {0x80, L'\u20AC'}, {0x81, L'\u0081'}, {0x82, L'\u201A'}, {0x83, L'\u0192'}, {0x85, L'\u2026'},
        {0x8A, L'\u0160'}, {0x8C, L'\u0152'}, {0x8D, L'\u008D'}, {0x8E, L'\u017D'}, {0x8F, L'\u008F'},
        {0x90, L'\u0090'}, {0x91, L'\u2018'}, {0x96, L'\u2013'}, {0x99, L'\u2122'}, {0x9A, L'\u0161'},
        {0x9C, L'\u0153'}, {0x9D, L'\u009D'}, {0x9E, L'\u017E'}, {0x9F, L'\u0178'}, {0xA0, L'\u00A0'},
        {0xC4, L'\u00C4'}, {0xC5, L'\u00C5'}, {0xD6, L'\u00D6'}, {0xE4, L'\u00E4'}, {0xE5, L'\u00E5'},
        {0xF6, L'\u00F6'}, {0xFF, L'\u00FF'}, {0x41, L'A'},
    };
    for (const auto& c : cases) {
        const std::string byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(DecodeWindows1252(byte), std::wstring(1, c.character)) << std::hex << int(c.byte);
        EXPECT_EQ(EncodeWindows1252(std::wstring(1, c.character)), byte) << std::hex << int(c.byte);
    }
}

TEST(CodePageTest, FinnishTextEncodesToSingleBytes) {
    EXPECT_EQ(EncodeWindows1252(L"Särki Lukumäärä: 3 (Åland) Öljy €"),
              "S\xE4rki Lukum\xE4\xE4r\xE4: 3 (\xC5land) \xD6ljy \x80");
}

TEST(CodePageTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Ā, a CJK letter, a C1 control that 1252 uses for €, and a character beyond the BMP.
    EXPECT_EQ(EncodeWindows1252(L"a\u0100b\u4E2Dc\u0080d\U0001F41Fe"), "a?b?c?d?e");
}

TEST(CodePageTest, Utf8RoundTripAndBrokenSequences) {
    const std::wstring text = L"järvi €\U0001F41F";
    EXPECT_EQ(ToUtf8(text), "j\xC3\xA4rvi \xE2\x82\xAC\xF0\x9F\x90\x9F");
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    // A lone continuation byte and a sequence cut short each give one replacement character.
    EXPECT_EQ(FromUtf8("a\x80" "b\xC3"), L"a\uFFFDb\uFFFD");
    // An encoded surrogate, an overlong slash and a code point past Unicode are no characters.
    EXPECT_EQ(FromUtf8("\xED\xBB\xBF" "x"), L"\uFFFD\uFFFD\uFFFDx");
    EXPECT_EQ(FromUtf8("\xC0\xAF"), L"\uFFFD\uFFFD");
    EXPECT_EQ(FromUtf8("\xF4\x90\x80\x80"), L"\uFFFD\uFFFD\uFFFD\uFFFD");
}

}  // namespace
}  // namespace norvalo
