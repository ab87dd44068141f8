// Team play marker lines: read back from the log in both modes, and written into the log when a
// team play starts (at once, or at the next network competition of a continue run) and ends.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <regex>
#include <thread>

#include "support/LogLines.h"
#include "support/ParseHarness.h"
#include "support/PlaylogBuilder.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using test::AppLogCapture;
using test::GameLines;
using test::MarkerLines;
using test::ParseHarness;
using test::ParseMode;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class MarkersReadBack : public ::testing::TestWithParam<ParseMode> {
protected:
    ParseHarness& Parse(const PlaylogBuilder& log) {
        EXPECT_TRUE(h_.FullRun(folder_.Write("playlog.txt", log.Text()), GetParam()));
        EXPECT_EQ(h_.run.ErrorText(), L"") << "line " << h_.run.ErrorLineNumber();
        return h_;
    }
    TempFolder folder_;
    ParseHarness h_;
};

// Network competitions started between the markers belong to the team play; others do not.
TEST_P(MarkersReadBack, NetworkCompetitionsBetweenTheMarkersAreInTheTeamPlay) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network();
    log.TwoPlayerResults();
    log.StartMarker("  Talviliiga ");
    log.Network();
    log.TwoPlayerResults();
    log.Single();
    log.TwoPlayerResults();
    log.CompetitionStart("LAN CLIENT", "Iso lampi", "3.2. 20:15/60/HARD/NORMAL/NORMAL ICE");
    log.TwoPlayerResults();
    log.EndMarker("Talviliiga");
    log.Network();
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.Game(0).competitions.size(), 5u);
    std::vector<bool> inTeamPlay;
    for (CCompetition* c : h.Game(0).competitions.Items()) inTeamPlay.push_back(c->inTeamPlay);
    EXPECT_THAT(inTeamPlay, ElementsAre(false, true, false, true, false));
    EXPECT_EQ(h.Competition(0, 1).teamPlayName, L"Talviliiga");
    EXPECT_EQ(h.Competition(0, 3).teamPlayName, L"Talviliiga");
    EXPECT_EQ(h.Competition(0, 4).teamPlayName, L"");
    EXPECT_FALSE(h.run.IsTeamPlayActive());
    EXPECT_FALSE(h.run.IsTeamPlayMarked());
    EXPECT_EQ(h.run.TeamPlayName(), L"");
}

