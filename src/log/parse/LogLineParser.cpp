// Sessions, competitions, team play markers and the two parser loops.
#include "base/AppLog.h"
#include "log/model/LogException.h"
#include "log/parse/LogLineParser.h"
#include "platform/CodePage.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {
// Prefix of every message that Info and Error print to the application log.
const std::wstring kLogTag = L"SK2 LOG";
}

// The year is read once, here: game date-times in start data carry day, month, hour and minute but
// no year, and ParseStartData fills that year in for every competition of the run.
CLogLineParser::CLogLineParser(CParseThread& run, Mode mode, bool onWorker)
    : run_(run), grammar_(*run.grammar_), mode_(mode), onWorker_(onWorker), currentYear_(DateTime::Now().year) {}

// Every way out through an exception ends in Finish(true). For FatalError, Fatal has already
// stored the error text, line and line number, so only Finish is left to do here.
void CLogLineParser::Run() {
    try {
        if (IsStrict())
            RunStrict();
        else
            RunLenient();
    } catch (const FatalError&) {
        run_.Finish(true);
    } catch (const CLogException& error) {
        // Bad data inside a line that stands in its right place: a bad timestamp, start data, ...
        run_.errorText_ = error.Message();
        run_.errorLine_ = line_;
        run_.errorLineNumber_ = LineNumber();
        run_.Finish(true);
    } catch (const std::exception& error) {
        // Out of memory or the like: the run fails cleanly instead of taking the program down.
        Error(L"Log parsing failed: " + FromUtf8(error.what()), line_);
        run_.errorText_ = L"Login parsinta epäonnistui";
        run_.errorLine_ = line_;
        run_.errorLineNumber_ = LineNumber();
        run_.Finish(true);
    }
}

// Only a run on the worker can be cancelled: clearing running_ asks it to stop. A parser on the
// calling thread never sees a cancel.
bool CLogLineParser::CancelRequested() const { return onWorker_ && !run_.running_; }

// Reads until it finds a line the loops must see. Empty lines, cup announcements and lines the run
// appended itself are skipped. Join and leave lines are handled here, in every state, and are
// never returned.
bool CLogLineParser::NextLine(std::wstring& line) {
    auto& file = run_.file_;
    for (;;) {
        if (!file.ReadLine(line)) return false;
        const LineFacts* facts = file.LastLineFacts();
        // The grammar is pointed at the parser's own copy of the facts, which stays unchanged
        // until the next line is read.
        if (facts) lineFacts_.CopyFrom(*facts);
        // Called for every line, with nullptr too: `line` is the same string object each time and
        // may keep its buffer and size. Without this call, the previous line's facts would pass
        // the grammar's identity check.
        grammar_.UseFacts(line, facts ? &lineFacts_ : nullptr);
        if (line.empty() || IsCupAnnouncement(line)) continue;
        // erase both tests for a marker line and drops it, so each appended line is skipped once;
        // the empty check saves the lookup.
        if (!run_.appendedMarkerLines_.empty() && run_.appendedMarkerLines_.erase(file.LastLineStart()) > 0) continue;
        // Group 2 is "joined" or "left", and group 3 is the optional "(ip: ...)" part. Without a
        // current competition the line is dropped. file.LineNumber() is used because lineNumber_
        // still holds the previous returned line.
        if (grammar_.Match(LinePattern::JoinOrLeave, line)) {
            if (CCompetition* competition = run_.currentCompetition_) {
                CPlayerEntry* entry = competition->entries.Add(grammar_.Group(1), competition, grammar_.Group(2),
                                                               AddressFromGroup(grammar_.Group(3)), file.LineNumber());
                Raise([&](ILogListener& l, bool w) { l.OnPlayerEntry(competition, entry, w); });
            }
            continue;
        }
        // lineNumber_ counts only lines handed to the loops; LineNumber() in diagnostics reads it.
        lineNumber_ = file.LineNumber();
        return true;
    }
}

// --- the loops -----------------------------------------------------------------------------

