#include "log/parse/ParseThread.h"

#include <cstdio>
#include <memory>
#include <thread>

#include "base/AppLog.h"
#include "log/parse/LogGrammar.h"
#include "log/parse/LogLineParser.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
thread_local bool t_onParseWorker = false;

// Records detached by a reset on the worker; freed on the UI thread.
// Members are destroyed bottom-up: the games before the players their results refer to.
struct DetachedRecords {
    std::vector<std::unique_ptr<CCountry>> countries;
    std::vector<std::unique_ptr<CPlayer>> players;
    std::vector<std::unique_ptr<CGame>> games;
};

// A team play name goes into the game's log inside brackets: a line break in it would forge lines,
// and a huge one would make every later read of the log and its results file huge.
std::wstring MarkerSafeName(const std::wstring& name) {
    std::wstring safe = name.substr(0, CParseThread::kMaxTeamPlayNameLength);
    for (auto& c : safe)
        if (c < 0x20 || c == 0x7F) c = L' ';
    return safe;
}

std::wstring FormatMarker(const wchar_t* head, const std::wstring& name, int day, int month, int year, int hour,
                          int minute, int second) {
    return FormatWide(L"\r\n%s [%s] [%02d.%02d.%04d %02d:%02d:%02d]\r\n", std::wstring(head), MarkerSafeName(name), day,
                      month, year, hour, minute, second);
}
}  // namespace

CParseThread::CParseThread(IEventChannel& channel) : channel_(channel), grammar_(std::make_unique<CLogGrammar>()) {}

CParseThread::~CParseThread() {
    running_ = false;
    JoinWorker();
}

bool CParseThread::OnWorkerThread() const { return t_onParseWorker; }

void CParseThread::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

bool CParseThread::Start(const std::filesystem::path& path, bool safeParsing) {
    Cancel();
    Reset();
    errorText_.clear();
    errorLine_.clear();
    errorLineNumber_ = -1;
    unopenedPath_.clear();
    file_.SetHoldUnterminatedLine(false);
    file_.SetLineNumberBase(0);
    resumeAt_.reset();
    if (!file_.Open(path)) {
        unopenedPath_ = path;
        errorText_ = file_.ErrorText();
        errorLine_.clear();
        errorLineNumber_ = file_.LineNumber();
        Finish(true);
        return false;
    }
    logPath_ = path;
    running_ = true;
    Notify([](ILogListener& l) { l.OnParseStarted(false); });
    // The worker waits at the gate until its thread object is stored.
    std::lock_guard gate(workerStartGate_);
    worker_ = boost::thread(&CParseThread::WorkerBody, this, safeParsing);
    return true;
}

void CParseThread::WorkerBody(bool safeParsing) {
    { std::lock_guard gate(workerStartGate_); }
    t_onParseWorker = true;
    if (file_.SizeAtOpen() - file_.GetPosition() >= readAheadFrom_) {
        // The reading thread decides what the shortcuts can about each line, with traits of its own.
        auto traits = std::make_shared<CWordRegexTraits>();
        file_.StartReadAhead([traits](std::wstring_view line, LineFacts& facts) {
            CLogGrammar::DecideAhead(line, *traits, facts);
        });
    }
    CLogLineParser(*this, safeParsing ? CLogLineParser::Mode::Lenient : CLogLineParser::Mode::Strict, true).Run();
    t_onParseWorker = false;
}

bool CParseThread::Continue() {
    if (running_) return false;  // a full run is in progress; it reads the new lines too
    JoinWorker();
    file_.SetHoldUnterminatedLine(true);
    file_.SetLineNumberBase(savedLineNumber_);
    resumeAt_.reset();
    unopenedPath_.clear();
    if (!file_.Open(logPath_)) {
        unopenedPath_ = logPath_;
        errorText_ = file_.ErrorText();
        errorLine_.clear();
        errorLineNumber_ = file_.LineNumber();
        return false;
    }
    file_.SetPosition(static_cast<std::int64_t>(savedPosition_), CSK2LogFile::Origin::Begin);
    errorText_.clear();
    errorLine_.clear();
    errorLineNumber_ = -1;
    continuing_ = true;
    CLogLineParser(*this, CLogLineParser::Mode::Lenient, false).Run();
    continuing_ = false;
    if (file_.IsOpen()) SavePosition();
    file_.Close();
    // A marker that met a half-written line goes in now if the game has finished it.
    if (errorText_.empty() && IsMarkerWaiting()) WriteWaitingMarkers();
    return errorText_.empty();
}

