// The parse run as the windows see it: starting, finishing, failing and cancelling a full run,
// the order and origin of its events, their delivery through the message sync, the statistics
// and the sorting of the registries at the end of a run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "log/parse/RunToEnd.h"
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
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// One session with a network competition played to the end, with a join line.
std::string OneFinishedNetworkGame() {
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(60);
    log.Joined("Matti");
    log.TwoPlayerResults();
    log.SessionEnd();
    return log.Text();
}

class ParseRunModes : public ::testing::TestWithParam<ParseMode> {};

// The lenient parser raises no "ended" event for a competition that reaches its results list: only
// the strict parser does, at "Competition finished. Results:".
TEST_P(ParseRunModes, FullRunRaisesItsEventsInLogOrderOnTheWorker) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", OneFinishedNetworkGame());
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(path, GetParam()));

    std::vector<std::string> expected = {"LogCleared", "ParseStarted", "GameStarted@worker",
                                         "CompetitionStarted@worker", "PlayerEntry@worker"};
    if (GetParam() == ParseMode::Strict) expected.push_back("CompetitionEnded@worker");
    expected.insert(expected.end(), {"CompetitionCompleted@worker", "GameEnded@worker", "ParseFinished:ok@worker"});
    EXPECT_THAT(h.direct.Trace(true), ElementsAreArray(expected));

    // Behind the sync every event arrives on this thread with fromWorker false, in the same order.
    std::vector<std::string> plain;
    for (auto name : expected) plain.push_back(name.substr(0, name.find('@')));
    EXPECT_THAT(h.delivered.Trace(true), ElementsAreArray(plain));
    for (const LogEvent& e : h.delivered.Events()) EXPECT_EQ(e.thread, std::this_thread::get_id());

    // The events name the records that the run keeps.
    ASSERT_EQ(h.GameCount(), 1u);
    CCompetition* competition = &h.Competition(0, 0);
    EXPECT_THAT(h.delivered.Competitions(LogEvent::CompetitionCompleted), ElementsAre(competition));
    ASSERT_EQ(competition->entries.size(), 1u);
    const auto entries = h.delivered.Events();
    const auto entryEvent = std::find_if(entries.begin(), entries.end(),
                                         [](const LogEvent& e) { return e.kind == LogEvent::PlayerEntry; });
    EXPECT_EQ(entryEvent->entry, competition->entries.Entries()[0]);
    EXPECT_EQ(entryEvent->competition, competition);
}

TEST_P(ParseRunModes, WorkerEventsWaitInTheChannelUntilItIsPumped) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", OneFinishedNetworkGame());
    ParseHarness h;
    ASSERT_TRUE(h.run.Start(path, test::IsSafe(GetParam())));
    h.run.WaitForWorker();
    // The start of a run is told at once, in the caller's thread.
    EXPECT_THAT(h.delivered.Trace(true), ElementsAre("LogCleared", "ParseStarted"));
    h.channel.Pump();
    EXPECT_EQ(h.delivered.Trace().back(), "ParseFinished:ok");
    EXPECT_FALSE(h.run.IsRunning());
}

TEST_P(ParseRunModes, SuccessfulRunOverALogWithoutSessions) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "Medium cup is open!\r\n\r\n");
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(path, GetParam()));
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "ParseFinished:ok"));
    EXPECT_EQ(h.GameCount(), 0u);
    EXPECT_EQ(h.run.ErrorText(), L"");
    EXPECT_EQ(h.run.ErrorLine(), L"");
    EXPECT_EQ(h.run.ErrorLineNumber(), -1);
    EXPECT_EQ(h.run.SavedPosition(), 23u);
    EXPECT_EQ(h.run.LogPath(), path);
}

