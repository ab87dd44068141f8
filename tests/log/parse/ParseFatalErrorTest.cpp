// Fatal parse errors: every one ends the run as failed, discards the records, and names the line
// (its text and its number) with a Finnish message; most first write an English error line to the
// application log. The strict parser adds the errors of lines out of order; bad data inside a line
// is fatal in both modes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/ParseHarness.h"
#include "support/PlaylogBuilder.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::AppLogCapture;
using test::ParseHarness;
using test::ParseMode;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One row of a fatal-error table. `write` builds the log up to and including the failing line, and
// the run must stop there with the text chosen for the mode under test.
struct FatalCase {
    // The case name becomes the suffix of the generated test name and is what a failure message
    // prints.
    const char* name;
    // Writes the log and returns the number of the line that fails.
    std::function<int(PlaylogBuilder&)> write;
    // The exact ErrorText a strict run must report.
    std::wstring strictText;
    std::wstring lenientText;      // empty: the lenient parser does not fail on this log
    std::wstring errorLine = L"";  // the English application-log message; empty: none is written
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const FatalCase& c) { return out << c.name; }

// The run failed on `badLine` with `text`, wrote `message` (if any) as its only diagnostic, and kept nothing.
void ExpectFailedOn(ParseHarness& h, const AppLogCapture& appLog, const PlaylogBuilder& log, int badLine,
                    const std::wstring& text, const std::wstring& message) {
    // Text, number and content of the bad line are all checked. Passing the builder that wrote the
    // file lets LineText give the exact text the parser read on that line.
    EXPECT_EQ(h.run.ErrorText(), text);
    EXPECT_EQ(h.run.ErrorLineNumber(), badLine);
    EXPECT_EQ(h.run.ErrorLine(), log.LineText(badLine));
    // After a fatal error the run has stopped and holds no games, competitions or players, even
    // those parsed before the bad line.
    EXPECT_FALSE(h.run.IsRunning());
    EXPECT_EQ(h.GameCount(), 0u);
    EXPECT_EQ(h.run.CompetitionCount(), 0);
    EXPECT_EQ(h.run.Players().size(), 0u);
    // Only the last two events are checked, because events from lines before the failure (such as
    // a competition start) may come earlier. The clear must come before the failed finish.
    const auto trace = h.delivered.Trace();
    // Guards the `trace.end() - 2` below, which would be invalid on a trace of fewer than two
    // events.
    ASSERT_GE(trace.size(), 2u);
    EXPECT_THAT(std::vector(trace.end() - 2, trace.end()), ElementsAre("LogCleared", "ParseFinished:failed"));
    if (message.empty())
        EXPECT_THAT(appLog.ParserLines(), IsEmpty());
    else
        EXPECT_THAT(appLog.ParserLines(), ElementsAre(L"ERROR: SK2 LOG [line " + std::to_wstring(badLine) + L"] - " +
                                                      message + L": \"" + log.LineText(badLine) + L"\""));
}

// Runs one case in one mode against a real file in a temporary folder, then checks the failure.
void RunCase(const FatalCase& c, ParseMode mode) {
    PlaylogBuilder log;
    // The builder returns the number of each line it adds, so `write` hands back the number of its
    // last, failing line.
    const int badLine = c.write(log);
    // Lines after the bad one are never reached.
    log.Single();
    log.TwoPlayerResults();
    log.SessionEnd();
    // The capture is created before the harness and before the run, so every parser message from
    // the run is seen by it.
    TempFolder folder;
    AppLogCapture appLog;
    ParseHarness h;
    // FullRun reports success here even though the parse fails. Its result says the run was
    // carried out, not that the log was valid.
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", log.Text()), mode));
    // Order cases only reach this call in strict mode, so their empty lenientText is never
    // compared.
    ExpectFailedOn(h, appLog, log, badLine, mode == ParseMode::Strict ? c.strictText : c.lenientText, c.errorLine);
}

// --- lines out of order: fatal in strict mode only ------------------------------------------

class StrictOrderErrors : public ::testing::TestWithParam<FatalCase> {};

// Order errors must be fatal under the strict parser.
TEST_P(StrictOrderErrors, FailTheStrictRunOnTheLine) { RunCase(GetParam(), ParseMode::Strict); }

