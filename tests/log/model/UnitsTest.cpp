// Weights, durations and count units as the windows and results files show them, with the Finnish
// unit texts and with translated ones.
#include "log/model/Units.h"

#include <gtest/gtest.h>

#include "base/AppLog.h"
#include "base/Translator.h"
#include "platform/CodePage.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

// One formatter input with the exact text expected for it, leading blanks included, so alignment
// is checked character by character.
struct FormatCase {
    long long value;
    std::wstring expected;
};

// Runs one formatter over every case. Several cases share this one assertion, so the failure
// message names the value.
void ExpectFormats(std::wstring (*format)(long long), std::initializer_list<FormatCase> cases) {
    for (const auto& c : cases) EXPECT_EQ(format(c.value), c.expected) << "value " << c.value;
}

// FormatWeight takes a 32-bit gram count. Every weight case below fits that type, down to its
// smallest value.
std::wstring Weight(long long grams) { return FormatWeight(static_cast<std::int32_t>(grams)); }
std::wstring Seconds(long long seconds) { return FormatSeconds(seconds); }
std::wstring Minutes(long long minutes) { return FormatMinutes(static_cast<std::int32_t>(minutes)); }

TEST(UnitsTest, FinnishUnitTextsByDefault) {
    RefreshUnitTexts();  // without a translator
    // The default text and the current text must both equal the fixed texts once the cached texts
    // have been refreshed.
    const std::pair<Unit, std::wstring> units[] = {{Unit::Day, L"P"},     {Unit::Hour, L"H"},
                                                   {Unit::Minute, L"min"}, {Unit::Second, L"sek"},
                                                   {Unit::Kilogram, L"kg"}, {Unit::Gram, L"g"}};
    for (const auto& [unit, text] : units) {
        EXPECT_EQ(DefaultUnitText(unit), text);
        EXPECT_EQ(UnitText(unit), text);
    }
}

// Each case pins the exact text with its blanks. Kilograms fill a three-wide field, then the unit
// text. Grams fill a three-wide field after one space. So 2500 gives "  2kg 500g". A gram-only
// weight is preceded by blanks as wide as the kilogram part, so 500 gives six blanks and "500g". A
// zero remainder drops the gram part: 1000 gives "  1kg". A value that is too wide, such as
// 1234kg, pushes past its field rather than being cut.
TEST(UnitsTest, WeightKeepsTheGramPartsAligned) {
    ExpectFormats(Weight, {
                              {0, L"        0g"},
                              {1, L"        1g"},
                              {500, L"      500g"},
                              {999, L"      999g"},
                              {1000, L"  1kg"},
                              {1001, L"  1kg   1g"},
                              {2000, L"  2kg"},
                              {2500, L"  2kg 500g"},
                              {12345, L" 12kg 345g"},
                              {1234567, L"1234kg 567g"},
                          });
    // A gram-only weight and a kilogram-and-gram weight come out the same width, so their gram
    // columns line up.
    EXPECT_EQ(FormatWeight(500).size(), FormatWeight(2500).size());
}

// A gap to the leader is negative when a team without anybody in the latest game weighs more.
TEST(UnitsTest, NegativeWeightPutsTheMinusBeforeTheFirstDigit) {
    // The minus sits inside the field just before the first digit, and the gram part of a negative
    // weight carries no sign: -12345 gives "-12kg 345g". The smallest 32-bit value formats as
    // "-2147483kg 648g", so its magnitude is worked out without overflowing.
    ExpectFormats(Weight, {
                              {-1500, L" -1kg 500g"},
                              {-500, L"     -500g"},
                              {-1000, L" -1kg"},
                              {-1, L"       -1g"},
                              {-12345, L"-12kg 345g"},
                              {-1234567, L"-1234kg 567g"},
                              {-2147483647 - 1, L"-2147483kg 648g"},
                          });
}

// A negative count gives an empty text, and zero gives "0sek". Otherwise days, hours, minutes and
// seconds are written only when non-zero, separated by one space. For example, 90061 = 86400 +
// 3600 + 60 + 1 gives all four parts, while 2*86400+120 skips hours and seconds. Days have no
// upper limit.
TEST(UnitsTest, SecondsWriteOnlyTheNonZeroParts) {
    ExpectFormats(Seconds, {
                               {-1, L""},
                               {0, L"0sek"},
                               {59, L"59sek"},
                               {60, L"1min"},
                               {3600, L"1H"},
                               {3661, L"1H 1min 1sek"},
                               {86400, L"1P"},
                               {86401, L"1P 1sek"},
                               {90061, L"1P 1H 1min 1sek"},
                               {2 * 86400 + 120, L"2P 2min"},
                               {3 * 86400 + 5 * 3600, L"3P 5H"},
                               {400LL * 86400 + 1, L"400P 1sek"},
                           });
}