void CParseThread::Cancel() {
    running_ = false;
    JoinWorker();
}

void CParseThread::WaitForWorker() { JoinWorker(); }

void CParseThread::CancelledOnWorker() {
    auto& log = CAppLog::GetInstance();
    if (file_.IsOpen())
        log.Print(L"%s [line %d] - %s\n", std::wstring(L"SK2 LOG"), file_.LineNumber(),
                  std::wstring(L"Log parsing cancelled"));
    else
        log.Print(L"%s - %s\n", std::wstring(L"SK2 LOG"), std::wstring(L"Log parsing cancelled"));
    errorText_ = L"Login parsinta peruutettu";
    errorLine_.clear();
    errorLineNumber_ = file_.LineNumber();
    Finish(true);
}

void CParseThread::Finish(bool failed) {
    const bool wasRunning = running_.exchange(false);
    if (!wasRunning && !failed && OnWorkerThread()) {
        // Cancel() arrived while the worker read the last line: it is a cancellation all the same.
        CancelledOnWorker();
        return;
    }
    if (failed) {
        Reset();
    } else {
        if (wasRunning) SavePosition();
        FinishSorts();
    }
    RaiseParseFinished(failed);
    file_.Close();
}

void CParseThread::SavePosition() {
    if (resumeAt_) {
        savedPosition_ = resumeAt_->position;
        savedLineNumber_ = resumeAt_->linesBefore;
        resumeAt_.reset();
        return;
    }
    savedPosition_ = file_.GetPosition();
    savedLineNumber_ = file_.LineNumber();
}

void CParseThread::FinishSorts() {
    players_.SortByKey();
    countries_.SortByNameDescending();
}

void CParseThread::Reset() {
    continuing_ = false;
    savedPosition_ = 0;
    savedLineNumber_ = 0;
    currentGame_ = nullptr;
    parserState_ = 0;
    currentCompetition_ = nullptr;
    currentResult_ = nullptr;

    ++generation_;
    auto detached = std::make_shared<DetachedRecords>();
    detached->games = games_.Release();
    detached->players = players_.Release();
    detached->countries = countries_.Release();

    lastCompetition_ = nullptr;
    teamPlayActive_ = false;
    teamPlayMarked_ = false;
    teamPlayName_.clear();
    unfinished_.reset();
    competitionCount_ = 0;
    gameCount_ = 0;
    totalMinutes_ = 0;
    appendedMarkerLines_.clear();
    waitingMarkers_.clear();  // the log's records are gone, and a dropped team play writes nothing
    resumeAt_.reset();

    RaiseLogCleared();
    // The windows may still hold these records until the news above reaches them; on the worker
    // the records are therefore freed on the UI thread, after that news.
    if (OnWorkerThread()) channel_.Post([detached] {});
}

void CParseThread::RaiseLogCleared() {
    const bool fromWorker = OnWorkerThread();
    Notify([fromWorker](ILogListener& l) { l.OnLogCleared(fromWorker); });
}

void CParseThread::RaiseParseFinished(bool failed) {
    const bool fromWorker = OnWorkerThread();
    Notify([failed, fromWorker](ILogListener& l) { l.OnParseFinished(failed, fromWorker); });
}

// --- team play markers ---------------------------------------------------------------------