void CLogLineParser::RunStrict() {
    // Set when the last step returned Again: line_ is dispatched once more, under the state that
    // step left, without reading a new line.
    bool again = false;
    for (;;) {
        if (CancelRequested()) {
            run_.CancelledOnWorker();
            return;
        }
        if (!again && !NextLine(line_)) {
            // The log ends right under "Isoin kala:": the game has not written the biggest fish
            // yet. The next run starts at that header again, so that it meets the two together.
            if (run_.parserState_ == BiggestFish && run_.file_.GetPosition() == afterBiggestFishHeader_)
                run_.resumeAt_ = biggestFishHeader_;
            break;
        }
        again = false;
        Step step = Step::Next;
        // Session end, session start and team play markers are taken in any state, before the
        // state rule. Lines re-run with Again pass these checks again too.
        if (grammar_.Match(LinePattern::SessionEnd, line_))
            OnSessionEnd();
        else if (grammar_.Match(LinePattern::SessionStart, line_))
            OnSessionStart();
        else if (grammar_.Match(LinePattern::TeamPlayStartMarker, line_))
            OnTeamPlayStartMarker();
        else if (grammar_.Match(LinePattern::TeamPlayEndMarker, line_))
            OnTeamPlayEndMarker();
        else
            step = ApplyStateRule(line_);
        // Stop comes only from the look-ahead when the file ends, and that path has already called
        // Finish. Returning here keeps Finish from running twice.
        if (step == Step::Stop) return;
        again = step == Step::Again;
    }
    if (onWorker_) run_.Finish(false);
}

// No state: each line is tried against the patterns in TryLenientSteps' order, and a line that
// fits none is ignored.
void CLogLineParser::RunLenient() {
    for (;;) {
        if (CancelRequested()) {
            run_.CancelledOnWorker();
            return;
        }
        if (!NextLine(line_)) break;
        TryLenientSteps(line_);
    }
    if (onWorker_) run_.Finish(false);
}

// The first match wins, so the order matters. For example, "Competition finished. Results:" also
// fits IndividualHeader (any line ending in ':'), so ResultsHeader is tried earlier. An individual
// header that OnIndividualHeader refuses falls through to the later checks.
bool CLogLineParser::TryLenientSteps(const std::wstring& line) {
    using P = LinePattern;
    if (grammar_.Match(P::SessionEnd, line)) return OnSessionEnd(), true;
    if (grammar_.Match(P::CompetitionStart, line)) return OnCompetitionStart(), true;
    if (grammar_.Match(P::TeamPlayStartMarker, line)) return OnTeamPlayStartMarker(), true;
    if (grammar_.Match(P::TeamPlayEndMarker, line)) return OnTeamPlayEndMarker(), true;
    if (grammar_.Match(P::ResultsHeader, line)) return OnResultsHeader(), true;
    if (grammar_.Match(P::CompetitionAborted, line)) return OnAborted(), true;
    if (grammar_.Match(P::CompetitionAccelerated, line)) return OnAccelerated(), true;
    if (grammar_.Match(P::PracticeEnd, line)) return OnPracticeEnd(), true;
    if (grammar_.Match(P::ResultLine, line)) return OnResultLine(), true;
    if (grammar_.Match(P::IndividualHeader, line) && OnIndividualHeader()) return true;
    if (grammar_.Match(P::SpeciesLine, line)) return OnSpeciesLine(), true;
    if (IsBiggestFishHeader(line)) return OnBiggestFishHeaderLenient(), true;
    if (grammar_.Match(P::SessionStart, line)) return OnSessionStart(), true;
    return false;
}