// A remainder of exactly 30 minutes after whole hours becomes ".5", so 90 gives "1.5H" and 210
// gives "3.5H". Any other remainder is written in minutes (95 gives "1H 35min"), and under an hour
// gives minutes only.
TEST(UnitsTest, MinutesShowHalfHoursAsADecimal) {
    ExpectFormats(Minutes, {
                               {0, L"0min"},
                               {59, L"59min"},
                               {60, L"1H"},
                               {61, L"1H 1min"},
                               {90, L"1.5H"},
                               {95, L"1H 35min"},
                               {120, L"2H"},
                               {150, L"2.5H"},
                               {210, L"3.5H"},
                           });
}

// Walks every CompetitionType value from 0 through Unknown by integer cast. Only values 1, 3, 7,
// 9, 11 and 13 expect "kpl" and only 5 expects "lajia" in both targets. All others expect an empty
// text, except value 24 in windows.
TEST(UnitsTest, QuantityUnitForEveryCompetitionType) {
    for (int value = 0; value <= static_cast<int>(CompetitionType::Unknown); ++value) {
        const auto type = static_cast<CompetitionType>(value);
        std::wstring file;
        switch (value) {
            case 1: case 3: case 7: case 9: case 11: case 13: file = L"kpl"; break;
            case 5: file = L"lajia"; break;
            default: break;
        }
        const std::wstring window = value == 24 ? L"kpl" : file;  // burbot counts only in windows
        EXPECT_EQ(QuantityUnit(type, UnitTarget::ResultsFile), file) << "type " << value;
        EXPECT_EQ(QuantityUnit(type, UnitTarget::Window), window) << "type " << value;
    }
    // Ties the enum numbering to the table above: this named type is value 19 and gets no window
    // unit.
    EXPECT_EQ(QuantityUnit(CompetitionType::CarpFamilyFishQuantity, UnitTarget::Window), L"");  // type 19
}

// A translation with its own unit texts installed as the process's translator.
class TranslatedUnitsTest : public testing::Test {
protected:
    // An ASSERT failing inside SetUp stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(CAppLog::GetInstance().OpenAt(folder_.Path() / "Norvalo.log"));
        // Items map a default text to its translation. "min" and "g" have no item, so they keep
        // their default texts.
        folder_.Write("en_US.lang", R"(<translation><ui/><code>
            <item text="P">d</item><item text="H">h</item><item text="sek">s</item>
            <item text="kg">kilo</item><item text="kpl">pcs</item><item text="lajia">species</item>
        </code></translation>)");
        // The translation is looked up by the locale key, not by the file name.
        const std::map<std::wstring, std::wstring> locales = {{L"EN_US", L"English"}};
        translator_ = std::make_unique<CTranslator>(folder_.Path(), locales);
        ASSERT_TRUE(translator_->SelectTranslation(translator_->FindTranslation(L"EN_US")));
        // Installing the translator alone does not change the cached texts; the refresh after it
        // does.
        SetTranslator(translator_.get());
        RefreshUnitTexts();
    }
    // Undoes SetUp in reverse, so later tests in the process see the default texts again.
    void TearDown() override {
        SetTranslator(nullptr);
        RefreshUnitTexts();
        CAppLog::GetInstance().Close();
    }

    // Declared before translator_, so the translator is destroyed first and the folder after it.
    test::TempFolder folder_;
    std::unique_ptr<CTranslator> translator_;
};

// Windows use the translated count texts, while the results file keeps the default ones.
TEST_F(TranslatedUnitsTest, FormattersUseTheTranslatedTexts) {
    EXPECT_EQ(FormatMinutes(90), L"1.5h");
    EXPECT_EQ(FormatMinutes(95), L"1h 35min");  // "min" has no translation
    EXPECT_EQ(FormatSeconds(90061), L"1d 1h 1min 1s");
    // The blank field grows with the kilogram text: the gram parts still line up.
    EXPECT_EQ(FormatWeight(500), L"        500g");
    EXPECT_EQ(FormatWeight(2500), L"  2kilo 500g");
    EXPECT_EQ(FormatWeight(3000), L"  3kilo");
    EXPECT_EQ(QuantityUnit(CompetitionType::Quantity, UnitTarget::Window), L"pcs");
    EXPECT_EQ(QuantityUnit(CompetitionType::OnlyBurbotQuantity, UnitTarget::Window), L"pcs");
    EXPECT_EQ(QuantityUnit(CompetitionType::MostSpecies, UnitTarget::Window), L"species");
    EXPECT_EQ(QuantityUnit(CompetitionType::Quantity, UnitTarget::ResultsFile), L"kpl");
    EXPECT_EQ(QuantityUnit(CompetitionType::MostSpecies, UnitTarget::ResultsFile), L"lajia");
}

// Dropping the translation leaves the cached "h" until RefreshUnitTexts reloads the defaults,
// which FormatMinutes then uses as well.
TEST_F(TranslatedUnitsTest, TextsChangeOnlyWhenRefreshed) {
    EXPECT_EQ(UnitText(Unit::Hour), L"h");
    ASSERT_TRUE(translator_->SelectTranslation(nullptr));
    EXPECT_EQ(UnitText(Unit::Hour), L"h");  // until the language change is applied
    RefreshUnitTexts();
    EXPECT_EQ(UnitText(Unit::Hour), L"H");
    EXPECT_EQ(FormatMinutes(90), L"1.5H");
}

}  // namespace
}  // namespace norvalo
