// The competition window's rows and the information box's values for a parsed competition.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "log/model/LogRecords.h"
#include "log/model/Units.h"
#include "log/view/CompetitionRows.h"
#include "support/BrowserEvening.h"
#include "support/ParseHarness.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::ParseHarness;
using test::ParseMode;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;

// Each test parses the browser evening log afresh in strict mode. An assertion that fails in SetUp
// skips the test body, so the tests below may index competitions and results without checking them
// first.
class CompetitionRowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlaylogBuilder log;
        test::WriteBrowserEvening(log);
        ASSERT_TRUE(h_.FullRun(folder_.Write("playlog.txt", log.Text()), ParseMode::Strict));
        ASSERT_EQ(h_.run.ErrorText(), L"");
    }
    // Builds one three-column row per result, in the order results.Results() holds them. Each row
    // comes from ResultRowTexts, which is also given the competition.
    std::vector<std::array<std::wstring, 3>> Rows(const CCompetition& c) {
        std::vector<std::array<std::wstring, 3>> rows;
        for (const auto& result : c.results.Results()) rows.push_back(ResultRowTexts(c, *result));
        return rows;
    }

    TempFolder folder_;
    ParseHarness h_;
};

TEST_F(CompetitionRowsTest, ResultRowsWithPlacesClanTagsDisqualificationAndBiggestFish) {
    const CCompetition& network = h_.Competition(0, 0);
    const auto rows = Rows(network);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_THAT(rows[0], ElementsAre(L" 1. Pekka [ABC]", FormatWeight(900),
                                     L"(suurin kala: ahven " + FormatWeight(300) + L")"));
    EXPECT_THAT(rows[1], ElementsAre(L" 2. Matti", FormatWeight(400), L""));
    // The disqualified player's row has no place prefix and shows the disqualification word where
    // the score would be.
    EXPECT_THAT(rows[2], ElementsAre(L"Ville", L"Hylätty", L""));
    // Only the catcher of the biggest fish has a note; a competition without one has none.
    EXPECT_THAT(Rows(h_.Competition(0, 1))[0], ElementsAre(L" 1. Pekka [ABC]", FormatWeight(500), L""));
}

TEST_F(CompetitionRowsTest, CountingCompetitionsShowTheCountWithItsUnit) {
    // A bare competition and result with no players or time. Only the type changes between cases,
    // so column 1 shows how the type alone picks the unit: a score of 12 reads "12 kpl" for
    // Quantity.
    CCompetition c(nullptr, nullptr, {});
    CLogResult result;
    result.place = 1;
    result.weight = 12;
    struct Case {
        CompetitionType type;
        std::wstring shown;
    };
    const Case cases[] = {
        {CompetitionType::Quantity, L"12 kpl"},
        {CompetitionType::MostSpecies, L"12 lajia"},
        {CompetitionType::Normal, FormatWeight(12)},
        // "Vain särkikalat, kpl" counts nothing by its unit: the score shows as a weight.
        {CompetitionType::CarpFamilyFishQuantity, FormatWeight(12)},
    };
    for (const Case& one : cases) {
        c.competitionType = one.type;
        EXPECT_EQ(ResultRowTexts(c, result)[1], one.shown) << static_cast<int>(one.type);
    }
}

TEST_F(CompetitionRowsTest, RowStylesPicturesColoursAndWeights) {
    CLogResult result;
    struct Case {
        int place;
        bool local;
        bool disqualified;
        int picture;
        RowColour colour;
        bool bold;
    };
    const Case cases[] = {
        {1, false, false, 455, RowColour::WindowText, true}, {2, true, false, 456, RowColour::Blue, true},
        {3, false, false, 454, RowColour::WindowText, true}, {7, false, false, 453, RowColour::WindowText, true},
        // Disqualified wins over the local player's blue, and over the place.
        {1, true, true, 459, RowColour::Grey, false},
    };
    // The one result object is reused. Each case sets place, isLocal and disqualified afresh, so
    // nothing carries over from the previous case.
    for (const Case& c : cases) {
        result.place = c.place;
        result.isLocal = c.local;
        result.disqualified = c.disqualified;
        const RowStyle style = ResultRowStyle(result);
        EXPECT_EQ(style.picture, c.picture) << c.place;
        EXPECT_EQ(style.colour, c.colour) << c.place;
        EXPECT_EQ(style.bold, c.bold) << c.place;
    }
    EXPECT_EQ(SpeciesRowStyle().picture, 450);
}

TEST_F(CompetitionRowsTest, SpeciesRowsInLogOrder) {
    // Species rows keep the log's order, ahven before hauki. The columns are species, count with
    // its unit, total weight and biggest fish.
    const CLogResult& pekka = *h_.Competition(0, 0).results.Results()[0];
    ASSERT_EQ(pekka.items.size(), 2u);
    EXPECT_THAT(SpeciesRowTexts(*pekka.items.Items()[0]),
                ElementsAre(L"ahven", L"  3kpl", FormatWeight(700), FormatWeight(300)));
    EXPECT_THAT(SpeciesRowTexts(*pekka.items.Items()[1]),
                ElementsAre(L"hauki", L"  1kpl", FormatWeight(200), FormatWeight(200)));
}

TEST_F(CompetitionRowsTest, EqualColumnWidths) {
    EXPECT_EQ(EqualColumnWidth(400, 17, 3), 127);  // (400 - 17 - 2) / 3
    // With four columns the same 381 pixels give 95 after integer division; a width of 10, below
    // the 17 already taken, gives 0.
    EXPECT_EQ(EqualColumnWidth(400, 17, 4), 95);
    EXPECT_EQ(EqualColumnWidth(10, 17, 3), 0);
}

TEST_F(CompetitionRowsTest, InformationValues) {
    // Eight values for the information box in this order; the difficulty is at index 6.
    EXPECT_THAT(InfoValues(&h_.Competition(0, 0)),
                ElementsAre(L"Verkkopeli (hosti)", L"Iso järvi", L"1H", L"Normaali", L"Yö", L"Talvi", L"Vaikea",
                            L"Normaali"));
    // A single game logs no difficulty.
    EXPECT_EQ(InfoValues(&h_.Competition(0, 1))[6], L"-");
    // A null competition is accepted and gives an empty string in every position.
    for (const std::wstring& value : InfoValues(nullptr)) EXPECT_EQ(value, L"");
    EXPECT_EQ(GameTypePicture(h_.Competition(0, 0)), 481);
}

}  // namespace
}  // namespace norvalo
