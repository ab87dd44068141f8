// The lenient ("safe") parser: a line out of order is written to the application log and skipped,
// and the run goes on; how competitions stop and complete when every line stands on its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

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

struct SkippedLineCase {
    const char* name;
    // Writes the log up to the line that is skipped and returns its number.
    std::function<int(PlaylogBuilder&)> write;
    bool error;  // an error line ("ERROR: "), else an information line
    std::wstring message;
};

std::ostream& operator<<(std::ostream& out, const SkippedLineCase& c) { return out << c.name; }

class LenientSkippedLines : public ::testing::TestWithParam<SkippedLineCase> {};

// The line is reported with its number and text, and a competition after it is read as usual.
TEST_P(LenientSkippedLines, AreReportedAndTheRunGoesOn) {
    const SkippedLineCase& c = GetParam();
    PlaylogBuilder log;
    const int skipped = c.write(log);
    log.SessionStart("02.03.2011 10:00");
    log.Network(45);
    log.TwoPlayerResults();
    log.SessionEnd(50, 1, "02.03.2011 11:00");
    TempFolder folder;
    AppLogCapture appLog;
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", log.Text()), ParseMode::Lenient));

    EXPECT_EQ(h.run.ErrorText(), L"");
    EXPECT_EQ(h.run.ErrorLineNumber(), -1);
    EXPECT_EQ(h.delivered.Trace().back(), "ParseFinished:ok");
    EXPECT_THAT(appLog.ParserLines(), ElementsAre(std::wstring(c.error ? L"ERROR: " : L"") + L"SK2 LOG [line " +
                                                  std::to_wstring(skipped) + L"] - " + c.message + L": \"" +
                                                  log.LineText(skipped) + L"\""));
    const CGame& last = h.Game(h.GameCount() - 1);
    ASSERT_EQ(last.competitions.size(), 1u);
    EXPECT_EQ(last.competitions.Items()[0]->results.size(), 2u);
    EXPECT_EQ(last.status, EndStatus::Normal);
}

// A finished competition whose "Isoin kala:" section is over: nothing is current any more.
int AfterACompletedCompetition(PlaylogBuilder& log) {
    log.SessionStart();
    log.Single();
    log.TwoPlayerResults();
    return log.LineCount();
}

const SkippedLineCase kSkippedLines[] = {
    {"SessionEndWithoutSession", [](auto& log) { return log.SessionEnd(); }, false,
     L"Session end entry \"GAME EXIT\" found without matching session start entry \"NEW GAME STARTS\""},
    {"CompetitionStartWithoutSession", [](auto& log) { return log.Single(); }, false,
     L"Competition start entry \"New competition started\" found without matching session start entry"},
    {"ResultsHeaderWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         return log.ResultsHeader();
     },
     false, L"Competition results entry \"Competition finished. Results:\" found without matching competition start entry"},
    {"AbortedWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         return log.Aborted(4);
     },
     false, L"Competition aborted entry \"Competition aborted\" found without matching competition start entry"},
    {"AcceleratedWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         return log.Accelerated(4);
     },
     false,
     L"Competition accelerated entry \"Competition accelerated\" found without matching competition start entry"},
    {"PracticeEndedWithoutCompetition",
     [](auto& log) {
         log.SessionStart();
         return log.PracticeEnded(4);
     },
     false, L"Practice ended entry \"Practice ended\" found without matching competition start entry"},
    {"ResultLineWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         return log.Result(3, "Ville", 10);
     },
     true, L"Player result entry found without matching competition start entry"},
    {"ResultLineBeforeResultsHeader",
     [](auto& log) {
         log.SessionStart();
         log.Single();
         return log.Result(1, "Ville", 10);
     },
     true, L"Player result entry found without matching \"Competition finished. Results:\" entry"},
    {"HeaderWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         return log.Header("Ville");
     },
     false, L"Player name entry of individual results found without matching competition start entry"},
    {"HeaderBeforeResultsHeader",
     [](auto& log) {
         log.SessionStart();
         log.Single();
         return log.Header("Ville");
     },
     true, L"Player name entry of individual results found without matching \"Competition finished. Results:\" entry"},
    {"SpeciesLineWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         return log.Species("ahven", 1, 10, 10);
     },
     true, L"Player individual result found without matching competition start entry"},
    // Checked before whether the competition is finished.
    {"SpeciesLineWithoutPlayerResult",
     [](auto& log) {
         log.SessionStart();
         log.Single();
         return log.Species("ahven", 1, 10, 10);
     },
     false, L"Player individual result found without matching player game result entry"},
    {"SpeciesLineRightAfterResultsHeader",
     [](auto& log) {
         log.SessionStart();
         log.Single();
         log.ResultsHeader();
         return log.Species("ahven", 1, 10, 10);
     },
     false, L"Player individual result found without matching player game result entry"},
    {"BiggestFishWithoutCompetition",
     [](auto& log) {
         AfterACompletedCompetition(log);
         const int header = log.BiggestFishHeader();
         log.BiggestFish("Pekka", "ahven", 500);
         return header;
     },
     true, L"Player individual result found without matching competition start entry"},
};

INSTANTIATE_TEST_SUITE_P(Table, LenientSkippedLines, ::testing::ValuesIn(kSkippedLines),
                         [](const auto& info) { return std::string(info.param.name); });

class Lenient : public ::testing::Test {
protected:
    ParseHarness& Parse(const PlaylogBuilder& log) {
        EXPECT_TRUE(h_.FullRun(folder_.Write("playlog.txt", log.Text()), ParseMode::Lenient));
        EXPECT_EQ(h_.run.ErrorText(), L"");
        return h_;
    }
    TempFolder folder_;
    AppLogCapture appLog_;
    ParseHarness h_;
};

