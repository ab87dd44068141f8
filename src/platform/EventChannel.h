#pragma once
// Carries work from a worker thread to the UI thread: Post() returns at once, and the UI's event
// loop later runs the task on its own thread, in the order posted. PostDelayed() is the event
// loop's timer: the task runs on the UI thread once the delay has passed. The desktop program posts
// into Qt's event loop; tests and the command line use a queue that they pump themselves.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace norvalo {

class IEventChannel {
public:
    virtual ~IEventChannel() = default;
    virtual void Post(std::function<void()> task) = 0;
    // Runs the task on the UI thread no sooner than `delay` from now. A task that must not outlive
    // its owner checks that itself when it runs.
    virtual void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// The time a queued channel goes by, and its way of waiting for a time or a notification. The
// channel takes the steady clock; a test takes a clock it moves itself.
class IChannelClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~IChannelClock() = default;
    virtual TimePoint Now() const = 0;
    // Waits with `lock` held on entry and on return until `until` by this clock or until `arrived`
    // is notified; may return early (the caller looks again).
    virtual void WaitUntil(std::condition_variable& arrived, std::unique_lock<std::mutex>& lock, TimePoint until) = 0;
};

// A queue pumped by the thread that owns it.
class CQueuedEventChannel : public IEventChannel {
public:
    using Clock = std::chrono::steady_clock;

    CQueuedEventChannel();
    // Goes by `clock`, which outlives the channel.
    explicit CQueuedEventChannel(IChannelClock& clock);

    void Post(std::function<void()> task) override;
    void PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) override;
    // Runs every task posted so far and every delayed task that is due; returns how many ran.
    size_t Pump();
    // Waits until a task arrives or a delayed one falls due (or the timeout passes), then runs what
    // is ready.
    size_t WaitAndPump(std::chrono::milliseconds timeout);
    // Delayed tasks that have not run yet.
    size_t PendingDelayedCount() const;

private:
    std::optional<Clock::time_point> NextDueLocked() const;

    IChannelClock& clock_;
    mutable std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> tasks_;
    // By due time; tasks due at the same moment keep the order they were posted in.
    std::multimap<Clock::time_point, std::function<void()>> delayed_;
};

}  // namespace norvalo
