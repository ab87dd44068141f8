// The results section in both parser modes: the order and places of the results list, finding a
// player's individual results by the header, species lines, and the biggest fish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ParseHarness.h"
#include "support/PlaylogBuilder.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::LogEvent;
using test::ParseHarness;
using test::ParseMode;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ParseResults : public ::testing::TestWithParam<ParseMode> {
protected:
    // A network competition whose results section `write` fills between the results header and
    // "Isoin kala:"; the biggest fish goes to `biggestFishLine`.
    CCompetition& Parse(const std::function<void(PlaylogBuilder&)>& write,
                        const std::string& biggestFishLine = "Pekka ahven 500 g") {
        log_.SessionStart();
        log_.Network(60);
        log_.ResultsHeader();
        write(log_);
        log_.BiggestFishHeader();
        log_.Line(biggestFishLine);
        log_.SessionEnd();
        EXPECT_TRUE(h_.FullRun(folder_.Write("playlog.txt", log_.Text()), GetParam()));
        EXPECT_EQ(h_.run.ErrorText(), L"") << "line " << h_.run.ErrorLineNumber();
        EXPECT_EQ(h_.GameCount(), 1u);
        return h_.Competition(0, 0);
    }
    PlaylogBuilder log_;
    TempFolder folder_;
    ParseHarness h_;
};

// Not disqualified first by logged place, then the disqualified by name ignoring case; the places
// are then counted anew.
TEST_P(ParseResults, ResultsAreSortedAndRenumbered) {
    CCompetition& c = Parse([](PlaylogBuilder& log) {
        log.Result(2, "Matti", 400);
        log.Result(1, "Pekka", 900, true);
        log.Result(1, "Ville", 950, false, true);
        log.Result(5, "Bertta", 10, false, true);
        log.Result(4, "anna", 20, false, true);
        log.OwnFish();
        log.Species("ahven", 1, 500, 500);
    });
    EXPECT_THAT(test::ResultNames(c), ElementsAre(L"Pekka", L"Matti", L"anna", L"Bertta", L"Ville"));
    EXPECT_THAT(test::ResultPlaces(c), ElementsAre(1, 2, 3, 4, 5));
    EXPECT_EQ(c.results.localResult->player->name, L"Pekka");
    EXPECT_EQ(c.biggestFishResult, c.results.localResult);
}

// The game writes equal places for a tie; the tied players keep the order of the list. (Enough of
// them that an unstable sort would show.)
TEST_P(ParseResults, TiedPlacesKeepTheirListOrder) {
    std::vector<std::wstring> expected;
    CCompetition& c = Parse([&](PlaylogBuilder& log) {
        for (int i = 0; i < 40; ++i) {
            const std::string name = "P" + std::to_string((i * 37) % 40);
            log.Result(i % 2 == 0 ? 3 : 1, name, 100, i == 0);
        }
        log.OwnFish();
    }, "P0 ahven 500 g");
    for (int place : {1, 3})
        for (int i = 0; i < 40; ++i)
            if ((i % 2 == 0 ? 3 : 1) == place) expected.push_back(L"P" + std::to_wstring((i * 37) % 40));
    EXPECT_THAT(test::ResultNames(c), ElementsAreArray(expected));
}

// A header is the player's text from the list, maybe with the game's arrow in front and without
// the tags; the plain text is tried first, then the bare name.
TEST_P(ParseResults, HeaderFindsThePlayerWithArrowOrTags) {
    CCompetition& c = Parse([](PlaylogBuilder& log) {
        log.Result(1, "[ABC]Pekka [FI]", 900, true);
        log.Result(2, "[X] Matti", 400);
        log.Result(3, "[ABC]", 50);  // a name that is only a tag
        log.Header("<-Pekka");
        log.Species("ahven", 1, 900, 900);
        log.Header("[ABC] Matti [SE]");
        log.Species("kiiski", 1, 400, 400);
        log.Header("[ABC]");
        log.Species("made", 1, 50, 50);
    });
    ASSERT_EQ(c.results.size(), 3u);
    EXPECT_EQ(c.results.Find(L"pekka")->items.Items().at(0)->fish->logName, L"ahven");
    EXPECT_EQ(c.results.Find(L"matti")->items.Items().at(0)->fish->logName, L"kiiski");
    EXPECT_EQ(c.results.Find(L"[abc]")->items.Items().at(0)->fish->logName, L"made");
}

// A second line for a player already in the list changes nothing, except that it may carry the
// local mark when no line had it.
TEST_P(ParseResults, SecondResultLineOfAPlayer) {
    CCompetition& c = Parse([](PlaylogBuilder& log) {
        log.Result(1, "Pekka", 900);
        log.Result(2, "pekka", 100);
        log.Result(3, "Matti", 50);
        log.Result(4, "PEKKA", 5, true);
        log.OwnFish();
        log.Species("ahven", 1, 500, 500);
    });
    ASSERT_EQ(c.results.size(), 2u);
    const CLogResult& pekka = *c.results.Find(L"pekka");
    EXPECT_EQ(pekka.weight, 900);
    EXPECT_EQ(pekka.place, 1);
    EXPECT_EQ(pekka.position, log_.LineCount() - 8);
    EXPECT_TRUE(pekka.isLocal);
    EXPECT_EQ(c.results.localResult, &pekka);
    EXPECT_EQ(pekka.items.size(), 1u);
    EXPECT_EQ(c.players.size(), 2u);
}

