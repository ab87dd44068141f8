#pragma once
// Brings the parse run's events to the UI thread. Events raised on the UI thread pass through at
// once; events raised on the parse worker are posted and delivered later on the UI thread, with
// `fromWorker` false. A posted event that names a record is dropped when the run has been reset
// since it was posted, so a deleted record is never touched.
#include "base/ListenerImpl.h"
#include "log/parse/LogListener.h"
#include "platform/EventChannel.h"

namespace norvalo {

class CParseThread;

class CSK2LogMessageSync : public ILogListener, public CListenerImpl<ILogListener> {
public:
    // Joins the run's listeners; leaves them when destroyed.
    CSK2LogMessageSync(CParseThread& run, IEventChannel& channel);
    ~CSK2LogMessageSync() override;
    CSK2LogMessageSync(const CSK2LogMessageSync&) = delete;
    CSK2LogMessageSync& operator=(const CSK2LogMessageSync&) = delete;

    void OnLogCleared(bool fromWorker) override;
    void OnParseStarted(bool fromWorker) override;
    void OnParseFinished(bool failed, bool fromWorker) override;
    void OnGameStarted(CGame* game, bool fromWorker) override;
    void OnGameEnded(CGame* game, bool fromWorker) override;
    void OnCompetitionStarted(CCompetition* competition, bool fromWorker) override;
    void OnCompetitionEnded(CCompetition* competition, bool fromWorker) override;
    void OnCompetitionCompleted(CCompetition* competition, bool fromWorker) override;
    void OnPlayerEntry(CCompetition* competition, CPlayerEntry* entry, bool fromWorker) override;

private:
    template <typename Call>
    void Forward(bool fromWorker, bool namesRecord, Call call);

    CParseThread& run_;
    IEventChannel& channel_;
    // Shared with posted tasks, so a task that outlives this object does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace norvalo
