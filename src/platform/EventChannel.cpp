/*
 * Post and PostDelayed add work under one mutex and notify a condition variable; the owning
 * thread's Pump or WaitAndPump moves everything ready out under the lock and runs it after
 * releasing the lock. Immediate tasks sit in a deque and delayed ones in a multimap by due time.
 * The injected clock supplies both the current time and the wait, so delays can be driven without
 * sleeping.
 */
#include "platform/EventChannel.h"

namespace norvalo {

namespace {
class CSteadyChannelClock : public IChannelClock {
public:
    TimePoint Now() const override { return std::chrono::steady_clock::now(); }
    void WaitUntil(std::condition_variable& arrived, std::unique_lock<std::mutex>& lock, TimePoint until) override {
        arrived.wait_until(lock, until);
    }
};

// One process-wide steady clock, made on first use, is shared by every channel built with the
// default constructor.
CSteadyChannelClock& SteadyChannelClock() {
    static CSteadyChannelClock clock;
    return clock;
}
}  // namespace

CQueuedEventChannel::CQueuedEventChannel() : CQueuedEventChannel(SteadyChannelClock()) {}

CQueuedEventChannel::CQueuedEventChannel(IChannelClock& clock) : clock_(clock) {}

void CQueuedEventChannel::Post(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    arrived_.notify_all();
}

void CQueuedEventChannel::PostDelayed(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        delayed_.emplace(clock_.Now() + delay, std::move(task));
    }
    arrived_.notify_all();
}

size_t CQueuedEventChannel::Pump() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard guard(lock_);
        ready.swap(tasks_);
        const auto now = clock_.Now();
        // upper_bound takes every task due at or before now, so a 0 ms delay posted at time T is
        // run by a Pump at T.
        const auto due = delayed_.upper_bound(now);
        for (auto it = delayed_.begin(); it != due; ++it) ready.push_back(std::move(it->second));
        delayed_.erase(delayed_.begin(), due);
    }
    // Tasks run outside the lock, so a task may Post again; what it posts waits for the next Pump.
    for (auto& task : ready) task();
    return ready.size();
}

size_t CQueuedEventChannel::WaitAndPump(std::chrono::milliseconds timeout) {
    {
        std::unique_lock guard(lock_);
        const auto end = clock_.Now() + timeout;
        for (;;) {
            const auto now = clock_.Now();
            const auto due = NextDueLocked();
            if (!tasks_.empty() || (due && *due <= now) || now >= end) break;
            // Each wake looks at the earliest due time again: a delayed task posted meanwhile by
            // another thread may fall due before the one waited for.
            clock_.WaitUntil(arrived_, guard, due && *due < end ? *due : end);
        }
    }
    return Pump();
}

size_t CQueuedEventChannel::PendingDelayedCount() const {
    std::lock_guard guard(lock_);
    return delayed_.size();
}

std::optional<CQueuedEventChannel::Clock::time_point> CQueuedEventChannel::NextDueLocked() const {
    if (delayed_.empty()) return std::nullopt;
    return delayed_.begin()->first;
}

}  // namespace norvalo
