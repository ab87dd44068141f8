// The results section of a competition: the results list, every player's catch by species and the
// biggest fish.
#include "log/model/LogException.h"
#include "log/parse/LogLineParser.h"
#include "platform/TextCase.h"

namespace norvalo {

namespace {
const wchar_t* const kResultWithoutCompetition = L"Pelaajan tulosmerkintä löytyi ilman vastaavaa pelin aloitusmerkintää";
}

// Reads the groups of the last result-line match: 1 the local mark, 2 the place, 3 the player
// text, 4 the weight and 5 the disqualification mark. The new result becomes run_.currentResult_,
// so the species lines that follow attach to it. In strict mode a missing competition ends the
// run, because Fatal never returns; in lenient mode the line is logged and skipped.
void CLogLineParser::OnResultLine() {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        if (IsStrict()) Fatal(kResultWithoutCompetition, line_);
        Error(L"Player result entry found without matching competition start entry", line_);
        return;
    }
    // Only lenient mode checks here that the competition ended normally; strict mode makes no such
    // check in this method.
    if (!IsStrict() && competition->status != EndStatus::Normal) {
        Error(L"Player result entry found without matching \"Competition finished. Results:\" entry", line_);
        return;
    }
    PlayerNameParts& parts = nameParts_;
    SplitPlayerName(grammar_.GroupView(3), parts);
    // The country is looked up before the player because PlayerNamed needs it when the name is
    // registered for the first time.
    CCountry* country = CountryTagged(parts.countryTag);
    const std::int32_t place = ScanInt(grammar_.GroupView(2));
    const std::int32_t weight = ScanInt(grammar_.GroupView(4));
    const bool isLocal = !grammar_.GroupEmpty(1);
    const bool disqualified = !grammar_.GroupEmpty(5);
    CPlayer* player = PlayerNamed(parts, country);
    CLogResult* result = nullptr;
    try {
        // Add throws CLogException for a second local result. That failure ends the run in both
        // modes: the English error is logged first, then Fatal carries the Finnish text.
        result = competition->results.Add(competition, player, place, weight, isLocal, disqualified, LineNumber(),
                                          player->TagWritten(parts.clanTag));
    } catch (const CLogException&) {
        Error(L"A local player results already exists (duplicate local mark in results?)", line_);
        Fatal(L"Oman pelaajan tulokset esiintyvät jo pelin tuloslistauksessa (Oma pelaaja merkattu kahteen "
              L"kertaan tuloslisassa?)",
              line_);
    }
    // The result is never null here, because the catch branch cannot fall through.
    run_.currentResult_ = result;
}

// Group 1 is the header's name. "Omat kalat" (case ignored) selects the local result; any other
// text is looked up as a player. The method returns true whenever the line is taken, even when it
// is only logged and skipped. Returning false lets lenient mode hand "Isoin kala" on to the
// biggest-fish step.
bool CLogLineParser::OnIndividualHeader() {
    const std::wstring_view group = grammar_.GroupView(1);
    if (!IsStrict() && EqualsIgnoreCase(group, L"Isoin kala")) return false;
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        if (IsStrict()) Fatal(kResultWithoutCompetition, line_);
        // A missing competition here is logged as Info, not as Error.
        Info(L"Player name entry of individual results found without matching competition start entry", line_);
        return true;
    }
    if (!IsStrict() && competition->status != EndStatus::Normal) {
        Error(L"Player name entry of individual results found without matching \"Competition finished. Results:\" "
              L"entry",
              line_);
        return true;
    }
    CLogResult* result = nullptr;
    if (EqualsIgnoreCase(group, L"Omat kalat")) {
        result = competition->results.localResult;
        if (!result) {
            Error(L"The results of local player found without local player entry in competition results", line_);
            Fatal(L"Pelaajan henkilökohtaisten tulosten aloitusmerkintä löytyi ilman vastaavaa pelaajan "
                  L"tulosmerkintää",
                  line_);
        }
    } else {
        // A player text with no matching result ends the run in both modes.
        result = FindResultByPlayerText(group);
        if (!result) {
            Error(L"Player not found: " + std::wstring(group), line_);
            Fatal(WithCause(L"Pelaajaa ei löytynyt", std::wstring(group)), line_);
        }
    }
    run_.currentResult_ = result;
    return true;
}