// A start marker with no end marker after it is the log's unfinished team play, reported with its
// title, the marker's time and the network game it opened (the one under way at the marker, else
// the next one to start); a team play that ended leaves nothing unfinished.
TEST_P(MarkersReadBack, TheLastTeamPlayWithoutItsEndMarkerIsReportedUnfinished) {
    struct Expected {
        const wchar_t* name;
        const wchar_t* startedAt;
        int firstGame;  // the competition's index in the session; -1 for none
    };
    const struct {
        const char* what;
        std::function<void(PlaylogBuilder&)> write;
        std::optional<Expected> unfinished;
    } cases[] = {
        {"marker during a game",
         [](PlaylogBuilder& log) {
             log.Network();
             log.StartMarker("Liiga", "01.03.2011 18:05:00");
             log.TwoPlayerResults();
             log.Network();
             log.TwoPlayerResults();
         },
         Expected{L"Liiga", L"01.03.2011 18:05:00", 0}},
        {"marker between games",
         [](PlaylogBuilder& log) {
             log.Network();
             log.TwoPlayerResults();
             log.StartMarker("Liiga", "01.03.2011 18:40:00");
             log.Single();
             log.TwoPlayerResults();
             log.Network();
             log.TwoPlayerResults();
         },
         Expected{L"Liiga", L"01.03.2011 18:40:00", 2}},
        {"ended",
         [](PlaylogBuilder& log) {
             log.Network();
             log.StartMarker("Liiga");
             log.TwoPlayerResults();
             log.EndMarker("Liiga");
         },
         std::nullopt},
        {"ended, then another started and no game yet",
         [](PlaylogBuilder& log) {
             log.Network();
             log.StartMarker("Liiga");
             log.TwoPlayerResults();
             log.EndMarker("Liiga");
             log.StartMarker("Cup", "02.03.2011 19:00:00");
         },
         Expected{L"Cup", L"02.03.2011 19:00:00", -1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaylogBuilder log;
        log.SessionStart();
        c.write(log);
        ParseHarness& h = Parse(log);
        const auto& unfinished = h.run.Unfinished();
        ASSERT_EQ(unfinished.has_value(), c.unfinished.has_value());
        if (!unfinished) continue;
        EXPECT_EQ(unfinished->name, c.unfinished->name);
        EXPECT_EQ(unfinished->startedAt, c.unfinished->startedAt);
        EXPECT_EQ(unfinished->firstGame, c.unfinished->firstGame < 0
                                             ? nullptr
                                             : &h.Competition(0, static_cast<size_t>(c.unfinished->firstGame)));
    }
}

// The program writes the start marker just after the competition that opened the team play: the
// marker joins the current network competition unless its results were already announced. The
// strict parser meets such a marker in its look at the line after the competition start.
TEST_P(MarkersReadBack, StartMarkerAfterTheCompetitionStartMarksThatCompetition) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    log.StartMarker("Liiga");
    log.Aborted(3);
    log.Network(60);
    log.EndMarker("Liiga");
    log.StartMarker("Kev\xE4t");
    log.Joined("Matti");
    log.TwoPlayerResults();
    log.EndMarker("Kev\xE4t");
    log.Network(60);
    log.ResultsHeader();
    log.StartMarker("Syksy");  // too late for this one
    log.Result(1, "Pekka", 900, true);
    log.OwnFish();
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 900);
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.Game(0).competitions.size(), 3u);
    const CCompetition& aborted = h.Competition(0, 0);
    EXPECT_TRUE(aborted.inTeamPlay);
    EXPECT_EQ(aborted.teamPlayName, L"Liiga");
    EXPECT_EQ(aborted.minutes, 3);
    EXPECT_TRUE(h.Competition(0, 1).inTeamPlay);
    EXPECT_EQ(h.Competition(0, 1).teamPlayName, L"Kev\u00e4t");
    EXPECT_EQ(h.Competition(0, 1).entries.size(), 1u);
    EXPECT_EQ(h.Competition(0, 1).results.size(), 2u);
    EXPECT_FALSE(h.Competition(0, 2).inTeamPlay);
    // The team play that is still open when the log ends stays open in the run.
    EXPECT_TRUE(h.run.IsTeamPlayActive());
    EXPECT_TRUE(h.run.IsTeamPlayMarked());
    EXPECT_EQ(h.run.TeamPlayName(), L"Syksy");
}

// The records of a parse as text, for comparing two readings of the same games.
std::string Records(const CParseThread& run) {
    std::string out;
    for (const auto& game : run.Games().Games())
        for (const CCompetition* c : game->competitions.Items()) {
            out += "competition status " + std::to_string(static_cast<int>(c->status)) + " inResults " +
                   std::to_string(c->inResults) + " minutes " + std::to_string(c->minutes) + " entries " +
                   std::to_string(c->entries.size()) + " biggest " +
                   (c->biggestFishResult ? ToUtf8(c->biggestFishResult->player->name) : "-") + "\n";
            for (const auto& result : c->results.Results()) {
                out += "  " + ToUtf8(result->player->name) + " " + std::to_string(result->weight) + " g place " +
                       std::to_string(result->place);
                for (const auto& item : result->items.Items())
                    out += " | " + std::to_string(item->count) + " " + std::to_string(item->totalWeight) + " " +
                           std::to_string(item->biggest);
                out += "\n";
            }
        }
    return out;
}

// A start marker that had to wait for the game's line end may land between any two lines of a
// network game. A later reading finds the same records as without it; the game belongs to the team
// play exactly when the marker came before its results header, and the next network game either way.
TEST_P(MarkersReadBack, AStartMarkerBetweenAnyTwoLinesOfAGameLeavesTheRecordsAlone) {
    PlaylogBuilder log;
    log.SessionStart();
    const int firstStart = log.Network(60);
    log.Joined("Matti");
    log.TwoPlayerResults();
    const int secondStart = log.Network(30);
    log.TwoPlayerResults();
    log.SessionEnd();
    const int resultsHeader = firstStart + 2;
    ASSERT_EQ(log.LineText(resultsHeader), L"Competition finished. Results:");
    ParseHarness& plain = Parse(log);
    const std::string expected = Records(plain.run);

    for (int after = firstStart; after < secondStart; ++after) {
        SCOPED_TRACE("marker after line " + std::to_string(after));
        PlaylogBuilder marked;
        for (int line = 1; line <= log.LineCount(); ++line) {
            marked.Line(EncodeWindows1252(log.LineText(line)));
            if (line == after) marked.StartMarker("Liiga");
        }
        ParseHarness again;
        ASSERT_TRUE(again.FullRun(folder_.Write("marked.txt", marked.Text()), GetParam()));
        ASSERT_EQ(again.run.ErrorText(), L"") << "line " << again.run.ErrorLineNumber();
        EXPECT_EQ(Records(again.run), expected);
        EXPECT_EQ(again.Competition(0, 0).inTeamPlay, after < resultsHeader);
        EXPECT_TRUE(again.Competition(0, 1).inTeamPlay);
    }
}

