// Sheet names that spreadsheet programs accept: no [ ] * ? : / \ or control characters, no
// apostrophe or blank at either end, not empty, at most 31 characters.
#include "odf/ODFSheetName.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace norvalo {
namespace {

// Each refused character becomes an underscore. Blanks and apostrophes are stripped from both ends
// only, as O'Hara shows. Names longer than 31 characters are cut. The 32-character case shows the
// cut comes before the trim: cutting to 31 leaves a trailing blank, which is then removed, giving
// 30 characters.
TEST(ODFSheetNameTest, RefusedCharactersAndEdgesAreMended) {
    struct Case {
        std::wstring wanted;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Iso lampi", L"Iso lampi"},
        {L"J\u00E4rvi: Pohjoinen", L"J\u00E4rvi_ Pohjoinen"},
        {L"[a]*b?c/d\\e", L"_a__b_c_d_e"},
        {L"tab\there", L"tab_here"},
        {L"  'Lampi'  ", L"Lampi"},
        {L"O'Hara", L"O'Hara"},
        {L"'''", L""},
        {L"", L""},
        {L"123456789012345678901234567890123456", L"1234567890123456789012345678901"},
        {L"123456789012345678901234567890 x", L"123456789012345678901234567890"},
        {L"\U0001F41F Kala", L"\U0001F41F Kala"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidSheetName(c.wanted), c.expected) << ToUtf8(c.wanted);
}

// The base is mended and shortened so base plus suffix fits. Here 27 characters plus the
// 4-character " (3)" make 31. With an empty base, the suffix's leading blank is trimmed, leaving
// "(4)".
TEST(ODFSheetNameTest, SuffixAlwaysFits) {
    struct Case {
        std::wstring base;
        std::wstring suffix;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"Iso lampi", L" (2)", L"Iso lampi (2)"},
        {L"Tulokset", L" (12-2)", L"Tulokset (12-2)"},
        {L"Hyvin pitk\u00E4 j\u00E4rven nimi joka ei mahdu", L" (3)", L"Hyvin pitk\u00E4 j\u00E4rven nimi jok (3)"},
        {L"", L" (4)", L"(4)"},
        {L"a/b", L" (5)", L"a_b (5)"},
    };
    for (const Case& c : cases) {
        const std::wstring name = ValidSheetName(c.base, c.suffix);
        EXPECT_EQ(name, c.expected) << ToUtf8(c.base);
        EXPECT_LE(name.size(), kMaxSheetNameLength);
    }
}

}  // namespace
}  // namespace norvalo
