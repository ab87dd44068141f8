// The records that both parser modes build from well-formed logs: sessions, competitions with
// their start data, results, species lines, the biggest fish and join/leave entries. The two
// modes differ only where the records say so (the lenient parser leaves 0 in the positions of
// sessions and competitions).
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

// Each test of this fixture runs twice, once for each parser mode, through the instantiation at
// the end of the file; expectations that differ between the modes go through Strict().
class ParseRecords : public ::testing::TestWithParam<ParseMode> {
protected:
    bool Strict() const { return GetParam() == ParseMode::Strict; }
    // The position a session or competition gets: its line in strict mode, 0 in lenient mode.
    int SessionOrCompetitionPosition(int line) const { return Strict() ? line : 0; }

    // The file is parsed in the mode under test. Failures are recorded with EXPECT rather than
    // ASSERT, so the harness is still returned and the test's own checks still run; the streamed
    // line number points at the line the parser stopped on.
    ParseHarness& Parse(const PlaylogBuilder& log) {
        const auto path = folder_.Write("playlog.txt", log.Text());
        EXPECT_TRUE(h_.FullRun(path, GetParam()));
        EXPECT_EQ(h_.run.ErrorText(), L"") << "line " << h_.run.ErrorLineNumber();
        return h_;
    }

private:
    // Declared before h_, so the harness is destroyed before the folder that holds the file it
    // read.
    TempFolder folder_;
    ParseHarness h_;
};

