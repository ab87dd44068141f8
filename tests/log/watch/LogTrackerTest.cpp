// The log tracker: which run each change of the game's log starts. First with a runner the test
// drives (a full run stays busy until the test ends it), so the bookkeeping can be seen step by
// step: a request while a full run is busy is kept and carried out after it, the two events of one
// change start one run, a shorter, rewritten or replaced file is parsed from the start. Then the
// real thing: the poll thread, both message syncs and the parse run on a real file that the test
// writes as the game does, with generated games, checking that every game is parsed exactly once.
#include "log/watch/LogTracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>

#include "LogGenerator.h"
#include "log/parse/LogMessageSync.h"
#include "log/parse/ParseThread.h"
#include "log/watch/WatchSupport.h"
#include "support/LogCapture.h"
#include "support/LogLines.h"
#include "support/ParseHarness.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::AppendInOneWrite;
using test::PumpUntil;
using test::RewriteInPlace;
using test::SetModificationTime;
using test::TempFolder;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// --- with a runner the test drives -----------------------------------------------------------

class DrivenRunner : public ILogRunner {
public:
    explicit DrivenRunner(std::filesystem::path path) : path_(std::move(path)) {}
    void Attach(CLogTracker* tracker) { tracker_ = tracker; }

    bool IsRunning() const override { return running_; }
    bool Start(const std::filesystem::path& path, bool safeParsing) override {
        calls.push_back(std::string("full") + (safeParsing ? ":safe" : ""));
        EXPECT_EQ(path, path_);
        EXPECT_FALSE(running_) << "a full run over a busy one";
        if (!std::filesystem::exists(path_)) {  // as CParseThread: the end is told at once
            saved_ = 0;
            tracker_->OnParseFinished(true, false);
            return false;
        }
        running_ = true;
        sizeAtStart_ = std::filesystem::file_size(path_);
        tracker_->OnParseStarted(false);
        return true;
    }
    bool Continue() override {
        calls.push_back("continue");
        EXPECT_FALSE(running_) << "a continue run over a busy full run";
        saved_ = std::filesystem::file_size(path_);
        return true;
    }
    std::uint64_t SavedPosition() const override { return saved_; }

    // The worker reached the end of the file as it was when the run started; its end reaches the
    // UI thread.
    void EndFullRun(bool failed = false) {
        running_ = false;
        saved_ = failed ? 0 : sizeAtStart_;
        tracker_->OnParseFinished(failed, false);
    }

    std::vector<std::string> calls;

private:
    std::filesystem::path path_;
    CLogTracker* tracker_ = nullptr;
    bool running_ = false;
    std::uint64_t saved_ = 0;
    std::uint64_t sizeAtStart_ = 0;
};

class LogTrackerDrivenTest : public testing::Test {
protected:
    void SetUp() override {
        runner_.Attach(&tracker_);
        watcher_.AddFile(path_);
        watcher_.AddFile(chat_);
        watcher_.AddListener(&tracker_);
    }
    void TearDown() override { watcher_.RemoveListener(&tracker_); }

    // The first full run, ended: the records now stand for the file as it is.
    void Parsed() {
        tracker_.RequestFullRun();
        runner_.EndFullRun();
        runner_.calls.clear();
    }

    test::AppLogCapture log_;
    TempFolder folder_;
    std::filesystem::path path_ = folder_.Write("playlog.txt", "line 1\r\nline 2\r\n");
    std::filesystem::path chat_ = folder_.Write("chatlog.txt", "");
    DrivenRunner runner_{path_};
    CLogTracker tracker_{runner_, path_, true};
    // Checked on this thread: the tracker hears every event at once.
    CFileWatcher watcher_;
};

TEST_F(LogTrackerDrivenTest, GrowthStartsOneContinueRunForTheTwoEventsOfOneCheck) {
    Parsed();
    AppendInOneWrite(path_, "line 3\r\n");
    SetModificationTime(path_, 1614621907, 1);
    watcher_.CheckNow();  // Modified and SizeChanged
    EXPECT_THAT(runner_.calls, ElementsAre("continue"));
    AppendInOneWrite(path_, "line 4\r\n");
    SetModificationTime(path_, 1614621907, 2);  // the same second
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("continue", "continue"));
    EXPECT_EQ(tracker_.ContinueRunsStarted(), 2u);
    EXPECT_EQ(tracker_.FullRunsStarted(), 1u);
}

