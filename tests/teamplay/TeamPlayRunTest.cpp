// The team play run over a real game log that grows while the test plays the evening: the checks
// before a start, the marker lines, which games count and that each counts once, the results file
// after each game (compared with the same games counted from scratch), starting from a log entry,
// the delayed screenshot, and dropping the team play when the log's records go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <regex>

#include "support/LogLines.h"
#include "teamplay/TeamPlayRunSupport.h"

namespace norvalo {
namespace {

using test::Clock;
using test::Counted;
using test::EveningGame;
using test::GameLines;
using test::kEvening;
using test::MarkerLines;
using test::GamesOnPage;
using test::ReadFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr const char* kParseBusy =
    "warning: Tiimipeliä ei voi käynnistää koska Selmikko login parsinta kesken!!!\n"
    "Odota kunnes logi on parsittu ja yritä uudelleen.";

// Joins day, month and year with dots and no zero padding, so 1, 3, 2011 gives "1.3.2011". The
// end-marker test feeds both the regex captures and the DateTime fields through it, so a written
// "01" becomes 1 after stoi and still matches.
std::string FormatDate(int day, int month, int year) {
    return std::to_string(day) + "." + std::to_string(month) + "." + std::to_string(year);
}

// Each search resumes one character past the previous hit, so overlapping matches count
// separately: "aa" in "aaa" gives 2. The tests only search for marker and log phrases that cannot
// overlap themselves.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Adds helpers on top of the fixture's shared parse, run, view, game builder and settings. Each
// test uses them in the same order: write the log, parse it fully, start the team play, then
// append games and continue the parse.
class TeamPlayRunTest : public test::TeamPlayRunFixture {
protected:
    // Saving after each game, to the fixture's target.
    void SaveEveryGame() {
        // Both flags are needed to save after each game. With frequent saving off, the results
        // file is written only at the start and at the stop, as the SaveFrequent test shows.
        settings.SetSave(true);
        settings.SetSaveFrequent(true);
    }
    // Every competition of the log, in log order.
    std::vector<CCompetition*> Competitions() const {
        // Walks every session the parse has recorded and flattens its competitions. The indices
        // the StartFromEntry cases use therefore count aborted, single-player and practice entries
        // as well as the network games.
        std::vector<CCompetition*> out;
        for (const auto& session : parse.run.Games().Games())
            for (CCompetition* c : session->competitions.Items()) out.push_back(c);
        return out;
    }
};

// --- starting ------------------------------------------------------------------------------------

// The run is not a listener of the parse events here: only the reading worker itself can stop it.
TEST_F(TeamPlayRunTest, StartIsRefusedWhileAFullParseReadsTheLog) {
    // Without the listener, the run gets no "parse started" event, so the refusal can come only
    // from the run asking the reading worker whether it is still busy.
    parse.sync.RemoveListener(&run);
    SaveEveryGame();
    game.SessionStart();
    // Twenty thousand games make the log long enough that the worker is still reading when the
    // start is tried. The assertion after Cancel detects the case where the log was too short.
    for (int i = 0; i < 20000; ++i) {
        game.Network(30, "Iso lampi", "01.03.2011 18:05");
        NetworkResults(game, "[ICE]Pekka", 900, "[OWL]Matti", 400);
    }
    Flush();
    const std::string before = LogFile();

    // The second argument asks for an asynchronous full read, so Start returns while the worker is
    // still reading.
    ASSERT_TRUE(parse.run.Start(logPath, false));
    EXPECT_FALSE(run.StartTeamPlay());
    // The worker state is read before Cancel so that the cancel cannot affect the answer. The
    // assertion comes after Cancel so that a failing ASSERT, which returns at once, never leaves
    // the worker running.
    const bool stillReading = parse.run.IsRunning();
    parse.run.Cancel();
    ASSERT_TRUE(stillReading) << "the log was read before the start was tried; make it longer";

    EXPECT_THAT(view.calls, ElementsAre(kParseBusy));
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(Target()));
    // An unchanged log proves the refused start wrote no start marker.
    EXPECT_EQ(LogFile(), before);
}

// The worker has finished, but its events (the games it read, its end) still wait for the UI
// thread: until they are delivered, the parse is not over for the window either.
TEST_F(TeamPlayRunTest, StartIsRefusedUntilTheFullParseEventsAreDelivered) {
    SaveEveryGame();
    game.SessionStart();
    Play(0);
    game.Network(30, "Iso lampi", "01.03.2011 18:40");
    Flush();

    ASSERT_TRUE(parse.run.Start(logPath, false));
    // Only the worker thread has ended here. The games it read and its end event are still queued
    // on the channel for the UI thread.
    parse.run.WaitForWorker();
    ASSERT_FALSE(parse.run.IsRunning());
    view = {};  // the window has heard that the log's records were cleared
    // The window still counts the parse as running until the queued events are pumped. This is
    // what keeps the second refusal in place.
    EXPECT_TRUE(run.IsParsing());
    EXPECT_FALSE(run.StartTeamPlay());
    EXPECT_THAT(view.calls, ElementsAre(kParseBusy));
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(Target()));

    // Delivering the queued events ends the parse for the window. The same StartTeamPlay call then
    // succeeds.
    parse.channel.Pump();
    EXPECT_FALSE(run.IsParsing());
    EXPECT_TRUE(run.StartTeamPlay());
    EXPECT_TRUE(run.IsRunning());
    // The games the full parse read before the start are history.
    EXPECT_THAT(run.TeamPlay().Competitions().Items(), IsEmpty());
}

// A single start-check scenario: a change to the fixture's settings, the answer the view gives if
// it is asked, the exact message boxes expected, and whether the start must succeed.
struct CheckCase {
    const char* name;
    std::function<void(CTeamPlaySettings&, const std::filesystem::path& folder)> change;
    bool answer;                         // to the Yes/No question, if asked
    std::vector<std::string> messages;   // the boxes shown, in order ("%s" is the folder)
    bool starts;
};

// Only the first "%s" is replaced, and no case message holds more than one. A message without "%s"
// is returned unchanged.
std::string WithFolder(std::string text, const std::filesystem::path& folder) {
    const size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, folder.string());
    return text;
}