INSTANTIATE_TEST_SUITE_P(BothModes, MarkersReadBack, ::testing::Values(ParseMode::Strict, ParseMode::Lenient),
                         [](const auto& info) { return std::string(test::ModeName(info.param)); });

TEST(TeamPlayMarkerText, StartMarkerNamesTheCompetitionsStartTime) {
    CCompetition competition(nullptr, nullptr, DateTime{2011, 3, 1, 8, 5, 0});
    EXPECT_EQ(CParseThread::BuildTeamPlayStartMarker(competition, L"Liiga"),
              L"\r\nNew teamplay started [Liiga] [01.03.2011 08:05:00]\r\n");
    CCompetition unknownTime(nullptr, nullptr, DateTime{});
    EXPECT_EQ(CParseThread::BuildTeamPlayStartMarker(unknownTime, L"Liiga"),
              L"\r\nNew teamplay started [Liiga] [00.00.0000 -1:-1:-1]\r\n");
}

TEST(TeamPlayMarkerText, ControlCharactersInTheNameBecomeBlanks) {
    CCompetition competition(nullptr, nullptr, DateTime{2011, 3, 1, 18, 5, 0});
    EXPECT_EQ(CParseThread::BuildTeamPlayStartMarker(competition, L"A\tB\r\nC\x01\x7F" L"D"),
              L"\r\nNew teamplay started [A B  C  D] [01.03.2011 18:05:00]\r\n");
    EXPECT_EQ(CParseThread::BuildTeamPlayEndMarker(L"A\nB", DateTime{2011, 3, 5, 21, 7, 9}),
              L"\r\nTeamplay ended [A B] [05.03.2011 21:07:09]\r\n");
}

// A name past the settings' limit (a settings file written by hand) never makes a huge line in the
// game's log: the marker carries its first characters only.
TEST(TeamPlayMarkerText, AHugeNameIsCutToTheLongestAllowed) {
    const std::wstring huge(1'000'000, L'x');
    const std::wstring name(CParseThread::kMaxTeamPlayNameLength, L'x');
    CCompetition competition(nullptr, nullptr, DateTime{2011, 3, 1, 8, 5, 0});
    EXPECT_EQ(CParseThread::BuildTeamPlayStartMarker(competition, huge),
              L"\r\nNew teamplay started [" + name + L"] [01.03.2011 08:05:00]\r\n");
    EXPECT_EQ(CParseThread::BuildTeamPlayEndMarker(huge, DateTime{2011, 3, 5, 21, 7, 9}),
              L"\r\nTeamplay ended [" + name + L"] [05.03.2011 21:07:09]\r\n");
}

// A team play started and ended by the program while it follows the log.
class TeamPlayWriting : public ::testing::Test {
protected:
    void Flush() {
        folder_.Append("playlog.txt", log_.Text().substr(flushed_));
        flushed_ = log_.Text().size();
    }
    std::string File() const { return folder_.Read("playlog.txt"); }
    // The full run over what was written so far.
    void FullRun() {
        path_ = folder_.Write("playlog.txt", "");
        Flush();
        ASSERT_TRUE(h_.FullRun(path_, ParseMode::Strict));
        ASSERT_EQ(h_.run.ErrorText(), L"");
    }
    void ContinueRun() {
        Flush();
        ASSERT_TRUE(h_.ContinueRun());
        ASSERT_EQ(h_.run.ErrorText(), L"");
    }

    TempFolder folder_;
    std::filesystem::path path_;
    PlaylogBuilder log_;
    size_t flushed_ = 0;
    AppLogCapture appLog_;
    ParseHarness h_;
};

