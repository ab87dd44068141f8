#pragma once
// The log browser's ten search filters: a competition is shown only when it passes every filter
// that has a choice. A filter without a choice lets everything through.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "log/model/Enumerations.h"

namespace norvalo {

class CCompetition;
class CFish;
class CFishCollection;
class CLakeCollection;

class CLogFilter {
public:
    // The player field as typed: a competition passes when the trimmed, lower-cased text is empty or
    // is contained in the lower-cased name of one of its players.
    std::wstring playerText;
    // The chosen species title as shown (translated); compared with the shown titles ignoring case.
    std::optional<std::wstring> fishTitle;
    std::optional<CompetitionType> competitionType;
    std::optional<std::wstring> lakeName;  // compared ignoring case
    std::optional<TimeOfDay> timeOfDay;
    std::optional<int> minutes;
    std::optional<Difficulty> difficulty;
    std::optional<GameType> gameType;
    std::optional<IceType> iceType;
    std::optional<Season> season;

    // Whether any filter has a choice (the tree then shows "Hakuehdot käytössä").
    bool IsSet() const;
    // Clears every choice and the player text.
    void Clear();
};

// A filter made ready for testing many competitions: texts lower-cased once, the chosen species
// resolved to its catalog entries.
class CPreparedLogFilter {
public:
    // `fishes` is the species catalog the records point into; a species title is shown through the
    // translator, so the chosen title is matched against the translated titles.
    CPreparedLogFilter(const CLogFilter& filter, const CFishCollection& fishes);
    bool Passes(const CCompetition& competition) const;
    bool IsSet() const { return set_; }

private:
    bool PassesPlayer(const CCompetition& competition) const;
    bool PassesFish(const CCompetition& competition) const;

    CLogFilter filter_;
    bool set_ = false;
    std::wstring player_;        // trimmed, lower case
    std::wstring lake_;          // lower case
    std::set<const CFish*> fishes_;  // the species whose shown title is the chosen one
};

// The lake filter's entries: the lake names in the order of their lower-cased names, as the player
// list is; lakes learned from the log (added after the catalog's own) take their place among them.
std::vector<std::wstring> LakeFilterNames(const CLakeCollection& lakes);

// The entries of the length filter in their order: 10, 15, 30, 60, 90 and 120 minutes.
const std::vector<int>& LengthFilterMinutes();
// Their texts: "10min", "15min" ("%d%s" with the minute text), then FormatMinutes of the others.
std::wstring LengthFilterText(int minutes);

}  // namespace norvalo
