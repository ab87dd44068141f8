/*
 * Each handler wraps its event in a call that passes `fromWorker` false and hands it to Forward,
 * which either notifies this object's own listeners at once or posts that call through the channel
 * for later delivery. The constructor joins the run's listeners; the destructor clears the shared
 * alive flag before leaving them, so tasks already queued find the flag false and do nothing.
 */
#include "log/parse/LogMessageSync.h"

#include <memory>

#include "log/parse/ParseThread.h"

namespace norvalo {

CSK2LogMessageSync::CSK2LogMessageSync(CParseThread& run, IEventChannel& channel) : run_(run), channel_(channel) {
    run_.AddListener(this);
}

CSK2LogMessageSync::~CSK2LogMessageSync() {
    *alive_ = false;
    run_.RemoveListener(this);
}

template <typename Call>
void CSK2LogMessageSync::Forward(bool fromWorker, bool namesRecord, Call call) {
    if (!fromWorker) {
        Notify(call);
        return;
    }
    // Read when the event is posted, so the task can later compare it with the run's generation at
    // delivery.
    const std::uint64_t generation = run_.Generation();
    // `alive` is a copy of the shared pointer, so the flag outlives this object for as long as any
    // queued task holds it.
    channel_.Post([this, alive = alive_, generation, namesRecord, call] {
        if (!*alive) return;
        // Only events that carry a record pointer are dropped; clear, start and finish events
        // always arrive, so the windows still hear of a reset. Example: OnGameStarted posted at
        // generation 3, then a worker Reset makes it 4; the task sees 4 != 3 and skips the call.
        if (namesRecord && generation != run_.Generation()) return;
        Notify(call);
    });
}

void CSK2LogMessageSync::OnLogCleared(bool fromWorker) {
    // No record pointer travels with this event, so it is delivered whatever the generation.
    Forward(fromWorker, false, [](ILogListener& l) { l.OnLogCleared(false); });
}

void CSK2LogMessageSync::OnParseStarted(bool fromWorker) {
    Forward(fromWorker, false, [](ILogListener& l) { l.OnParseStarted(false); });
}

void CSK2LogMessageSync::OnParseFinished(bool failed, bool fromWorker) {
    Forward(fromWorker, false, [failed](ILogListener& l) { l.OnParseFinished(failed, false); });
}

void CSK2LogMessageSync::OnGameStarted(CGame* game, bool fromWorker) {
    // The game pointer may be freed by a later reset, hence the generation check.
    Forward(fromWorker, true, [game](ILogListener& l) { l.OnGameStarted(game, false); });
}

void CSK2LogMessageSync::OnGameEnded(CGame* game, bool fromWorker) {
    Forward(fromWorker, true, [game](ILogListener& l) { l.OnGameEnded(game, false); });
}

void CSK2LogMessageSync::OnCompetitionStarted(CCompetition* competition, bool fromWorker) {
    Forward(fromWorker, true, [competition](ILogListener& l) { l.OnCompetitionStarted(competition, false); });
}

void CSK2LogMessageSync::OnCompetitionEnded(CCompetition* competition, bool fromWorker) {
    Forward(fromWorker, true, [competition](ILogListener& l) { l.OnCompetitionEnded(competition, false); });
}

void CSK2LogMessageSync::OnCompetitionCompleted(CCompetition* competition, bool fromWorker) {
    Forward(fromWorker, true, [competition](ILogListener& l) { l.OnCompetitionCompleted(competition, false); });
}

void CSK2LogMessageSync::OnPlayerEntry(CCompetition* competition, CPlayerEntry* entry, bool fromWorker) {
    Forward(fromWorker, true, [competition, entry](ILogListener& l) { l.OnPlayerEntry(competition, entry, false); });
}

}  // namespace norvalo