TEST_P(ParseRecords, NetworkCompetitionWithResultsEntriesAndBiggestFish) {
    PlaylogBuilder log;
    log.Blank();
    // The version has a trailing space; the record at 376 keeps it without.
    const int sessionLine = log.SessionStart("01.03.2011 18:00", "1.2 beta ");
    // The game type is written in lower case with a leading space and is still read as LanServer.
    // The lake name loses its trailing dot (see 387). The start data "3.2.
    // 20:15/60/HARD/NORMAL/NORMAL ICE" supplies the date and time, 60 minutes, the difficulty, the
    // competition type and the ice type.
    const int startLine = log.CompetitionStart(" lan server", "Iso j\xE4rvi.", "3.2. 20:15/60/HARD/NORMAL/NORMAL ICE",
                                               "01.03.2011 18:05");
    // A join line keeps the player text exactly as written, tags included, along with the address
    // (405, 406).
    const int joinLine = log.Joined("[ABC]Pekka [FI]", "10.0.0.5");
    // A cup announcement, which is skipped without an error.
    log.Line("Hard cup is open!");
    // A leave line has no address, so the entry's address is empty (411).
    const int leftLine = log.Left("Matti");
    log.ResultsHeader();
    // The fourth argument is the local mark and makes this pekka the local result. The tags are
    // split off, so the list shows the bare name, with clan tag "ABC" and country "FI".
    const int pekkaLine = log.Result(1, "[ABC]Pekka [FI]", 900, true);
    const int mattiLine = log.Result(2, "Matti", 400);
    // The fifth argument is the disqualified mark. Ville is already last, so sorting the list
    // leaves the order 1, 2, 3 unchanged.
    const int villeLine = log.Result(3, "Ville [SE]", 50, false, true);
    log.OwnFish();
    // Count 3, total weight 700, biggest 300: these land in count, totalWeight and biggest (439 to
    // 441).
    const int perchLine = log.Species("ahven", 3, 700, 300);
    const int pikeLine = log.Species("hauki", 1, 200, 200);
    log.Header("Matti");
    log.Species("kiiski", 4, 400, 150);
    log.Header("Ville");
    log.Species("ahven", 1, 50, 50);
    log.BiggestFishHeader();
    // The biggest-fish line names Pekka, so his result becomes biggestFishResult (448).
    log.BiggestFish("Pekka", "ahven", 300);
    log.SessionEnd(125, 1, "01.03.2011 20:05");
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.GameCount(), 1u);
    const CGame& game = h.Game(0);
    // Sessions and competitions get their file line only in strict mode. Join entries, results and
    // species lines get it in both modes (407, 421, 442).
    EXPECT_EQ(game.position, SessionOrCompetitionPosition(sessionLine));
    EXPECT_EQ(game.version, L"1.2 beta");
    EXPECT_EQ(game.startTime, (DateTime{2011, 3, 1, 18, 0, 0}));
    EXPECT_EQ(game.endTime, (DateTime{2011, 3, 1, 20, 5, 0}));
    EXPECT_EQ(game.playMinutes, 125u);
    EXPECT_EQ(game.status, EndStatus::Normal);

    ASSERT_EQ(game.competitions.size(), 1u);
    const CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.position, SessionOrCompetitionPosition(startLine));
    EXPECT_EQ(c.game, &game);
    EXPECT_EQ(c.gameType, GameType::LanServer);
    EXPECT_EQ(c.lake->name, L"Iso j\u00e4rvi");
    EXPECT_EQ(c.startTime, (DateTime{2011, 3, 1, 18, 5, 0}));
    // The start line carries no year, so the expected date takes the current one.
    EXPECT_EQ(c.gameDateTime, (DateTime{DateTime::Now().year, 2, 3, 20, 15, 0}));
    EXPECT_EQ(c.season, Season::Winter);
    // Season and time of day are not written on the start line; these are what the parser derives
    // from "3.2. 20:15".
    EXPECT_EQ(c.timeOfDay, TimeOfDay::Night);
    EXPECT_EQ(c.minutes, 60);
    EXPECT_EQ(c.difficulty, Difficulty::Hard);
    EXPECT_EQ(c.competitionType, CompetitionType::Normal);
    EXPECT_EQ(c.iceType, IceType::Normal);
    EXPECT_EQ(c.status, EndStatus::Normal);
    EXPECT_TRUE(c.inResults);
    EXPECT_FALSE(c.inTeamPlay);
    EXPECT_EQ(c.teamPlayName, L"");

    // Join and leave lines, with the line numbers of the whole file.
    ASSERT_EQ(c.entries.size(), 2u);
    const CPlayerEntry& joined = *c.entries.Entries()[0];
    EXPECT_EQ(joined.kind, CPlayerEntry::Joined);
    EXPECT_EQ(joined.name, L"[ABC]Pekka [FI]");
    EXPECT_EQ(joined.address, L"10.0.0.5");
    EXPECT_EQ(joined.position, joinLine);
    EXPECT_EQ(joined.competition, &c);
    const CPlayerEntry& left = *c.entries.Entries()[1];
    EXPECT_EQ(left.kind, CPlayerEntry::Left);
    EXPECT_EQ(left.address, L"");
    EXPECT_EQ(left.position, leftLine);

    // The results list, in list order.
    EXPECT_THAT(test::ResultNames(c), ElementsAre(L"Pekka", L"Matti", L"Ville"));
    EXPECT_THAT(test::ResultPlaces(c), ElementsAre(1, 2, 3));
    const CLogResult& pekka = *c.results.Results()[0];
    EXPECT_TRUE(pekka.isLocal);
    EXPECT_FALSE(pekka.disqualified);
    EXPECT_EQ(pekka.weight, 900);
    EXPECT_EQ(pekka.position, pekkaLine);
    EXPECT_EQ(pekka.competition, &c);
    EXPECT_EQ(pekka.player->clanTag, L"ABC");
    EXPECT_EQ(pekka.player->country->name, L"FI");
    EXPECT_EQ(c.results.localResult, &pekka);
    EXPECT_EQ(c.results.Results()[1]->position, mattiLine);
    const CLogResult& ville = *c.results.Results()[2];
    EXPECT_TRUE(ville.disqualified);
    EXPECT_EQ(ville.position, villeLine);
    EXPECT_EQ(ville.player->country->name, L"SE");
    EXPECT_EQ(c.players.size(), 3u);
    // Players are looked up by the bare name in lower case, in the competition's registry and in
    // the run's alike, and both give the same object.
    EXPECT_EQ(c.players.Find(L"pekka"), pekka.player);
    EXPECT_EQ(h.run.Players().Find(L"pekka"), pekka.player);

    // "Omat kalat" is the local player's catch.
    ASSERT_EQ(pekka.items.size(), 2u);
    const CLogResultItem& perch = *pekka.items.Items()[0];
    EXPECT_EQ(perch.fish->logName, L"ahven");
    EXPECT_EQ(perch.count, 3);
    EXPECT_EQ(perch.totalWeight, 700);
    EXPECT_EQ(perch.biggest, 300);
    EXPECT_EQ(perch.position, perchLine);
    EXPECT_EQ(perch.result, &pekka);
    EXPECT_EQ(pekka.items.Items()[1]->position, pikeLine);
    // Perch is the biggest item, because its biggest fish of 300 beats the pike's 200.
    EXPECT_EQ(pekka.items.biggestItem, &perch);
    EXPECT_EQ(c.results.Results()[1]->items.size(), 1u);
    EXPECT_EQ(ville.items.size(), 1u);
    EXPECT_EQ(c.biggestFishResult, &pekka);
    // Only the completed competition's 60 minutes are counted, not the session's 125 play minutes.
    EXPECT_EQ(h.run.TotalMinutes(), 60);
}

