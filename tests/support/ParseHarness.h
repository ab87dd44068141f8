#pragma once
// What the parse run tests share: a listener that remembers every event, a capture of the
// application log's parser lines, and a harness that wires a run to a message sync over a
// channel the test pumps itself.
#include <ostream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/AppLog.h"
#include "log/parse/LogMessageSync.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/EventChannel.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace norvalo::test {

enum class ParseMode { Strict, Lenient };
inline bool IsSafe(ParseMode mode) { return mode == ParseMode::Lenient; }
inline const char* ModeName(ParseMode mode) { return mode == ParseMode::Strict ? "Strict" : "Lenient"; }
inline void PrintTo(ParseMode mode, std::ostream* out) { *out << ModeName(mode); }

struct LogEvent {
    enum Kind {
        LogCleared, ParseStarted, ParseFinished, GameStarted, GameEnded,
        CompetitionStarted, CompetitionEnded, CompetitionCompleted, PlayerEntry
    };
    Kind kind;
    bool fromWorker = false;
    bool failed = false;
    CGame* game = nullptr;
    CCompetition* competition = nullptr;
    CPlayerEntry* entry = nullptr;
    std::thread::id thread = std::this_thread::get_id();
};

// Remembers every event with the thread it arrived on. Worker events arrive on the worker, so
// the list is locked.
class RecordingLogListener : public ILogListener {
public:
    void OnLogCleared(bool fromWorker) override { Add({LogEvent::LogCleared, fromWorker}); }
    void OnParseStarted(bool fromWorker) override { Add({LogEvent::ParseStarted, fromWorker}); }
    void OnParseFinished(bool failed, bool fromWorker) override {
        LogEvent e{LogEvent::ParseFinished, fromWorker};
        e.failed = failed;
        Add(e);
    }
    void OnGameStarted(CGame* game, bool fromWorker) override { Add({LogEvent::GameStarted, fromWorker, false, game}); }
    void OnGameEnded(CGame* game, bool fromWorker) override { Add({LogEvent::GameEnded, fromWorker, false, game}); }
    void OnCompetitionStarted(CCompetition* c, bool fromWorker) override {
        Add({LogEvent::CompetitionStarted, fromWorker, false, nullptr, c});
    }
    void OnCompetitionEnded(CCompetition* c, bool fromWorker) override {
        Add({LogEvent::CompetitionEnded, fromWorker, false, nullptr, c});
    }
    void OnCompetitionCompleted(CCompetition* c, bool fromWorker) override {
        Add({LogEvent::CompetitionCompleted, fromWorker, false, nullptr, c});
    }
    void OnPlayerEntry(CCompetition* c, CPlayerEntry* entry, bool fromWorker) override {
        Add({LogEvent::PlayerEntry, fromWorker, false, nullptr, c, entry});
    }

    std::vector<LogEvent> Events() const {
        std::lock_guard guard(lock_);
        return events_;
    }
    // The events by name, "ParseFinished" with ":failed" or ":ok", and "@worker" when raised there.
    std::vector<std::string> Trace(bool withOrigin = false) const {
        std::vector<std::string> out;
        for (const LogEvent& e : Events()) {
            std::string name = Name(e.kind);
            if (e.kind == LogEvent::ParseFinished) name += e.failed ? ":failed" : ":ok";
            if (withOrigin && e.fromWorker) name += "@worker";
            out.push_back(name);
        }
        return out;
    }
    std::vector<CCompetition*> Competitions(LogEvent::Kind kind) const {
        std::vector<CCompetition*> out;
        for (const LogEvent& e : Events())
            if (e.kind == kind) out.push_back(e.competition);
        return out;
    }
    void Clear() {
        std::lock_guard guard(lock_);
        events_.clear();
    }

    static const char* Name(LogEvent::Kind kind) {
        static const char* const kNames[] = {"LogCleared", "ParseStarted", "ParseFinished",
                                             "GameStarted", "GameEnded", "CompetitionStarted",
                                             "CompetitionEnded", "CompetitionCompleted", "PlayerEntry"};
        return kNames[kind];
    }

private:
    void Add(LogEvent e) {
        e.thread = std::this_thread::get_id();
        std::lock_guard guard(lock_);
        events_.push_back(e);
    }

    mutable std::mutex lock_;
    std::vector<LogEvent> events_;
};

// A run as the main window holds it: the run, its message sync over a channel the test pumps, a
// listener on the run itself (`direct`: events as raised) and one behind the sync (`delivered`:
// events as the windows get them).
class ParseHarness {
public:
    ParseHarness() {
        run.AddListener(&direct);
        sync.AddListener(&delivered);
    }
    ~ParseHarness() {
        run.Cancel();
        run.RemoveListener(&direct);
    }
    ParseHarness(const ParseHarness&) = delete;
    ParseHarness& operator=(const ParseHarness&) = delete;

    // A full run waited for: starts it, joins the worker and delivers the posted events.
    bool FullRun(const std::filesystem::path& path, ParseMode mode) {
        const bool started = run.Start(path, IsSafe(mode));
        run.WaitForWorker();
        channel.Pump();
        return started;
    }
    // A continue run, then whatever it left in the channel.
    bool ContinueRun() {
        const bool ok = run.Continue();
        channel.Pump();
        return ok;
    }
    void ClearEvents() {
        direct.Clear();
        delivered.Clear();
    }

    // The records, by index, for short assertions.
    CGame& Game(size_t index) const { return *run.Games().Games().at(index); }
    CCompetition& Competition(size_t game, size_t index) const {
        return *Game(game).competitions.Items().at(index);
    }
    size_t GameCount() const { return run.Games().size(); }

    RecordingLogListener direct;
    RecordingLogListener delivered;
    CQueuedEventChannel channel;
    CParseThread run{channel};
    CSK2LogMessageSync sync{run, channel};
};

// The names of a competition's results in list order.
inline std::vector<std::wstring> ResultNames(const CCompetition& competition) {
    std::vector<std::wstring> names;
    for (const auto& result : competition.results.Results()) names.push_back(result->player->name);
    return names;
}
inline std::vector<int> ResultPlaces(const CCompetition& competition) {
    std::vector<int> places;
    for (const auto& result : competition.results.Results()) places.push_back(result->place);
    return places;
}

}  // namespace norvalo::test
