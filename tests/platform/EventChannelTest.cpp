// The queued event channel as the command line and the tests pump it: posted tasks in order,
// delayed tasks by their due time and never before it, a wait that wakes when a delayed task falls
// due or a task arrives from another thread, and tasks that post more tasks. The timing tests run
// on a clock the test moves, so a busy machine cannot make them late or early.
#include "platform/EventChannel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace norvalo {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A clock that stands still until the test moves it. The channel's wait looks at it again every
// millisecond of real time (or at once when the channel is notified), and the clock remembers until
// when the channel last asked to wait, so a test can see what the channel waits for.
class ManualClock : public IChannelClock {
public:
    TimePoint Now() const override {
        std::lock_guard guard(lock_);
        return now_;
    }

    void WaitUntil(std::condition_variable& arrived, std::unique_lock<std::mutex>& lock, TimePoint until) override {
        {
            std::lock_guard guard(lock_);
            waitingUntil_ = until;
        }
        arrived.wait_for(lock, milliseconds(1));
    }

    void Advance(milliseconds step) {
        std::lock_guard guard(lock_);
        now_ += step;
    }

    // Milliseconds from the start until the time the channel waits for, once it waits for `expected`
    // (or after ten seconds of real time, to fail instead of hanging).
    long long WaitingFor(long long expected) const {
        const auto giveUp = Clock::now() + std::chrono::seconds(10);
        long long waitingFor = -1;
        do {
            {
                std::lock_guard guard(lock_);
                if (waitingUntil_) waitingFor = std::chrono::duration_cast<milliseconds>(*waitingUntil_ - kStart).count();
            }
            if (waitingFor == expected) break;
            std::this_thread::sleep_for(milliseconds(1));
        } while (Clock::now() < giveUp);
        return waitingFor;
    }

    static constexpr TimePoint kStart{std::chrono::hours(1)};

private:
    mutable std::mutex lock_;
    TimePoint now_ = kStart;
    std::optional<TimePoint> waitingUntil_;
};

// WaitAndPump on a thread of its own, as the owner of the channel would call it.
std::future<size_t> WaitAndPumpAsync(CQueuedEventChannel& channel, milliseconds timeout) {
    return std::async(std::launch::async, [&channel, timeout] { return channel.WaitAndPump(timeout); });
}

bool IsDone(const std::future<size_t>& result) { return result.wait_for(milliseconds(20)) == std::future_status::ready; }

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
    ManualClock clock;
    CQueuedEventChannel channel(clock);
    std::vector<std::string> ran;
    channel.PostDelayed(milliseconds(120), [&] { ran.push_back("late"); });
    channel.PostDelayed(milliseconds(60), [&] { ran.push_back("early"); });
    channel.PostDelayed(milliseconds(0), [&] { ran.push_back("now"); });
    channel.Post([&] { ran.push_back("posted"); });
    EXPECT_EQ(channel.PendingDelayedCount(), 3u);

    EXPECT_EQ(channel.Pump(), 2u);
    EXPECT_THAT(ran, ElementsAre("posted", "now"));
    EXPECT_EQ(channel.PendingDelayedCount(), 2u);

    clock.Advance(milliseconds(59));
    EXPECT_EQ(channel.Pump(), 0u) << "a millisecond before its due time";
    clock.Advance(milliseconds(1));
    EXPECT_EQ(channel.Pump(), 1u);
    EXPECT_THAT(ran, ElementsAre("posted", "now", "early"));

    clock.Advance(milliseconds(59));
    EXPECT_EQ(channel.Pump(), 0u);
    clock.Advance(milliseconds(1));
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
    ManualClock clock;
    CQueuedEventChannel channel(clock);
    std::atomic<int> ran = 0;
    channel.PostDelayed(milliseconds(150), [&] { ++ran; });
    auto result = WaitAndPumpAsync(channel, milliseconds(5000));
    EXPECT_EQ(clock.WaitingFor(150), 150) << "waits for the due time, not for the end of the wait";
    clock.Advance(milliseconds(149));
    EXPECT_FALSE(IsDone(result)) << "woke before the due time";
    clock.Advance(milliseconds(1));
    EXPECT_EQ(result.get(), 1u);
    EXPECT_EQ(ran, 1);
}

TEST(QueuedEventChannel, WaitAndPumpReturnsAfterItsTimeoutWhenNothingIsDue) {
    ManualClock clock;
    CQueuedEventChannel channel(clock);
    std::atomic<int> ran = 0;
    channel.PostDelayed(milliseconds(2000), [&] { ++ran; });
    auto result = WaitAndPumpAsync(channel, milliseconds(100));
    EXPECT_EQ(clock.WaitingFor(100), 100);
    clock.Advance(milliseconds(99));
    EXPECT_FALSE(IsDone(result));
    clock.Advance(milliseconds(1));
    EXPECT_EQ(result.get(), 0u);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(channel.PendingDelayedCount(), 1u);
}

TEST(QueuedEventChannel, WaitAndPumpWakesForATaskFromAnotherThread) {
    ManualClock clock;
    CQueuedEventChannel channel(clock);
    std::atomic<int> ran = 0;
    channel.PostDelayed(milliseconds(10000), [] {});
    auto result = WaitAndPumpAsync(channel, milliseconds(5000));
    EXPECT_EQ(clock.WaitingFor(5000), 5000);
    std::thread poster([&] { channel.Post([&] { ++ran; }); });
    poster.join();
    EXPECT_EQ(result.get(), 1u) << "the clock never moved: the task's arrival woke the wait";
    EXPECT_EQ(ran, 1);
}

// A delayed task posted from another thread while the owner waits for one due much later: the wait
// ends at the new, earlier due time.
TEST(QueuedEventChannel, WaitAndPumpWakesForAnEarlierDelayedTaskPostedWhileWaiting) {
    ManualClock clock;
    CQueuedEventChannel channel(clock);
    channel.PostDelayed(milliseconds(10000), [] {});
    std::atomic<int> ran = 0;
    auto result = WaitAndPumpAsync(channel, milliseconds(3000));
    EXPECT_EQ(clock.WaitingFor(3000), 3000);
    std::thread poster([&] { channel.PostDelayed(milliseconds(100), [&] { ++ran; }); });
    poster.join();
    EXPECT_EQ(clock.WaitingFor(100), 100) << "waits for the earlier task now";
    clock.Advance(milliseconds(100));
    EXPECT_EQ(result.get(), 1u);
    EXPECT_EQ(ran, 1);
}

// The steady clock the channel goes by when given none: a delayed task is never run early.
TEST(QueuedEventChannel, OnTheSteadyClockAWaitEndsNoSoonerThanTheDueTime) {
    CQueuedEventChannel channel;
    int ran = 0;
    channel.PostDelayed(milliseconds(30), [&] { ++ran; });
    const auto start = Clock::now();
    size_t done = 0;
    while (done == 0) done = channel.WaitAndPump(milliseconds(60000));
    EXPECT_EQ(ran, 1);
    EXPECT_GE(Clock::now() - start, milliseconds(30));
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