TEST_P(ParseRecords, SingleCupAndPracticeStartData) {
    PlaylogBuilder log;
    log.SessionStart();
    // This start data has no date and no difficulty, so gameDateTime stays zero and difficulty is
    // Unknown. The lower-case "afternoon" still gives Day.
    log.CompetitionStart("SINGLE PLAYER", "Pieni lampi", "45/AUTUMN/afternoon/Biggest Fish/SLIPPERY ICE");
    log.Aborted(10);
    // The date 31.12. 16:30 is expected to give Autumn and Night (480, 481).
    log.CompetitionStart("CUP", "Pieni lampi", "31.12. 16:30/30/EASY/ONLYPERCH/NORMAL ICE");
    log.Aborted(3);
    // Only the lake is given here; the record still gets Practice, Normal and Spring (486 to 488).
    log.Practice("Suuri selk\xE4");
    log.PracticeEnded(2);
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.Game(0).competitions.size(), 3u);
    const CCompetition& single = h.Competition(0, 0);
    EXPECT_EQ(single.gameType, GameType::SinglePlayer);
    EXPECT_EQ(single.season, Season::Autumn);
    EXPECT_EQ(single.timeOfDay, TimeOfDay::Day);
    EXPECT_EQ(single.competitionType, CompetitionType::BiggestFish);
    EXPECT_EQ(single.iceType, IceType::Slippery);
    EXPECT_EQ(single.difficulty, Difficulty::Unknown);
    EXPECT_TRUE(single.gameDateTime.IsZero());
    EXPECT_EQ(single.minutes, 10);  // the aborted line's minutes replace the length
    EXPECT_EQ(single.status, EndStatus::Aborted);
    // Two competitions on the same lake name share one lake object.
    EXPECT_EQ(single.lake, h.Competition(0, 1).lake);

    const CCompetition& cup = h.Competition(0, 1);
    EXPECT_EQ(cup.gameType, GameType::Cup);
    EXPECT_EQ(cup.gameDateTime, (DateTime{DateTime::Now().year, 12, 31, 16, 30, 0}));
    EXPECT_EQ(cup.season, Season::Autumn);
    EXPECT_EQ(cup.timeOfDay, TimeOfDay::Night);
    EXPECT_EQ(cup.difficulty, Difficulty::Easy);
    EXPECT_EQ(cup.competitionType, CompetitionType::OnlyPerch);

    const CCompetition& practice = h.Competition(0, 2);
    EXPECT_EQ(practice.gameType, GameType::Practice);
    EXPECT_EQ(practice.competitionType, CompetitionType::Normal);
    EXPECT_EQ(practice.season, Season::Spring);
    EXPECT_EQ(practice.lake->name, L"Suuri selk\u00e4");
    EXPECT_EQ(practice.minutes, 2);
    EXPECT_EQ(h.run.CompetitionCount(), 3);
    // None of the three competitions is completed: two are aborted and one is a practice that
    // ended, so no minutes are added.
    EXPECT_EQ(h.run.TotalMinutes(), 0);
}

// An aborted competition ends without results; it is never completed.
TEST_P(ParseRecords, AbortedCompetitionEndsButIsNotCompleted) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    // The aborted line's 12 minutes replace the announced 60.
    log.Aborted(12);
    log.Network(30);
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    CCompetition* aborted = &h.Competition(0, 0);
    CCompetition* finished = &h.Competition(0, 1);
    EXPECT_EQ(aborted->minutes, 12);
    EXPECT_EQ(aborted->status, EndStatus::Aborted);
    EXPECT_FALSE(aborted->inResults);
    EXPECT_EQ(aborted->results.size(), 0u);
    auto ended = h.delivered.Competitions(LogEvent::CompetitionEnded);
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(ended.front(), aborted);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(finished));
    // Only the completed 30-minute competition counts toward the total.
    EXPECT_EQ(h.run.TotalMinutes(), 30);
}

// A session start while a session is open leaves the open one without its exit line.
TEST_P(ParseRecords, TwoSessionStartsInARowMakeTwoSessions) {
    PlaylogBuilder log;
    log.SessionStart("01.03.2011 18:00");
    const int second = log.SessionStart("01.03.2011 19:00");
    log.Single();
    log.TwoPlayerResults();
    log.SessionEnd();
    ParseHarness& h = Parse(log);

    ASSERT_EQ(h.GameCount(), 2u);
    // The first session, left open by the second start, is marked aborted and has no end time.
    EXPECT_EQ(h.Game(0).status, EndStatus::Aborted);
    EXPECT_TRUE(h.Game(0).endTime.IsZero());
    EXPECT_EQ(h.Game(0).competitions.size(), 0u);
    EXPECT_EQ(h.Game(1).status, EndStatus::Normal);
    EXPECT_EQ(h.Game(1).position, SessionOrCompetitionPosition(second));
    EXPECT_EQ(h.Game(1).competitions.size(), 1u);
    EXPECT_EQ(h.run.GameCount(), 2);
    const auto trace = h.delivered.Trace();
    ASSERT_GE(trace.size(), 5u);
    // The two GameStarted events come back to back, with no GameEnded between them for the session
    // left open.
    EXPECT_THAT(std::vector(trace.begin(), trace.begin() + 5),
                ElementsAre("LogCleared", "ParseStarted", "GameStarted", "GameStarted", "CompetitionStarted"));
}