// Fatal always throws, so the cases that end in Fatal never fall through into the next case.
CLogLineParser::Step CLogLineParser::ApplyStateRule(const std::wstring& line) {
    using P = LinePattern;
    switch (run_.parserState_) {
        case ExpectCompetition:
            if (grammar_.Match(P::CompetitionStart, line)) {
                OnCompetitionStart();
                return LookAheadAfterCompetitionStart(line_);
            }
            Error(L"Competition start entry \"New competition started\" expected", line);
            Fatal(L"Pelin aloitusmerkintä \"New competition started\" ei löytynyt", line);
        case PracticeRunning:
            if (grammar_.Match(P::PracticeEnd, line)) {
                OnPracticeEnd();
                run_.parserState_ = CompetitionRunning;
                return Step::Next;
            }
            Error(L"Practice end entry \"Practice ended\" expected", line);
            Fatal(L"Harjoituspelin lopetusmerkintää \"Practice ended\" ei löytynyt", line);
        // The look-ahead sets this state when it has just met an abort line and returns Again, so
        // the same line is matched here. Any other line is re-run under ExpectCompetition.
        case AbortPending:
            run_.parserState_ = ExpectCompetition;
            if (!grammar_.Match(P::CompetitionAborted, line)) return Step::Again;
            OnAborted();
            return Step::Next;
        case CompetitionRunning:
            if (grammar_.Match(P::ResultsHeader, line)) {
                OnResultsHeader();
                run_.parserState_ = ResultLines;
                return Step::Next;
            }
            Error(L"Player individual result found without matching \"Competition finished. Results:\" entry", line);
            Fatal(L"Pelin lopetusmerkintää \"Competition finished. Results:\" ei löytynyt", line);
        // The result list ends at its first other line: the results are sorted and renumbered
        // once, and that line is re-run as the expected individual header.
        case ResultLines:
            if (grammar_.Match(P::ResultLine, line)) {
                OnResultLine();
                return Step::Next;
            }
            if (run_.currentCompetition_) run_.currentCompetition_->results.SortAndRenumber();
            run_.parserState_ = ExpectHeader;
            return Step::Again;
        case ExpectHeader:
            if (grammar_.Match(P::IndividualHeader, line)) {
                OnIndividualHeader();
                run_.parserState_ = SpeciesLines;
                return Step::Next;
            }
            Error(L"Player name in individual results not found", line);
            Fatal(L"Pelaajan henkilökohtaisten tulosten nimeä ei löytynyt", line);
        case SpeciesLines:
            if (grammar_.Match(P::SpeciesLine, line)) {
                OnSpeciesLine();
                return Step::Next;
            }
            // Records where the header starts and the line number less one, so that RunStrict can
            // set resumeAt_ if the file ends right after it.
            if (IsBiggestFishHeader(line)) {
                run_.parserState_ = BiggestFish;
                biggestFishHeader_ = {run_.file_.LastLineStart(), lineNumber_ - 1};
                afterBiggestFishHeader_ = run_.file_.GetPosition();
                return Step::Next;
            }
            // The next player's section: the header is re-run under ExpectHeader.
            if (grammar_.Match(P::IndividualHeader, line)) {
                run_.parserState_ = ExpectHeader;
                return Step::Again;
            }
            CompleteCompetition();
            return Step::Next;  // the line that ended the list is consumed unhandled
        // A line that is not a biggest-fish line is handed back with Again, to be read under
        // whatever state OnBiggestFishStrict leaves.
        case BiggestFish: {
            const bool matched = grammar_.Match(P::BiggestFishLine, line);
            OnBiggestFishStrict(line, matched);
            return matched ? Step::Next : Step::Again;
        }
        // OutsideSession and any other state: lines between sessions are passed over.
        default:
            return Step::Next;  // outside a session: nothing to take
    }
}

// `line` is line_, and each next() overwrites it. It reads one optional team play start marker,
// then one optional end marker, then looks at the following line. Every Again leaves that line in
// line_ for RunStrict to dispatch.
CLogLineParser::Step CLogLineParser::LookAheadAfterCompetitionStart(std::wstring& line) {
    CCompetition* competition = run_.currentCompetition_;
    // A practice needs no look-ahead: its next line must be "Practice ended".
    if (competition->gameType == GameType::Practice) {
        run_.parserState_ = PracticeRunning;
        return Step::Next;
    }
    auto next = [&] { return NextLine(line); };
    // End of file inside the look-ahead: Finish here and Stop, so RunStrict returns without a
    // second Finish.
    if (!next()) return Finish(), Step::Stop;
    if (grammar_.Match(LinePattern::TeamPlayStartMarker, line)) {
        OnTeamPlayStartMarker();
        if (!next()) return Finish(), Step::Stop;
    }
    if (grammar_.Match(LinePattern::TeamPlayEndMarker, line)) {
        OnTeamPlayEndMarker();
        if (!next()) return Finish(), Step::Stop;
    }
    if (grammar_.Match(LinePattern::CompetitionAborted, line)) {
        run_.parserState_ = AbortPending;
        return Step::Again;
    }
    // Another start straight after: this competition gets no end, and the new start is re-run
    // under ExpectCompetition.
    if (grammar_.Match(LinePattern::CompetitionStart, line)) {
        run_.parserState_ = ExpectCompetition;
        return Step::Again;
    }
    run_.parserState_ = CompetitionRunning;
    // Acceleration is only taken here for cup games and is consumed. For other game types the line
    // is re-run under CompetitionRunning like any other.
    if (competition->gameType == GameType::Cup && grammar_.Match(LinePattern::CompetitionAccelerated, line)) {
        competition->acceleratedAtMinute = ScanInt(grammar_.GroupView(1));
        return Step::Next;
    }
    return Step::Again;
}

