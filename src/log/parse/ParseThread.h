#pragma once
// A parse run: reads the game's log from the start on a worker thread (a full run) or from where
// the last run stopped on the calling thread (a continue run), builds the records, and tells its
// listeners what it found. The run owns every record until its next reset.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <boost/thread/thread.hpp>

#include "base/ListenerImpl.h"
#include "log/model/LogRecords.h"
#include "log/parse/LogFile.h"
#include "log/parse/LogListener.h"
#include "platform/EventChannel.h"

namespace norvalo {

class CLogGrammar;
class CLogLineParser;

class CParseThread : public CListenerImpl<ILogListener> {
public:
    // `channel` reaches the UI thread: records that a failing worker discards are freed there,
    // after the windows have heard that the log was cleared.
    explicit CParseThread(IEventChannel& channel);
    ~CParseThread();
    CParseThread(const CParseThread&) = delete;
    CParseThread& operator=(const CParseThread&) = delete;

    // Starts a full run on a worker thread; `safeParsing` selects the lenient parser.
    bool Start(const std::filesystem::path& path, bool safeParsing);
    // Parses, on the calling thread and leniently, what was appended since the last run.
    bool Continue();
    // Deletes the records and clears the run.
    void Reset();
    // Ends a run (called by the worker at the end of the log and by the parsers on a fatal error).
    void Finish(bool failed);
    // Stops a running full run and waits for its worker. Does nothing when no run is in progress.
    void Cancel();
    // Waits for the worker of a full run to end by itself.
    void WaitForWorker();

    // Team play marker lines in the game's log. A name is cut to this many characters there, a last
    // guard: the settings refuse a longer title before a team play starts.
    static constexpr size_t kMaxTeamPlayNameLength = 200;
    static std::wstring BuildTeamPlayStartMarker(const CCompetition& competition, const std::wstring& name);
    static std::wstring BuildTeamPlayEndMarker(const std::wstring& name, const DateTime& endTime);
    // A team play starts: if the current competition is a network game not yet in its results,
    // the competition joins the team play and its start marker is written (or waits, see below).
    void StartTeamPlay(const std::wstring& name);
    // Writes the end marker (when a start marker was written, read or is waiting) and clears the
    // team play state.
    void EndTeamPlay(std::optional<DateTime> endTime);

    // The log's last team play as read: a start marker with no end marker after it, left so when
    // the program that ran the team play was ended before its stop (or still runs it).
    struct UnfinishedTeamPlay {
        std::wstring name;
        std::wstring startedAt;             // the marker's date and time, as written
        CCompetition* firstGame = nullptr;  // the network game the marker opened; none yet when
                                            // no network game started after it
    };
    const std::optional<UnfinishedTeamPlay>& Unfinished() const { return unfinished_; }
    // A team play goes on from the unfinished one: its start marker stays the team play's, and
    // the end marker of the next EndTeamPlay closes it.
    void ContinueUnfinishedTeamPlay();

    // A marker never goes into a line the game is still writing: while the log ends inside a line,
    // the marker waits and is written at the end of the first continue run after which the log
    // ends between lines. At the end of a team play the run instead looks at the log every
    // `poll` until it does, and after `giveUp` writes anyway: a game that stopped in the middle
    // of a line has broken that line itself.
    struct MarkerWait {
        std::chrono::milliseconds poll{20};
        std::chrono::milliseconds giveUp{3000};
    };
    void SetMarkerWait(MarkerWait wait) { markerWait_ = wait; }
    // Marker text waiting for the game to finish its line.
    bool IsMarkerWaiting() const { return !waitingMarkers_.empty(); }

