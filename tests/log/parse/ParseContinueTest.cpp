// Continue runs: the lenient parser on the calling thread over what the game appended since the
// last run, going on with the session and competition that were open, numbering lines as the
// file does, and leaving a line the game is still writing for the next run.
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

// The game's log as it grows: the builder holds every line written so far, and Flush() appends to
// the file what was added since the last flush.
class GrowingLog {
public:
    explicit GrowingLog(const TempFolder& folder) : folder_(folder), path_(folder.Write("playlog.txt", "")) {}
    PlaylogBuilder& log() { return log_; }
    const std::filesystem::path& Path() const { return path_; }
    void Flush() {
        folder_.Append("playlog.txt", log_.Text().substr(flushed_));
        flushed_ = log_.Text().size();
    }
    void AppendRaw(std::string_view bytes) { folder_.Append("playlog.txt", bytes); }
    std::uintmax_t Size() const { return std::filesystem::file_size(path_); }

private:
    const TempFolder& folder_;
    std::filesystem::path path_;
    PlaylogBuilder log_;
    size_t flushed_ = 0;
};

class Continue : public ::testing::TestWithParam<ParseMode> {
protected:
    TempFolder folder_;
    GrowingLog file_{folder_};
    PlaylogBuilder& log_ = file_.log();
    ParseHarness h_;
};

TEST_P(Continue, NothingNewReadsNothingAndRaisesNothing) {
    log_.SessionStart();
    log_.Network();
    log_.TwoPlayerResults();
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    const auto saved = h_.run.SavedPosition();
    EXPECT_EQ(saved, file_.Size());
    h_.ClearEvents();

    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_THAT(h_.direct.Trace(), IsEmpty());
    EXPECT_THAT(h_.delivered.Trace(), IsEmpty());
    EXPECT_EQ(h_.run.SavedPosition(), saved);
    EXPECT_EQ(h_.GameCount(), 1u);
    EXPECT_EQ(h_.run.ErrorText(), L"");
    EXPECT_EQ(h_.run.ErrorLineNumber(), -1);
    EXPECT_FALSE(h_.run.IsContinuing());
}

// The full run ends while the competition is played; the continue run reads its results and
// completes it. The records name the lines of the whole file.
TEST_P(Continue, CompetitionCompletedAcrossAFullAndAContinueRun) {
    log_.SessionStart();
    log_.Network(60);
    log_.Joined("Matti");
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    CCompetition* c = h_.run.CurrentCompetition();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->status, EndStatus::Aborted);
    h_.ClearEvents();

    const int left = log_.Left("Ville");
    log_.ResultsHeader();
    const int pekka = log_.Result(2, "Pekka", 400, true);
    log_.Result(1, "Matti", 900);
    log_.OwnFish();
    const int perch = log_.Species("ahven", 1, 400, 400);
    log_.BiggestFishHeader();
    log_.BiggestFish("Matti", "hauki", 900);
    log_.SessionEnd(70, 1);
    file_.Flush();

    EXPECT_TRUE(h_.run.Continue());
    // Everything arrived at once, on this thread, before any pumping.
    EXPECT_THAT(h_.direct.Trace(true), ElementsAre("PlayerEntry", "CompetitionCompleted", "GameEnded"));
    EXPECT_THAT(h_.delivered.Trace(true), ElementsAre("PlayerEntry", "CompetitionCompleted", "GameEnded"));
    EXPECT_EQ(h_.channel.Pump(), 0u);

    EXPECT_EQ(c->status, EndStatus::Normal);
    ASSERT_EQ(c->entries.size(), 2u);
    EXPECT_EQ(c->entries.Entries()[1]->position, left);
    EXPECT_THAT(test::ResultNames(*c), ElementsAre(L"Matti", L"Pekka"));
    EXPECT_EQ(c->results.Find(L"pekka")->position, pekka);
    EXPECT_EQ(c->results.Find(L"pekka")->items.Items().at(0)->position, perch);
    EXPECT_EQ(c->biggestFishResult, c->results.Find(L"matti"));
    EXPECT_EQ(h_.Game(0).status, EndStatus::Normal);
    EXPECT_EQ(h_.run.TotalMinutes(), 60);
    EXPECT_EQ(h_.run.SavedPosition(), file_.Size());
    EXPECT_EQ(h_.run.CurrentCompetition(), nullptr);
}