// The lenient parser reads the same lines, without the trailing ones RunCase adds, and must end
// with no error and an ok finish.
TEST_P(StrictOrderErrors, AreSkippedByTheLenientRun) {
    PlaylogBuilder log;
    GetParam().write(log);
    TempFolder folder;
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", log.Text()), ParseMode::Lenient));
    EXPECT_EQ(h.run.ErrorText(), L"");
    EXPECT_EQ(h.delivered.Trace().back(), "ParseFinished:ok");
}

// Each lambda returns the number of the line where strict parsing must stop. lenientText is empty
// because the lenient run must not fail on these logs.
const FatalCase kStrictOrderCases[] = {
    {"ResultLineInsteadOfCompetitionStart",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         // A result line comes where the strict parser needs a competition start.
         return log.Result(1, "Pekka", 100);
     },
     L"Pelin aloitusmerkintä \"New competition started\" ei löytynyt", L"",
     L"Competition start entry \"New competition started\" expected"},
    {"ResultsHeaderAfterACompletedCompetition",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Single();
         log.TwoPlayerResults();
         // A second results header follows a finished competition with no new start line between
         // them.
         return log.ResultsHeader();
     },
     L"Pelin aloitusmerkintä \"New competition started\" ei löytynyt", L"",
     L"Competition start entry \"New competition started\" expected"},
    {"PracticeWithoutItsEnd",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Practice();
         // The practice is still open when a results header arrives.
         return log.ResultsHeader();
     },
     L"Harjoituspelin lopetusmerkintää \"Practice ended\" ei löytynyt", L"",
     L"Practice end entry \"Practice ended\" expected"},
    {"PracticeAborted",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Practice();
         // An abort line does not close a practice for the strict parser.
         return log.Aborted(3);
     },
     L"Harjoituspelin lopetusmerkintää \"Practice ended\" ei löytynyt", L"",
     L"Practice end entry \"Practice ended\" expected"},
    {"ResultLineBeforeResultsHeader",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Single();
         log.Joined("Matti");
         // Joined lines may follow a start, but a result line may not come before the results
         // header.
         return log.Result(1, "Pekka", 100);
     },
     L"Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt", L"",
     L"Player individual result found without matching \"Competition finished. Results:\" entry"},
    // Only a cup's start may be followed by "Competition accelerated".
    {"SingleCompetitionAccelerated",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Single();
         // The accelerated line on a single competition fails with the same message as a result
         // line before the header.
         return log.Accelerated(5);
     },
     L"Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt", L"",
     L"Player individual result found without matching \"Competition finished. Results:\" entry"},
    {"CupAcceleratedTwice",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Cup();
         log.Accelerated(5);
         // A cup may be accelerated only once. The second accelerated line is the failing one.
         return log.Accelerated(6);
     },
     L"Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt", L"",
     L"Player individual result found without matching \"Competition finished. Results:\" entry"},
    {"PracticeEndedTwice",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Practice();
         log.PracticeEnded(4);
         // Once a practice has ended, a second end line is out of place.
         return log.PracticeEnded(5);
     },
     L"Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt", L"",
     L"Player individual result found without matching \"Competition finished. Results:\" entry"},
    {"SpeciesLineWithoutPlayerName",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Single();
         log.ResultsHeader();
         // The trailing true marks Pekka as the local player. The species line then comes without
         // a player header, so no player name is known.
         log.Result(1, "Pekka", 100, true);
         return log.Species("ahven", 1, 100, 100);
     },
     L"Pelaajan henkilökohtaisten tulosten nimeä ei löytynyt", L"", L"Player name in individual results not found"},
    // The strict parser takes "Isoin kala:" in the place of a player's name for one.
    {"BiggestFishRightAfterTheResultsList",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.Single();
         log.ResultsHeader();
         log.Result(1, "Pekka", 100, true);
         // The expected text shows the header's own text taken as a player's name.
         return log.BiggestFishHeader();
     },
     L"Pelaajaa ei löytynyt: Isoin kala", L"", L"Player not found: Isoin kala"},
    {"SessionEndFirstInTheLog",
     [](PlaylogBuilder& log) { return log.SessionEnd(); }, L"Pelisession lopetusmerkintä \"GAME EXIT\" löytyi ilman "
                                                           L"vastaavaa pelisession aloitusmerkintää \"NEW GAME STARTS\"",
     L""},
    {"SessionEndTwice",
     [](PlaylogBuilder& log) {
         log.SessionStart();
         log.SessionEnd();
         log.Line("Competition finished. Results:");  // ignored outside a session
         // The strict parser needs a new session start before another session end. The line
         // between does not change that.
         return log.SessionEnd();
     },
     L"Pelisession lopetusmerkintä \"GAME EXIT\" löytyi ilman vastaavaa pelisession aloitusmerkintää \"NEW GAME "
     L"STARTS\"",
     L""},
};