TEST_P(ParseRunModes, MissingFileFailsAtOnceAndSynchronously) {
    TempFolder folder;
    ParseHarness h;
    EXPECT_FALSE(h.run.Start(folder.Path() / "playlog.txt", test::IsSafe(GetParam())));
    // Nothing is left in the channel: both events came at once, on this thread.
    EXPECT_EQ(h.channel.Pump(), 0u);
    const auto trace = h.direct.Trace(true);
    ASSERT_GE(trace.size(), 2u);
    EXPECT_THAT(std::vector(trace.end() - 2, trace.end()), ElementsAre("LogCleared", "ParseFinished:failed"));
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "ParseStarted"), 0);
    EXPECT_EQ(h.delivered.Trace(true), h.direct.Trace(true));
    EXPECT_FALSE(h.run.IsRunning());
    EXPECT_FALSE(h.run.ErrorText().empty());
    EXPECT_EQ(h.run.ErrorLine(), L"");
    EXPECT_EQ(h.run.ErrorLineNumber(), 0);
}

TEST_P(ParseRunModes, FatalErrorDiscardsTheRecordsAndDropsTheirPostedEvents) {
    TempFolder folder;
    PlaylogBuilder log;
    log.SessionStart();
    log.Single();
    log.TwoPlayerResults();
    log.SessionStart("02.03.2011 25:00");  // no such hour
    const auto path = folder.Write("playlog.txt", log.Text());
    ParseHarness h;
    h.run.Start(path, test::IsSafe(GetParam()));
    h.run.WaitForWorker();
    // The worker raised the records' events before it failed...
    EXPECT_THAT(h.direct.Trace(true),
                testing::Contains("CompetitionCompleted@worker"));
    h.channel.Pump();
    // ...but the windows only hear that the log was cleared and that the run failed: the records
    // those events named were discarded in between.
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "LogCleared", "ParseFinished:failed"));
    EXPECT_EQ(h.GameCount(), 0u);
    EXPECT_EQ(h.run.CompetitionCount(), 0);
    EXPECT_EQ(h.run.GameCount(), 0);
    EXPECT_EQ(h.run.TotalMinutes(), 0);
    EXPECT_EQ(h.run.Players().size(), 0u);
    EXPECT_EQ(h.run.SavedPosition(), 0u);
    EXPECT_EQ(h.run.ErrorText(), L"Virheellinen aika");
    EXPECT_EQ(h.run.ErrorLineNumber(), log.LineCount());
}

TEST_P(ParseRunModes, RunToEndReportsSuccessAndFailure) {
    TempFolder folder;
    CQueuedEventChannel channel;
    CParseThread run(channel);
    EXPECT_TRUE(RunToEnd(run, channel, folder.Write("good.txt", OneFinishedNetworkGame()), test::IsSafe(GetParam())));
    EXPECT_EQ(run.Games().size(), 1u);
    EXPECT_FALSE(RunToEnd(run, channel, folder.Write("bad.txt", "---------- NEW GAME STARTS (v1.0) [01.03.2011 "
                                                                "10:00:00] ----------\r\n"),
                          test::IsSafe(GetParam())));
    EXPECT_EQ(run.Games().size(), 0u);
    EXPECT_FALSE(RunToEnd(run, channel, folder.Path() / "missing.txt", test::IsSafe(GetParam())));
}

// Holds the worker inside its first OnGameStarted until the test lets it go, so that a cancel
// reaches a run that is certainly still reading.
class HoldWorkerAtFirstGame : public ILogListener {
public:
    void OnGameStarted(CGame*, bool fromWorker) override {
        if (!fromWorker || held_) return;
        held_ = true;
        entered.set_value();
        release.get_future().wait();
    }
    std::promise<void> entered;
    std::promise<void> release;

private:
    bool held_ = false;
};