    // Read access for the windows.
    const CGameList& Games() const { return games_; }
    CPlayerCollection& Players() { return players_; }
    CCountryCollection& Countries() { return countries_; }
    CLakeCollection& Lakes() { return lakes_; }
    CFishCollection& Fishes() { return fishes_; }
    std::int32_t CompetitionCount() const { return competitionCount_; }
    std::int32_t GameCount() const { return gameCount_; }
    std::int32_t TotalMinutes() const { return totalMinutes_; }
    const std::wstring& ErrorText() const { return errorText_; }
    // The log the last run could not open (ErrorText is then the system's reason); empty when the
    // run opened its file.
    const std::filesystem::path& UnopenedPath() const { return unopenedPath_; }
    const std::wstring& ErrorLine() const { return errorLine_; }
    std::int32_t ErrorLineNumber() const { return errorLineNumber_; }
    bool IsRunning() const { return running_; }
    bool IsContinuing() const { return continuing_; }
    std::uint64_t SavedPosition() const { return savedPosition_; }
    const std::filesystem::path& LogPath() const { return logPath_; }
    int ParserState() const { return parserState_; }
    CCompetition* LastCompetition() const { return lastCompetition_; }
    CCompetition* CurrentCompetition() const { return currentCompetition_; }
    bool IsTeamPlayActive() const { return teamPlayActive_; }
    bool IsTeamPlayMarked() const { return teamPlayMarked_; }
    const std::wstring& TeamPlayName() const { return teamPlayName_; }
    CSK2LogFile& File() { return file_; }
    // A full run of a log of at least this many bytes reads it on a second thread, ahead of the
    // parser; a smaller log is read where it is parsed, as starting a thread would cost more.
    void SetReadAheadFrom(std::uint64_t bytes) { readAheadFrom_ = bytes; }
    static constexpr std::uint64_t kDefaultReadAheadFrom = 1024 * 1024;
    // Grows with every reset; a posted event from an older generation names deleted records.
    std::uint64_t Generation() const { return generation_; }

private:
    friend class CLogLineParser;

    void WorkerBody(bool safeParsing);
    void CancelledOnWorker();
    void FinishSorts();
    void JoinWorker();
    bool OnWorkerThread() const;
    // Appends a marker, or leaves it waiting behind the markers that wait already.
    void AppendMarker(const std::wstring& marker);
    // Writes the waiting markers if the log ends between lines (or `anyway`); true when none waits.
    bool WriteWaitingMarkers(CSK2LogFile::AppendWhen when = CSK2LogFile::AppendWhen::BetweenLines);
    // At the end of a team play: waits a little for the game to finish its line, then writes.
    void WriteWaitingMarkersSoon();
    // Where the next run starts: the reader's position, or the line this run left unread.
    void SavePosition();

    // Raising events to the listeners.
    void RaiseLogCleared();
    void RaiseParseFinished(bool failed);

    IEventChannel& channel_;
    CGameList games_;
    std::atomic<bool> running_{false};
    std::filesystem::path logPath_;
    std::filesystem::path unopenedPath_;
    std::wstring errorText_;
    std::wstring errorLine_;
    std::int32_t errorLineNumber_ = -1;
    int parserState_ = 0;
    boost::thread worker_;
    std::mutex workerStartGate_;
    CSK2LogFile file_;
    std::uint64_t readAheadFrom_ = kDefaultReadAheadFrom;
    std::uint64_t savedPosition_ = 0;
    std::int32_t savedLineNumber_ = 0;  // lines before savedPosition, so continue runs number lines as the file does
    // A line the run read but leaves to the next run, with the number of lines before it: an
    // "Isoin kala:" line whose biggest-fish line the game has not written yet.
    struct ResumePoint {
        std::uint64_t position = 0;
        std::int32_t linesBefore = 0;
    };
    std::optional<ResumePoint> resumeAt_;
    CLakeCollection lakes_;
    CFishCollection fishes_;
    CPlayerCollection players_;
    CCountryCollection countries_;
    std::atomic<std::int32_t> competitionCount_{0};
    std::atomic<std::int32_t> gameCount_{0};
    std::atomic<std::int32_t> totalMinutes_{0};
    CCompetition* lastCompetition_ = nullptr;
    bool continuing_ = false;
    bool teamPlayActive_ = false;
    std::wstring teamPlayName_;
    bool teamPlayMarked_ = false;
    std::optional<UnfinishedTeamPlay> unfinished_;
    CGame* currentGame_ = nullptr;
    CCompetition* currentCompetition_ = nullptr;
    CLogResult* currentResult_ = nullptr;
    // Byte offsets of marker lines this run appended while unread lines lay before them; the
    // reader skips them when it gets there (their effect is already in the run's state).
    std::set<std::uint64_t> appendedMarkerLines_;
    // Markers not written yet, in order, each with its leading and trailing line break.
    std::vector<std::wstring> waitingMarkers_;
    MarkerWait markerWait_;
    std::unique_ptr<CLogGrammar> grammar_;
    std::atomic<std::uint64_t> generation_{0};
};

// The main window's handle on the one parse run.
class CLogParser {
public:
    explicit CLogParser(IEventChannel& channel) : run_(std::make_unique<CParseThread>(channel)) {}
    CParseThread& Run() { return *run_; }
    void Cancel() { run_->Cancel(); }

private:
    std::unique_ptr<CParseThread> run_;
};

}  // namespace norvalo