// Test names come from the case names, so each name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(Table, StrictOrderErrors, ::testing::ValuesIn(kStrictOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- bad data inside a line: fatal in both modes ---------------------------------------------

class ContentErrors : public ::testing::TestWithParam<std::tuple<FatalCase, ParseMode>> {};

// Each content case runs once per mode, and each mode has its own expected text.
TEST_P(ContentErrors, FailTheRunOnTheLine) { RunCase(std::get<0>(GetParam()), std::get<1>(GetParam())); }

// Starts a session at the given timestamp string and returns that line's number.
int SessionStartAt(PlaylogBuilder& log, const char* timestamp) { return log.SessionStart(timestamp); }
// The competition start is the failing line. It carries the game type string and the
// slash-separated start data after the lake name.
int CompetitionWithData(PlaylogBuilder& log, const char* type, const char* data) {
    log.SessionStart();
    return log.CompetitionStart(type, "Iso lampi", data);
}
// A competition's results list up to the line `last` adds.
int InResults(PlaylogBuilder& log, const std::function<int(PlaylogBuilder&)>& last) {
    // Network() supplies the competition start, so the results header is accepted and `last`
    // writes inside a results list.
    log.SessionStart();
    log.Network();
    log.ResultsHeader();
    return last(log);
}

// The shared message for bad start data. Strict mode appends ": " and the cause, while lenient
// mode reports it alone.
const std::wstring kBadStartData = L"Virheelliset pelin aloitustiedot";