TEST_F(TeamPlayRunTest, SettingsAreCheckedInOrderBeforeAStart) {
    const CheckCase cases[] = {
        {"missing style sheet, checked before the teams",
         [](CTeamPlaySettings& s, const std::filesystem::path& folder) {
             // The style sheet is missing and the teams are cleared as well. Only the style-sheet
             // message is expected, which shows that the style sheet is checked before the team
             // list.
             s.SetStyleSheetFile(FromUtf8((folder / "poistettu.css").string()));
             s.SetTeamNames({});
         },
         false,
         {"warning: Tiimipelin tulosten html-header tiedostoa ei löydy!!!\n%s/poistettu.css."},
         false},
        {"style sheet that is a folder",
         [](CTeamPlaySettings& s, const std::filesystem::path& folder) {
             // A folder exists on disk but is not a readable file, so it gets the same "not found"
             // message as a missing path.
             s.SetStyleSheetFile(FromUtf8(folder.string()));
         },
         false,
         {"warning: Tiimipelin tulosten html-header tiedostoa ei löydy!!!\n%s."},
         false},
        {"style sheet that is a device",
         [](CTeamPlaySettings& s, const std::filesystem::path&) { s.SetStyleSheetFile(L"/dev/zero"); },
         false,
         {"warning: Tiimipelin tulosten html-header tiedostoa ei löydy!!!\n/dev/zero."},
         false},
        {"style sheet over the size limit",
         [](CTeamPlaySettings& s, const std::filesystem::path& folder) {
             const auto huge = folder / "iso.css";
             std::ofstream(huge).close();
             // resize_file extends the empty file to 2 MiB without writing any content, which is
             // enough to pass the size limit named in the message.
             std::filesystem::resize_file(huge, 2 * 1024 * 1024);
             s.SetStyleSheetFile(FromUtf8(huge.string()));
         },
         false,
         {"warning: Tiimipelin tulosten html-header tiedosto on yli 1 Mt!!!\n%s/iso.css."},
         false},
        {"style sheet kept from others",
         [](CTeamPlaySettings& s, const std::filesystem::path& folder) {
             const auto secret = folder / "salainen.css";
             std::ofstream(secret) << "body { color: red; }";
             // Mode 0600 leaves the file readable only by its owner. The start refuses such a file
             // with its own message rather than treating it as missing.
             std::filesystem::permissions(secret, std::filesystem::perms(0600));
             s.SetStyleSheetFile(FromUtf8(secret.string()));
         },
         false,
         {"warning: Tiimipelin tulosten html-header tiedostoa saa lukea vain sen omistaja!!!\n%s/salainen.css."},
         false},
        {"no style sheet named",
         [](CTeamPlaySettings& s, const std::filesystem::path&) { s.SetStyleSheetFile(L""); },
         false,
         {"warning: Tiimipelin tulosten html-header tiedostoa ei löydy!!!\n."},
         false},
        {"no teams, checked before the points",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             s.SetTeamNames({});
             // Both lists are empty, but only the teams message appears. The team check therefore
             // stops the start before the placing points are looked at.
             s.SetPlacingPoints({});
         },
         false,
         {"warning: Yhtään tiimiä ei ole määritetty!!!\n"
          "Määrittele vähintään yksi tiimi tiimipelin asetukset välilehdellä."},
         false},
        {"the same team in other letters and blanks",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             // The third name differs from the first only in case and in surrounding blanks. The
             // message names the duplicate in its trimmed, lower-case form.
             s.SetTeamNames({L"Äijät", L"OWL", L" äijät "});
         },
         false,
         {"warning: Määritetty tiimi esiintyy jo tiimilistassa: äijät!!!"},
         false},
        {"counting by position without placing points",
         [](CTeamPlaySettings& s, const std::filesystem::path&) { s.SetPlacingPoints({}); },
         false,
         {"error: Sijoitusten pisteitä ei ole määritetty!!!\nMäärittele pisteet tiimipelin asetukset välilehdellä."},
         false},
        {"public competition still needs placing points",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             // A public competition needs no teams, but with no placing points it is still
             // refused, with the same error as an ordinary start.
             s.SetPublicCompetition(true);
             s.SetTeamNames({});
             s.SetPlacingPoints({});
         },
         false,
         {"error: Sijoitusten pisteitä ei ole määritetty!!!\nMäärittele pisteet tiimipelin asetukset välilehdellä."},
         false},
        {"internal competition of two teams, answered No",
         [](CTeamPlaySettings& s, const std::filesystem::path&) { s.SetInternalCompetition(true); },
         false,
         {"ask: Aloitat tiimin sisäisen kilpailun mutta enemmän kui yksi tiimi on määritetty!!!\n"
          "Vain ensimmäinen tiimi listassa huomioidaan.\n\nHaluatko jatkaa?"},
         false},
        {"internal competition of two teams, answered Yes",
         [](CTeamPlaySettings& s, const std::filesystem::path&) { s.SetInternalCompetition(true); },
         true,
         {"ask: Aloitat tiimin sisäisen kilpailun mutta enemmän kui yksi tiimi on määritetty!!!\n"
          "Vain ensimmäinen tiimi listassa huomioidaan.\n\nHaluatko jatkaa?"},
         true},
        {"internal competition of one team asks nothing",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             s.SetInternalCompetition(true);
             // With a single team there is nothing to warn about, so the internal start asks
             // nothing and starts.
             s.SetTeamNames({L"ICE"});
         },
         false,
         {},
         true},
        {"public competition without teams",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             s.SetPublicCompetition(true);
             s.SetTeamNames({});
         },
         false,
         {},
         true},
        // The title goes into the game's log twice and into every results file: a settings file
        // may hold any length, the start takes at most the settings' limit.
        {"a title one character too long, checked first",
         [](CTeamPlaySettings& s, const std::filesystem::path& folder) {
             // The title is one over the limit and the style sheet is missing too. Only the title
             // error appears, which shows that the title is checked first.
             s.SetTitle(std::wstring(CTeamPlaySettings::kMaxTitleLength + 1, L'x'));
             s.SetStyleSheetFile(FromUtf8((folder / "poistettu.css").string()));
         },
         false,
         {"error: Tiimipelin nimi on liian pitkä!!!\nNimen suurin sallittu pituus merkkeinä: 200."},
         false},
        {"a title made of a long team name",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             s.SetTitle(L"");
             // With an empty title, the start builds its title from the team names. A
             // 300-character team name pushes that built title past the limit.
             s.SetTeamNames({std::wstring(300, L'I'), L"OWL"});
         },
         false,
         {"error: Tiimipelin nimi on liian pitkä!!!\nNimen suurin sallittu pituus merkkeinä: 200."},
         false},
        {"a title of exactly the longest length",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             // Exactly the limit in a character that takes two bytes in UTF-8 still starts, so the
             // limit counts characters, not bytes.
             s.SetTitle(std::wstring(CTeamPlaySettings::kMaxTitleLength, L'\u00E4'));
         },
         false,
         {},
         true},
        {"counting by weight without placing points",
         [](CTeamPlaySettings& s, const std::filesystem::path&) {
             // Counting by weight does not use placing points, so their absence does not stop the
             // start.
             s.SetCountByPosition(false);
             s.SetPlacingPoints({});
         },
         false,
         {},
         true},
    };
    game.SessionStart();
    // One full parse serves every case. Each case restores the settings and stops any run it
    // started, so the cases do not depend on one another.
    FullParse();
    SaveEveryGame();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTeamPlaySettings kept;
        // A snapshot taken before the case's change. It is copied back at the end of the loop so
        // that the next case starts from the fixture's settings.
        kept.CopyFrom(settings);
        c.change(settings, files.Path());
        view = {};
        view.answer = c.answer;
        // Removes the results file left by an earlier started case, so that the exists checks
        // reflect only this case.
        std::filesystem::remove(Target());

        const bool started = run.StartTeamPlay();
        EXPECT_EQ(started, c.starts);
        EXPECT_EQ(run.IsRunning(), c.starts);
        std::vector<std::string> expected;
        for (const auto& message : c.messages) expected.push_back(WithFolder(message, files.Path()));
        EXPECT_EQ(view.Messages(), expected);
        if (c.starts) {
            EXPECT_TRUE(view.Called("clear standings"));
            EXPECT_TRUE(view.Called("tree mode on"));
            EXPECT_TRUE(view.Called("recount on"));
            EXPECT_TRUE(view.Called("save on"));
            EXPECT_FALSE(view.Called("settings tab"));
            // A successful start saves the empty standings at once, so the file exists with zero
            // games even before any game is played.
            EXPECT_EQ(GamesOnPage(ReadFile(Target())), 0) << "the empty standings are saved at once";
            // Stopping here leaves the run idle for the next case, whose StartTeamPlay would
            // otherwise meet a running team play.
            run.StopTeamPlay();
        } else {
            // The refusal is the last thing the window hears: nothing of a start follows.
            ASSERT_FALSE(view.calls.empty());
            // The last thing the window hears on a refusal is being sent to the settings tab.
            EXPECT_EQ(view.calls.back(), "settings tab");
            EXPECT_FALSE(view.Called("clear standings"));
            EXPECT_FALSE(std::filesystem::exists(Target()));
        }
        settings.CopyFrom(kept);
    }
}

