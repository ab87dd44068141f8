// The strict parser's state machine on logs it accepts: the look at the line after a competition
// start, how a competition stops, and where a results section ends without its biggest fish.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/ParseHarness.h"
#include "support/PlaylogBuilder.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::AppLogCapture;
using test::LogEvent;
using test::ParseHarness;
using test::ParseMode;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class Strict : public ::testing::Test {
protected:
    ParseHarness& Parse(const PlaylogBuilder& log) {
        EXPECT_TRUE(h_.FullRun(folder_.Write("playlog.txt", log.Text()), ParseMode::Strict));
        EXPECT_EQ(h_.run.ErrorText(), L"") << "line " << h_.run.ErrorLineNumber();
        return h_;
    }
    TempFolder folder_;
    AppLogCapture appLog_;
    ParseHarness h_;
};

// The game is still playing: the run ends well with the competition current and unfinished.
TEST_F(Strict, CompetitionStillRunningAtTheEndOfTheLog) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    log.Joined("Matti");
    ParseHarness& h = Parse(log);
    CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.status, EndStatus::Aborted);
    EXPECT_FALSE(c.inResults);
    EXPECT_EQ(h.run.CurrentCompetition(), &c);
    EXPECT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(h.Game(0).status, EndStatus::Aborted);
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "GameStarted", "CompetitionStarted",
                                                 "PlayerEntry", "ParseFinished:ok"));
}

// The log ends right after the competition start: the look-ahead finds nothing and the run ends well.
TEST_F(Strict, LogEndingAtACompetitionStart) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    ParseHarness& h = Parse(log);
    EXPECT_EQ(h.run.CurrentCompetition(), &h.Competition(0, 0));
    EXPECT_EQ(h.run.SavedPosition(), log.Text().size());
    EXPECT_EQ(h.delivered.Trace().back(), "ParseFinished:ok");
}

// The line source takes join and leave lines (and blank lines) before the look-ahead sees them.
TEST_F(Strict, JoinLinesBetweenCompetitionStartAndAbortDoNotDisturbTheLookAhead) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    log.Joined("Matti");
    log.Blank();
    log.Left("Matti");
    log.Aborted(4);
    log.Network(30);
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.Game(0).competitions.size(), 2u);
    CCompetition* aborted = &h.Competition(0, 0);
    EXPECT_EQ(aborted->minutes, 4);
    EXPECT_EQ(aborted->status, EndStatus::Aborted);
    EXPECT_EQ(aborted->entries.size(), 2u);
    EXPECT_EQ(h.Competition(0, 1).results.size(), 2u);
    EXPECT_THAT(h.delivered.Trace(),
                ElementsAre("LogCleared", "ParseStarted", "GameStarted", "CompetitionStarted", "PlayerEntry",
                            "PlayerEntry", "CompetitionEnded", "CompetitionStarted", "CompetitionEnded",
                            "CompetitionCompleted", "GameEnded", "ParseFinished:ok"));
}

// A competition start straight after another: the first one stays unfinished and is not ended.
TEST_F(Strict, CompetitionStartRightAfterACompetitionStart) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(10);
    const int second = log.Single(20);
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    ASSERT_EQ(h.Game(0).competitions.size(), 2u);
    EXPECT_EQ(h.Competition(0, 0).status, EndStatus::Aborted);
    EXPECT_EQ(h.Competition(0, 1).position, second);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionEnded), ElementsAre(&h.Competition(0, 1)));
    EXPECT_EQ(h.run.TotalMinutes(), 20);
}

// A cup may be accelerated right after its start; the line is taken by the look-ahead.
TEST_F(Strict, AcceleratedCup) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Cup(30);
    log.Joined("Matti");
    log.Accelerated(12);
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    const CCompetition& cup = h.Competition(0, 0);
    EXPECT_EQ(cup.acceleratedAtMinute, 12);
    EXPECT_EQ(cup.minutes, 30);
    EXPECT_EQ(cup.status, EndStatus::Normal);
    EXPECT_EQ(cup.results.size(), 2u);
    EXPECT_EQ(cup.entries.size(), 1u);
    EXPECT_EQ(h.run.TotalMinutes(), 30);
}

TEST_F(Strict, PracticeEndsAndThenAnnouncesItsResults) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Practice();
    log.PracticeEnded(17);
    log.ResultsHeader();
    log.Result(1, "Pekka", 300, true);
    log.OwnFish();
    log.Species("ahven", 1, 300, 300);
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 300);
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    const CCompetition& practice = h.Competition(0, 0);
    EXPECT_EQ(practice.minutes, 17);
    EXPECT_EQ(practice.status, EndStatus::Normal);
    EXPECT_EQ(practice.biggestFishResult, practice.results.localResult);
    // "Practice ended" itself is no end event in strict mode; the results header is.
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "GameStarted", "CompetitionStarted",
                                                 "CompetitionEnded", "CompetitionCompleted", "GameEnded",
                                                 "ParseFinished:ok"));
    EXPECT_EQ(h.run.TotalMinutes(), 17);
}