TEST_P(ParseRunModes, CancelledRunLeavesNoRecordsAndSaysSo) {
    TempFolder folder;
    PlaylogBuilder log;
    const int first = log.SessionStart();
    log.Single();
    log.TwoPlayerResults();
    log.SessionEnd();
    const auto path = folder.Write("playlog.txt", log.Text());
    AppLogCapture appLog;
    ParseHarness h;
    HoldWorkerAtFirstGame hold;
    h.run.AddListener(&hold);

    ASSERT_TRUE(h.run.Start(path, test::IsSafe(GetParam())));
    hold.entered.get_future().wait();
    std::thread canceller([&] { h.run.Cancel(); });
    while (h.run.IsRunning()) std::this_thread::yield();  // the stop flag is down; the worker is still held
    hold.release.set_value();
    canceller.join();
    h.run.RemoveListener(&hold);
    h.channel.Pump();

    EXPECT_THAT(h.direct.Trace(true), ElementsAre("LogCleared", "ParseStarted", "GameStarted@worker",
                                                  "LogCleared@worker", "ParseFinished:failed@worker"));
    EXPECT_THAT(h.delivered.Trace(true), ElementsAre("LogCleared", "ParseStarted", "LogCleared", "ParseFinished:failed"));
    EXPECT_EQ(h.GameCount(), 0u);
    EXPECT_EQ(h.run.GameCount(), 0);
    EXPECT_FALSE(h.run.IsRunning());
    EXPECT_EQ(h.run.ErrorText(), L"Login parsinta peruutettu");
    EXPECT_EQ(h.run.ErrorLine(), L"");
    EXPECT_EQ(h.run.ErrorLineNumber(), first);
    EXPECT_THAT(appLog.ParserLines(), ElementsAre(L"SK2 LOG [line 1] - Log parsing cancelled"));
}

// A window that keeps the session it was told about, and looks at it once more when it hears that
// the log was cleared (it must let go of it then, not before).
class WindowKeepingAGame : public ILogListener {
public:
    void OnGameStarted(CGame* game, bool) override {
        kept = game;
        versionWhenTold = game->version;
    }
    void OnLogCleared(bool) override {
        if (!kept) return;
        versionWhenCleared = kept->version;
        competitionsWhenCleared = kept->competitions.size();
        kept = nullptr;
    }
    CGame* kept = nullptr;
    std::wstring versionWhenTold;
    std::wstring versionWhenCleared;
    size_t competitionsWhenCleared = 99;
};

// The worker discards the records of a failed run while a window may still hold some of them;
// they are freed on the window's thread after the window has heard that the log was cleared.
TEST_P(ParseRunModes, RecordsDiscardedOnTheWorkerOutliveTheNewsOfIt) {
    TempFolder folder;
    PlaylogBuilder log;
    log.SessionStart("01.03.2011 18:00", "2.5 pro");
    log.Single();
    log.TwoPlayerResults();
    log.SessionEnd(60, 1, "01.03.2011 19:61");
    ParseHarness h;
    WindowKeepingAGame window;
    h.sync.AddListener(&window);
    HoldWorkerAtFirstGame hold;
    h.run.AddListener(&hold);

    ASSERT_TRUE(h.run.Start(folder.Write("playlog.txt", log.Text()), test::IsSafe(GetParam())));
    hold.entered.get_future().wait();
    h.channel.Pump();  // the window hears of the session while the worker still reads
    ASSERT_NE(window.kept, nullptr);
    hold.release.set_value();
    h.run.WaitForWorker();
    h.run.RemoveListener(&hold);
    ASSERT_EQ(h.run.ErrorText(), L"Virheellinen aika");
    h.channel.Pump();

    EXPECT_EQ(window.kept, nullptr);
    EXPECT_EQ(window.versionWhenTold, L"2.5 pro");
    EXPECT_EQ(window.versionWhenCleared, L"2.5 pro");
    EXPECT_EQ(window.competitionsWhenCleared, 1u);
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "GameStarted", "LogCleared",
                                                 "ParseFinished:failed"));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ParseRunModes, ::testing::Values(ParseMode::Strict, ParseMode::Lenient),
                         [](const auto& info) { return std::string(test::ModeName(info.param)); });

