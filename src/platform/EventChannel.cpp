#include "platform/EventChannel.h"

namespace norvalo {

void CQueuedEventChannel::Post(std::function<void()> task) {
    {
        std::lock_guard guard(lock_);
        tasks_.push_back(std::move(task));
    }
    arrived_.notify_all();
}

size_t CQueuedEventChannel::Pump() {
    std::deque<std::function<void()>> ready;
    {
        std::lock_guard guard(lock_);
        ready.swap(tasks_);
    }
    for (auto& task : ready) task();
    return ready.size();
}

size_t CQueuedEventChannel::WaitAndPump(std::chrono::milliseconds timeout) {
    {
        std::unique_lock guard(lock_);
        arrived_.wait_for(guard, timeout, [this] { return !tasks_.empty(); });
    }
    return Pump();
}

}  // namespace norvalo