// On the calling thread nothing is finished here.
void CLogLineParser::Finish() {
    if (onWorker_) run_.Finish(false);
}

// --- sessions ------------------------------------------------------------------------------

void CLogLineParser::OnSessionStart() {
    // Lenient mode has no state to notice the end of a result list. A competition that ended
    // normally is therefore completed when the next session starts or ends.
    if (!IsStrict()) CompleteFinishedCompetition();
    auto game = std::make_unique<CGame>();
    // Positions are line numbers in strict mode only; lenient mode stores 0.
    game->position = IsStrict() ? LineNumber() : 0;
    game->version = grammar_.Group(1);
    // A bad timestamp throws CLogException before the game is stored; Run records it as the run's
    // error.
    game->startTime = grammar_.ParseTimestamp(grammar_.Group(2));
    CGame* stored = game.get();
    run_.games_.Append(std::move(game));
    run_.currentGame_ = stored;
    // In strict mode the state ExpectCompetition does this job instead.
    if (!IsStrict()) {
        run_.currentCompetition_ = nullptr;
        run_.currentResult_ = nullptr;
    }
    ++run_.gameCount_;
    Raise([&](ILogListener& l, bool w) { l.OnGameStarted(stored, w); });
    if (IsStrict()) run_.parserState_ = ExpectCompetition;
}

// Without an open session, strict mode stops the run and lenient mode only logs the line.
void CLogLineParser::OnSessionEnd() {
    CGame* game = run_.currentGame_;
    if (!game) {
        if (IsStrict())
            Fatal(L"Pelisession lopetusmerkintä \"GAME EXIT\" löytyi ilman vastaavaa pelisession aloitusmerkintää "
                  L"\"NEW GAME STARTS\"",
                  line_);
        Info(L"Session end entry \"GAME EXIT\" found without matching session start entry \"NEW GAME STARTS\"", line_);
        return;
    }
    if (!IsStrict()) CompleteFinishedCompetition();
    game->playMinutes = ScanUnsigned(grammar_.GroupView(1));
    game->endTime = grammar_.ParseTimestamp(grammar_.Group(3));
    game->status = EndStatus::Normal;
    Raise([&](ILogListener& l, bool w) { l.OnGameEnded(game, w); });
    run_.currentGame_ = nullptr;
    run_.currentCompetition_ = nullptr;
    run_.currentResult_ = nullptr;
    // Until the next session start, the default branch of the state rule passes every line over.
    if (IsStrict()) run_.parserState_ = OutsideSession;
}

// --- competitions --------------------------------------------------------------------------