// Two continue runs one after the other keep counting where the previous one stopped.
TEST_P(Continue, LineNumbersGoOnAcrossContinueRuns) {
    log_.SessionStart();
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    for (int round = 0; round < 3; ++round) {
        log_.Blank();
        log_.Network(30);
        const int joined = log_.Joined("Matti");
        log_.Aborted(1);
        file_.Flush();
        ASSERT_TRUE(h_.ContinueRun());
        const CCompetition& c = h_.Competition(0, static_cast<size_t>(round));
        ASSERT_EQ(c.entries.size(), 1u);
        EXPECT_EQ(c.entries.Entries()[0]->position, joined);
    }
}

// The game writes a line in pieces: a continue run leaves a last line that has no line end yet,
// and the next run reads it whole. Otherwise the results header would be read early and the line
// end that follows it would count as a line of its own.
TEST_P(Continue, LastLineWithoutLineEndIsLeftForTheNextRun) {
    log_.SessionStart();
    log_.Network(60);
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    CCompetition* c = h_.run.CurrentCompetition();
    ASSERT_NE(c, nullptr);
    const auto before = file_.Size();

    file_.AppendRaw("Competition finished. Res");
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_EQ(h_.run.SavedPosition(), before);
    file_.AppendRaw("ults:");
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_EQ(h_.run.SavedPosition(), before);
    EXPECT_EQ(c->status, EndStatus::Aborted);

    // The game ends the line and writes the next one.
    log_.ResultsHeader();
    file_.AppendRaw("\r\n");
    const int pekka = log_.Result(1, "Pekka", 900, true);
    file_.AppendRaw("1. Pekka 900 g\r\n");
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_EQ(c->status, EndStatus::Normal);
    ASSERT_EQ(c->results.size(), 1u);
    EXPECT_EQ(c->results.Results()[0]->position, pekka);
    EXPECT_EQ(h_.run.SavedPosition(), file_.Size());
}

// "Isoin kala:" is the last line the game has written so far: the line that names the biggest fish
// is on its way, so the competition stays open and the next run reads the header again.
TEST_P(Continue, BiggestFishHeaderWithoutItsLineYetWaitsForIt) {
    log_.SessionStart();
    log_.Network(60);
    log_.ResultsHeader();
    log_.Result(2, "Pekka", 400, true);
    log_.Result(1, "Matti", 900);
    log_.OwnFish();
    log_.Species("ahven", 1, 400, 400);
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    CCompetition* c = h_.run.CurrentCompetition();
    ASSERT_NE(c, nullptr);
    h_.ClearEvents();

    const auto header = file_.Size();
    log_.BiggestFishHeader();
    file_.Flush();
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_THAT(h_.direct.Trace(), IsEmpty());
    EXPECT_EQ(h_.run.CurrentCompetition(), c);
    EXPECT_EQ(h_.run.SavedPosition(), header);

    log_.BiggestFish("Matti", "hauki", 900);
    const int after = log_.Joined("Ville");  // no competition left to join
    log_.Single(20);
    const int aborted = log_.Aborted(1);
    file_.Flush();
    AppLogCapture appLog;
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_EQ(c->biggestFishResult, c->results.Find(L"matti"));
    EXPECT_THAT(test::ResultNames(*c), ElementsAre(L"Matti", L"Pekka"));
    EXPECT_THAT(h_.direct.Trace(), ElementsAre("CompetitionCompleted", "CompetitionStarted", "CompetitionEnded"));
    EXPECT_EQ(c->entries.size(), 0u);
    EXPECT_EQ(h_.run.TotalMinutes(), 60);
    EXPECT_THAT(appLog.ParserLines(), IsEmpty());
    // The lines are numbered as in the file: the header was counted once.
    EXPECT_EQ(aborted, after + 2);
    log_.Result(1, "Pekka", 10);
    const int stray = log_.LineCount();
    file_.Flush();
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_THAT(appLog.ParserLines(), ElementsAre(testing::HasSubstr(L"[line " + std::to_wstring(stray) + L"]")));
}