// A team play that starts while a network competition runs marks that competition at once.
TEST_F(TeamPlayWriting, StartWhileANetworkCompetitionRunsWritesTheMarkerAtOnce) {
    log_.SessionStart();
    log_.Network(60, "Iso lampi", "01.03.2011 18:05");
    FullRun();
    const std::string before = File();
    CCompetition* c = h_.run.CurrentCompetition();
    ASSERT_NE(c, nullptr);

    h_.run.StartTeamPlay(L"Liiga");
    EXPECT_EQ(File(), before + "\r\nNew teamplay started [Liiga] [01.03.2011 18:05:00]\r\n");
    EXPECT_TRUE(c->inTeamPlay);
    EXPECT_EQ(c->teamPlayName, L"Liiga");
    EXPECT_TRUE(h_.run.IsTeamPlayActive());
    EXPECT_TRUE(h_.run.IsTeamPlayMarked());

    // The game goes on; the next continue run reads its lines and passes over the marker.
    log_.TwoPlayerResults();
    log_.Network(30);
    ContinueRun();
    EXPECT_EQ(c->results.size(), 2u);
    ASSERT_EQ(h_.Game(0).competitions.size(), 2u);
    EXPECT_TRUE(h_.Competition(0, 1).inTeamPlay);
    EXPECT_EQ(Count(File(), "New teamplay started"), 1u);
    EXPECT_EQ(h_.run.SavedPosition(), File().size());
    EXPECT_THAT(appLog_.ParserLines(), IsEmpty());
}

// Only a network competition whose results are not yet announced can open a team play.
TEST_F(TeamPlayWriting, StartWithoutARunningNetworkCompetitionWritesNothing) {
    log_.SessionStart();
    log_.Network(60);
    log_.ResultsHeader();
    FullRun();
    const std::string before = File();
    h_.run.StartTeamPlay(L"Liiga");
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(h_.run.CurrentCompetition()->inTeamPlay);
    EXPECT_TRUE(h_.run.IsTeamPlayActive());
    EXPECT_FALSE(h_.run.IsTeamPlayMarked());

    // Ended before any competition was marked: no end marker either.
    h_.run.EndTeamPlay(DateTime{2011, 3, 1, 20, 0, 0});
    EXPECT_EQ(File(), before);
    EXPECT_FALSE(h_.run.IsTeamPlayActive());
    EXPECT_EQ(h_.run.TeamPlayName(), L"");
}

// A team play of an earlier evening that never ended (its start marker read back, no end marker)
// does not stand in for the new one: the new team play's first network game writes its own start
// marker, and its end marker names the new title.
TEST_F(TeamPlayWriting, AStartMarkerReadBackWithoutItsEndDoesNotMarkTheNewTeamPlay) {
    log_.SessionStart();
    log_.StartMarker("Viime viikko");
    log_.Network(60);
    log_.TwoPlayerResults();
    FullRun();
    ASSERT_TRUE(h_.run.IsTeamPlayMarked());
    h_.run.StartTeamPlay(L"Liiga");
    EXPECT_FALSE(h_.run.IsTeamPlayMarked());

    log_.Network(30, "Iso lampi", "01.03.2011 19:00");
    ContinueRun();
    EXPECT_EQ(Count(File(), "New teamplay started [Liiga] [01.03.2011 19:00:00]"), 1u);
    h_.run.EndTeamPlay(DateTime{2011, 3, 1, 20, 0, 0});
    EXPECT_EQ(Count(File(), "Teamplay ended [Liiga] [01.03.2011 20:00:00]"), 1u);
}