// Each case fails in both modes. Cases without an errorLine must leave the application log empty.
const FatalCase kContentCases[] = {
    // Timestamps: wrong shape, or the right shape naming no date-time. No diagnostic line.
    {"SessionStartTimeWithSeconds", [](auto& log) { return SessionStartAt(log, "01.03.2011 18:00:05"); },
     L"Virheellinen aika", L"Virheellinen aika"},
    {"SessionStartMonth13", [](auto& log) { return SessionStartAt(log, "31.13.2011 18:00"); }, L"Virheellinen aika",
     L"Virheellinen aika"},
    {"SessionStartDay32", [](auto& log) { return SessionStartAt(log, "32.01.2011 18:00"); }, L"Virheellinen aika",
     L"Virheellinen aika"},
    {"SessionStartYear1899", [](auto& log) { return SessionStartAt(log, "01.01.1899 18:00"); }, L"Virheellinen aika",
     L"Virheellinen aika"},
    {"SessionEndHour24",
     [](auto& log) {
         log.SessionStart();
         // The session end's own timestamp is checked too, and hour 24 is rejected.
         return log.SessionEnd(5, 0, "01.03.2011 24:00");
     },
     L"Virheellinen aika", L"Virheellinen aika"},
    {"CompetitionStartMinute60",
     [](auto& log) {
         log.SessionStart();
         // A competition start with minute 60 fails on its time, not on its data.
         return log.Single(30, "Iso lampi", "01.03.2011 18:60");
     },
     L"Virheellinen aika", L"Virheellinen aika"},
    {"CompetitionStartWithCommas",
     [](auto& log) {
         log.SessionStart();
         // Only dots and a colon are accepted as separators. The same numbers written with commas
         // are rejected.
         return log.Single(30, "Iso lampi", "01,03,2011 18:05");
     },
     L"Virheellinen aika", L"Virheellinen aika"},
    // Start data: strict mode gives the cause after the message, lenient mode the message alone.
    {"FourStartDataFields",
     [](auto& log) { return CompetitionWithData(log, "SINGLE PLAYER", "30/WINTER/MORNING/NORMAL ICE"); },
     kBadStartData + L": Virheelliset pelin tiedot. Väärä kenttien lukumäärä", kBadStartData,
     L"Invalid competition starting data: Virheelliset pelin tiedot. Väärä kenttien lukumäärä"},
    {"UnknownGameType",
     [](auto& log) { return CompetitionWithData(log, "LAN HOST", "3.2. 20:15/60/HARD/NORMAL/NORMAL ICE"); },
     kBadStartData + L": Tuntematon pelin tyyppi", kBadStartData,
     L"Invalid competition starting data: Tuntematon pelin tyyppi"},
    {"UnknownSeason",
     [](auto& log) { return CompetitionWithData(log, "SINGLE PLAYER", "30/SUMMER/MORNING/NORMAL/NORMAL ICE"); },
     kBadStartData + L": Tuntematon vuodenaika", kBadStartData,
     L"Invalid competition starting data: Tuntematon vuodenaika"},
    {"UnknownCompetitionType",
     [](auto& log) { return CompetitionWithData(log, "CUP", "3.2. 20:15/60/HARD/ONLYSALMON/NORMAL ICE"); },
     kBadStartData + L": Tuntematon kisatyyppi", kBadStartData,
     L"Invalid competition starting data: Tuntematon kisatyyppi"},
    {"UnknownIce",
     [](auto& log) { return CompetitionWithData(log, "LAN CLIENT", "3.2. 20:15/60/HARD/NORMAL/THIN ICE"); },
     kBadStartData + L": Tuntematon jään tyyppi", kBadStartData,
     L"Invalid competition starting data: Tuntematon jään tyyppi"},
    {"InGameDateDay32",
     [](auto& log) { return CompetitionWithData(log, "LAN SERVER", "32.1. 20:15/60/HARD/NORMAL/NORMAL ICE"); },
     kBadStartData + L": Virheellinen päivämäärä/aika pelin tiedoissa", kBadStartData,
     L"Invalid competition starting data: Virheellinen päivämäärä/aika pelin tiedoissa"},
    {"InGameDateHour24",
     [](auto& log) { return CompetitionWithData(log, "CUP", "3.2. 24:00/60/HARD/NORMAL/NORMAL ICE"); },
     kBadStartData + L": Virheellinen päivämäärä/aika pelin tiedoissa", kBadStartData,
     L"Invalid competition starting data: Virheellinen päivämäärä/aika pelin tiedoissa"},
    {"InGameDateWithoutTime",
     [](auto& log) { return CompetitionWithData(log, "CUP", "3.2./60/HARD/NORMAL/NORMAL ICE"); },
     kBadStartData + L": Virheellinen päivämäärä/aika pelin tiedoissa", kBadStartData,
     L"Invalid competition starting data: Virheellinen päivämäärä/aika pelin tiedoissa"},
    // The results section.
    {"SecondLocalMark",
     [](auto& log) {
         return InResults(log, [](auto& l) {
             // Two results both carry the local mark. The second one fails.
             l.Result(1, "Pekka", 900, true);
             return l.Result(2, "Matti", 400, true);
         });
     },
     L"Oman pelaajan tulokset esiintyvät jo pelin tuloslistauksessa (Oma pelaaja merkattu kahteen kertaan "
     L"tuloslisassa?)",
     L"Oman pelaajan tulokset esiintyvät jo pelin tuloslistauksessa (Oma pelaaja merkattu kahteen kertaan "
     L"tuloslisassa?)",
     L"A local player results already exists (duplicate local mark in results?)"},
    {"OwnFishWithoutLocalMark",
     [](auto& log) {
         return InResults(log, [](auto& l) {
             l.Result(1, "Pekka", 900);
             // The own-fish header needs a result line with the local mark earlier in the list.
             return l.OwnFish();
         });
     },
     L"Pelaajan henkilökohtaisten tulosten aloitusmerkintä löytyi ilman vastaavaa pelaajan tulosmerkintää",
     L"Pelaajan henkilökohtaisten tulosten aloitusmerkintä löytyi ilman vastaavaa pelaajan tulosmerkintää",
     L"The results of local player found without local player entry in competition results"},
    {"HeaderOfAPlayerNotInTheResults",
     [](auto& log) {
         return InResults(log, [](auto& l) {
             l.Result(1, "Pekka", 900, true);
             l.OwnFish();
             l.Species("ahven", 1, 900, 900);
             // A header naming a player missing from the results. Only the strict text names the
             // player, and the bracketed prefix is kept as written.
             return l.Header("[ABC]Matti");
         });
     },
     L"Pelaajaa ei löytynyt: [ABC]Matti", L"Pelaajaa ei löytynyt", L"Player not found: [ABC]Matti"},
    {"SameSpeciesTwiceUnderOnePlayer",
     [](auto& log) {
         return InResults(log, [](auto& l) {
             l.Result(1, "Pekka", 900, true);
             l.Result(2, "Matti", 400);
             l.Header("Matti");
             l.Species("ahven", 1, 300, 300);
             l.Species("kiiski", 1, 50, 50);
             // "Ahven" repeats "ahven" with different capitals and still counts as the same
             // species. The strict message quotes the spelling of the failing line.
             return l.Species("Ahven", 1, 50, 50);
         });
     },
     L"Kyseisen kalalajin tulokset esiintyvät jo pelaajan tuloksissa: Ahven",
     L"Kyseisen kalalajin tulokset esiintyvät jo pelaajan tuloksissa",
     L"The specified species already exists in player results: Ahven"},
};