// Without an "Isoin kala:" section the first line that is no species line and no header ends the
// results and is consumed with them: a competition start there is lost, and the next line meets
// a parser that expects a competition start.
TEST_F(Strict, LineThatEndsTheSpeciesListIsConsumed) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(30);
    log.ResultsHeader();
    log.Result(1, "Pekka", 300, true);
    log.OwnFish();
    log.Species("ahven", 1, 300, 300);
    log.Single(45);  // consumed
    log.Single(60);
    log.Aborted(2);
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    ASSERT_EQ(h.Game(0).competitions.size(), 2u);
    EXPECT_EQ(h.Competition(0, 0).minutes, 30);
    EXPECT_EQ(h.Competition(0, 1).minutes, 2);
    EXPECT_EQ(h.run.CompetitionCount(), 2);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(&h.Competition(0, 0)));
    EXPECT_EQ(h.run.TotalMinutes(), 30);
}

TEST_F(Strict, LineThatEndsTheSpeciesListLeavesTheNextLineToTheCompetitionStartRule) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(30);
    log.ResultsHeader();
    log.Result(1, "Pekka", 300, true);
    log.OwnFish();
    log.Species("ahven", 1, 300, 300);
    log.Single(45);  // consumed
    const int bad = log.ResultsHeader();
    TempFolder folder;
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", log.Text()), ParseMode::Strict));
    EXPECT_EQ(h.run.ErrorText(), L"Pelin aloitusmerkintä \"New competition started\" ei löytynyt");
    EXPECT_EQ(h.run.ErrorLineNumber(), bad);
    EXPECT_THAT(h.direct.Trace(), testing::Contains("CompetitionCompleted"));
}

// After "Isoin kala:" a line that names no player completes the competition and is read again as
// the start of what follows.
TEST_F(Strict, LineAfterBiggestFishHeaderThatNamesNoPlayerIsReadAgain) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(30);
    log.ResultsHeader();
    log.Result(1, "Pekka", 300, true);
    log.OwnFish();
    log.Species("ahven", 1, 300, 300);
    log.BiggestFishHeader();
    const int next = log.Single(45);
    log.Aborted(3);
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    ASSERT_EQ(h.Game(0).competitions.size(), 2u);
    EXPECT_EQ(h.Competition(0, 0).biggestFishResult, nullptr);
    EXPECT_EQ(h.Competition(0, 1).position, next);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(&h.Competition(0, 0)));
}

// A header after a player's species lines starts the next player's list.
TEST_F(Strict, HeadersAndSpeciesLinesAlternate) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network();
    log.ResultsHeader();
    log.Result(1, "Pekka", 900, true);
    log.Result(2, "Matti", 400);
    log.Result(3, "Ville", 0);
    log.Header("Matti");
    log.Species("kiiski", 4, 400, 150);
    log.Header("Ville");  // caught nothing
    log.OwnFish();
    log.Species("ahven", 1, 900, 900);
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 900);
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    const CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.results.Results()[0]->items.size(), 1u);
    EXPECT_EQ(c.results.Results()[1]->items.size(), 1u);
    EXPECT_EQ(c.results.Results()[2]->items.size(), 0u);
    EXPECT_EQ(c.biggestFishResult, c.results.Results()[0]);
}

// "GAME EXIT" is taken in every state: it closes the session and leaves the competition unfinished.
TEST_F(Strict, SessionEndWhileACompetitionRuns) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(30);
    log.Joined("Matti");
    log.SessionEnd(35, 1);
    log.SessionStart("02.03.2011 10:00");
    log.Single(20);
    log.TwoPlayerResults();
    ParseHarness& h = Parse(log);
    EXPECT_EQ(h.Game(0).status, EndStatus::Normal);
    EXPECT_EQ(h.Competition(0, 0).status, EndStatus::Aborted);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(&h.Competition(1, 0)));
    EXPECT_EQ(h.run.CurrentCompetition(), nullptr);
}

// Outside a session the strict parser takes nothing but a session start; other lines pass unreported.
TEST_F(Strict, LinesOutsideASessionAreIgnored) {
    PlaylogBuilder log;
    log.Single();
    log.TwoPlayerResults();
    log.Aborted(3);
    log.SessionStart();
    log.SessionEnd();
    log.Practice();
    log.PracticeEnded(3);
    ParseHarness& h = Parse(log);
    EXPECT_EQ(h.GameCount(), 1u);
    EXPECT_EQ(h.run.CompetitionCount(), 0);
    EXPECT_THAT(appLog_.ParserLines(), IsEmpty());
}

}  // namespace
}  // namespace norvalo