TEST(ParseRun, CancelWithoutARunningWorkerKeepsTheRecords) {
    TempFolder folder;
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", OneFinishedNetworkGame()), ParseMode::Strict));
    h.ClearEvents();
    h.run.Cancel();
    h.channel.Pump();
    EXPECT_THAT(h.direct.Trace(), IsEmpty());
    EXPECT_EQ(h.GameCount(), 1u);
    EXPECT_EQ(h.run.ErrorText(), L"");
}

TEST(ParseRun, ResetDeletesTheRecordsButKeepsTheCatalogs) {
    TempFolder folder;
    ParseHarness h;
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", OneFinishedNetworkGame()), ParseMode::Strict));
    ASSERT_NE(h.run.SavedPosition(), 0u);
    h.ClearEvents();
    const auto generation = h.run.Generation();

    h.run.Reset();
    EXPECT_THAT(h.direct.Trace(true), ElementsAre("LogCleared"));
    EXPECT_THAT(h.delivered.Trace(true), ElementsAre("LogCleared"));
    EXPECT_GT(h.run.Generation(), generation);
    EXPECT_EQ(h.GameCount(), 0u);
    EXPECT_EQ(h.run.Players().size(), 0u);
    EXPECT_EQ(h.run.Countries().size(), 0u);
    EXPECT_EQ(h.run.CompetitionCount(), 0);
    EXPECT_EQ(h.run.GameCount(), 0);
    EXPECT_EQ(h.run.TotalMinutes(), 0);
    EXPECT_EQ(h.run.SavedPosition(), 0u);
    EXPECT_EQ(h.run.LastCompetition(), nullptr);
    EXPECT_EQ(h.run.CurrentCompetition(), nullptr);
    // Lakes and species learned from the log stay.
    EXPECT_NE(h.run.Lakes().Find(L"Iso lampi"), nullptr);
    EXPECT_NE(h.run.Fishes().Find(L"ahven"), nullptr);
}

// Records live until the next reset; an event that waited in the channel across a reset names
// records that are gone, and the sync drops it without touching them.
TEST(ParseRun, EventPostedBeforeAResetIsDropped) {
    TempFolder folder;
    ParseHarness h;
    ASSERT_TRUE(h.run.Start(folder.Write("playlog.txt", OneFinishedNetworkGame()), false));
    h.run.WaitForWorker();
    h.run.Reset();
    h.channel.Pump();
    EXPECT_THAT(h.delivered.Trace(), ElementsAre("LogCleared", "ParseStarted", "LogCleared", "ParseFinished:ok"));
}

TEST(ParseRun, ANewRunDropsTheEventsOfTheOldOneThatWereNotDeliveredYet) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", OneFinishedNetworkGame());
    ParseHarness h;
    ASSERT_TRUE(h.run.Start(path, false));
    h.run.WaitForWorker();
    ASSERT_TRUE(h.run.Start(path, true));
    h.run.WaitForWorker();
    h.channel.Pump();
    const auto trace = h.delivered.Trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "GameStarted"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "CompetitionCompleted"), 1);
    // The one game delivered is the one that exists now.
    for (const LogEvent& e : h.delivered.Events())
        if (e.kind == LogEvent::GameStarted) {
            EXPECT_EQ(e.game, &h.Game(0));
        }
}

TEST(ParseRun, SyncThatIsGoneDeliversNothing) {
    TempFolder folder;
    ParseHarness h;
    test::RecordingLogListener late;
    {
        CSK2LogMessageSync second(h.run, h.channel);
        second.AddListener(&late);
        ASSERT_TRUE(h.run.Start(folder.Write("playlog.txt", OneFinishedNetworkGame()), false));
        h.run.WaitForWorker();
    }
    h.channel.Pump();
    EXPECT_THAT(late.Trace(), ElementsAre("LogCleared", "ParseStarted"));
    EXPECT_EQ(h.delivered.Trace().back(), "ParseFinished:ok");
}

