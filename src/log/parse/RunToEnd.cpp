/*
 * Starts a full run, blocks until its worker ends, then pumps the channel so tasks posted by the
 * worker (such as freeing records detached by a reset) run on this thread before returning.
 */
#include "log/parse/RunToEnd.h"

#include <atomic>

namespace norvalo {

namespace {
class FinishWatcher : public ILogListener {
public:
    void OnParseFinished(bool failed, bool) override {
        finished = true;
        this->failed = failed;
    }
    // Atomic because the run notifies this watcher directly, on the worker thread.
    std::atomic<bool> finished{false};
    std::atomic<bool> failed{false};
};
}  // namespace

bool RunToEnd(CParseThread& run, CQueuedEventChannel& channel, const std::filesystem::path& path, bool safeParsing) {
    FinishWatcher watcher;
    run.AddListener(&watcher);
    run.Start(path, safeParsing);
    run.WaitForWorker();
    run.RemoveListener(&watcher);
    channel.Pump();
    return watcher.finished && !watcher.failed;
}

}  // namespace norvalo