TEST_F(LogTrackerDrivenTest, SizeChangedAloneStartsAContinueRun) {
    Parsed();
    const auto time = test::ModificationTime(path_);
    AppendInOneWrite(path_, "line 3\r\n");
    SetModificationTime(path_, time.tv_sec, time.tv_nsec);
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("continue"));
}

TEST_F(LogTrackerDrivenTest, ARequestWhileAFullRunIsBusyRunsAfterItOnce) {
    tracker_.RequestFullRun();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe"));
    for (int i = 0; i < 3; ++i) {
        AppendInOneWrite(path_, "more\r\n");
        SetModificationTime(path_, 1614621907, 10 + i);
        watcher_.CheckNow();
    }
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe")) << "nothing over the busy run";
    EXPECT_EQ(tracker_.PendingRun(), CLogTracker::Run::Continue);
    runner_.EndFullRun();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe", "continue")) << "remembered, run once";
    EXPECT_EQ(tracker_.PendingRun(), CLogTracker::Run::None);
}

TEST_F(LogTrackerDrivenTest, AFullRequestWhileBusyWinsOverContinueRequests) {
    tracker_.RequestFullRun();
    AppendInOneWrite(path_, "more\r\n");
    SetModificationTime(path_, 1614621907, 10);
    watcher_.CheckNow();
    std::filesystem::remove(path_);
    watcher_.CheckNow();  // deleted
    folder_.Write("playlog.txt", "new\r\n");
    watcher_.CheckNow();  // created
    EXPECT_EQ(tracker_.PendingRun(), CLogTracker::Run::Full);
    runner_.EndFullRun();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe", "full:safe"));
    runner_.EndFullRun();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe", "full:safe"));
}

TEST_F(LogTrackerDrivenTest, DeletionAndReCreationStartFullRuns) {
    Parsed();
    std::filesystem::remove(path_);
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe")) << "a full run that fails and clears the records";
    folder_.Write("playlog.txt", "again\r\n");
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe", "full:safe"));
}

TEST_F(LogTrackerDrivenTest, AShorterFileIsParsedFromTheStart) {
    Parsed();
    RewriteInPlace(path_, "x\r\n");
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe"));
}

// Rewritten in place with other, longer content: the size alone would say "grown".
TEST_F(LogTrackerDrivenTest, AFileRewrittenWithOtherBytesIsParsedFromTheStart) {
    Parsed();
    RewriteInPlace(path_, "LINE 1\r\nLINE 2\r\nline 3\r\n");
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe"));
}

// Replaced by another file between two checks: no deletion is seen, but it is another file.
TEST_F(LogTrackerDrivenTest, AFileReplacedBetweenTwoChecksIsParsedFromTheStart) {
    Parsed();
    const auto other = folder_.Write("playlog.new", "line 1\r\nline 2\r\nline 3\r\n");
    std::filesystem::rename(other, path_);
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe"));
}

TEST_F(LogTrackerDrivenTest, AfterAFailedFullRunGrowthParsesFromTheStart) {
    tracker_.RequestFullRun();
    runner_.EndFullRun(true);
    runner_.calls.clear();
    AppendInOneWrite(path_, "more\r\n");
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, ElementsAre("full:safe"));
}

TEST_F(LogTrackerDrivenTest, TheChatLogStartsNoRun) {
    Parsed();
    AppendInOneWrite(chat_, "<Pekka> moi\r\n");
    watcher_.CheckNow();
    std::filesystem::remove(chat_);
    watcher_.CheckNow();
    EXPECT_THAT(runner_.calls, IsEmpty());
}

// --- the real thing --------------------------------------------------------------------------