// The strict parser at the end of the log right under "Isoin kala:" waits for the biggest fish
// too; the continue run starts at that header and reads the two together.
TEST(ContinueAfterStrict, BiggestFishWrittenAfterTheFullRunEnded) {
    TempFolder folder;
    GrowingLog file(folder);
    PlaylogBuilder& log = file.log();
    log.SessionStart();
    log.Network(60);
    log.ResultsHeader();
    log.Result(1, "Pekka", 900, true);
    log.Result(2, "Matti", 400);
    log.OwnFish();
    log.Species("ahven", 1, 500, 500);
    const auto beforeHeader = log.Text().size();
    log.BiggestFishHeader();
    file.Flush();
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(file.Path(), ParseMode::Strict));
    CCompetition* c = h.run.CurrentCompetition();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(h.run.SavedPosition(), beforeHeader);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), IsEmpty());

    log.BiggestFish("Matti", "hauki", 400);
    const int joined = log.Joined("Ville");
    file.Flush();
    EXPECT_TRUE(h.ContinueRun());
    EXPECT_EQ(c->biggestFishResult, c->results.Find(L"matti"));
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(c));
    EXPECT_EQ(h.run.SavedPosition(), file.Size());
    // Numbering went on from the header: a later stray line is reported with its own number.
    AppLogCapture appLog;
    log.Result(1, "Pekka", 10);
    file.Flush();
    EXPECT_TRUE(h.ContinueRun());
    EXPECT_THAT(appLog.ParserLines(), ElementsAre(testing::HasSubstr(L"[line " + std::to_wstring(joined + 1) + L"]")));
}

// The game's line end is CR LF; a run that sees only its CR leaves the line for the next run, or
// the LF would later count as a line of its own.
TEST_P(Continue, LineEndSplitBetweenItsTwoBytes) {
    log_.SessionStart();
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    const auto before = file_.Size();
    log_.Network(60);
    const int joined = log_.Joined("Matti");
    const std::string start = log_.Text().substr(before, log_.Text().find("<--") - before - 2);

    file_.AppendRaw(start + "\r");
    EXPECT_TRUE(h_.ContinueRun());
    EXPECT_EQ(h_.run.SavedPosition(), before);
    file_.AppendRaw("\n");
    EXPECT_TRUE(h_.ContinueRun());
    ASSERT_EQ(h_.Game(0).competitions.size(), 1u);
    file_.AppendRaw(log_.Text().substr(log_.Text().find("<--")));
    EXPECT_TRUE(h_.ContinueRun());
    ASSERT_EQ(h_.Competition(0, 0).entries.size(), 1u);
    EXPECT_EQ(h_.Competition(0, 0).entries.Entries()[0]->position, joined);
    EXPECT_EQ(h_.run.SavedPosition(), file_.Size());
}

// A full run reads the log as it is, a last line without its line end included.
TEST_P(Continue, FullRunReadsALastLineWithoutLineEnd) {
    log_.SessionStart();
    log_.Network(60);
    log_.Aborted(5);
    file_.Flush();
    file_.AppendRaw("GAME EXIT. Play time: 5 min. Total competitions: 1 [01.03.2011 18:10]");
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    EXPECT_EQ(h_.Game(0).status, EndStatus::Normal);
    EXPECT_EQ(h_.run.SavedPosition(), file_.Size());
}

// The file can no longer be opened: the continue run fails without touching the records.
TEST_P(Continue, LogThatCannotBeOpenedKeepsTheRecords) {
    log_.SessionStart();
    log_.Network();
    log_.TwoPlayerResults();
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    h_.ClearEvents();
    std::filesystem::remove(file_.Path());

    EXPECT_FALSE(h_.ContinueRun());
    EXPECT_FALSE(h_.run.ErrorText().empty());
    EXPECT_EQ(h_.run.ErrorLine(), L"");
    EXPECT_THAT(h_.direct.Trace(), IsEmpty());
    EXPECT_EQ(h_.GameCount(), 1u);
    EXPECT_FALSE(h_.run.IsContinuing());
}