TEST_P(ParseResults, SameSpeciesUnderTwoPlayersIsFine) {
    CCompetition& c = Parse([](PlaylogBuilder& log) {
        log.Result(1, "Pekka", 900, true);
        log.Result(2, "Matti", 400);
        log.OwnFish();
        log.Species("ahven", 2, 600, 500);
        log.Species("kiiski", 3, 300, 120);
        log.Header("Matti");
        log.Species("ahven", 1, 400, 400);
    });
    const CLogResult& pekka = *c.results.Find(L"pekka");
    const CLogResult& matti = *c.results.Find(L"matti");
    ASSERT_EQ(pekka.items.size(), 2u);
    EXPECT_EQ(pekka.items.Items()[1]->count, 3);
    EXPECT_EQ(pekka.items.biggestItem, pekka.items.Items()[0]);
    ASSERT_EQ(matti.items.size(), 1u);
    EXPECT_EQ(matti.items.Items()[0]->fish, pekka.items.Items()[0]->fish);
}

// A biggest fish of someone who is not in the list: no error, no biggest fish, and the competition
// is completed all the same.
TEST_P(ParseResults, BiggestFishOfAnUnknownPlayer) {
    CCompetition& c = Parse(
        [](PlaylogBuilder& log) {
            log.Result(1, "Pekka", 900, true);
            log.OwnFish();
            log.Species("ahven", 1, 900, 900);
        },
        "Ville hauki 4000 g");
    EXPECT_EQ(c.biggestFishResult, nullptr);
    EXPECT_THAT(h_.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(&c));
    EXPECT_EQ(h_.run.TotalMinutes(), 60);
    EXPECT_EQ(h_.run.CurrentCompetition(), nullptr);
}

TEST_P(ParseResults, BiggestFishOfAPlayerWrittenWithTags) {
    CCompetition& c = Parse(
        [](PlaylogBuilder& log) {
            log.Result(1, "Pekka", 900, true);
            log.Result(2, "[ABC]Matti [FI]", 400);
            log.OwnFish();
            log.Species("ahven", 1, 900, 900);
        },
        "[ABC]Matti [FI] hauki 4000 g");
    EXPECT_EQ(c.biggestFishResult, c.results.Find(L"matti"));
}

// Splitting a header or the biggest-fish line to find its player registers the country tag it
// carries, as a result line does; the first spelling of a country stays.
TEST_P(ParseResults, TagsOfHeadersAndTheBiggestFishLineJoinTheCountryRegistry) {
    Parse(
        [](PlaylogBuilder& log) {
            log.Result(1, "Pekka", 900, true);
            log.Result(2, "Matti [FI]", 400);
            log.OwnFish();
            log.Species("ahven", 1, 900, 900);
            log.Header("Matti [se]");
            log.Species("kiiski", 1, 400, 400);
        },
        "Matti [NO] hauki 4000 g");
    std::vector<std::wstring> countries;
    for (const CCountry* country : h_.run.Countries().Countries()) countries.push_back(country->name);
    EXPECT_THAT(countries, ::testing::UnorderedElementsAre(L"", L"FI", L"se", L"NO"));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ParseResults, ::testing::Values(ParseMode::Strict, ParseMode::Lenient),
                         [](const auto& info) { return std::string(test::ModeName(info.param)); });

// The line under "Isoin kala:" comes through the strict parser's line source, which takes join
// lines and skips blank lines; the lenient parser looks at the very next line of the file.
TEST(ParseBiggestFish, LineUnderTheHeaderAfterABlankAndAJoinLine) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    log.ResultsHeader();
    log.Result(2, "Matti", 400);
    log.Result(1, "Pekka", 900, true);
    log.OwnFish();
    log.Species("ahven", 1, 900, 900);
    log.BiggestFishHeader();
    log.Blank();
    log.Joined("Ville");
    log.BiggestFish("Pekka", "ahven", 900);
    log.SessionEnd();
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", log.Text());

    ParseHarness strict;
    ASSERT_TRUE(strict.FullRun(path, ParseMode::Strict));
    const CCompetition& s = strict.Competition(0, 0);
    EXPECT_EQ(s.biggestFishResult, s.results.Find(L"pekka"));
    EXPECT_EQ(s.entries.size(), 1u);
    EXPECT_THAT(test::ResultNames(s), ElementsAre(L"Pekka", L"Matti"));

    ParseHarness lenient;
    ASSERT_TRUE(lenient.FullRun(path, ParseMode::Lenient));
    const CCompetition& l = lenient.Competition(0, 0);
    EXPECT_EQ(l.biggestFishResult, nullptr);
    EXPECT_EQ(l.entries.size(), 0u);  // the competition was already completed
    // Without the biggest-fish line the lenient parser leaves the list as logged.
    EXPECT_THAT(test::ResultNames(l), ElementsAre(L"Matti", L"Pekka"));
    EXPECT_THAT(test::ResultPlaces(l), ElementsAre(2, 1));
    EXPECT_THAT(lenient.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(&l));
}

// In lenient mode a line under "Isoin kala:" that names no player is left for the loop.
TEST(ParseBiggestFish, LenientLeavesANonPlayerLineUnderTheHeaderToTheLoop) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(30);
    log.ResultsHeader();
    log.Result(1, "Pekka", 900, true);
    log.BiggestFishHeader();
    const int next = log.Single(45);
    log.TwoPlayerResults();
    log.SessionEnd();
    TempFolder folder;
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", log.Text()), ParseMode::Lenient));
    ASSERT_EQ(h.Game(0).competitions.size(), 2u);
    EXPECT_EQ(h.Competition(0, 0).biggestFishResult, nullptr);
    EXPECT_EQ(h.Competition(0, 1).minutes, 45);
    EXPECT_EQ(h.Competition(0, 1).results.Results()[0]->position, next + 2);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted),
                ElementsAre(&h.Competition(0, 0), &h.Competition(0, 1)));
    EXPECT_EQ(h.run.TotalMinutes(), 75);
}

}  // namespace
}  // namespace norvalo
