// The queued event channel as the command line and the tests pump it: posted tasks in order,
// delayed tasks by their due time and never before it, a wait that wakes when a delayed task falls
// due or a task arrives from another thread, and tasks that post more tasks.
#include "platform/EventChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace norvalo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start).count();
}

TEST(QueuedEventChannel, PostedTasksRunInOrderOnThePumpingThread) {
    CQueuedEventChannel channel;
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    std::thread poster([&] {
        for (const char* name : {"a", "b", "c"})
            channel.Post([&, name] {
                ran.push_back(name);
                threads.push_back(std::this_thread::get_id());
            });
    });
    poster.join();
    EXPECT_THAT(ran, IsEmpty()) << "nothing runs before the owner pumps";
    EXPECT_EQ(channel.Pump(), 3u);
    EXPECT_THAT(ran, ElementsAre("a", "b", "c"));
    EXPECT_THAT(threads, ElementsAre(std::this_thread::get_id(), std::this_thread::get_id(), std::this_thread::get_id()));
    EXPECT_EQ(channel.Pump(), 0u);
}

TEST(QueuedEventChannel, DelayedTasksRunByDueTimeAndNotBefore) {
    CQueuedEventChannel channel;
    std::vector<std::string> ran;
    channel.PostDelayed(milliseconds(120), [&] { ran.push_back("late"); });
    channel.PostDelayed(milliseconds(60), [&] { ran.push_back("early"); });
    channel.PostDelayed(milliseconds(0), [&] { ran.push_back("now"); });
    channel.Post([&] { ran.push_back("posted"); });
    EXPECT_EQ(channel.PendingDelayedCount(), 3u);

    EXPECT_EQ(channel.Pump(), 2u);
    EXPECT_THAT(ran, ElementsAre("posted", "now"));
    EXPECT_EQ(channel.PendingDelayedCount(), 2u);

    std::this_thread::sleep_for(milliseconds(80));
    EXPECT_EQ(channel.Pump(), 1u);
    EXPECT_THAT(ran, ElementsAre("posted", "now", "early"));

    std::this_thread::sleep_for(milliseconds(60));
    EXPECT_EQ(channel.Pump(), 1u);
    EXPECT_THAT(ran, ElementsAre("posted", "now", "early", "late"));
    EXPECT_EQ(channel.PendingDelayedCount(), 0u);
}

TEST(QueuedEventChannel, TasksDueTogetherKeepTheirOrder) {
    CQueuedEventChannel channel;
    std::vector<int> ran;
    for (int i = 0; i < 20; ++i) channel.PostDelayed(milliseconds(0), [&ran, i] { ran.push_back(i); });
    channel.Pump();
    std::vector<int> expected;
    for (int i = 0; i < 20; ++i) expected.push_back(i);
    EXPECT_EQ(ran, expected);
}

TEST(QueuedEventChannel, WaitAndPumpWakesWhenADelayedTaskFallsDue) {
    CQueuedEventChannel channel;
    int ran = 0;
    channel.PostDelayed(milliseconds(150), [&] { ++ran; });
    const auto start = Clock::now();
    EXPECT_EQ(channel.WaitAndPump(milliseconds(5000)), 1u);
    const long long waited = MillisecondsSince(start);
    EXPECT_EQ(ran, 1);
    EXPECT_GE(waited, 145);
    EXPECT_LT(waited, 1000) << "woke at the due time, not at the end of the wait";
}

TEST(QueuedEventChannel, WaitAndPumpReturnsAfterItsTimeoutWhenNothingIsDue) {
    CQueuedEventChannel channel;
    int ran = 0;
    channel.PostDelayed(milliseconds(2000), [&] { ++ran; });
    const auto start = Clock::now();
    EXPECT_EQ(channel.WaitAndPump(milliseconds(100)), 0u);
    const long long waited = MillisecondsSince(start);
    EXPECT_EQ(ran, 0);
    EXPECT_GE(waited, 95);
    EXPECT_LT(waited, 1000);
    EXPECT_EQ(channel.PendingDelayedCount(), 1u);
}

TEST(QueuedEventChannel, WaitAndPumpWakesForATaskFromAnotherThread) {
    CQueuedEventChannel channel;
    int ran = 0;
    channel.PostDelayed(milliseconds(10000), [] {});
    std::thread poster([&] {
        std::this_thread::sleep_for(milliseconds(100));
        channel.Post([&] { ++ran; });
    });
    const auto start = Clock::now();
    EXPECT_EQ(channel.WaitAndPump(milliseconds(5000)), 1u);
    const long long waited = MillisecondsSince(start);
    poster.join();
    EXPECT_EQ(ran, 1);
    EXPECT_LT(waited, 1000);
}

// A later delayed task posted from another thread while the owner waits for an earlier one due
// much later: the wait ends at the new, earlier due time.
TEST(QueuedEventChannel, WaitAndPumpWakesForAnEarlierDelayedTaskPostedWhileWaiting) {
    CQueuedEventChannel channel;
    channel.PostDelayed(milliseconds(10000), [] {});
    int ran = 0;
    std::thread poster([&] {
        std::this_thread::sleep_for(milliseconds(50));
        channel.PostDelayed(milliseconds(100), [&] { ++ran; });
    });
    const auto start = Clock::now();
    size_t done = 0;
    while (done == 0 && MillisecondsSince(start) < 3000) done = channel.WaitAndPump(milliseconds(3000));
    const long long waited = MillisecondsSince(start);
    poster.join();
    EXPECT_EQ(ran, 1);
    EXPECT_GE(waited, 145);
    EXPECT_LT(waited, 1000);
}

TEST(QueuedEventChannel, TasksPostedByATaskRunAtTheNextPump) {
    CQueuedEventChannel channel;
    std::vector<std::string> ran;
    channel.Post([&] {
        ran.push_back("first");
        channel.Post([&] { ran.push_back("second"); });
        channel.PostDelayed(milliseconds(0), [&] { ran.push_back("timer"); });
    });
    EXPECT_EQ(channel.Pump(), 1u);
    EXPECT_THAT(ran, ElementsAre("first"));
    EXPECT_EQ(channel.Pump(), 2u);
    EXPECT_THAT(ran, ElementsAre("first", "second", "timer"));
}

}  // namespace
}  // namespace norvalo