TEST(ParseRun, ListenerAddedTwiceHearsEachEventOnce) {
    TempFolder folder;
    ParseHarness h;
    test::RecordingLogListener twice;
    h.run.AddListener(&twice);
    h.run.AddListener(&twice);
    test::RecordingLogListener twiceBehindSync;
    h.sync.AddListener(&twiceBehindSync);
    h.sync.AddListener(&twiceBehindSync);
    ASSERT_TRUE(h.FullRun(folder.Write("playlog.txt", "Hard cup is open!\r\n"), ParseMode::Strict));
    EXPECT_THAT(twice.Trace(), ElementsAre("LogCleared", "ParseStarted", "ParseFinished:ok"));
    EXPECT_THAT(twiceBehindSync.Trace(), ElementsAre("LogCleared", "ParseStarted", "ParseFinished:ok"));
    h.run.RemoveListener(&twice);
    h.ClearEvents();
    h.run.Reset();
    EXPECT_THAT(twice.Trace(), ElementsAre("LogCleared", "ParseStarted", "ParseFinished:ok"));
    EXPECT_THAT(h.direct.Trace(), ElementsAre("LogCleared"));
}

TEST(ParseRun, StatisticsCountSessionsCompetitionsAndCompletedMinutes) {
    TempFolder folder;
    PlaylogBuilder log;
    log.SessionStart();
    log.Single(30);
    log.TwoPlayerResults();  // completed: 30 minutes
    log.Single(45);
    log.Aborted(7);  // not completed
    log.SessionEnd();
    log.SessionStart("02.03.2011 10:00");
    log.Network(90);
    log.TwoPlayerResults();  // completed: 90 minutes
    log.SessionEnd(100, 1, "02.03.2011 12:00");
    const auto path = folder.Write("playlog.txt", log.Text());
    for (ParseMode mode : {ParseMode::Strict, ParseMode::Lenient}) {
        SCOPED_TRACE(test::ModeName(mode));
        ParseHarness h;
        ASSERT_TRUE(h.FullRun(path, mode));
        EXPECT_EQ(h.run.GameCount(), 2);
        EXPECT_EQ(h.run.CompetitionCount(), 3);
        EXPECT_EQ(h.run.TotalMinutes(), 120);
        EXPECT_EQ(h.run.LastCompetition(), &h.Competition(1, 0));
    }
}

// At the end of a run the players are in key order and the countries in descending name order.
TEST(ParseRun, SuccessfulRunSortsPlayersAndCountries) {
    TempFolder folder;
    PlaylogBuilder log;
    log.SessionStart();
    log.Network();
    log.ResultsHeader();
    log.Result(1, "Zed [SE]", 900);
    log.Result(2, "anna [FI]", 800);
    log.Result(3, "Bertta", 700, true);
    log.Result(4, "Oskari [DE]", 600);
    log.OwnFish();
    log.Species("hauki", 1, 700, 700);
    log.BiggestFishHeader();
    log.BiggestFish("Zed", "hauki", 900);
    log.SessionEnd();
    const auto path = folder.Write("playlog.txt", log.Text());
    for (ParseMode mode : {ParseMode::Strict, ParseMode::Lenient}) {
        SCOPED_TRACE(test::ModeName(mode));
        ParseHarness h;
        ASSERT_TRUE(h.FullRun(path, mode));
        std::vector<std::wstring> players;
        for (CPlayer* p : h.run.Players().Players()) players.push_back(p->key);
        EXPECT_THAT(players, ElementsAre(L"anna", L"bertta", L"oskari", L"zed"));
        std::vector<std::wstring> countries;
        for (CCountry* c : h.run.Countries().Countries()) countries.push_back(c->name);
        EXPECT_THAT(countries, ElementsAre(L"SE", L"FI", L"DE", L""));
    }
}

}  // namespace
}  // namespace norvalo
