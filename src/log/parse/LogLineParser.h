#pragma once
// The line-by-line work of a parse run, in its two modes:
// - strict: a state machine that knows which line must come next; a line out of order fails the run;
// - lenient: every line is classified on its own; a line out of order is logged and skipped.
// Only the run (CParseThread) creates it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "log/parse/LogGrammar.h"
#include "log/parse/ParseThread.h"

namespace norvalo {

class CLogLineParser {
public:
    enum class Mode { Strict, Lenient };
    CLogLineParser(CParseThread& run, Mode mode, bool onWorker);

    // Parses to the end of the log. A full run (on the worker) ends with Finish(false); a fatal
    // problem ends any run with Finish(true).
    void Run();

private:
    enum State { OutsideSession = 0, ExpectCompetition = 1, PracticeRunning = 2, AbortPending = 3,
                 CompetitionRunning = 5, ResultLines = 6, ExpectHeader = 7, SpeciesLines = 8, BiggestFish = 9 };
    enum class Step { Next, Again, Stop };

    // Thrown to end the run after the error fields are set.
    struct FatalError {};

    void RunStrict();
    void RunLenient();
    bool NextLine(std::wstring& line);
    bool CancelRequested() const;

    // Strict mode: the state's own rule; returns whether the same line is to be handled again.
    Step ApplyStateRule(const std::wstring& line);
    Step LookAheadAfterCompetitionStart(std::wstring& line);
    // The end of the log reached inside a step: a full run ends here.
    void Finish();
    // Lenient mode: the first step that takes the line.
    bool TryLenientSteps(const std::wstring& line);

    // Sessions, competitions and markers.
    void OnSessionStart();
    void OnSessionEnd();
    bool OnCompetitionStart();  // false when the line was skipped
    void OnTeamPlayStartMarker();
    void OnTeamPlayEndMarker();
    void OnPracticeEnd();
    void OnAborted();
    void OnAccelerated();
    void OnResultsHeader();
    void CompleteCompetition();
    void CompleteFinishedCompetition();

    // Results.
    void OnResultLine();
    bool OnIndividualHeader();  // false when the lenient mode declines "Isoin kala"
    void OnSpeciesLine();
    void OnBiggestFishStrict(const std::wstring& line, bool matched);
    void OnBiggestFishHeaderLenient();
    // The line after "Isoin kala:": marker lines (the program may have appended one between the
    // game's two lines while it waited for the game's line end) and empty lines are passed over,
    // a marker read back taking effect as anywhere else. `ownMarkers` gets the starts of the
    // markers this run appended that were passed over.
    bool PeekPastMarkers(std::wstring& next, std::vector<std::uint64_t>& ownMarkers);
    CLogResult* FindResultByPlayerText(std::wstring_view text) const;

    // Diagnostics.
    void Info(const std::wstring& message, const std::wstring& line);
    void Error(const std::wstring& message, const std::wstring& line);
    [[noreturn]] void Fatal(const std::wstring& finnishText, const std::wstring& line);
    // Strict mode gives the cause after the text ("%s: %s"), the lenient mode the text alone.
    std::wstring WithCause(const std::wstring& finnishText, const std::wstring& cause) const;

    bool IsStrict() const { return mode_ == Mode::Strict; }
    // The number of the line being handled. The reader's own counter may be one ahead of it, after
    // a look at the next line.
    std::int32_t LineNumber() const { return lineNumber_; }

    template <typename Call>
    void Raise(Call&& call) {
        run_.Notify([&](ILogListener& listener) { call(listener, onWorker_); });
    }

    CParseThread& run_;
    CLogGrammar& grammar_;
    Mode mode_;
    bool onWorker_;
    std::wstring line_;  // the line being handled
    LineFacts lineFacts_;  // what the reading thread found about line_, when it read ahead
    std::int32_t lineNumber_ = 0;
    // Strict mode: the "Isoin kala:" line that state 9 follows, and the reader's position after it.
    CParseThread::ResumePoint biggestFishHeader_;
    std::uint64_t afterBiggestFishHeader_ = 0;
    int currentYear_;
    // Parts of the player text being handled; their strings keep their room from line to line.
    mutable PlayerNameParts nameParts_;

    // The run's own memory of the registry and catalog entries it has looked up, by the exact text
    // of the line: a log names the same few species, countries and players on most of its lines,
    // and the registries lower- or upper-case the text and take their lock for every lookup.
    // Entries of the registries and catalogs stay in place while a run lasts.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
    };
    template <typename Entry>
    using TextCache = std::unordered_map<std::wstring, Entry*, TextHash, std::equal_to<>>;
    CFish* FishNamed(std::wstring_view name);
    CCountry* CountryTagged(std::wstring_view tag) const;
    CPlayer* PlayerNamed(const PlayerNameParts& parts, CCountry* country);
    TextCache<CFish> fishByText_;
    mutable TextCache<CCountry> countryByText_;
    TextCache<CPlayer> playerByText_;
};

}  // namespace norvalo
