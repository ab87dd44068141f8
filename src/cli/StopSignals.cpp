/*
 * Blocks SIGINT and SIGTERM in the constructing thread, then starts a waiter thread that takes
 * them with sigtimedwait and posts each one to the channel as a task that calls onSignal. The
 * destructor stops the waiter through done_, joins it and restores the old mask.
 */
#include "cli/StopSignals.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace norvalo {

CStopSignals::CStopSignals(IEventChannel& channel, std::function<void(int)> onSignal)
    : channel_(channel), onSignal_(std::move(onSignal)) {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    // Blocked before the waiter starts, so the waiter inherits the blocked mask.
    pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_);
    waiter_ = std::thread(&CStopSignals::Wait, this);
}

CStopSignals::~CStopSignals() {
    done_ = true;
    waiter_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void CStopSignals::Wait() {
    // A short wait, so the destructor need not signal this thread to end it.
    const timespec pause{0, 100'000'000};
    while (!done_) {
        const int signal = sigtimedwait(&signals_, nullptr, &pause);
        if (signal > 0) channel_.Post([onSignal = onSignal_, signal] { onSignal(signal); });
    }
}

}  // namespace norvalo
