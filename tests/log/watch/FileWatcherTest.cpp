// The file watcher on real files: which event each change raises (modification times at full
// resolution, sizes on their own), deletion and re-creation reported once each, disabled entries,
// one entry per path in any letter case, the poll thread with its log lines, and the message sync
// that brings events to the pumping thread without ever handing out a removed entry.
#include "log/watch/FileWatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/WatchSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::AppendInOneWrite;
using test::PumpUntil;
using test::RecordingFileListener;
using test::SetModificationTime;
using test::TempFolder;
using test::WaitUntil;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A fixed time well in the past: 2021-03-01 18:05:07.
constexpr std::int64_t kSecond = 1614621907;

class FileWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = folder_.Write("playlog.txt", "first line\r\n");
        SetModificationTime(path_, kSecond, 100);
        watcher_.AddListener(&events_);
    }
    void TearDown() override {
        watcher_.Stop();
        watcher_.RemoveListener(&events_);
    }

    test::AppLogCapture log_;
    TempFolder folder_;
    std::filesystem::path path_;
    CFileWatcher watcher_;
    RecordingFileListener events_;
};

TEST_F(FileWatcherTest, NothingChangedRaisesNothing) {
    watcher_.AddFile(path_);
    watcher_.CheckNow();
    watcher_.CheckNow();
    EXPECT_THAT(events_.Names(), IsEmpty());
}

// The fault of whole seconds: a change within the same second is a change.
TEST_F(FileWatcherTest, ModificationWithinTheSameSecondIsReported) {
    watcher_.AddFile(path_);
    SetModificationTime(path_, kSecond, 900'000'000);  // same second, later in it; same size
    watcher_.CheckNow();
    ASSERT_THAT(events_.Names(), ElementsAre("Modified"));
    const FileInfo file = events_.Events()[0].file;
    EXPECT_EQ(file.findData.modifiedSeconds, kSecond);
    EXPECT_EQ(file.findData.modifiedNanoseconds, 900'000'000);
    EXPECT_EQ(file.previous.modifiedNanoseconds, 100);
    EXPECT_EQ(file.path, path_);
    EXPECT_EQ(file.key, CFileWatcher::KeyOf(path_));
}

// A growth that leaves the time exactly as it was (a file system with coarse times) still counts.
TEST_F(FileWatcherTest, GrowthWithTheSameTimeRaisesSizeChangedAlone) {
    watcher_.AddFile(path_);
    AppendInOneWrite(path_, "second line\r\n");
    SetModificationTime(path_, kSecond, 100);
    watcher_.CheckNow();
    ASSERT_THAT(events_.Names(), ElementsAre("SizeChanged"));
    EXPECT_EQ(events_.Events()[0].file.findData.size, 25u);
    EXPECT_EQ(events_.Events()[0].file.previous.size, 12u);
}

// One change of both: two events from one check, sharing its number; the next change has another.
TEST_F(FileWatcherTest, GrowthRaisesModifiedThenSizeChangedFromOneCheck) {
    watcher_.AddFile(path_);
    AppendInOneWrite(path_, "second line\r\n");
    SetModificationTime(path_, kSecond, 200);
    watcher_.CheckNow();
    AppendInOneWrite(path_, "third line\r\n");
    SetModificationTime(path_, kSecond, 300);
    watcher_.CheckNow();
    const auto events = events_.Events();
    ASSERT_THAT(events_.Names(), ElementsAre("Modified", "SizeChanged", "Modified", "SizeChanged"));
    EXPECT_EQ(events[0].file.checkNumber, events[1].file.checkNumber);
    EXPECT_EQ(events[2].file.checkNumber, events[3].file.checkNumber);
    EXPECT_NE(events[0].file.checkNumber, events[2].file.checkNumber);
}

TEST_F(FileWatcherTest, DeletionAndReCreationAreReportedOnceEach) {
    watcher_.AddFile(path_);
    std::filesystem::remove(path_);
    watcher_.CheckNow();
    watcher_.CheckNow();
    ASSERT_THAT(events_.Names(), ElementsAre("Deleted"));
    EXPECT_FALSE(events_.Events()[0].file.exists);
    EXPECT_EQ(events_.Events()[0].file.findData, FileFindData{});
    EXPECT_FALSE(watcher_.GetFile(path_)->exists);

    folder_.Write("playlog.txt", "new game\r\n");
    watcher_.CheckNow();
    watcher_.CheckNow();
    ASSERT_THAT(events_.Names(), ElementsAre("Deleted", "Created"));
    EXPECT_TRUE(events_.Events()[1].file.exists);
    EXPECT_EQ(events_.Events()[1].file.findData.size, 10u);
}