std::wstring CParseThread::BuildTeamPlayStartMarker(const CCompetition& competition, const std::wstring& name) {
    const DateTime& t = competition.startTime;
    if (t.IsZero()) return FormatMarker(L"New teamplay started", name, 0, 0, 0, -1, -1, -1);
    return FormatMarker(L"New teamplay started", name, t.day, t.month, t.year, t.hour, t.minute, t.second);
}

std::wstring CParseThread::BuildTeamPlayEndMarker(const std::wstring& name, const DateTime& t) {
    return FormatMarker(L"Teamplay ended", name, t.day, t.month, t.year, t.hour, t.minute, t.second);
}

void CParseThread::StartTeamPlay(const std::wstring& name) {
    // A start marker read back from the log whose end marker never came (the program was closed
    // during an evening) belongs to that old team play, not to this one.
    teamPlayMarked_ = false;
    unfinished_.reset();
    teamPlayName_ = name;
    teamPlayActive_ = true;
    CCompetition* competition = currentCompetition_;
    if (competition && IsNetworkGame(competition->gameType) && !competition->inResults) {
        AppendMarker(BuildTeamPlayStartMarker(*competition, name));
        competition->inTeamPlay = true;
        competition->teamPlayName = name;
        teamPlayMarked_ = true;
    }
}

void CParseThread::EndTeamPlay(std::optional<DateTime> endTime) {
    if (teamPlayMarked_) AppendMarker(BuildTeamPlayEndMarker(teamPlayName_, endTime.value_or(DateTime::Now())));
    if (IsMarkerWaiting()) WriteWaitingMarkersSoon();
    teamPlayName_.clear();
    teamPlayActive_ = false;
    teamPlayMarked_ = false;
    unfinished_.reset();
}

void CParseThread::ContinueUnfinishedTeamPlay() {
    if (!unfinished_) return;
    // The marker read from the log is this team play's: the state it left stays as read.
    teamPlayName_ = unfinished_->name;
    teamPlayActive_ = true;
    teamPlayMarked_ = true;
    unfinished_.reset();
}

void CParseThread::AppendMarker(const std::wstring& marker) {
    // A marker never overtakes one that waits: the end marker follows its start marker.
    waitingMarkers_.push_back(marker);
    WriteWaitingMarkers();
}

bool CParseThread::WriteWaitingMarkers(CSK2LogFile::AppendWhen when) {
    if (waitingMarkers_.empty()) return true;
    std::wstring text;
    for (const std::wstring& marker : waitingMarkers_) text += marker;
    const CSK2LogFile::AppendResult result = CSK2LogFile::Append(logPath_, text, when);
    if (result.status == CSK2LogFile::AppendResult::Status::LineOpen) return false;
    if (result.Written()) {
        // The markers go to the end of the file, behind lines this run may not have read yet.
        // Those lines are read as usual later; each marker line itself (after its leading line
        // break) is skipped then, since its effect is already in the run's state.
        std::uint64_t at = result.start;
        for (const std::wstring& marker : waitingMarkers_) {
            appendedMarkerLines_.insert(at + 2);
            at += EncodeWindows1252(marker).size();
        }
    } else {
        CAppLog::GetInstance().PrintError(L"Could not append teamplay marker to file: %s\n", logPath_.wstring());
    }
    waitingMarkers_.clear();
    return true;
}

void CParseThread::WriteWaitingMarkersSoon() {
    // The caller waits (at most `giveUp`): the stop is a moment the user waits for anyway, and a
    // game that is writing finishes its line within milliseconds.
    const auto giveUpAt = std::chrono::steady_clock::now() + markerWait_.giveUp;
    while (!WriteWaitingMarkers()) {
        if (std::chrono::steady_clock::now() >= giveUpAt) {
            CAppLog::GetInstance().PrintWarning(
                L"The game left a line of %s unfinished; the teamplay marker is written after it\n",
                logPath_.wstring());
            WriteWaitingMarkers(CSK2LogFile::AppendWhen::Anyway);
            return;
        }
        std::this_thread::sleep_for(markerWait_.poll);
    }
}

}  // namespace norvalo
