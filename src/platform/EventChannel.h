#pragma once
// Carries work from a worker thread to the UI thread: Post() returns at once, and the UI's event
// loop later runs the task on its own thread, in the order posted. The desktop program posts into
// Qt's event loop; tests and the command line use a queue that they pump themselves.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace norvalo {

class IEventChannel {
public:
    virtual ~IEventChannel() = default;
    virtual void Post(std::function<void()> task) = 0;
};

// A queue pumped by the thread that owns it.
class CQueuedEventChannel : public IEventChannel {
public:
    void Post(std::function<void()> task) override;
    // Runs every task posted so far; returns how many ran.
    size_t Pump();
    // Waits until a task arrives (or the timeout passes), then runs what is queued.
    size_t WaitAndPump(std::chrono::milliseconds timeout);

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace norvalo