TEST_F(FileWatcherTest, AFileMissingWhenAddedIsReportedWhenItAppears) {
    const auto later = folder_.Path() / "chatlog.txt";
    watcher_.AddFile(later);
    EXPECT_FALSE(watcher_.GetFile(later)->exists);
    watcher_.CheckNow();
    EXPECT_THAT(events_.Names(), IsEmpty());
    folder_.Write("chatlog.txt", "hei\r\n");
    watcher_.CheckNow();
    EXPECT_THAT(events_.Names(), ElementsAre("Created"));
}

// A missing folder on the way is "path not found": the file is gone as well.
TEST_F(FileWatcherTest, AVanishedFolderMeansTheFileIsDeleted) {
    const auto inner = folder_.Write("game/playlog.txt", "x\r\n");
    watcher_.AddFile(inner);
    std::filesystem::remove_all(folder_.Path() / "game");
    folder_.Write("game", "now a file, so the path's folder is not a folder\r\n");
    watcher_.CheckNow();
    EXPECT_THAT(events_.Names(), ElementsAre("Deleted"));
}

TEST_F(FileWatcherTest, ADisabledEntryReportsWhatChangedMeanwhileWhenEnabledAgain) {
    watcher_.AddFile(path_);
    ASSERT_TRUE(watcher_.SetEnabled(path_, false));
    AppendInOneWrite(path_, "while disabled\r\n");
    SetModificationTime(path_, kSecond + 1, 0);
    watcher_.CheckNow();
    EXPECT_THAT(events_.Names(), IsEmpty());
    EXPECT_EQ(watcher_.GetFile(path_)->findData.size, 12u) << "the last state is kept";

    ASSERT_TRUE(watcher_.SetEnabled(path_, true));
    watcher_.CheckNow();
    EXPECT_THAT(events_.Names(), ElementsAre("Modified", "SizeChanged"));
    EXPECT_FALSE(watcher_.SetEnabled(folder_.Path() / "nothing.txt", true));
}

TEST_F(FileWatcherTest, TheSamePathInAnotherLetterCaseKeepsOneEntry) {
    const auto upper = folder_.Path() / "PLAYLOG.TXT";
    watcher_.AddFile(path_, 0, 0);
    watcher_.AddFile(upper, 3, 4);
    const auto paths = watcher_.GetPaths();
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0], path_) << "the first entry stays";
    const auto info = watcher_.GetFile(upper);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->action, 3);
    EXPECT_EQ(info->actionFlags, 4);
    EXPECT_TRUE(watcher_.RemoveFile(upper));
    EXPECT_TRUE(watcher_.GetPaths().empty());
    EXPECT_FALSE(watcher_.RemoveFile(path_));
}

TEST_F(FileWatcherTest, PollThreadReportsChangesAndLogsStartAndStop) {
    const auto chat = folder_.Write("chatlog.txt", "");
    watcher_.AddFile(path_);
    watcher_.AddFile(chat);
    watcher_.SetInterval(std::chrono::milliseconds(5));
    watcher_.Start();
    EXPECT_TRUE(watcher_.IsRunning());
    AppendInOneWrite(chat, "<Pekka> moi\r\n");
    // The kernel stamps files with a coarse clock: the growth may keep the creation's time, but
    // never its size.
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& e : events_.Events())
            if (e.kind == FileEvent::SizeChanged) return true;
        return false;
    }));
    watcher_.Stop();
    EXPECT_FALSE(watcher_.IsRunning());
    const auto events = events_.Events();
    EXPECT_EQ(events.back().file.path, chat);
    EXPECT_EQ(events.back().file.findData.size, 13u);
    EXPECT_NE(events.back().thread, std::this_thread::get_id()) << "raised on the poll thread";

    const auto entries = log_.Entries();
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0], L"File tracking started. Files:");
    // Map order: by lower-cased path.
    EXPECT_EQ(entries[1], L"\t" + FromUtf8(chat.string()));
    EXPECT_EQ(entries[2], L"\t" + FromUtf8(path_.string()));
    EXPECT_EQ(entries.back(), L"File tracking stopped");

    watcher_.Stop();  // stopping a stopped watcher does nothing
    EXPECT_EQ(log_.Entries().size(), entries.size());
}

TEST_F(FileWatcherTest, StopIsPromptEvenWithALongInterval) {
    watcher_.AddFile(path_);
    watcher_.Start();  // 250 ms by default
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto before = std::chrono::steady_clock::now();
    watcher_.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200));
    EXPECT_EQ(watcher_.GetInterval(), CFileWatcher::kDefaultInterval);
}