// The records as text: every game and competition with its line, state and results. Two runs
// that read the same lines once each give the same text.
std::string Summary(const CParseThread& run) {
    std::ostringstream out;
    for (const auto& game : run.Games().Games()) {
        out << "game@" << game->position << " status=" << static_cast<int>(game->status) << "\n";
        for (const auto* competition : game->competitions.Items()) {
            out << "  competition@" << competition->position << " status=" << static_cast<int>(competition->status)
                << " minutes=" << competition->minutes << " inResults=" << competition->inResults << "\n";
            for (const auto& result : competition->results.Results()) {
                out << "    " << ToUtf8(result->player->name) << " " << result->weight << "g place "
                    << result->place << " items " << result->items.Items().size() << "\n";
            }
        }
    }
    return out.str();
}

// What a fresh full run makes of the file, and how many competitions it completes.
struct Expected {
    std::string summary;
    size_t completed = 0;
};

Expected ParseFresh(const std::string& bytes) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", bytes);
    test::ParseHarness harness;
    EXPECT_TRUE(harness.FullRun(path, test::ParseMode::Lenient));
    return {Summary(harness.run), harness.delivered.Competitions(test::LogEvent::CompetitionCompleted).size()};
}

// Every competition completed since the records were last cleared.
class CompletionCounter : public ILogListener {
public:
    void OnLogCleared(bool) override { completed.clear(); }
    void OnCompetitionCompleted(CCompetition* competition, bool) override { completed.push_back(competition); }
    bool AllDistinct() const { return std::set<CCompetition*>(completed.begin(), completed.end()).size() == completed.size(); }
    std::vector<CCompetition*> completed;
};

std::string BaseLog(std::uint64_t seed) {
    loggen::LogGenOptions options;
    options.seed = seed;
    options.sessions = 2;
    options.lastSessionOpen = true;
    options.teamPlayMarkers = false;
    return loggen::GenerateLog(options);
}

class LogTrackerTest : public testing::Test {
protected:
    void SetUp() override {
        sync_.AddListener(&tracker_);
        sync_.AddListener(&completions_);
        fileSync_.AddListener(&tracker_);
        watcher_.SetInterval(std::chrono::milliseconds(5));
    }
    void TearDown() override {
        watcher_.Stop();
        run_.Cancel();
        channel_.Pump();
    }

    // Writes the log, starts tracking and the first full run, and waits for it.
    void StartWith(const std::string& bytes) {
        content_ = bytes;
        folder_.Write("playlog.txt", bytes);
        watcher_.AddFile(path_);
        watcher_.Start();
        tracker_.RequestFullRun();
        ExpectParsedAsFresh();
    }

    // Pumps until the records are what a fresh run of the file's content gives, and checks that
    // each of its competitions was completed exactly once since the last clear.
    void ExpectParsedAsFresh(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        const Expected expected = ParseFresh(content_);
        const bool reached = PumpUntil(
            channel_, [&] { return !tracker_.IsFullRunBusy() && Summary(run_) == expected.summary; }, timeout);
        ASSERT_TRUE(reached) << "expected:\n" << expected.summary << "\nparsed:\n" << Summary(run_);
        // A few more polls: nothing further may arrive for the same bytes.
        PumpUntil(channel_, [] { return false; }, std::chrono::milliseconds(30));
        EXPECT_EQ(Summary(run_), expected.summary);
        EXPECT_EQ(completions_.completed.size(), expected.completed);
        EXPECT_TRUE(completions_.AllDistinct());
    }

    void Append(const std::string& bytes) {
        content_ += bytes;
        AppendInOneWrite(path_, bytes);
    }

    test::AppLogCapture log_;
    TempFolder folder_;
    std::filesystem::path path_ = folder_.Path() / "playlog.txt";
    std::string content_;

    CQueuedEventChannel channel_;
    CParseThread run_{channel_};
    CSK2LogMessageSync sync_{run_, channel_};
    CFileWatcher watcher_;
    CFileWatcherMessageSync fileSync_{watcher_, channel_};
    CParseThreadRunner runner_{run_};
    CLogTracker tracker_{runner_, path_, true};
    CompletionCounter completions_;
};