// In a continue run the first network competition of an active team play gets the start marker;
// the lines that were already in the file after its start are still read, and the next network
// competition writes no second marker.
TEST_F(TeamPlayWriting, ContinueRunWritesTheStartMarkerOnceAndReadsOn) {
    log_.SessionStart();
    FullRun();
    h_.run.StartTeamPlay(L"Liiga");
    EXPECT_FALSE(h_.run.IsTeamPlayMarked());

    log_.Single();
    log_.TwoPlayerResults();
    log_.Network(60, "Iso lampi", "01.03.2011 19:00");
    log_.Joined("Matti");
    log_.TwoPlayerResults();
    log_.Network(30);
    log_.ResultsHeader();
    Flush();
    const std::string written = File();
    ContinueRun();

    ASSERT_EQ(h_.Game(0).competitions.size(), 3u);
    EXPECT_FALSE(h_.Competition(0, 0).inTeamPlay);
    const CCompetition& first = h_.Competition(0, 1);
    EXPECT_TRUE(first.inTeamPlay);
    EXPECT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(first.results.size(), 2u);
    EXPECT_EQ(first.status, EndStatus::Normal);
    EXPECT_TRUE(h_.Competition(0, 2).inTeamPlay);
    EXPECT_EQ(h_.Competition(0, 2).teamPlayName, L"Liiga");
    EXPECT_EQ(File(), written + "\r\nNew teamplay started [Liiga] [01.03.2011 19:00:00]\r\n");
    EXPECT_TRUE(h_.run.IsTeamPlayMarked());
    // The run stopped where the game's lines ended, before the marker.
    EXPECT_EQ(h_.run.SavedPosition(), written.size());

    h_.ClearEvents();
    ContinueRun();
    EXPECT_THAT(h_.direct.Trace(), IsEmpty());
    EXPECT_EQ(h_.run.SavedPosition(), File().size());
    EXPECT_THAT(appLog_.ParserLines(), IsEmpty());
}

// A marker the run wrote is not read back by the run that follows the log: its effect is in the
// run's state already, and that state may have moved on since (here: a new team play). Read back,
// the old start marker would revive the old team play and the old end marker would then end the
// new one.
TEST_F(TeamPlayWriting, MarkersTheRunWroteAreNotReadBackByTheFollowingRun) {
    log_.SessionStart();
    FullRun();
    h_.run.StartTeamPlay(L"Liiga");
    log_.Network(60);
    log_.TwoPlayerResults();
    ContinueRun();
    ASSERT_TRUE(h_.Competition(0, 0).inTeamPlay);

    h_.run.EndTeamPlay(DateTime{2011, 3, 1, 20, 0, 0});
    h_.run.StartTeamPlay(L"Cup");
    log_.Network(30);
    log_.TwoPlayerResults();
    Flush();
    const std::string beforeRun = File();
    ContinueRun();

    const CCompetition& second = h_.Competition(0, 1);
    EXPECT_TRUE(second.inTeamPlay);
    EXPECT_EQ(second.teamPlayName, L"Cup");
    EXPECT_EQ(h_.run.TeamPlayName(), L"Cup");
    EXPECT_TRUE(h_.run.IsTeamPlayMarked());
    EXPECT_EQ(Count(File(), "New teamplay started [Liiga]"), 1u);
    EXPECT_EQ(Count(File(), "Teamplay ended [Liiga] [01.03.2011 20:00:00]"), 1u);
    EXPECT_EQ(File().substr(beforeRun.size()), "\r\nNew teamplay started [Cup] [01.03.2011 18:05:00]\r\n");

    // A full run reads every marker back in file order.
    ParseHarness again;
    ASSERT_TRUE(again.FullRun(path_, ParseMode::Lenient));
    EXPECT_EQ(again.run.TeamPlayName(), L"Cup");
    EXPECT_TRUE(again.run.IsTeamPlayMarked());
}

TEST_F(TeamPlayWriting, EndWritesTheEndMarkerWithTheGivenTimeOrNow) {
    log_.SessionStart();
    log_.Network(60);
    FullRun();
    h_.run.StartTeamPlay(L"Liiga");
    std::string before = File();
    h_.run.EndTeamPlay(DateTime{2011, 3, 5, 21, 7, 9});
    EXPECT_EQ(File(), before + "\r\nTeamplay ended [Liiga] [05.03.2011 21:07:09]\r\n");
    EXPECT_FALSE(h_.run.IsTeamPlayActive());
    EXPECT_FALSE(h_.run.IsTeamPlayMarked());
    EXPECT_EQ(h_.run.TeamPlayName(), L"");

    // A second end has nothing to end.
    before = File();
    h_.run.EndTeamPlay(DateTime{2011, 3, 5, 22, 0, 0});
    EXPECT_EQ(File(), before);

    h_.run.StartTeamPlay(L"Toinen");  // the competition still runs: marked again
    before = File();
    h_.run.EndTeamPlay(std::nullopt);
    const std::string end = File().substr(before.size());
    EXPECT_TRUE(std::regex_match(end, std::regex("\r\nTeamplay ended \\[Toinen\\] \\[\\d\\d\\.\\d\\d\\.\\d{4} "
                                                 "\\d\\d:\\d\\d:\\d\\d\\]\r\n")))
        << end;
    const DateTime now = DateTime::Now();
    EXPECT_NE(end.find(std::to_string(now.year)), std::string::npos);

    // Read back, the markers open and close the team plays.
    ParseHarness again;
    ASSERT_TRUE(again.FullRun(path_, ParseMode::Strict));
    EXPECT_EQ(again.run.ErrorText(), L"");
    EXPECT_TRUE(again.Competition(0, 0).inTeamPlay);
    EXPECT_EQ(again.Competition(0, 0).teamPlayName, L"Toinen");
    EXPECT_FALSE(again.run.IsTeamPlayActive());
}