// --- the message sync ------------------------------------------------------------------------

class FileWatcherMessageSyncTest : public FileWatcherTest {
protected:
    void SetUp() override {
        FileWatcherTest::SetUp();
        sync_.AddListener(&delivered_);
    }

    CQueuedEventChannel channel_;
    CFileWatcherMessageSync sync_{watcher_, channel_};
    RecordingFileListener delivered_;
};

TEST_F(FileWatcherMessageSyncTest, EventsArriveOnThePumpingThreadInOrder) {
    watcher_.AddFile(path_);
    watcher_.SetInterval(std::chrono::milliseconds(5));
    watcher_.Start();
    AppendInOneWrite(path_, "more\r\n");
    ASSERT_TRUE(PumpUntil(channel_, [&] { return delivered_.Count() >= 2; }));
    std::filesystem::remove(path_);
    ASSERT_TRUE(PumpUntil(channel_, [&] { return delivered_.Count() >= 3; }));
    watcher_.Stop();
    channel_.Pump();
    EXPECT_THAT(delivered_.Names(), ElementsAre("Modified", "SizeChanged", "Deleted"));
    for (const auto& e : delivered_.Events()) EXPECT_EQ(e.thread, std::this_thread::get_id());
    EXPECT_EQ(delivered_.Events()[1].file.findData.size, 18u);
}

// The main window removes the old paths when the log path setting changes; an event of a removed
// file that is still queued must not reach anyone (the entry it was about is gone).
TEST_F(FileWatcherMessageSyncTest, AnEventInFlightForARemovedFileIsDropped) {
    watcher_.AddFile(path_);
    AppendInOneWrite(path_, "more\r\n");
    watcher_.CheckNow();  // posted, not delivered yet
    EXPECT_TRUE(watcher_.RemoveFile(path_));
    EXPECT_EQ(channel_.Pump(), 2u);
    EXPECT_THAT(delivered_.Names(), IsEmpty());

    // Removed and added again: a new entry; what was posted for the old one is still dropped.
    watcher_.AddFile(path_);
    AppendInOneWrite(path_, "again\r\n");
    watcher_.CheckNow();
    watcher_.RemoveFile(path_);
    watcher_.AddFile(path_);
    channel_.Pump();
    EXPECT_THAT(delivered_.Names(), IsEmpty());

    // The new entry's own events arrive.
    AppendInOneWrite(path_, "and again\r\n");
    watcher_.CheckNow();
    channel_.Pump();
    EXPECT_THAT(delivered_.Names(), ElementsAre("Modified", "SizeChanged"));
}

// The delivered entry is the copy made at the check: later checks do not change what a listener
// is looking at.
TEST_F(FileWatcherMessageSyncTest, DeliveredEntriesAreTheStateOfTheirCheck) {
    watcher_.AddFile(path_);
    AppendInOneWrite(path_, "a\r\n");
    SetModificationTime(path_, kSecond, 200);
    watcher_.CheckNow();
    AppendInOneWrite(path_, "bb\r\n");
    SetModificationTime(path_, kSecond, 300);
    watcher_.CheckNow();
    channel_.Pump();
    const auto events = delivered_.Events();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[1].file.findData.size, 15u);
    EXPECT_EQ(events[3].file.findData.size, 19u);
}

TEST_F(FileWatcherMessageSyncTest, ADestroyedSyncDeliversNothingAndIsNoLongerCalled) {
    watcher_.AddFile(path_);
    RecordingFileListener late;
    {
        CFileWatcherMessageSync second(watcher_, channel_);
        second.AddListener(&late);
        AppendInOneWrite(path_, "more\r\n");
        watcher_.CheckNow();
    }
    channel_.Pump();
    EXPECT_THAT(late.Names(), IsEmpty());
    EXPECT_THAT(delivered_.Names(), ElementsAre("Modified", "SizeChanged"));
}

TEST(FileEventTest, MessageNumbersAreThoseOfThePart) {
    EXPECT_EQ(static_cast<unsigned>(FileEvent::Created), 0x620u);
    EXPECT_EQ(static_cast<unsigned>(FileEvent::Deleted), 0x621u);
    EXPECT_EQ(static_cast<unsigned>(FileEvent::SizeChanged), 0x622u);
    EXPECT_EQ(static_cast<unsigned>(FileEvent::Modified), 0x623u);
}

}  // namespace
}  // namespace norvalo