void CLogLineParser::OnSpeciesLine() {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition) {
        if (IsStrict()) Fatal(kResultWithoutCompetition, line_);
        Error(L"Player individual result found without matching competition start entry", line_);
        return;
    }
    CLogResult* result = run_.currentResult_;
    // Lenient mode skips the line when there is no current result (Info) or when the competition
    // did not end normally (Error). Strict mode fails on a missing result, using the shared text.
    if (!IsStrict()) {
        if (!result) {
            Info(L"Player individual result found without matching player game result entry", line_);
            return;
        }
        if (competition->status != EndStatus::Normal) {
            Error(L"Player individual result found without matching \"Competition finished. Results:\" entry", line_);
            return;
        }
    } else if (!result) {
        Fatal(kResultWithoutCompetition, line_);
    }
    const std::wstring_view speciesName = grammar_.GroupView(1);
    CFish* fish = FishNamed(speciesName);
    // The name is copied into a string only on the error paths.
    const auto species = [&] { return std::wstring(speciesName); };
    // FishNamed returns null when the registry gives no entry; an unknown species is fatal in both
    // modes.
    if (!fish) {
        Error(L"Unknown species: " + species(), line_);
        Fatal(L"Tuntematon kalalaji: " + species(), line_);
    }
    try {
        // A second line for the same species in one result makes Add throw, which ends the run.
        result->items.Add(result, fish, ScanInt(grammar_.GroupView(2)), ScanInt(grammar_.GroupView(3)),
                          ScanInt(grammar_.GroupView(4)), LineNumber());
    } catch (const CLogException&) {
        Error(L"The specified species already exists in player results: " + species(), line_);
        Fatal(WithCause(L"Kyseisen kalalajin tulokset esiintyvät jo pelaajan tuloksissa", species()), line_);
    }
}

// `matched` tells whether the line after "Isoin kala:" matched the biggest-fish pattern, whose
// group 1 is read here. Without a match, or without a result for that player, biggestFishResult is
// left as it was. The competition is completed either way.
void CLogLineParser::OnBiggestFishStrict(const std::wstring& line, bool matched) {
    CCompetition* competition = run_.currentCompetition_;
    if (!competition)
        Fatal(L"Pelaajan henkilökohtaisten tulosten merkintä löytyi ilman pelin aloitusmerkintää", line);
    if (matched)
        if (CLogResult* result = FindResultByPlayerText(grammar_.GroupView(1))) competition->biggestFishResult = result;
    CompleteCompetition();
}

void CLogLineParser::OnBiggestFishHeaderLenient() {
    CCompetition* competition = run_.currentCompetition_;
    auto& file = run_.file_;
    // Records the header's own start and the line count before it, so a later run can read this
    // header again.
    const CParseThread::ResumePoint header{file.LastLineStart(), lineNumber_ - 1};
    std::wstring next;
    std::vector<std::uint64_t> ownMarkers;
    const bool hasNext = PeekPastMarkers(next, ownMarkers);
    // Waiting is chosen only when no line follows, a competition is open, the run is not on the
    // worker and the file is still open.
    if (!hasNext && competition && !onWorker_ && file.IsOpen()) {
        // A continue run at the end of what the game has written so far: the biggest-fish line
        // may be on its way. The competition stays open, and the next run reads this header again
        // (and passes over this run's own markers after it again).
        run_.resumeAt_ = header;
        return;
    }
    // Once the outcome is settled, the markers passed over are dropped from the appended set.
    for (std::uint64_t marker : ownMarkers) run_.appendedMarkerLines_.erase(marker);
    // A line that does not match was only peeked, so it stays unread for the next step. Only a
    // matching line is consumed, after the results are sorted and renumbered.
    if (hasNext && grammar_.Match(LinePattern::BiggestFishLine, next)) {
        if (!competition) {
            // Without a competition this returns before CompleteCompetition and leaves the
            // biggest-fish line unread.
            Error(L"Player individual result found without matching competition start entry", line_);
            return;
        }
        if (CLogResult* result = FindResultByPlayerText(grammar_.GroupView(1))) competition->biggestFishResult = result;
        competition->results.SortAndRenumber();
        file.ReadLine(next);
    }
    CompleteCompetition();
}