// Combine gives every content case in both modes. Each name is the case name, "_", and the mode
// name.
INSTANTIATE_TEST_SUITE_P(Table, ContentErrors,
                         ::testing::Combine(::testing::ValuesIn(kContentCases),
                                            ::testing::Values(ParseMode::Strict, ParseMode::Lenient)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    test::ModeName(std::get<1>(info.param));
                         });

// A continue run numbers its lines as the file does, so its errors name the file's line.
TEST(ParseFatalErrors, ContinueRunNamesTheLineOfTheWholeFile) {
    TempFolder folder;
    PlaylogBuilder log;
    log.SessionStart();
    log.Network();
    log.TwoPlayerResults();
    const auto path = folder.Write("playlog.txt", log.Text());
    AppLogCapture appLog;
    ParseHarness h;
    // The first run reads a session start, a competition and its two results, and leaves a saved
    // position at the file's end.
    ASSERT_TRUE(h.FullRun(path, ParseMode::Strict));

    PlaylogBuilder more;
    // Padding lines make the new lines' numbers in `more` match their line numbers in the file.
    // Only the text after the padding is appended.
    for (int i = 0; i < log.LineCount(); ++i) more.Line("(already read)");
    more.Network();
    more.ResultsHeader();
    more.Result(1, "Pekka", 900, true);
    const int bad = more.Result(2, "Matti", 900, true);
    // The cut starts at the first "New ", which the padding lines do not contain, so the file
    // gains only the real lines.
    folder.Append("playlog.txt", more.Text().substr(more.Text().find("New ")));
    // Clearing the events leaves only the continue run's events in the trace.
    h.ClearEvents();

    // Unlike FullRun, a continue run returns false when the parse fails.
    EXPECT_FALSE(h.ContinueRun());
    // A failed continue run also discards the records of the earlier full run, since
    // ExpectFailedOn requires zero games, competitions and players.
    ExpectFailedOn(h, appLog, more, bad,
                   L"Oman pelaajan tulokset esiintyvät jo pelin tuloslistauksessa (Oma pelaaja merkattu kahteen kertaan "
                   L"tuloslisassa?)",
                   L"A local player results already exists (duplicate local mark in results?)");
    // A continue run's events come at once, on this thread.
    EXPECT_THAT(h.direct.Trace(true), ElementsAre("CompetitionStarted", "LogCleared", "ParseFinished:failed"));
    // After the failure no position is kept, so a later run would not resume from the end of the
    // first read.
    EXPECT_EQ(h.run.SavedPosition(), 0u);
}

}  // namespace
}  // namespace norvalo