// "Practice ended" finishes the practice at once; a results list after it has no competition to go
// to, and each of its lines says so.
TEST_F(Lenient, ResultsAfterPracticeEndedAreSkippedLineByLine) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Practice();
    log.PracticeEnded(17);
    const int header = log.ResultsHeader();
    const int result = log.Result(1, "Pekka", 300, true);
    const int own = log.OwnFish();
    const int species = log.Species("ahven", 1, 300, 300);
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    const CCompetition& practice = h.Competition(0, 0);
    EXPECT_EQ(practice.status, EndStatus::Normal);
    EXPECT_TRUE(practice.inResults);
    EXPECT_EQ(practice.minutes, 17);
    EXPECT_EQ(practice.results.size(), 0u);
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "GameStarted", "CompetitionStarted",
                                                 "CompetitionEnded", "GameEnded", "ParseFinished:ok"));
    auto line = [&](int n, const wchar_t* prefix, const wchar_t* message) {
        return std::wstring(prefix) + L"SK2 LOG [line " + std::to_wstring(n) + L"] - " + message + L": \"" +
               log.LineText(n) + L"\"";
    };
    EXPECT_THAT(
        appLog_.ParserLines(),
        ElementsAre(line(header, L"",
                         L"Competition results entry \"Competition finished. Results:\" found without matching "
                         L"competition start entry"),
                    line(result, L"ERROR: ", L"Player result entry found without matching competition start entry"),
                    line(own, L"",
                         L"Player name entry of individual results found without matching competition start entry"),
                    line(species, L"ERROR: ", L"Player individual result found without matching competition start entry")));
}

// "Competition accelerated" finishes a competition of any type at once, and its results are skipped.
TEST_F(Lenient, AcceleratedCompetitionFinishesAtOnce) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(60);
    log.Accelerated(22);
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    const CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.acceleratedAtMinute, 22);
    EXPECT_EQ(c.minutes, 60);
    EXPECT_EQ(c.status, EndStatus::Normal);
    EXPECT_TRUE(c.inResults);
    EXPECT_EQ(c.results.size(), 0u);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionEnded), ElementsAre(&c));
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), IsEmpty());
    // Every line of the results section is reported but the last: the biggest-fish line that the
    // "Isoin kala:" step looked at is ignored when the loop reads it.
    EXPECT_EQ(appLog_.ParserLines().size(), 8u);
}

// Without "Isoin kala:" a finished competition is completed by the next session start or end;
// the next competition start replaces it without completing it.
TEST_F(Lenient, FinishedCompetitionIsCompletedBySessionLinesOnly) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(10);
    log.ResultsHeader();
    log.Result(1, "Pekka", 900, true);  // replaced, never completed
    log.Single(20);
    log.ResultsHeader();
    log.Result(1, "Pekka", 800, true);  // completed by the session end
    log.SessionEnd();
    log.SessionStart("02.03.2011 10:00");
    log.Single(40);
    log.ResultsHeader();
    log.Result(1, "Pekka", 700, true);  // completed by the next session start
    log.SessionStart("02.03.2011 12:00");
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.GameCount(), 3u);
    CCompetition* replaced = &h.Competition(0, 0);
    CCompetition* byEnd = &h.Competition(0, 1);
    CCompetition* byStart = &h.Competition(1, 0);
    EXPECT_EQ(replaced->status, EndStatus::Normal);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(byEnd, byStart));
    EXPECT_EQ(h.run.TotalMinutes(), 60);
    // Completion comes before the session's own event.
    const auto trace = h.delivered.Trace();
    const auto completed = std::find(trace.begin(), trace.end(), "CompetitionCompleted");
    EXPECT_EQ(*(completed + 1), "GameEnded");
    // Without the biggest-fish line the list is never sorted.
    EXPECT_EQ(byEnd->results.Results()[0]->place, 1);
}

// An aborted competition stops being current: a join line after it belongs to no competition.
TEST_F(Lenient, AbortedCompetitionIsNoLongerCurrent) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    log.Joined("Matti");
    log.Aborted(9);
    log.Joined("Ville");
    log.Result(1, "Pekka", 10);
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    const CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.status, EndStatus::Aborted);
    EXPECT_EQ(c.minutes, 9);
    ASSERT_EQ(c.entries.size(), 1u);
    EXPECT_EQ(c.entries.Entries()[0]->name, L"Matti");
    EXPECT_EQ(h.run.CurrentCompetition(), nullptr);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionEnded), ElementsAre(&c));
    EXPECT_THAT(appLog_.ParserLines(),
                ElementsAre(testing::HasSubstr(L"Player result entry found without matching competition start entry")));
}

TEST_F(Lenient, LinesNoStepTakesAreIgnoredSilently) {
    PlaylogBuilder log;
    log.Line("Welcome to the ice!");
    log.SessionStart();
    log.Line("Pekka sanoo:");  // taken for a player's header, with no competition to belong to
    log.Line("Tuulinen p\xE4iv\xE4 t\xE4n\xE4\xE4n");
    log.Single();
    log.Line("<<< weather report >>>");
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    EXPECT_EQ(h.Competition(0, 0).results.size(), 2u);
    EXPECT_THAT(appLog_.ParserLines(), ElementsAre(testing::HasSubstr(L"[line 3] - Player name entry of individual "
                                                                      L"results found without matching competition")));
}

}  // namespace
}  // namespace norvalo