// A fatal error in a continue run ends it as a full run ends: the records are discarded, and the
// next continue run starts over from the top of the log.
TEST_P(Continue, FatalErrorDiscardsEverythingAndTheNextRunStartsOver) {
    log_.SessionStart();
    log_.Network();
    log_.TwoPlayerResults();
    file_.Flush();
    ASSERT_TRUE(h_.FullRun(file_.Path(), GetParam()));
    h_.ClearEvents();
    const int bad = log_.SessionStart("01.03.2011 18:00:00");
    file_.Flush();

    EXPECT_FALSE(h_.ContinueRun());
    EXPECT_EQ(h_.run.ErrorText(), L"Virheellinen aika");
    EXPECT_EQ(h_.run.ErrorLineNumber(), bad);
    EXPECT_EQ(h_.run.ErrorLine(), log_.LineText(bad));
    EXPECT_THAT(h_.direct.Trace(true), ElementsAre("LogCleared", "ParseFinished:failed"));
    EXPECT_EQ(h_.GameCount(), 0u);
    EXPECT_EQ(h_.run.SavedPosition(), 0u);

    h_.ClearEvents();
    EXPECT_FALSE(h_.ContinueRun());
    EXPECT_EQ(h_.run.ErrorLineNumber(), bad);
    EXPECT_THAT(h_.direct.Trace(), ElementsAre("GameStarted", "CompetitionStarted", "CompetitionCompleted",
                                               "LogCleared", "ParseFinished:failed"));
}

INSTANTIATE_TEST_SUITE_P(AfterBothModes, Continue, ::testing::Values(ParseMode::Strict, ParseMode::Lenient),
                         [](const auto& info) { return std::string(test::ModeName(info.param)); });

// The strict run stopped inside a player's species lines; the continue run goes on with that
// player leniently.
TEST(ContinueAfterStrict, GoesOnInsideTheSpeciesLines) {
    TempFolder folder;
    GrowingLog file(folder);
    PlaylogBuilder& log = file.log();
    log.SessionStart();
    log.Network(60);
    log.ResultsHeader();
    log.Result(1, "Pekka", 900, true);
    log.Result(2, "Matti", 400);
    log.OwnFish();
    log.Species("ahven", 1, 500, 500);
    file.Flush();
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(file.Path(), ParseMode::Strict));
    EXPECT_EQ(h.run.ParserState(), 8);

    log.Species("kiiski", 2, 400, 300);
    log.Header("Matti");
    log.Species("made", 1, 400, 400);
    log.BiggestFishHeader();
    log.BiggestFish("Pekka", "ahven", 500);
    file.Flush();
    AppLogCapture appLog;
    EXPECT_TRUE(h.ContinueRun());
    const CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.results.Find(L"pekka")->items.size(), 2u);
    EXPECT_EQ(c.results.Find(L"matti")->items.size(), 1u);
    EXPECT_EQ(c.biggestFishResult, c.results.Find(L"pekka"));
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(&c));
    EXPECT_THAT(appLog.ParserLines(), IsEmpty());
}

// After a failed strict run the records are gone and the saved position is the top of the log: a
// continue run then reads the whole log leniently, skipping what the strict parser refused.
TEST(ContinueAfterStrict, FailedStrictRunIsFollowedByALenientReadOfTheWholeLog) {
    TempFolder folder;
    GrowingLog file(folder);
    PlaylogBuilder& log = file.log();
    log.SessionStart();
    const int stray = log.Result(1, "Pekka", 10);
    log.Network(60);
    log.TwoPlayerResults();
    file.Flush();
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(file.Path(), ParseMode::Strict));
    ASSERT_EQ(h.run.ErrorLineNumber(), stray);
    ASSERT_EQ(h.GameCount(), 0u);

    log.Joined("Matti");  // after the completed competition: nobody to join
    file.Flush();
    EXPECT_TRUE(h.ContinueRun());
    ASSERT_EQ(h.GameCount(), 1u);
    const CCompetition& c = h.Competition(0, 0);
    EXPECT_EQ(c.results.size(), 2u);
    EXPECT_EQ(c.position, 0);
    EXPECT_EQ(h.run.ErrorText(), L"");
    EXPECT_EQ(h.run.ErrorLineNumber(), -1);
    EXPECT_EQ(h.run.SavedPosition(), file.Size());
    EXPECT_EQ(c.entries.size(), 0u);
}

}  // namespace
}  // namespace norvalo