// --- marker lines --------------------------------------------------------------------------------

TEST_F(TeamPlayRunTest, StartDuringANetworkGameMarksItOnceCountsItAndStopMarksItsEnd) {
    SaveEveryGame();
    game.SessionStart();
    game.Network(30, "Iso lampi", "01.03.2011 18:05");
    FullParse();
    // The competition still open after the full parse. Starting now marks it, and the view is
    // expected to list exactly this game.
    CCompetition* running = parse.run.CurrentCompetition();
    ASSERT_NE(running, nullptr);
    const std::string before = LogFile();

    ASSERT_TRUE(run.StartTeamPlay());
    // The marker carries the open game's start time, with seconds added, and is appended after the
    // log's last complete line.
    EXPECT_EQ(LogFile(), before + "\r\nNew teamplay started [Talviliiga] [01.03.2011 18:05:00]\r\n");
    EXPECT_THAT(view.games, ElementsAre(running));

    NetworkResults(game, "[ICE]Pekka", 900, "[OWL]Matti", 400);
    ContinueParse();
    // The run itself appended the marker to the log. A second continue must neither count anything
    // again nor treat that marker line as a new game.
    ContinueParse();  // nothing new: the marker line is not read as news either
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    // ComparablePart of the live file must equal a from-scratch count of the same game, in this
    // case HTML.
    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount({0}, CTeamPlaySettings::kHtml));

    const std::string afterGame = LogFile();
    run.StopTeamPlay();
    // The end is the counted game's end: 18:05 and 30 minutes.
    EXPECT_EQ(LogFile(), afterGame + "\r\nTeamplay ended [Talviliiga] [01.03.2011 18:35:00]\r\n");
    // Stopping writes no second start marker. The log holds exactly one start line.
    EXPECT_EQ(Occurrences(LogFile(), "New teamplay started"), 1u);
    // A later reading of the log puts the game into this team play.
    const auto fresh = ParseAgain();
    ASSERT_EQ(fresh->finished.size(), 1u);
    EXPECT_TRUE(fresh->finished[0]->inTeamPlay);
    EXPECT_EQ(fresh->finished[0]->teamPlayName, L"Talviliiga");
}

