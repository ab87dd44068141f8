// Letter case and trimming of the game's texts. The tests run under LANG=C, where the C library
// knows no letter above ASCII: every Finnish letter must still change case.
#include "platform/TextCase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace norvalo {
namespace {

struct CasePairCase {
    wchar_t upper;
    wchar_t lower;
};

class CasePairTest : public testing::TestWithParam<CasePairCase> {};

TEST_P(CasePairTest, LowerAndUpperAreEachOthersPartner) {
    const auto [upper, lower] = GetParam();
    EXPECT_EQ(ToLowerChar(upper), lower);
    EXPECT_EQ(ToUpperChar(lower), upper);
    EXPECT_EQ(ToLowerChar(lower), lower);
    EXPECT_EQ(ToUpperChar(upper), upper);
    EXPECT_TRUE(IsCodePageLetter(upper));
    EXPECT_TRUE(IsCodePageLetter(lower));
}

INSTANTIATE_TEST_SUITE_P(Windows1252Letters, CasePairTest,
                         testing::Values(CasePairCase{L'A', L'a'}, CasePairCase{L'Z', L'z'},
                                         CasePairCase{L'\u00C4', L'\u00E4'},   // Ä ä
                                         CasePairCase{L'\u00D6', L'\u00F6'},   // Ö ö
                                         CasePairCase{L'\u00C5', L'\u00E5'},   // Å å
                                         CasePairCase{L'\u00C0', L'\u00E0'},   // À à
                                         CasePairCase{L'\u00DE', L'\u00FE'},   // Þ þ
                                         CasePairCase{L'\u00D8', L'\u00F8'},   // Ø ø
                                         CasePairCase{L'\u0160', L'\u0161'},   // Š š
                                         CasePairCase{L'\u0152', L'\u0153'},   // Œ œ
                                         CasePairCase{L'\u017D', L'\u017E'},   // Ž ž
                                         CasePairCase{L'\u0178', L'\u00FF'}),  // Ÿ ÿ
                         [](const testing::TestParamInfo<CasePairCase>& info) {
                             return "U" + std::to_string(static_cast<int>(info.param.upper));
                         });

TEST(TextCaseTest, CharactersWithoutPartnerInTheCodePage) {
    // × and ÷ sit between the Latin letters; ß has no single capital.
    for (const wchar_t c : {L'\u00D7', L'\u00F7', L'\u00DF', L'\u20AC', L'1', L'[', L'@', L'`', L'{'}) {
        EXPECT_EQ(ToLowerChar(c), c) << static_cast<int>(c);
        EXPECT_EQ(ToUpperChar(c), c) << static_cast<int>(c);
    }
    // µ and ƒ are small letters whose capitals lie outside the code page.
    EXPECT_EQ(ToUpperChar(L'\u00B5'), L'\u039C');
    EXPECT_EQ(ToUpperChar(L'\u0192'), L'\u0191');
    EXPECT_EQ(ToLowerChar(L'\u00B5'), L'\u00B5');
    EXPECT_EQ(ToLowerChar(L'\u0192'), L'\u0192');
    EXPECT_FALSE(IsCodePageLetter(L'\u00D7'));
    EXPECT_FALSE(IsCodePageLetter(L'\u00F7'));
    EXPECT_FALSE(IsCodePageLetter(L'\u20AC'));
    EXPECT_FALSE(IsCodePageLetter(L'5'));
    EXPECT_TRUE(IsCodePageLetter(L'\u00DF'));
}

TEST(TextCaseTest, WholeTextsChangeCaseWhateverTheProcessLocale) {
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(ToLower(L"LUKUMÄÄRÄ Yhteispaino ÖLJYÅ"), L"lukumäärä yhteispaino öljyå");
    EXPECT_EQ(ToUpper(L"särki, säyne & miekkasärki"), L"SÄRKI, SÄYNE & MIEKKASÄRKI");
    EXPECT_EQ(ToUpper(L""), L"");
}

TEST(TextCaseTest, IgnoringCaseComparesLowerCasedCodeUnits) {
    EXPECT_TRUE(EqualsIgnoreCase(L"ISO JÄRVI", L"iso järvi"));
    EXPECT_FALSE(EqualsIgnoreCase(L"iso järvi", L"iso jarvi"));
    EXPECT_FALSE(EqualsIgnoreCase(L"Pekka", L"Pekka "));
    EXPECT_EQ(CompareIgnoreCase(L"Anna", L"bertta"), -1);
    EXPECT_EQ(CompareIgnoreCase(L"bertta", L"ANNA"), 1);
    EXPECT_EQ(CompareIgnoreCase(L"Pekka", L"PEKKA"), 0);
    EXPECT_EQ(CompareIgnoreCase(L"Pekka", L"pekkanen"), -1);
    // ä (E4) comes after z (7A) in code units; Ä must compare as ä, not as C4.
    EXPECT_EQ(CompareIgnoreCase(L"Äijä", L"zorro"), 1);
    EXPECT_EQ(CompareIgnoreCase(L"ÄIJÄ", L"\u00E1ijä"), 1);  // ä (E4) > á (E1)
}

TEST(TextCaseTest, TrimRemovesExactlyTheSixWhiteSpaceCharacters) {
    EXPECT_EQ(Trim(L" \t\r\n\v\fPekka  Peloton\f\v\n\r\t "), L"Pekka  Peloton");
    EXPECT_EQ(Trim(L" \t "), L"");
    // A no-break space (byte A0 of the code page) is text, not white space.
    EXPECT_EQ(Trim(L"\u00A0x\u00A0"), L"\u00A0x\u00A0");
    EXPECT_EQ(TrimLeft(L"\v a \f"), L"a \f");
    EXPECT_EQ(TrimRight(L"\v a \f"), L"\v a");
    EXPECT_EQ(TrimView(L"\r\n"), L"");
}

}  // namespace
}  // namespace norvalo