// A team play name with line breaks must not forge lines of the game's log.
TEST_F(TeamPlayWriting, NameWithLineBreaksStaysOneLine) {
    log_.SessionStart();
    log_.Network(60);
    FullRun();
    const std::string before = File();
    h_.run.StartTeamPlay(L"Liiga\r\nGAME EXIT. Play time: 1 min. Total competitions: 0 [01.03.2011 18:00]\r\nX");
    const std::string marker = File().substr(before.size());
    EXPECT_EQ(Count(marker, "\n"), 2u);
    EXPECT_EQ(Count(marker, "\r"), 2u);

    ParseHarness again;
    ASSERT_TRUE(again.FullRun(path_, ParseMode::Strict));
    EXPECT_EQ(again.Game(0).status, EndStatus::Aborted);
    EXPECT_EQ(again.run.TeamPlayName(),
              L"Liiga  GAME EXIT. Play time: 1 min. Total competitions: 0 [01.03.2011 18:00]  X");
    EXPECT_TRUE(again.Competition(0, 0).inTeamPlay);
}

// --- markers and the line the game is writing ------------------------------------------------

constexpr const char* kJoined = "<-- Matti joined the game (ip: 10.0.0.5). [01.03.2011 18:06]";
constexpr size_t kHalf = 25;  // a cut inside kJoined
constexpr const char* kStartMarker = "\r\nNew teamplay started [Liiga] [01.03.2011 18:05:00]\r\n";