bool CLogLineParser::OnCompetitionStart() {
    // Returns false only in lenient mode without a session; in strict mode Fatal throws.
    if (!run_.currentGame_) {
        if (IsStrict())
            Fatal(L"Pelin aloitusmerkintä \"New competition started\" löytyi ilman vastaavaa pelisession "
                  L"aloitusmerkintää",
                  line_);
        run_.currentCompetition_ = nullptr;
        run_.currentResult_ = nullptr;
        Info(L"Competition start entry \"New competition started\" found without matching session start entry", line_);
        return false;
    }
    // The groups are taken now: the timestamp and start data parsers reuse the match buffer.
    const std::wstring gameTypeToken = grammar_.Group(1);
    const std::wstring lakeName = grammar_.Group(2);
    const std::wstring startData = grammar_.Group(3);
    const std::wstring timestamp = grammar_.Group(4);

    // An unknown lake is fatal in both modes. In lenient mode WithCause leaves the lake's name out
    // of the stored text.
    CLake* lake = run_.lakes_.FindOrAdd(lakeName, true);
    if (!lake) {
        Error(L"Unknown lake: " + lakeName, line_);
        Fatal(WithCause(L"Tuntematon järvi", lakeName), line_);
    }
    // ParseTimestamp may throw before the competition is stored; the unique_ptr then frees it.
    auto competition = std::make_unique<CCompetition>(run_.currentGame_, lake, grammar_.ParseTimestamp(timestamp));
    competition->position = IsStrict() ? LineNumber() : 0;
    run_.currentCompetition_ = competition.get();
    try {
        competition->gameType = ParseGameType(gameTypeToken);
        const StartData data = grammar_.ParseStartData(competition->gameType, startData, currentYear_);
        competition->minutes = data.minutes;
        competition->competitionType = data.competitionType;
        competition->season = data.season;
        competition->timeOfDay = data.timeOfDay;
        competition->difficulty = data.difficulty;
        competition->iceType = data.iceType;
        competition->gameDateTime = data.gameDateTime;
    } catch (const CLogException& error) {
        // The current pointer is cleared before Fatal, so the run never keeps a pointer to the
        // freed competition.
        competition.reset();
        run_.currentCompetition_ = nullptr;
        Error(L"Invalid competition starting data: " + error.Message(), line_);
        Fatal(WithCause(L"Virheelliset pelin aloitustiedot", error.Message()), line_);
    }
    // Every competition of the run lives until the run's records are dropped, the last one too.
    if (run_.lastCompetition_) competition->ContinueAfter(*run_.lastCompetition_);
    CCompetition* stored = run_.currentGame_->competitions.Append(std::move(competition));

    // A network game not yet in results joins the active team play. The first such game is
    // recorded for an unfinished team play. A start marker is appended once: teamPlayMarked_ stays
    // set until the end marker.
    if (IsNetworkGame(stored->gameType) && !stored->inResults) {
        stored->inTeamPlay = run_.teamPlayActive_;
        stored->teamPlayName = run_.teamPlayName_;
        if (run_.unfinished_ && !run_.unfinished_->firstGame) run_.unfinished_->firstGame = stored;
        if (run_.teamPlayActive_ && !run_.teamPlayMarked_) {
            run_.AppendMarker(CParseThread::BuildTeamPlayStartMarker(*stored, run_.teamPlayName_));
            run_.teamPlayMarked_ = true;
        }
    }
    ++run_.competitionCount_;
    run_.lastCompetition_ = stored;
    run_.currentResult_ = nullptr;
    Raise([&](ILogListener& l, bool w) { l.OnCompetitionStarted(stored, w); });
    return true;
}

// Strict mode only records the minutes; ApplyStateRule then waits for the results header. Lenient
// mode closes the competition here.
void CLogLineParser::OnPracticeEnd() {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        if (IsStrict())
            Fatal(L"Harjoitussession lopetusmerkintä \"Practice ended\" löytyi ilman vastaavaa pelin "
                  L"aloitusmerkintää",
                  line_);
        Info(L"Practice ended entry \"Practice ended\" found without matching competition start entry", line_);
        return;
    }
    competition->minutes = ScanInt(grammar_.GroupView(1));
    if (IsStrict()) return;
    competition->status = EndStatus::Normal;
    competition->inResults = true;
    Raise([&](ILogListener& l, bool w) { l.OnCompetitionEnded(competition, w); });
    run_.currentCompetition_ = nullptr;
    run_.currentResult_ = nullptr;
}

// The status is left alone, so CompleteFinishedCompetition never completes an aborted competition.
// In strict mode the next competition start replaces the current one.
void CLogLineParser::OnAborted() {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        if (IsStrict())
            Fatal(L"Peli keskeytetty \"Competition aborted\" löytyi ilman pelin aloitusmerkintää", line_);
        Info(L"Competition aborted entry \"Competition aborted\" found without matching competition start entry", line_);
        return;
    }
    competition->minutes = ScanInt(grammar_.GroupView(1));
    Raise([&](ILogListener& l, bool w) { l.OnCompetitionEnded(competition, w); });
    if (!IsStrict()) {
        run_.currentCompetition_ = nullptr;
        run_.currentResult_ = nullptr;
    }
}

// Called only from the lenient loop; strict mode reads acceleration in the look-ahead.
void CLogLineParser::OnAccelerated() {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        Info(L"Competition accelerated entry \"Competition accelerated\" found without matching competition start "
             L"entry",
             line_);
        return;
    }
    competition->acceleratedAtMinute = ScanInt(grammar_.GroupView(1));
    competition->status = EndStatus::Normal;
    competition->inResults = true;
    Raise([&](ILogListener& l, bool w) { l.OnCompetitionEnded(competition, w); });
    run_.currentCompetition_ = nullptr;
    run_.currentResult_ = nullptr;
}