// The game that opened the team play was aborted and nothing was counted: the end marker carries
// the clock's time instead of a game's end.
TEST_F(TeamPlayRunTest, WithNoGameCountedTheEndMarkerCarriesTheClocksTime) {
    game.SessionStart();
    game.Network(30, "Iso lampi", "01.03.2011 18:05");
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    // The aborted game ends the competition without results, so the run counts nothing and the end
    // marker has no game end to use.
    game.Aborted(3);
    ContinueParse();
    ASSERT_THAT(CountedGames(), IsEmpty());
    const std::string before = LogFile();
    // The clock is read before and after the stop. If midnight passes in between, either date is
    // accepted.
    const DateTime first = DateTime::Now();
    run.StopTeamPlay();
    const DateTime last = DateTime::Now();
    const std::string added = LogFile().substr(before.size());
    // regex_match must cover all of the appended text, so the stop has to add exactly one marker
    // line and nothing else.
    const std::regex marker("\r\nTeamplay ended \\[Talviliiga\\] \\[([0-9]{2})\\.([0-9]{2})\\.([0-9]{4}) "
                            "[0-9]{2}:[0-9]{2}:[0-9]{2}\\]\r\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(added, match, marker)) << added;
    const auto date = [](const DateTime& t) { return FormatDate(t.day, t.month, t.year); };
    // stoi drops the leading zeros that the marker writes, so the comparison is against
    // FormatDate's unpadded form.
    const std::string written = FormatDate(std::stoi(match[1]), std::stoi(match[2]), std::stoi(match[3]));
    EXPECT_TRUE(written == date(first) || written == date(last)) << written << " is not " << date(first);
}

TEST_F(TeamPlayRunTest, StartBetweenCompetitionsWritesNoMarkerAndNeitherDoesTheStop) {
    // Each scenario leaves the log with no network game in progress, so there is nothing for a
    // start marker to mark.
    const struct {
        const char* name;
        std::function<void(test::PlaylogBuilder&)> write;
    } cases[] = {
        {"before the first competition", [](test::PlaylogBuilder&) {}},
        {"after a finished game",
         [](test::PlaylogBuilder& log) { NetworkGame(log, "01.03.2011 18:05", "[ICE]Pekka", 900, "[OWL]Matti", 400); }},
        {"after a single-player game",
         [](test::PlaylogBuilder& log) {
             log.Single(30);
             log.TwoPlayerResults();
         }},
        {"while the game's results are being written",
         [](test::PlaylogBuilder& log) {
             log.Network(30, "Iso lampi", "01.03.2011 18:05");
             // The results header has been written, but the results have not finished. As the
             // expectations show, this state also gets no start marker.
             log.ResultsHeader();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the builder to an empty log. FullParse then rereads the log from the start, so
        // each case sees only its own content.
        game = {};
        game.SessionStart();
        c.write(game);
        FullParse();
        const std::string before = LogFile();
        ASSERT_TRUE(run.StartTeamPlay());
        EXPECT_EQ(LogFile(), before);
        run.StopTeamPlay();
        // With no start marker written, the stop writes no end marker either.
        EXPECT_EQ(LogFile(), before);
    }
}

// The game was in the middle of a line when the team play started, and every piece it wrote after
// that ended inside a line until its results were in: the start marker waits past them. The live
// team play counts the game all the same. The marker goes in after the first piece that ends a
// line (here the next game's start line), so a later reading of the log starts the team play
// with the next game and shows the first one outside it.
TEST_F(TeamPlayRunTest, AStartMarkerThatWaitsPastTheResultsLeavesTheLiveCountAlone) {
    SaveEveryGame();
    game.SessionStart();
    game.Network(30, "Iso lampi", kEvening[0].start);
    FullParse();
    // Appends text without a line end, so the log stops in the middle of a line when the team play
    // starts.
    game.Unterminated("<-- [OWL]Matti joi");
    ContinueParse();
    ASSERT_TRUE(run.StartTeamPlay());
    // The start cannot insert its marker into an unfinished line. It is held back until some
    // appended piece ends with a line end.
    ASSERT_TRUE(parse.run.IsMarkerWaiting());
    EXPECT_THAT(view.games, ElementsAre(parse.run.CurrentCompetition()));

    // This piece completes the broken line, but the results that follow and the 20-character start
    // of the next game again leave the log mid-line. The marker therefore keeps waiting through
    // the whole first game.
    game.Unterminated("ned the game (ip: 10.0.0.5). [01.03.2011 18:06]\r\n");
    NetworkResults(game, kEvening[0].winner, kEvening[0].winnerGrams, kEvening[0].loser, kEvening[0].loserGrams);
    test::PlaylogBuilder next;
    next.Network(30, "Iso lampi", kEvening[1].start);
    game.Unterminated(next.Text().substr(0, 20));
    ContinueParse();
    // Live counting does not depend on the marker, so the first game is counted as soon as its
    // results are read.
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    EXPECT_TRUE(parse.run.IsMarkerWaiting());
    EXPECT_EQ(Occurrences(LogFile(), "New teamplay started"), 0u);

    game.Unterminated(next.Text().substr(20));
    ContinueParse();
    EXPECT_FALSE(parse.run.IsMarkerWaiting());
    const std::string marker = "\r\nNew teamplay started [Talviliiga] [01.03.2011 18:05:00]\r\n";
    // The rest of the next game's start line ends a line, so the waiting marker is appended right
    // after it, at the very end of the log.
    EXPECT_EQ(LogFile(), game.Text() + marker);
    NetworkResults(game, kEvening[1].winner, kEvening[1].winnerGrams, kEvening[1].loser, kEvening[1].loserGrams);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    run.StopTeamPlay();

    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
    const std::string log = LogFile();
    // GameLines drops marker lines. Comparing it with the builder's own text shows that no marker
    // was spliced into a game's line.
    EXPECT_EQ(GameLines(log), GameLines(game.Text()));
    EXPECT_THAT(MarkerLines(log), ElementsAre("New teamplay started [Talviliiga] [01.03.2011 18:05:00]",
                                              "Teamplay ended [Talviliiga] [01.03.2011 19:10:00]"));
    const auto fresh = ParseAgain();
    ASSERT_EQ(fresh->finished.size(), 2u);
    // The fresh parse sees the marker only after the first game's lines, so it places that game
    // outside the team play and the next game inside it.
    EXPECT_FALSE(fresh->finished[0]->inTeamPlay);
    EXPECT_TRUE(fresh->finished[1]->inTeamPlay);
    EXPECT_EQ(fresh->finished[1]->teamPlayName, L"Talviliiga");
}

// --- counting ------------------------------------------------------------------------------------

TEST_F(TeamPlayRunTest, TwoGamesWrittenInOneBurstAreBothCounted) {
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    Play(1);
    // Both games reach the log before a single continue. Each is still counted, with its own
    // refresh and its own save.
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    EXPECT_EQ(view.refreshes, 2);
    // The start saves once, and each of the two games saves once.
    EXPECT_EQ(view.saved.size(), 3u) << "at the start and after each game";
    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
}

// Pekka plays the first game for ICE, the second without his tag and the third for OWL. The
// results file written live after each game is what a count of a fresh parse of the same games
// gives, in both file types: his game for ICE stays ICE's whatever he writes later.
TEST_F(TeamPlayRunTest, APlayerWhoChangesHisClanTagCountsTheSameLiveAndInARecount) {
    // The same player first plays under one tag, then with no tag, then under the other team's
    // tag.
    const EveningGame evening[] = {{"01.03.2011 18:05", "[ICE]Pekka", 900, "[OWL]Matti", 400},
                                   {"01.03.2011 18:40", "[OWL]Matti", 800, "Pekka", 700},
                                   {"01.03.2011 19:15", "[OWL]Pekka", 600, "[OWL]Matti", 500}};
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    std::vector<size_t> played;
    int iceAfterItsGame = 0;
    for (const EveningGame& g : evening) {
        NetworkGame(game, g.start, g.winner, g.winnerGrams, g.loser, g.loserGrams);
        ContinueParse();
        // played grows to {0}, then {0,1}, then {0,1,2}, matching the games written so far.
        played.push_back(played.size());
        EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount(played, CTeamPlaySettings::kHtml))
            << "after game " << played.size();
        const CTeam* ice = run.TeamPlay().Teams().Find(L"ice");
        ASSERT_NE(ice, nullptr);
        // The first team's total is taken after the only game it won. Later games, in which the
        // player carries no tag or another team's tag, must not change it.
        if (played.size() == 1) iceAfterItsGame = ice->results.TotalAllPoints();
        EXPECT_EQ(ice->results.TotalAllPoints(), iceAfterItsGame) << "after game " << played.size();
    }
    // Guards the check against a total that could stay equal only because it was zero from the
    // start.
    EXPECT_GT(iceAfterItsGame, 0);
}

TEST_F(TeamPlayRunTest, OnlyNetworkGamesThatReachedTheirResultsAreCounted) {
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    game.Network(30, "Iso lampi", "01.03.2011 18:00");
    // None of these is counted: an aborted network game, a single-player game, a finished practice
    // and a cup game. Play(0) is the first game that is counted.
    game.Aborted(4);
    game.Single(30);
    game.TwoPlayerResults();
    game.Practice();
    game.PracticeEnded(12);
    game.TwoPlayerResults();
    game.Cup(30);
    game.TwoPlayerResults();
    Play(0);
    // A game joined as a client is a network game too.
    game.CompetitionStart("LAN CLIENT", "Iso lampi", "3.2. 20:15/30/HARD/NORMAL/NORMAL ICE", "01.03.2011 18:40");
    NetworkResults(game, "[OWL]Matti", 800, "[ICE]Pekka", 700);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount({0, 1}, CTeamPlaySettings::kHtml));

    // Told again of every competition, however it ended, the run counts nothing more.
    const size_t savedBefore = view.saved.size();
    // Reports every competition again, including those already counted and those never eligible.
    // The count and the number of saves must not change.
    for (CCompetition* c : Competitions()) run.OnCompetitionCompleted(c, false);
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    EXPECT_EQ(view.saved.size(), savedBefore);
}

// The game's last line ("Isoin kala:"'s fish) was still on its way when the team play started
// from the entry before it: that game is counted once its line arrives, and only then.
TEST_F(TeamPlayRunTest, AGameStillBeingWrittenAtAStartFromAnEntryIsCountedOnce) {
    SaveEveryGame();
    game.SessionStart();
    Play(0);
    // The second game is written without its last line, so the parse keeps it open as the current
    // competition.
    Play(1, /*biggestFish=*/false);
    FullParse();
    const auto all = Competitions();
    ASSERT_EQ(all.size(), 2u);
    ASSERT_EQ(parse.run.CurrentCompetition(), all[1]) << "the parse keeps the second game open";

    // Starting from the first entry counts the finished game at once and lists the open one. A
    // count of 0 reads every suitable game from the entry on, as the StartFromEntry cases show.
    ASSERT_TRUE(run.StartFromEntry(all[0], 0));
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    EXPECT_THAT(view.games, ElementsAre(all[0], all[1]));

    game.BiggestFish("Matti", "ahven", 400);
    ContinueParse();
    // The second continue finds nothing new, so the once-counted second game is not counted again.
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    Play(2);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1), Counted(2)));
    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml),
              FreshCount({0, 1, 2}, CTeamPlaySettings::kHtml));
}

