/*
 * Decides which log competitions the browser shows. A CLogFilter holds the user's raw choices.
 * CPreparedLogFilter copies them, lower-cases the player and lake texts and resolves the species
 * title to catalog entries once, so Passes can test each competition with plain comparisons. The
 * free functions supply the entries of the lake and length choice lists.
 */
#include "log/view/LogFilter.h"

#include <algorithm>

#include "base/Translator.h"
#include "log/model/Catalogs.h"
#include "log/model/LogRecords.h"
#include "log/model/Units.h"
#include "platform/TextCase.h"

namespace norvalo {

bool CLogFilter::IsSet() const {
    // A player text of only blanks counts as no choice, matching the trim done when the filter is
    // prepared.
    return !TrimView(playerText).empty() || fishTitle || competitionType || lakeName || timeOfDay || minutes ||
           difficulty || gameType || iceType || season;
}

void CLogFilter::Clear() {
    *this = CLogFilter{};
}

CPreparedLogFilter::CPreparedLogFilter(const CLogFilter& filter, const CFishCollection& fishes)
    : filter_(filter), set_(filter.IsSet()), player_(ToLower(TrimView(filter.playerText))) {
    if (filter.lakeName) lake_ = ToLower(*filter.lakeName);
    // Several catalog entries may share one shown title, so all of them are kept. When none
    // matches, the set stays empty and every competition fails PassesFish.
    if (filter.fishTitle) {
        for (const CFish* fish : fishes.Entries())
            if (EqualsIgnoreCase(TranslateText(fish->title), *filter.fishTitle)) fishes_.insert(fish);
    }
}

bool CPreparedLogFilter::PassesPlayer(const CCompetition& competition) const {
    if (player_.empty()) return true;
    for (const auto& result : competition.results.Results()) {
        // The player's key is the lower-cased name.
        if (result->player && result->player->key.find(player_) != std::wstring::npos) return true;
    }
    return false;
}

bool CPreparedLogFilter::PassesFish(const CCompetition& competition) const {
    if (!filter_.fishTitle) return true;
    for (const auto& result : competition.results.Results())
        for (const auto& item : result->items.Items())
            if (fishes_.count(item->fish)) return true;
    return false;
}

bool CPreparedLogFilter::Passes(const CCompetition& competition) const {
    if (!set_) return true;
    // The cheap field comparisons come first, so the scans over results and items run only for
    // competitions that survive them.
    if (filter_.competitionType && competition.competitionType != *filter_.competitionType) return false;
    if (filter_.timeOfDay && competition.timeOfDay != *filter_.timeOfDay) return false;
    if (filter_.minutes && competition.minutes != *filter_.minutes) return false;
    if (filter_.difficulty && competition.difficulty != *filter_.difficulty) return false;
    if (filter_.gameType && competition.gameType != *filter_.gameType) return false;
    if (filter_.iceType && competition.iceType != *filter_.iceType) return false;
    if (filter_.season && competition.season != *filter_.season) return false;
    // A competition with no lake fails whenever a lake is chosen.
    if (filter_.lakeName && (!competition.lake || competition.lake->key != lake_)) return false;
    return PassesPlayer(competition) && PassesFish(competition);
}

std::vector<std::wstring> LakeFilterNames(const CLakeCollection& lakes) {
    std::vector<const CLake*> sorted;
    for (const CLake* lake : lakes.Entries()) sorted.push_back(lake);
    // The sort is stable, so lakes whose lower-cased names are equal keep their catalog order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const CLake* a, const CLake* b) { return a->key < b->key; });
    std::vector<std::wstring> names;
    names.reserve(sorted.size());
    for (const CLake* lake : sorted) names.push_back(lake->name);
    return names;
}

const std::vector<int>& LengthFilterMinutes() {
    static const std::vector<int> minutes{10, 15, 30, 60, 90, 120};
    return minutes;
}

std::wstring LengthFilterText(int minutes) {
    // For 10 and 15 the text is the number followed by the minute unit; from 30 up FormatMinutes
    // builds it.
    if (minutes < 30) return std::to_wstring(minutes) + UnitText(Unit::Minute);
    return FormatMinutes(minutes);
}

}  // namespace norvalo