// Each line is first peeked. This run's own markers, team-play markers and empty lines are then
// consumed with ReadLine, and the loop goes on. The first other line is left unread, and true is
// returned. At the end of the file it returns false, and anything consumed so far stays consumed.
bool CLogLineParser::PeekPastMarkers(std::wstring& next, std::vector<std::uint64_t>& ownMarkers) {
    auto& file = run_.file_;
    for (;;) {
        if (!file.PeekLine(next)) return false;
        const std::uint64_t start = file.LastLineStart();  // of the line just looked at
        if (run_.appendedMarkerLines_.contains(start))
            ownMarkers.push_back(start);
        else if (grammar_.Match(LinePattern::TeamPlayStartMarker, next))
            OnTeamPlayStartMarker();
        else if (grammar_.Match(LinePattern::TeamPlayEndMarker, next))
            OnTeamPlayEndMarker();
        else if (!next.empty())
            return true;
        file.ReadLine(next);  // passed over
    }
}

// Dereferences run_.currentCompetition_, so every caller must check it first. The lookup tries the
// whole text, lower-cased with its arrow stripped, then the name part alone, so a text with
// country or clan tags still finds its result.
CLogResult* CLogLineParser::FindResultByPlayerText(std::wstring_view text) const {
    const auto& results = run_.currentCompetition_->results;
    thread_local std::wstring key;  // a lookup per header line: the buffer keeps its capacity
    ToLowerInto(StripArrow(text), key);
    if (CLogResult* result = results.Find(key)) return result;
    // Splitting a player text always registers its country tag, as for a result line.
    SplitPlayerName(text, nameParts_);
    CountryTagged(nameParts_.countryTag);
    ToLowerInto(nameParts_.name, key);
    return results.Find(key);
}

// Caches by the exact text. A null answer is not cached, so an unknown name goes back to the
// registry on every line.
CFish* CLogLineParser::FishNamed(std::wstring_view name) {
    if (const auto found = fishByText_.find(name); found != fishByText_.end()) return found->second;
    CFish* fish = run_.fishes_.FindOrAdd(name, L"", true);
    if (fish) fishByText_.emplace(name, fish);
    return fish;
}

// Every answer is cached, including null. The method is const and writes only the mutable cache.
CCountry* CLogLineParser::CountryTagged(std::wstring_view tag) const {
    if (const auto found = countryByText_.find(tag); found != countryByText_.end()) return found->second;
    CCountry* country = run_.countries_.GetOrAdd(tag);
    countryByText_.emplace(tag, country);
    return country;
}

// A player already seen keeps the country it was registered with and takes the latest clan tag;
// only this run's thread writes the tag while it runs, so it may read it without the lock.
CPlayer* CLogLineParser::PlayerNamed(const PlayerNameParts& parts, CCountry* country) {
    // The cache is keyed by name alone, so the country of a later line is ignored. A changed clan
    // tag goes through the registry again, and the cached pointer is returned.
    if (const auto found = playerByText_.find(std::wstring_view(parts.name)); found != playerByText_.end()) {
        CPlayer* player = found->second;
        if (player->clanTag != parts.clanTag) run_.players_.GetOrAdd(parts.name, parts.clanTag, country);
        return player;
    }
    CPlayer* player = run_.players_.GetOrAdd(parts.name, parts.clanTag, country);
    playerByText_.emplace(parts.name, player);
    return player;
}

}  // namespace norvalo
