#include "platform/EventChannel.h"

namespace norvalo {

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
        delayed_.emplace(Clock::now() + delay, std::move(task));
    }
    arrived_.notify_all();
}

size_t CQueuedEventChannel::Pump() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard guard(lock_);
        ready.swap(tasks_);
        const auto now = Clock::now();
        const auto due = delayed_.upper_bound(now);
        for (auto it = delayed_.begin(); it != due; ++it) ready.push_back(std::move(it->second));
        delayed_.erase(delayed_.begin(), due);
    }
    for (auto& task : ready) task();
    return ready.size();
}

size_t CQueuedEventChannel::WaitAndPump(std::chrono::milliseconds timeout) {
    {
        std::unique_lock guard(lock_);
        const auto end = Clock::now() + timeout;
        for (;;) {
            const auto now = Clock::now();
            const auto due = NextDueLocked();
            if (!tasks_.empty() || (due && *due <= now) || now >= end) break;
            // Each wake looks at the earliest due time again: a delayed task posted meanwhile by
            // another thread may fall due before the one waited for.
            arrived_.wait_until(guard, due && *due < end ? *due : end);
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