// Where the game is when a team play starts during a network competition: after a whole line
// (or the CR of its CR LF) the start marker goes in at once; inside a line it waits, through a
// continue run that again ends inside a line, for the first continue run after which the log ends
// between lines. The live team play has the game either way, the game's lines stay whole, and a
// later reading puts the game into the team play.
TEST(TeamPlayMarkerWaiting, TheStartMarkerWaitsWhileTheGameIsInTheMiddleOfALine) {
    const std::string joined = kJoined;
    const struct {
        const char* name;
        std::string tail;  // what the game wrote after the competition's start line
        bool waits;
    } cases[] = {
        {"right after the competition start", "", false},
        {"after LF", joined + "\n", false},
        {"after a lone CR", joined + "\r", false},
        {"after CR LF", joined + "\r\n", false},
        {"inside a line", joined.substr(0, kHalf), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        AppLogCapture appLog;
        ParseHarness h;
        PlaylogBuilder start;
        start.SessionStart();
        start.Network(60, "Iso lampi", "01.03.2011 18:05");
        const std::string game = start.Text() + c.tail;
        const auto path = folder.Write("playlog.txt", start.Text());
        ASSERT_TRUE(h.FullRun(path, ParseMode::Strict));
        folder.Append("playlog.txt", c.tail);
        ASSERT_TRUE(h.ContinueRun());
        CCompetition* competition = h.run.CurrentCompetition();
        ASSERT_NE(competition, nullptr);

        h.run.StartTeamPlay(L"Liiga");
        EXPECT_TRUE(competition->inTeamPlay);
        EXPECT_TRUE(h.run.IsTeamPlayMarked());
        EXPECT_EQ(h.run.IsMarkerWaiting(), c.waits);
        EXPECT_EQ(folder.Read("playlog.txt"), c.waits ? game : game + kStartMarker);

        // The game ends its line and is in the middle of the next one; then it ends that too.
        const std::string firstRest = (c.waits ? joined.substr(kHalf) + "\r\n" : c.tail.ends_with('\r') ? "\n" : "") +
                                      "<-- Ville joi";
        const std::string secondRest = "ned the game (ip: 10.0.0.6). [01.03.2011 18:06]\r\n";
        folder.Append("playlog.txt", firstRest);
        ASSERT_TRUE(h.ContinueRun());
        EXPECT_EQ(h.run.IsMarkerWaiting(), c.waits);
        folder.Append("playlog.txt", secondRest);
        ASSERT_TRUE(h.ContinueRun());
        EXPECT_FALSE(h.run.IsMarkerWaiting());
        PlaylogBuilder results;
        results.TwoPlayerResults();
        folder.Append("playlog.txt", results.Text());
        ASSERT_TRUE(h.ContinueRun());

        const std::string expected = c.waits ? game + firstRest + secondRest + kStartMarker + results.Text()
                                             : game + kStartMarker + firstRest + secondRest + results.Text();
        const std::string file = folder.Read("playlog.txt");
        EXPECT_EQ(file, expected);
        EXPECT_EQ(GameLines(file), GameLines(game + firstRest + secondRest + results.Text()));
        EXPECT_THAT(MarkerLines(file), ElementsAre("New teamplay started [Liiga] [01.03.2011 18:05:00]"));
        EXPECT_EQ(competition->status, EndStatus::Normal);
        EXPECT_EQ(competition->results.size(), 2u);
        EXPECT_EQ(competition->entries.size(), c.tail.empty() ? 1u : 2u);
        EXPECT_THAT(appLog.ParserLines(), IsEmpty());

        for (ParseMode mode : {ParseMode::Strict, ParseMode::Lenient}) {
            ParseHarness again;
            ASSERT_TRUE(again.FullRun(path, mode));
            EXPECT_EQ(again.run.ErrorText(), L"") << "line " << again.run.ErrorLineNumber();
            const CCompetition& read = again.Competition(0, 0);
            EXPECT_TRUE(read.inTeamPlay);
            EXPECT_EQ(read.teamPlayName, L"Liiga");
            EXPECT_EQ(read.results.size(), 2u);
            EXPECT_EQ(read.entries.size(), competition->entries.size());
        }
    }
}

// At the end of a team play the run waits a moment for the game to finish its line: a start
// marker still waiting and the end marker then go in together, after the game's whole line.
TEST_F(TeamPlayWriting, AtTheEndTheMarkersWaitForTheGameToFinishItsLine) {
    const std::string joined = kJoined;
    log_.SessionStart();
    log_.Network(60, "Iso lampi", "01.03.2011 18:05");
    FullRun();
    log_.Unterminated(joined.substr(0, kHalf));
    ContinueRun();
    h_.run.StartTeamPlay(L"Liiga");
    ASSERT_TRUE(h_.run.IsMarkerWaiting());
    const std::string before = File();

    h_.run.SetMarkerWait({5ms, 5s});
    std::thread game([&] {
        std::this_thread::sleep_for(150ms);
        folder_.Append("playlog.txt", joined.substr(kHalf) + "\r\n");
    });
    const auto began = std::chrono::steady_clock::now();
    h_.run.EndTeamPlay(DateTime{2011, 3, 1, 20, 0, 0});
    const auto waited = std::chrono::steady_clock::now() - began;
    game.join();

    EXPECT_EQ(File(), before + joined.substr(kHalf) + "\r\n" + kStartMarker +
                          "\r\nTeamplay ended [Liiga] [01.03.2011 20:00:00]\r\n");
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 4s);
    EXPECT_FALSE(h_.run.IsMarkerWaiting());
    EXPECT_FALSE(h_.run.IsTeamPlayMarked());
    EXPECT_FALSE(appLog_.Contains("unfinished"));

    ParseHarness again;
    ASSERT_TRUE(again.FullRun(path_, ParseMode::Strict));
    EXPECT_EQ(again.run.ErrorText(), L"");
    EXPECT_TRUE(again.Competition(0, 0).inTeamPlay);
    EXPECT_EQ(again.Competition(0, 0).entries.size(), 1u);
    EXPECT_FALSE(again.run.IsTeamPlayActive());
}

