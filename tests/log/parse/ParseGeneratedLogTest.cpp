// Properties of the parse run on larger, realistic generated logs: the two parser modes agree on a
// well-formed log, the statistics add up, and following a growing log with continue runs gives
// the same records as reading it at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "LogGenerator.h"
#include "support/ParseHarness.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::LogEvent;
using test::ParseHarness;
using test::ParseMode;
using test::TempFolder;

std::string Narrow(const std::wstring& text) { return ToUtf8(text); }

// One line of text per competition, with what both modes must agree on; `full` adds what only a
// run in the same mode reproduces (positions of sessions and competitions, status and results of
// competitions that the lenient mode ends early).
std::vector<std::string> Digest(const CParseThread& run, bool full) {
    std::vector<std::string> out;
    for (const auto& game : run.Games().Games()) {
        std::ostringstream g;
        g << "game v=" << Narrow(game->version) << " start=" << game->startTime.ToIso()
          << " end=" << game->endTime.ToIso() << " status=" << int(game->status) << " minutes=" << game->playMinutes;
        if (full) g << " pos=" << game->position;
        out.push_back(g.str());
        for (CCompetition* c : game->competitions.Items()) {
            std::ostringstream s;
            s << "  competition type=" << int(c->gameType) << " lake=" << Narrow(c->lake->name)
              << " start=" << c->startTime.ToIso() << " gameTime=" << c->gameDateTime.ToIso()
              << " kind=" << int(c->competitionType) << " season=" << int(c->season) << " tod=" << int(c->timeOfDay)
              << " ice=" << int(c->iceType) << " diff=" << int(c->difficulty) << " minutes=" << c->minutes
              << " accel=" << c->acceleratedAtMinute << " teamplay=" << c->inTeamPlay << ":"
              << Narrow(c->teamPlayName);
            for (const auto& e : c->entries.Entries())
                s << " entry(" << Narrow(e->name) << "," << e->kind << "," << Narrow(e->address) << "," << e->position
                  << ")";
            const bool endsEarlyWhenLenient = c->gameType == GameType::Practice || c->acceleratedAtMinute != 0;
            if (full || !endsEarlyWhenLenient) {
                s << " status=" << int(c->status) << " inResults=" << c->inResults;
                for (const auto& r : c->results.Results()) {
                    s << " [" << r->place << ". " << Narrow(r->player->name) << " " << r->weight << "g local=" << r->isLocal
                      << " disq=" << r->disqualified << " pos=" << r->position;
                    for (const auto& item : r->items.Items())
                        s << " (" << Narrow(item->fish->logName) << " " << item->count << " " << item->totalWeight << " "
                          << item->biggest << " @" << item->position << ")";
                    s << "]";
                }
                s << " biggest=" << (c->biggestFishResult ? Narrow(c->biggestFishResult->player->name) : "-");
            }
            if (full) s << " pos=" << c->position;
            out.push_back(s.str());
        }
    }
    return out;
}

std::string Generate(std::uint64_t seed, int sessions) {
    loggen::LogGenOptions options;
    options.seed = seed;
    options.sessions = sessions;
    options.teamPlayMarkers = true;
    return loggen::GenerateLog(options);
}

class GeneratedLog : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(GeneratedLog, StrictAndLenientModesAgree) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", Generate(GetParam(), 12));
    ParseHarness strict;
    ASSERT_TRUE(strict.FullRun(path, ParseMode::Strict));
    ASSERT_EQ(strict.run.ErrorText(), L"") << "line " << strict.run.ErrorLineNumber() << ": "
                                           << Narrow(strict.run.ErrorLine());
    ParseHarness lenient;
    ASSERT_TRUE(lenient.FullRun(path, ParseMode::Lenient));
    ASSERT_EQ(lenient.run.ErrorText(), L"");

    ASSERT_GT(strict.run.CompetitionCount(), 20);
    EXPECT_EQ(Digest(strict.run, false), Digest(lenient.run, false));
    EXPECT_EQ(strict.run.GameCount(), lenient.run.GameCount());
    EXPECT_EQ(strict.run.CompetitionCount(), lenient.run.CompetitionCount());
    EXPECT_EQ(strict.run.SavedPosition(), lenient.run.SavedPosition());
}

// A large log is read on a second thread ahead of the parser: the records, the events, the error
// and the position where a next run goes on are those of a run that reads where it parses, in
// both modes, on logs with lines out of order as well.
TEST_P(GeneratedLog, ReadingAheadChangesNothing) {
    for (const bool faults : {false, true}) {
        loggen::LogGenOptions options;
        options.seed = GetParam();
        options.sessions = 60;
        options.structuralFaults = faults;
        TempFolder folder;
        const auto path = folder.Write("playlog.txt", loggen::GenerateLog(options));
        for (const ParseMode mode : {ParseMode::Strict, ParseMode::Lenient}) {
            ParseHarness ahead;
            ahead.run.SetReadAheadFrom(0);
            ASSERT_TRUE(ahead.FullRun(path, mode));
            ParseHarness inPlace;
            inPlace.run.SetReadAheadFrom(std::numeric_limits<std::uint64_t>::max());
            ASSERT_TRUE(inPlace.FullRun(path, mode));
            const std::string where = std::string(faults ? "faults, " : "") + (mode == ParseMode::Strict ? "strict" : "lenient");
            EXPECT_EQ(Digest(ahead.run, true), Digest(inPlace.run, true)) << where;
            EXPECT_EQ(ahead.direct.Trace(true), inPlace.direct.Trace(true)) << where;
            EXPECT_EQ(ahead.run.ErrorText(), inPlace.run.ErrorText()) << where;
            EXPECT_EQ(ahead.run.ErrorLineNumber(), inPlace.run.ErrorLineNumber()) << where;
            EXPECT_EQ(ahead.run.ErrorLine(), inPlace.run.ErrorLine()) << where;
            EXPECT_EQ(ahead.run.SavedPosition(), inPlace.run.SavedPosition()) << where;
        }
    }
}