// In lenient mode the competition stays current, so its result lines attach to it. It is completed
// later by CompleteFinishedCompetition at the next lenient session start or end.
void CLogLineParser::OnResultsHeader() {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        if (IsStrict())
            Fatal(L"Pelin normaali lopetusmerkintä \"Competition finished. Results:\" löytyi ilman vastaavaa pelin "
                  L"aloitusmerkintää",
                  line_);
        Info(L"Competition results entry \"Competition finished. Results:\" found without matching competition "
             L"start entry",
             line_);
        return;
    }
    competition->status = EndStatus::Normal;
    competition->inResults = true;
    if (IsStrict())
        Raise([&](ILogListener& l, bool w) { l.OnCompetitionEnded(competition, w); });
    else
        run_.currentResult_ = nullptr;
}

// Does nothing with a null competition except clear the pointers. In strict mode it always returns
// the state to ExpectCompetition.
void CLogLineParser::CompleteCompetition() {
    if (CCompetition* competition = run_.currentCompetition_) {
        run_.totalMinutes_ += competition->minutes;
        Raise([&](ILogListener& l, bool w) { l.OnCompetitionCompleted(competition, w); });
    }
    run_.currentCompetition_ = nullptr;
    run_.currentResult_ = nullptr;
    if (IsStrict()) run_.parserState_ = ExpectCompetition;
}

// Only a competition whose status is Normal counts: one set by a results header, a practice end or
// an acceleration.
void CLogLineParser::CompleteFinishedCompetition() {
    if (run_.currentCompetition_ && run_.currentCompetition_->status == EndStatus::Normal) CompleteCompetition();
}

// --- team play markers ---------------------------------------------------------------------

void CLogLineParser::OnTeamPlayStartMarker() {
    // Setting teamPlayMarked_ keeps OnCompetitionStart from appending a second start marker. Group
    // 1 is the name and group 2 the date-time. The current network competition, if not yet in
    // results, becomes the team play's first game.
    run_.teamPlayActive_ = true;
    run_.teamPlayMarked_ = true;
    run_.teamPlayName_ = grammar_.Group(1);
    run_.unfinished_ = CParseThread::UnfinishedTeamPlay{run_.teamPlayName_, grammar_.Group(2), nullptr};
    CCompetition* competition = run_.currentCompetition_;
    if (competition && !competition->inResults && IsNetworkGame(competition->gameType)) {
        competition->inTeamPlay = true;
        competition->teamPlayName = run_.teamPlayName_;
        run_.unfinished_->firstGame = competition;
    }
}

// Clears every piece of team play state, so later competitions are outside team play.
void CLogLineParser::OnTeamPlayEndMarker() {
    run_.teamPlayActive_ = false;
    run_.teamPlayMarked_ = false;
    run_.teamPlayName_.clear();
    run_.unfinished_.reset();
}

// --- diagnostics ---------------------------------------------------------------------------

void CLogLineParser::Info(const std::wstring& message, const std::wstring& line) {
    auto& log = CAppLog::GetInstance();
    // The line number is printed only while the file is open.
    if (run_.file_.IsOpen())
        log.Print(L"%s [line %d] - %s: \"%s\"\n", kLogTag, LineNumber(), message, line);
    else
        log.Print(L"%s - %s: \"%s\"\n", kLogTag, message, line);
}

void CLogLineParser::Error(const std::wstring& message, const std::wstring& line) {
    auto& log = CAppLog::GetInstance();
    if (run_.file_.IsOpen())
        log.PrintError(L"%s [line %d] - %s: \"%s\"\n", kLogTag, LineNumber(), message, line);
    else
        log.PrintError(L"%s - %s: \"%s\"\n", kLogTag, message, line);
}

// Stores the error for the run and throws. Run's FatalError handler then only calls Finish(true),
// so these values stand as the run's error.
void CLogLineParser::Fatal(const std::wstring& finnishText, const std::wstring& line) {
    run_.errorText_ = finnishText;
    run_.errorLine_ = line;
    run_.errorLineNumber_ = LineNumber();
    throw FatalError{};
}

// For example, "Tuntematon järvi" and the cause "X" give "Tuntematon järvi: X" in strict mode, and
// the text alone in lenient mode.
std::wstring CLogLineParser::WithCause(const std::wstring& finnishText, const std::wstring& cause) const {
    return IsStrict() ? finnishText + L": " + cause : finnishText;
}

}  // namespace norvalo