// A game that stopped in the middle of a line has broken that line itself: after the wait the end
// marker goes in anyway, and the application log says so.
TEST_F(TeamPlayWriting, AfterTheWaitTheEndMarkerGoesInBehindALineTheGameLeftUnfinished) {
    log_.SessionStart();
    log_.Network(60, "Iso lampi", "01.03.2011 18:05");
    FullRun();
    h_.run.StartTeamPlay(L"Liiga");
    ASSERT_FALSE(h_.run.IsMarkerWaiting());
    folder_.Append("playlog.txt", "Competition fini");
    const std::string before = File();

    h_.run.SetMarkerWait({5ms, 200ms});
    const auto began = std::chrono::steady_clock::now();
    h_.run.EndTeamPlay(DateTime{2011, 3, 1, 20, 0, 0});
    const auto waited = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(File(), before + "\r\nTeamplay ended [Liiga] [01.03.2011 20:00:00]\r\n");
    EXPECT_GE(waited, 200ms);
    EXPECT_LT(waited, 2s);
    EXPECT_FALSE(h_.run.IsMarkerWaiting());
    EXPECT_TRUE(appLog_.Contains("unfinished; the teamplay marker is written after it")) << appLog_.Text();
}

// The game writes "Isoin kala:" and its biggest-fish line in two pieces, and the start marker that
// waited goes in between them: the following run still takes the biggest fish, as does a later
// reading in either mode.
TEST_F(TeamPlayWriting, AMarkerBetweenIsoinKalaAndTheBiggestFishKeepsTheBiggestFish) {
    log_.SessionStart();
    log_.Network(60, "Iso lampi", "01.03.2011 18:05");
    FullRun();
    log_.Unterminated("<-- Matti jo");
    ContinueRun();
    h_.run.StartTeamPlay(L"Liiga");
    ASSERT_TRUE(h_.run.IsMarkerWaiting());
    CCompetition* competition = h_.run.CurrentCompetition();

    log_.Unterminated("ined the game (ip: 10.0.0.5). [01.03.2011 18:06]\r\n");
    log_.ResultsHeader();
    log_.Result(1, "Pekka", 900, true);
    log_.Result(2, "Matti", 400);
    log_.OwnFish();
    log_.Species("ahven", 3, 900, 500);
    log_.BiggestFishHeader();
    ContinueRun();
    EXPECT_FALSE(h_.run.IsMarkerWaiting());
    EXPECT_TRUE(File().ends_with(std::string("Isoin kala:\r\n") + kStartMarker)) << File();

    log_.BiggestFish("Pekka", "ahven", 500);
    ContinueRun();
    ASSERT_NE(competition->biggestFishResult, nullptr);
    EXPECT_EQ(competition->biggestFishResult->player->name, L"Pekka");
    EXPECT_EQ(competition->status, EndStatus::Normal);
    EXPECT_EQ(h_.run.CurrentCompetition(), nullptr) << "completed";
    EXPECT_THAT(appLog_.ParserLines(), IsEmpty());

    for (ParseMode mode : {ParseMode::Strict, ParseMode::Lenient}) {
        ParseHarness again;
        ASSERT_TRUE(again.FullRun(path_, mode));
        ASSERT_EQ(again.run.ErrorText(), L"");
        ASSERT_NE(again.Competition(0, 0).biggestFishResult, nullptr) << test::ModeName(mode);
        EXPECT_EQ(again.Competition(0, 0).biggestFishResult->player->name, L"Pekka");
        EXPECT_FALSE(again.Competition(0, 0).inTeamPlay) << "the marker came after the results header";
    }
}

// A full parse that starts while a marker waits drops it with the team play: nothing is written.
TEST_F(TeamPlayWriting, AWaitingMarkerIsDroppedWithTheRecords) {
    log_.SessionStart();
    log_.Network(60, "Iso lampi", "01.03.2011 18:05");
    FullRun();
    log_.Unterminated("<-- Matti");
    ContinueRun();
    h_.run.StartTeamPlay(L"Liiga");
    ASSERT_TRUE(h_.run.IsMarkerWaiting());
    folder_.Append("playlog.txt", " joined the game (ip: 10.0.0.5). [01.03.2011 18:06]\r\n");
    const std::string before = File();
    ASSERT_TRUE(h_.FullRun(path_, ParseMode::Strict));
    EXPECT_FALSE(h_.run.IsMarkerWaiting());
    ASSERT_TRUE(h_.ContinueRun());
    h_.run.EndTeamPlay(DateTime{2011, 3, 1, 20, 0, 0});
    EXPECT_EQ(File(), before);
}

}  // namespace
}  // namespace norvalo
