#pragma once
// What a parse run tells the windows while it reads the log. Every operation has an empty default
// body. `fromWorker` is true when the event is raised on the parse worker thread.
namespace norvalo {

class CGame;
class CCompetition;
class CPlayerEntry;

class ILogListener {
public:
    virtual ~ILogListener() = default;
    virtual void OnLogCleared(bool /*fromWorker*/) {}
    virtual void OnParseStarted(bool /*fromWorker*/) {}
    virtual void OnParseFinished(bool /*failed*/, bool /*fromWorker*/) {}
    virtual void OnGameStarted(CGame* /*game*/, bool /*fromWorker*/) {}
    virtual void OnGameEnded(CGame* /*game*/, bool /*fromWorker*/) {}
    virtual void OnCompetitionStarted(CCompetition* /*competition*/, bool /*fromWorker*/) {}
    virtual void OnCompetitionEnded(CCompetition* /*competition*/, bool /*fromWorker*/) {}
    virtual void OnCompetitionCompleted(CCompetition* /*competition*/, bool /*fromWorker*/) {}
    virtual void OnPlayerEntry(CCompetition* /*competition*/, CPlayerEntry* /*entry*/, bool /*fromWorker*/) {}
};

}  // namespace norvalo