TEST_F(TeamPlayRunTest, RecountUsesTheCurrentSettingsAndLaterGamesAreCountedOnce) {
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    Play(1);
    ContinueParse();

    // Changes the points after two games are counted. Recount must rebuild the standings under
    // these new values, and FreshCount is expected to use the current settings too.
    settings.SetPlacingPoints({5, 1});
    settings.SetFishPoints({});
    const size_t savedBefore = view.saved.size();
    run.Recount();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    // A recount saves the results file exactly once.
    EXPECT_EQ(view.saved.size(), savedBefore + 1);
    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount({0, 1}, CTeamPlaySettings::kHtml));

    // The recounted last game is not counted again when it is reported once more.
    run.OnGameCompleted(run.TeamPlay().Competitions().Items().back());
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));

    Play(2);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1), Counted(2)));
    EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml),
              FreshCount({0, 1, 2}, CTeamPlaySettings::kHtml));
}

TEST_F(TeamPlayRunTest, RecountWithSettingsThatNoLongerPassChangesNothing) {
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    const std::string page = ReadFile(Target());

    // Removing every team makes the settings fail the start checks, which Recount repeats.
    settings.SetTeamNames({});
    view = {};
    run.Recount();
    EXPECT_THAT(view.Messages(), ElementsAre(HasSubstr("Yhtään tiimiä ei ole määritetty")));
    EXPECT_TRUE(run.IsRunning());
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    // A failed recount shows the teams warning, keeps the team play running and leaves both the
    // count and the file exactly as they were.
    EXPECT_EQ(ReadFile(Target()), page);
}

// A full parse that replays the log reports its games as completed too; those are history.
TEST_F(TeamPlayRunTest, GamesReportedFromTheParseWorkerAreNotCounted) {
    game.SessionStart();
    Play(0);
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    CCompetition* finished = Competitions().at(0);
    // Reports that come from the parse worker replay history and are ignored. The same competition
    // reported from the UI side is counted.
    run.OnCompetitionCompleted(finished, /*fromWorker=*/true);
    EXPECT_THAT(CountedGames(), IsEmpty());
    run.OnCompetitionCompleted(finished, false);
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
}

// A new full run clears the log's records: the team play goes without a word on disk or in the log,
// and the organiser is told so, and that the results file was kept.
TEST_F(TeamPlayRunTest, ANewFullParseDropsTheTeamPlayWithoutAnyOutput) {
    SaveEveryGame();
    game.SessionStart();
    game.Network(30, "Iso lampi", "01.03.2011 18:05");
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    // The start marker went into the log, so the running team play is tied to the marker.
    ASSERT_TRUE(parse.run.IsTeamPlayMarked());
    NetworkResults(game, "[ICE]Pekka", 900, "[OWL]Matti", 400);
    ContinueParse();
    ASSERT_THAT(CountedGames(), ElementsAre(Counted(0)));
    const std::string page = ReadFile(Target());
    const size_t saved = view.saved.size();
    // Clears the recorded calls so that the checks below see only what the full rerun caused.
    view.calls.clear();

    Play(1);
    Flush();
    const std::string log = LogFile();
    // A new full run rereads the log from the start. This clears the records the team play counts
    // from, so the team play is dropped.
    ASSERT_TRUE(parse.FullRun(logPath, test::ParseMode::Strict));

    EXPECT_FALSE(run.IsRunning());
    EXPECT_THAT(run.TeamPlay().Competitions().Items(), IsEmpty());
    EXPECT_THAT(run.TeamPlay().Teams().Items(), IsEmpty());
    // The results file keeps what the last save wrote. The new game written before the rerun was
    // never counted or saved.
    EXPECT_EQ(ReadFile(Target()), page);
    EXPECT_EQ(view.saved.size(), saved);
    // Dropping the team play writes no end marker, unlike StopTeamPlay.
    EXPECT_EQ(LogFile(), log) << "no end marker";
    EXPECT_TRUE(view.Called("clear standings"));
    EXPECT_TRUE(view.Called("tree mode off"));
    EXPECT_TRUE(view.Called("recount off"));
    // The screenshot is no longer active after the team play is dropped.
    EXPECT_FALSE(settings.GetScreenShot().IsActive());
    // The warning to the organiser travels through the channel, so it appears only after pumping.
    parse.channel.Pump();
    EXPECT_THAT(view.Messages(),
                ElementsAre("warning: Tiimipeli päättyi, koska Selmikko 2 logi luettiin uudelleen alusta!!!\n"
                            "Näin käy, kun logi korvataan toisella tai lyhenee, tai kun se parsitaan uudelleen.\n"
                            "Tulostiedosto jäi levylle sellaisenaan: " +
                            Target().string()));
    EXPECT_THAT(appLog.Text(), HasSubstr("Teamplay ended: the game log is read again from its start"));

    // Stopping now has nothing to stop, and a later full run has no team play to drop.
    run.StopTeamPlay();
    EXPECT_EQ(LogFile(), log);
    EXPECT_EQ(view.saved.size(), saved);
    // A second full run has no team play to drop, so no second warning is added to the one already
    // recorded.
    ASSERT_TRUE(parse.FullRun(logPath, test::ParseMode::Strict));
    parse.channel.Pump();
    EXPECT_EQ(view.Messages().size(), 1u);
}