// Blank lines and the cup announcements are skipped, but they are lines of the file all the same.
TEST_P(ParseRecords, SkippedLinesStillCount) {
    PlaylogBuilder log;
    log.Blank();
    log.Line("   ");
    // The announcement is skipped even in mixed case.
    log.Line("medium CUP is open!");
    log.SessionStart();
    log.Blank();
    log.Single();
    log.Line("Hard cup is open!");
    log.ResultsHeader();
    const int result = log.Result(1, "Pekka", 900, true);
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    ASSERT_EQ(h.GameCount(), 1u);
    // The result's position counts every blank and skipped line above it, so it equals the
    // builder's own line number.
    EXPECT_EQ(h.Competition(0, 0).results.Results().at(0)->position, result);
}

TEST_P(ParseRecords, PlayerMetAgainWithoutHisClanTagIsTheSamePlayer) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network();
    log.ResultsHeader();
    log.Result(1, "[ABC]Pekka [FI]", 900, true);
    log.OwnFish();
    log.Species("ahven", 1, 900, 900);
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 900);
    log.Network();
    log.ResultsHeader();
    // The same player written in upper case and without his clan tag. The player keeps the latest
    // line's empty tag (583), while the run still has one player.
    log.Result(1, "PEKKA [FI]", 100, true);
    log.OwnFish();
    log.Species("ahven", 1, 100, 100);
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 100);
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    ASSERT_EQ(h.Game(0).competitions.size(), 2u);
    CPlayer* first = h.Competition(0, 0).results.Results()[0]->player;
    EXPECT_EQ(h.Competition(0, 1).results.Results()[0]->player, first);
    EXPECT_EQ(first->clanTag, L"");
    EXPECT_EQ(h.run.Players().size(), 1u);
}

// A player who changes or drops his clan tag during an evening: each result keeps what its own
// line says, the player the latest. A second line of the same player in one list changes nothing.
TEST_P(ParseRecords, EveryResultKeepsTheClanTagWrittenOnItsOwnLine) {
    // Four competitions, each with Mörkö in the list. The third has two lines for him with
    // different tags, and only the first line of each list carries the local mark (597).
    const std::vector<std::vector<std::string>> games = {
        {"[Kairat]M\xF6rk\xF6"}, {"M\xF6rk\xF6"}, {"[ PP ]M\xF6rk\xF6", "[X]M\xF6rk\xF6"}, {"[kairat] M\xF6rk\xF6"}};
    PlaylogBuilder log;
    log.SessionStart();
    for (const auto& lines : games) {
        log.Network();
        log.ResultsHeader();
        for (size_t i = 0; i < lines.size(); ++i) log.Result(static_cast<int>(i + 1), lines[i], 500, i == 0);
        log.OwnFish();
        log.Species("ahven", 1, 500, 500);
        log.BiggestFishHeader();
        log.BiggestFish("M\xF6rk\xF6", "ahven", 500);
    }
    log.SessionEnd();
    ParseHarness& h = Parse(log);
    ASSERT_EQ(h.Game(0).competitions.size(), games.size());
    std::vector<std::wstring> tags;
    for (size_t i = 0; i < games.size(); ++i) {
        const auto& results = h.Competition(0, i).results.Results();
        ASSERT_EQ(results.size(), 1u);
        tags.push_back(results[0]->ClanTag());
    }
    // The third result keeps "PP", trimmed of the spaces inside the brackets, since its second
    // line changes nothing; the fourth keeps the lower-case tag exactly as written.
    EXPECT_THAT(tags, ElementsAre(L"Kairat", L"", L"PP", L"kairat"));
    // The player carries the tag of the last line he appeared on.
    EXPECT_EQ(h.run.Players().Find(L"m\u00f6rk\u00f6")->clanTag, L"kairat");
    EXPECT_EQ(h.run.Players().size(), 1u);
}

// The name generator adds the mode's name to each test name, so a failure shows which parser it
// came from.
INSTANTIATE_TEST_SUITE_P(BothModes, ParseRecords, ::testing::Values(ParseMode::Strict, ParseMode::Lenient),
                         [](const auto& info) { return std::string(test::ModeName(info.param)); });

}  // namespace
}  // namespace norvalo