// The game writes a competition's results in pieces, many within one second. Each piece is parsed
// as soon as the poll sees it, not when a later change moves the time to the next second; a piece
// that ends inside a line leaves that line for the next piece.
TEST_F(LogTrackerTest, BurstsWithinOneSecondAreEachParsedAtOnce) {
    StartWith(BaseLog(11));
    const unsigned fullRuns = tracker_.FullRunsStarted();

    std::vector<std::string> pieces;
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const std::string competition = loggen::GenerateNetworkCompetition(300 + seed);
        const size_t cut = competition.size() * 3 / 5;  // inside some line
        pieces.push_back(competition.substr(0, cut));
        pieces.push_back(competition.substr(cut));
    }
    std::vector<Expected> expected;
    std::string growing = content_;
    for (const auto& piece : pieces) expected.push_back(ParseFresh(growing += piece));

    // Start right after a second begins, so the pieces share their second.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::this_thread::sleep_for(std::chrono::seconds(1) - (now % std::chrono::seconds(1)) + std::chrono::milliseconds(5));
    std::set<time_t> seconds;
    std::chrono::nanoseconds slowest{0};
    for (size_t i = 0; i < pieces.size(); ++i) {
        const auto written = std::chrono::steady_clock::now();
        Append(pieces[i]);
        seconds.insert(test::ModificationTime(path_).tv_sec);
        const bool parsed = PumpUntil(channel_, [&] { return Summary(run_) == expected[i].summary; },
                                      std::chrono::milliseconds(400));
        ASSERT_TRUE(parsed) << "piece " << i << " not parsed within 400 ms";
        slowest = std::max(slowest, std::chrono::steady_clock::now() - written);
    }
    RecordProperty("slowest_piece_us", static_cast<int>(slowest.count() / 1000));
    RecordProperty("seconds_spanned", static_cast<int>(seconds.size()));
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.ContinueRunsStarted(), pieces.size()) << "one run for each piece, not one per event";
    EXPECT_EQ(tracker_.FullRunsStarted(), fullRuns);
}

// A file system that keeps whole seconds (or a clock tick that did not move): the time stays
// exactly as it was, only the size tells.
TEST_F(LogTrackerTest, GrowthThatKeepsTheModificationTimeIsParsed) {
    StartWith(BaseLog(12));
    const auto pinned = test::ModificationTime(path_);
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        watcher_.SetEnabled(path_, false);  // so no check sees the time before it is pinned back
        Append(loggen::GenerateNetworkCompetition(400 + seed));
        SetModificationTime(path_, pinned.tv_sec, pinned.tv_nsec);
        watcher_.SetEnabled(path_, true);
        ExpectParsedAsFresh(std::chrono::milliseconds(1000));
        EXPECT_EQ(tracker_.ContinueRunsStarted(), seed);
    }
    EXPECT_EQ(tracker_.FullRunsStarted(), 1u);
}

TEST_F(LogTrackerTest, AShrunkFileIsParsedAgainFromTheStart) {
    std::string base = BaseLog(13);
    const std::string one = loggen::GenerateNetworkCompetition(501);
    const std::string two = loggen::GenerateNetworkCompetition(502);
    StartWith(base + one + two);
    ASSERT_EQ(tracker_.FullRunsStarted(), 1u);

    content_ = base + one;  // the last competition cut away
    RewriteInPlace(path_, content_);
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.FullRunsStarted(), 2u);

    // Rewritten in place with other games that end beyond the old end.
    content_ = BaseLog(14) + two + one + two;
    ASSERT_GT(content_.size(), (base + one).size());
    RewriteInPlace(path_, content_);
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.FullRunsStarted(), 3u);

    // And growing again from there is a continue run.
    const unsigned continues = tracker_.ContinueRunsStarted();
    Append(loggen::GenerateNetworkCompetition(503));
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.ContinueRunsStarted(), continues + 1);
    EXPECT_EQ(tracker_.FullRunsStarted(), 3u);
}

