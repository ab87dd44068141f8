#pragma once
// Ctrl-C and `kill` for a command that runs until it is told to stop: SIGINT and SIGTERM are
// blocked in the calling thread (and so in every thread it starts later) and taken by a thread of
// their own, which hands each one to the event loop as a posted task. The command then stops at a
// point of its own choosing, never inside a signal handler.
#include <atomic>
#include <functional>
#include <thread>

#include <signal.h>

#include "platform/EventChannel.h"

namespace norvalo {

class CStopSignals {
public:
    // Construct before any other thread is started. `onSignal` runs on the channel's thread with
    // the signal's number.
    CStopSignals(IEventChannel& channel, std::function<void(int)> onSignal);
    // Puts the previous signal mask back; a signal that arrived meanwhile is delivered then.
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

private:
    void Wait();

    IEventChannel& channel_;
    std::function<void(int)> onSignal_;
    sigset_t signals_{};
    sigset_t previousMask_{};
    std::atomic<bool> done_{false};
    std::thread waiter_;
};

}  // namespace norvalo