TEST_P(GeneratedLog, StatisticsAddUp) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", Generate(GetParam(), 12));
    for (ParseMode mode : {ParseMode::Strict, ParseMode::Lenient}) {
        SCOPED_TRACE(test::ModeName(mode));
        ParseHarness h;
        ASSERT_TRUE(h.FullRun(path, mode));
        ASSERT_EQ(h.run.ErrorText(), L"");

        size_t competitions = 0;
        std::vector<CCompetition*> inTree;
        for (const auto& game : h.run.Games().Games())
            for (CCompetition* c : game->competitions.Items()) {
                inTree.push_back(c);
                ++competitions;
            }
        EXPECT_EQ(static_cast<size_t>(h.run.GameCount()), h.GameCount());
        EXPECT_EQ(static_cast<size_t>(h.run.CompetitionCount()), competitions);
        // Every competition is announced once, in log order, and completed at most once.
        EXPECT_EQ(h.delivered.Competitions(LogEvent::CompetitionStarted), inTree);
        const auto completed = h.delivered.Competitions(LogEvent::CompetitionCompleted);
        std::map<CCompetition*, int> times;
        int minutes = 0;
        for (CCompetition* c : completed) {
            ++times[c];
            minutes += c->minutes;
        }
        for (const auto& [c, n] : times) EXPECT_EQ(n, 1);
        EXPECT_EQ(h.run.TotalMinutes(), minutes);
        EXPECT_GT(completed.size(), competitions / 2);
        // Every competition with a biggest fish is among the completed ones.
        for (CCompetition* c : inTree)
            EXPECT_TRUE(!c->biggestFishResult || times[c] == 1) << Narrow(c->lake->name);
        // The registry holds exactly the players that have results.
        std::set<CPlayer*> withResults;
        for (CCompetition* c : inTree)
            for (const auto& r : c->results.Results()) withResults.insert(r->player);
        EXPECT_EQ(withResults.size(), h.run.Players().size());
    }
}

// The game writes the log while the program follows it: a full run over the start of the log,
// then continue runs over what was appended, cut anywhere (in the middle of a line too), read
// the same records as one run over the whole log.
TEST_P(GeneratedLog, ContinueRunsOverAGrowingLogReadWhatOneRunReads) {
    const std::string whole = Generate(GetParam(), 10);
    TempFolder folder;
    ParseHarness once;
    ASSERT_TRUE(once.FullRun(folder.Write("whole.txt", whole), ParseMode::Lenient));
    ASSERT_EQ(once.run.ErrorText(), L"");

    // The full run reads up to the start of the third session.
    size_t cut = 0;
    for (int i = 0; i < 3; ++i) cut = whole.find("---------- NEW GAME STARTS", cut + 1);
    ASSERT_NE(cut, std::string::npos);
    const auto path = folder.Write("playlog.txt", whole.substr(0, cut));
    ParseHarness following;
    ASSERT_TRUE(following.FullRun(path, ParseMode::Lenient));

    std::uint64_t state = GetParam() * 6364136223846793005ull + 1442695040888963407ull;
    size_t at = cut;
    int runs = 0;
    while (at < whole.size()) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const size_t piece = 1 + static_cast<size_t>((state >> 33) % 3000);
        const size_t end = std::min(whole.size(), at + piece);
        folder.Append("playlog.txt", std::string_view(whole).substr(at, end - at));
        at = end;
        ASSERT_TRUE(following.ContinueRun()) << Narrow(following.run.ErrorText());
        ++runs;
    }
    ASSERT_GT(runs, 5);
    EXPECT_EQ(following.run.SavedPosition(), whole.size());
    const auto followed = Digest(following.run, true);
    const auto read = Digest(once.run, true);
    ASSERT_EQ(followed.size(), read.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(followed[i], read[i]) << "record " << i;
    EXPECT_EQ(following.run.TotalMinutes(), once.run.TotalMinutes());
    EXPECT_EQ(following.run.CompetitionCount(), once.run.CompetitionCount());
}

// Among the seeds are logs that a continue run meets cut right under "Isoin kala:" and between the
// two bytes of a line end.
INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedLog, ::testing::Values(1u, 7u, 40u, 41u, 50u, 2024u));

}  // namespace
}  // namespace norvalo