// --- the results file ----------------------------------------------------------------------------

TEST_F(TeamPlayRunTest, ResultsTargetTakesTheWritersExtension) {
    const struct {
        const wchar_t* target;
        unsigned type;
        const char* expected;
    } cases[] = {
        {L"/tulokset/ilta.txt", CTeamPlaySettings::kHtml, "/tulokset/ilta.html"},
        {L"/tulokset/ilta", CTeamPlaySettings::kHtml, "/tulokset/ilta.html"},
        {L"/tulokset/ilta.html", CTeamPlaySettings::kHtml, "/tulokset/ilta.html"},
        {L"/tulokset/ilta.HTM", CTeamPlaySettings::kHtml, "/tulokset/ilta.HTM"},
        {L"/tulokset/ilta.Html", CTeamPlaySettings::kHtml, "/tulokset/ilta.Html"},
        {L"/tulokset/kevät.2011.txt", CTeamPlaySettings::kHtml, "/tulokset/kevät.2011.html"},
        {L"/tulokset/ilta.html", CTeamPlaySettings::kOds, "/tulokset/ilta.ods"},
        {L"/tulokset/ilta.txt", CTeamPlaySettings::kOds, "/tulokset/ilta.ods"},
        {L"/tulokset/ilta", CTeamPlaySettings::kOds, "/tulokset/ilta.ods"},
        {L"", CTeamPlaySettings::kHtml, ""},
        {L"", CTeamPlaySettings::kOds, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTeamPlayRun::ResultsTarget(c.target, c.type).string(), c.expected) << ToUtf8(c.target);
}

TEST_F(TeamPlayRunTest, EveryGameReplacesTheResultsFileWithTheWholeStandings) {
    // Runs the same sequence for both writers, resetting the log, view and settings target each
    // time.
    for (const unsigned type : {CTeamPlaySettings::kHtml, CTeamPlaySettings::kOds}) {
        SCOPED_TRACE(type == CTeamPlaySettings::kHtml ? "HTML" : "ODS");
        game = {};
        game.SessionStart();
        FullParse();
        view = {};
        SaveEveryGame();
        settings.SetSaveFileType(type);
        settings.SetTargetFile(FromUtf8((files.Path() / "ilta.txt").string()));
        const auto target = files.Path() / (type == CTeamPlaySettings::kHtml ? "ilta.html" : "ilta.ods");

        ASSERT_TRUE(run.StartTeamPlay());
        // The start writes the empty standings, which must equal a fresh count of no games.
        EXPECT_EQ(test::ComparablePart(target, type), FreshCount({}, type));
        for (size_t played = 0; played < 3; ++played) {
            Play(played);
            ContinueParse();
            std::vector<size_t> games;
            for (size_t i = 0; i <= played; ++i) games.push_back(i);
            EXPECT_EQ(test::ComparablePart(target, type), FreshCount(games, type)) << "after game " << played;
        }
        // The .txt name in the settings is never written. Only the target with the writer's
        // extension is written.
        EXPECT_FALSE(std::filesystem::exists(files.Path() / "ilta.txt"));
        // Four saves, all to the same path: the start and each of the three games.
        EXPECT_EQ(view.saved, std::vector<std::filesystem::path>(4, target));
        EXPECT_THAT(view.failed, IsEmpty());
        run.StopTeamPlay();
        std::filesystem::remove(target);
    }
}

TEST_F(TeamPlayRunTest, SaveFrequentDecidesBetweenAfterEachGameAndAtTheStop) {
    const struct {
        const char* name;
        bool save;
        bool frequent;
        // A value of -1 means the file does not exist when it is looked at.
        std::vector<int> gamesOnDisk;  // after the start, after game 1, after game 2, after the stop; -1: no file
    } cases[] = {
        {"after each game", true, true, {0, 1, 2, -1}},
        {"at the start and the stop", true, false, {0, 0, 0, 2}},
        {"never", false, true, {-1, -1, -1, -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game = {};
        game.SessionStart();
        FullParse();
        settings.SetSave(c.save);
        settings.SetSaveFrequent(c.frequent);
        std::vector<int> seen;
        const auto look = [&] {
            seen.push_back(std::filesystem::exists(Target()) ? GamesOnPage(ReadFile(Target())) : -1);
        };
        ASSERT_TRUE(run.StartTeamPlay());
        look();
        Play(0);
        ContinueParse();
        look();
        Play(1);
        ContinueParse();
        look();
        // Whatever the stop writes appears anew.
        std::filesystem::remove(Target());
        run.StopTeamPlay();
        look();
        EXPECT_EQ(seen, c.gamesOnDisk);
        if (c.gamesOnDisk.back() == 2) {
            // For the "at the start and the stop" case, the file written at the stop must match a
            // fresh count of both games.
            EXPECT_EQ(ReadFile(Target()), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
        }
        std::filesystem::remove(Target());
    }
}

TEST_F(TeamPlayRunTest, ATargetThatCannotBeReplacedIsReportedAndTheTeamPlayGoesOn) {
    SaveEveryGame();
    // The target's folder does not exist, so every save fails.
    const auto target = files.Path() / "puuttuva" / "tulokset.html";
    settings.SetTargetFile(FromUtf8(target.string()));
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    EXPECT_THAT(view.saved, IsEmpty());
    const std::string expected =
        "Tiimipelin tulostiedoston kirjoitus epäonnistui: " + target.string() + " (No such file or directory)";
    // Two failures, one from the start's empty standings and one from the game. The team play
    // still counts the game.
    EXPECT_THAT(view.failed, ElementsAre(expected, expected));
    EXPECT_THAT(appLog.Text(), HasSubstr("Could not copy teamplay file: No such file or directory"));
    // A failed save does not create the missing folder.
    EXPECT_FALSE(std::filesystem::exists(target.parent_path()));
}

TEST_F(TeamPlayRunTest, NoTargetFileIsOnlyLogged) {
    SaveEveryGame();
    settings.SetTargetFile(L"");
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    EXPECT_THAT(view.saved, IsEmpty());
    EXPECT_THAT(view.failed, IsEmpty());
    // One log entry for the start's save and one for the game's save. No failure is shown in the
    // view.
    EXPECT_EQ(Occurrences(appLog.Text(), "Teamplay results file is not defined"), 2u);
}

TEST_F(TeamPlayRunTest, NoRoomForTheTemporaryFileKeepsThePreviousResults) {
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    // The empty standings saved at the start serve as the previous results that must survive.
    const std::string empty = ReadFile(Target());
    ASSERT_EQ(GamesOnPage(empty), 0);

    const auto gone = temp.Path() / "poistettu";
    ::setenv("TMPDIR", gone.c_str(), 1);
    Play(0);
    ContinueParse();
    // Because the temporary file was never written, the target keeps the previous content exactly.
    EXPECT_EQ(ReadFile(Target()), empty);
    ASSERT_EQ(view.failed.size(), 1u);
    EXPECT_THAT(view.failed[0], HasSubstr(Target().string()));
    EXPECT_THAT(view.failed[0], HasSubstr("Could not create a temporary file: No such file or directory"));
    EXPECT_THAT(appLog.Text(), HasSubstr("ERROR: Could not write teamplay results file " + Target().string() +
                                         ": Could not create a temporary file: No such file or directory"));

    ::setenv("TMPDIR", temp.Path().c_str(), 1);
    Play(1);
    ContinueParse();
    EXPECT_EQ(ReadFile(Target()), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
}

// The figure for the report: from the game's last line reaching the log to the new standings on
// disk, all within one continue run on the UI thread.
TEST_F(TeamPlayRunTest, TimeFromTheLastLineToTheResultsFile) {
    SaveEveryGame();
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    std::vector<long long> micros;
    for (size_t i = 0; i < 5; ++i) {
        Play(i);
        // Remembers the number of saves so the check below can prove the save happened inside this
        // continue.
        const size_t saved = view.saved.size();
        // Timing starts before Flush, so the measurement covers appending the game's last line,
        // parsing it and replacing the results file.
        const auto start = Clock::now();
        Flush();
        ASSERT_TRUE(parse.run.Continue());
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        ASSERT_EQ(view.saved.size(), saved + 1) << "written before the continue run returned";
        micros.push_back(elapsed.count());
    }
    std::sort(micros.begin(), micros.end());
    // After sorting, index 2 of the five samples is the median, and back() is the largest.
    RecordProperty("last_line_to_results_file_median_us", static_cast<int>(micros[2]));
    std::cout << "last line appended to results file replaced: median " << micros[2] << " us, max " << micros.back()
              << " us (5 games)\n";
    EXPECT_EQ(GamesOnPage(ReadFile(Target())), 5);
}

// --- starting from a log entry -------------------------------------------------------------------

class StartFromEntryTest : public TeamPlayRunTest {
protected:
    // Five finished network games with an aborted network game and a single-player game among them.
    void WriteEvening() {
        // The competitions come in this order: game 0, the aborted game, game 1, a single-player
        // game, games 2 and 3, the session end, then game 4, a single-player game and a practice.
        // That is nine entries.
        game.SessionStart();
        Play(0);
        game.Network(30, "Iso lampi", "01.03.2011 18:30");
        game.Aborted(2);
        Play(1);
        game.Single(30);
        game.TwoPlayerResults();
        Play(2);
        Play(3);
        game.SessionEnd(180, 7);
        game.SessionStart("02.03.2011 18:00");
        Play(4);
        game.Single(30);
        game.TwoPlayerResults();
        game.Practice();
        game.PracticeEnded(5);
        game.TwoPlayerResults();
        FullParse();
    }
};

TEST_F(StartFromEntryTest, CountsTheFinishedNetworkGamesFromTheEntryOn) {
    const struct {
        size_t from;  // among all competitions of the log
        unsigned count;
        std::vector<size_t> games;  // evening games
    } cases[] = {
        {0, 2, {0, 1}},
        {0, 0, {0, 1, 2, 3, 4}},
        {1, 2, {1, 2}},            // from the aborted game
        {3, 3, {2, 3, 4}},         // from the single-player game: the next session too
        {4, 0, {2, 3, 4}},
        {5, 9, {3, 4}},            // fewer left than asked
    };
    // The screenshot setting is on with no delay, yet a start from an entry is expected to take no
    // capture.
    settings.SetTakeScreenShot(true);
    settings.GetScreenShot().SetDelay(0);
    SaveEveryGame();
    WriteEvening();
    const auto all = Competitions();
    ASSERT_EQ(all.size(), 9u);
    const std::string log = LogFile();
    for (const auto& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + ", count " + std::to_string(c.count));
        view = {};
        ASSERT_TRUE(run.StartFromEntry(all[c.from], c.count));
        std::vector<std::string> expected;
        for (size_t g : c.games) expected.push_back(Counted(g));
        EXPECT_EQ(CountedGames(), expected);
        // The counted games reach the games tree in their order, and nothing else: the aborted
        // game passed over is not shown as a game still to come.
        EXPECT_EQ(view.games, run.TeamPlay().Competitions().Items());
        // All the games found from the entry are counted together, with a single refresh.
        EXPECT_EQ(view.refreshes, 1);
        // One save for the empty page and one for the counted games, however many games there are.
        EXPECT_EQ(view.saved.size(), 2u) << "the empty page, then once after the games";
        EXPECT_EQ(test::ComparablePart(Target(), CTeamPlaySettings::kHtml), FreshCount(c.games, CTeamPlaySettings::kHtml));
        EXPECT_THAT(captures, IsEmpty());
        // A start from an entry writes no markers, and its stop writes none either.
        EXPECT_EQ(LogFile(), log) << "no start marker";
        run.StopTeamPlay();
        EXPECT_EQ(LogFile(), log) << "no end marker";
    }
}

TEST_F(StartFromEntryTest, NothingSuitableFromTheEntryOnIsAWarning) {
    SaveEveryGame();
    WriteEvening();
    const auto all = Competitions();
    view = {};
    // The single-player game after the last network game; only a practice follows.
    EXPECT_FALSE(run.StartFromEntry(all[7], 0));
    EXPECT_THAT(view.calls, ElementsAre("warning: Yhtään tiimipeliin sopivaa kilpailua ei löytynyt"));
    EXPECT_FALSE(run.IsRunning());
    EXPECT_FALSE(std::filesystem::exists(Target()));
    // A null entry is refused as well.
    EXPECT_FALSE(run.StartFromEntry(nullptr, 0));
}

TEST_F(StartFromEntryTest, ARefusedStartFromAnEntryLeavesTheNextStartAsUsual) {
    WriteEvening();
    const auto all = Competitions();
    settings.SetTeamNames({});
    // With no teams, the start from an entry fails the same checks as a plain start and ends on
    // the settings tab.
    EXPECT_FALSE(run.StartFromEntry(all[0], 2));
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(view.calls.back(), "settings tab");

    // A plain start during a network game marks it, as if the refused start had never been.
    settings.SetTeamNames({L"ICE", L"OWL"});
    game.Network(30, "Iso lampi", "02.03.2011 20:00");
    ContinueParse();
    const std::string before = LogFile();
    ASSERT_TRUE(run.StartTeamPlay());
    // The plain start marks the network game now in progress, just as if no start had been tried
    // before.
    EXPECT_EQ(LogFile(), before + "\r\nNew teamplay started [Talviliiga] [02.03.2011 20:00:00]\r\n");
}

TEST_F(StartFromEntryTest, AStartFromAnEntryWhileRunningIsIgnored) {
    WriteEvening();
    const auto all = Competitions();
    ASSERT_TRUE(run.StartFromEntry(all[0], 2));
    // While the team play runs, a second start from a later entry returns false and adds no games.
    EXPECT_FALSE(run.StartFromEntry(all[5], 0));
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
}

// --- the screenshot after a game -----------------------------------------------------------------

class TeamPlayScreenShotTest : public TeamPlayRunTest {
protected:
    void SetUp() override {
        // Each screenshot test starts with captures enabled and the log fully parsed but no team
        // play. Each test sets its own delay.
        TeamPlayRunTest::SetUp();
        settings.SetTakeScreenShot(true);
        game.SessionStart();
        FullParse();
    }
    // Pumps the channel until a capture was taken or the time is up.
    void WaitForCapture(std::chrono::seconds limit) {
        // Pumps in slices of up to 500 ms and stops at the first capture or at the time limit. A
        // delayed capture runs only when the channel is pumped.
        const auto end = Clock::now() + limit;
        while (captures.empty() && Clock::now() < end) parse.channel.WaitAndPump(std::chrono::milliseconds(500));
    }
};

TEST_F(TeamPlayScreenShotTest, ADelayedCaptureComesThatManySecondsAfterTheGame) {
    settings.GetScreenShot().SetDelay(3);
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    // The delay is measured from this point, just after the continue that counted the game.
    const auto completed = Clock::now();
    EXPECT_THAT(captures, IsEmpty());
    // The capture is queued rather than taken, and the application log records the delay.
    EXPECT_EQ(run.ScreenShots().Pending(), 1u);
    EXPECT_THAT(appLog.Text(), HasSubstr("Delaying teamplay screenshot for 3 sec"));

    WaitForCapture(std::chrono::seconds(10));
    ASSERT_EQ(captures.size(), 1u);
    const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(captures[0] - completed);
    std::cout << "screenshot with delay 3 taken " << delay.count() << " ms after the game was counted\n";
    RecordProperty("screenshot_delay_3_ms", static_cast<int>(delay.count()));
    // The capture must come at least three seconds after the game is counted, allowing 10 ms of
    // timer slack, and within half a second after that.
    EXPECT_GE(delay.count(), 2990);
    EXPECT_LT(delay.count(), 3500);
    EXPECT_EQ(run.ScreenShots().Pending(), 0u);
    EXPECT_EQ(parse.channel.PendingDelayedCount(), 0u);
}

TEST_F(TeamPlayScreenShotTest, WithoutADelayTheCaptureIsTakenAtOnce) {
    settings.GetScreenShot().SetDelay(0);
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    Flush();
    ASSERT_TRUE(parse.run.Continue());
    // With a delay of 0, the capture happens inside the continue run itself, with no queued
    // callback.
    EXPECT_EQ(captures.size(), 1u) << "within the continue run, before any pumping";
    EXPECT_EQ(parse.channel.PendingDelayedCount(), 0u);
    EXPECT_THAT(appLog.Text(), Not(HasSubstr("Delaying")));
}

TEST_F(TeamPlayScreenShotTest, NoCaptureWhenTheSettingIsOff) {
    // The setting is turned off after SetUp turned it on, so the game is counted but no capture is
    // queued.
    settings.SetTakeScreenShot(false);
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0)));
    EXPECT_THAT(captures, IsEmpty());
    EXPECT_EQ(parse.channel.PendingDelayedCount(), 0u);
}

TEST_F(TeamPlayScreenShotTest, ACaptureWaitingAtTheStopIsStillTakenAndNoneAfterIt) {
    settings.GetScreenShot().SetDelay(1);
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    // The stop does not cancel a capture that is already waiting. It still arrives within the
    // pumping window.
    run.StopTeamPlay();
    EXPECT_THAT(captures, IsEmpty());
    WaitForCapture(std::chrono::seconds(5));
    EXPECT_EQ(captures.size(), 1u);

    // Games after the stop ask for nothing.
    Play(1);
    ContinueParse();
    EXPECT_EQ(parse.channel.PendingDelayedCount(), 0u);
    // Only the game played before the stop asked for a delayed screenshot. The game played after
    // the stop asked for none.
    EXPECT_EQ(Occurrences(appLog.Text(), "Delaying teamplay screenshot"), 1u);
}

TEST_F(TeamPlayScreenShotTest, NoCaptureBeforeAnyTeamPlay) {
    settings.GetScreenShot().SetDelay(0);
    // The setting is on, but no team play is running, so a finished game triggers no capture.
    Play(0);
    ContinueParse();
    EXPECT_THAT(captures, IsEmpty());
    EXPECT_EQ(parse.channel.PendingDelayedCount(), 0u);
}

}  // namespace
}  // namespace norvalo