TEST_F(LogTrackerTest, ADeletedAndReCreatedFileIsParsedFromTheStart) {
    StartWith(BaseLog(15) + loggen::GenerateNetworkCompetition(601));
    ASSERT_GT(run_.Games().size(), 0u);

    std::filesystem::remove(path_);
    ASSERT_TRUE(PumpUntil(channel_, [&] { return tracker_.FullRunsStarted() == 2 && !tracker_.IsFullRunBusy(); }));
    EXPECT_EQ(run_.Games().size(), 0u) << "the failed full run cleared the records";
    EXPECT_TRUE(completions_.completed.empty());

    content_ = BaseLog(16) + loggen::GenerateNetworkCompetition(602);
    folder_.Write("playlog.txt", content_);
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.FullRunsStarted(), 3u);

    // Replaced by another file between two polls: no deletion is seen, still a full run.
    watcher_.SetEnabled(path_, false);
    content_ = BaseLog(17) + loggen::GenerateNetworkCompetition(603) + loggen::GenerateNetworkCompetition(604);
    const auto replacement = folder_.Write("playlog.new", content_);
    std::filesystem::rename(replacement, path_);
    watcher_.SetEnabled(path_, true);
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.FullRunsStarted(), 4u);
}

// Growth while a long full run reads the file: the change is kept until the run has finished and
// then read once by a continue run; nothing is read twice.
TEST_F(LogTrackerTest, GrowthDuringAFullRunIsReadAfterIt) {
    loggen::LogGenOptions options;
    options.seed = 21;
    options.targetBytes = 4 << 20;
    options.lastSessionOpen = true;
    options.teamPlayMarkers = false;
    content_ = loggen::GenerateLog(options);
    folder_.Write("playlog.txt", content_);
    watcher_.AddFile(path_);
    watcher_.Start();
    tracker_.RequestFullRun();
    ASSERT_TRUE(tracker_.IsFullRunBusy());
    Append(loggen::GenerateNetworkCompetition(701));
    ExpectParsedAsFresh(std::chrono::milliseconds(20000));
    EXPECT_EQ(tracker_.FullRunsStarted(), 1u);
    EXPECT_LE(tracker_.ContinueRunsStarted(), 1u);
}

// A team play follows the log while the game writes its competitions in pieces, the first piece of
// each ending inside the line after the start line, so that the start marker meets a half line.
// The marker waits for the game's line end; the program's own lines never look like a replaced or
// rewritten log to the tracker (no full run), the game's lines stay whole, and the records are
// those of the game's own lines.
TEST_F(LogTrackerTest, TeamPlayMarkersWrittenBesideAGameMidLineStartNoFullRun) {
    StartWith(BaseLog(22));
    const unsigned fullRuns = tracker_.FullRunsStarted();
    run_.StartTeamPlay(L"Liiga");  // between competitions: the next network game writes the marker
    bool waited = false;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const std::string competition = loggen::GenerateNetworkCompetition(800 + seed);
        const size_t afterStartLine = competition.find("\r\n") + 2;
        const std::vector<size_t> cuts{afterStartLine + 7, competition.size() * 2 / 3, competition.size()};
        size_t from = 0;
        for (size_t cut : cuts) {
            Append(competition.substr(from, cut - from));
            from = cut;
            // The follower leaves a line the game has not ended for later.
            const Expected expected = ParseFresh(content_.substr(0, content_.rfind("\r\n") + 2));
            ASSERT_TRUE(PumpUntil(channel_, [&] { return Summary(run_) == expected.summary; },
                                  std::chrono::milliseconds(2000)))
                << "piece ending at " << cut << " of competition " << seed;
            if (seed == 1 && cut == cuts.front()) waited = run_.IsMarkerWaiting();
        }
    }
    EXPECT_TRUE(waited) << "the start marker met the game in the middle of a line";
    EXPECT_FALSE(run_.IsMarkerWaiting());
    run_.EndTeamPlay(std::nullopt);
    ExpectParsedAsFresh();
    EXPECT_EQ(tracker_.FullRunsStarted(), fullRuns);

    const std::string file = test::ReadFile(path_);
    EXPECT_EQ(test::GameLines(file), test::GameLines(content_));
    const auto markers = test::MarkerLines(file);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_TRUE(markers[0].starts_with("New teamplay started [Liiga]"));
    EXPECT_TRUE(markers[1].starts_with("Teamplay ended [Liiga]"));
}

}  // namespace
}  // namespace norvalo
