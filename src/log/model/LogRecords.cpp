#include "log/model/LogRecords.h"

#include <algorithm>

#include "log/model/LogException.h"
#include "platform/TextCase.h"

namespace norvalo {

CCountry::CCountry(std::wstring tag) : name(std::move(tag)), key(ToUpper(name)) {}

CPlayer::CPlayer(std::wstring playerName, std::wstring tag, CCountry* playerCountry)
    : name(std::move(playerName)), clanTag(std::move(tag)), key(ToLower(name)), country(playerCountry) {}

CCompetition::CCompetition(CGame* owner, CLake* competitionLake, DateTime start)
    : game(owner), lake(competitionLake), startTime(start) {}

// --- species items -------------------------------------------------------------------------

CLogResultItem* CLogResultItemCollection::Add(CLogResult* result, CFish* fish, std::int32_t count,
                                              std::int32_t totalWeight, std::int32_t biggest, std::int32_t position) {
    if (Find(fish->key))
        throw CLogException(L"The specified species already exists in player results: " + fish->logName, position);
    auto item = std::make_unique<CLogResultItem>();
    item->position = position;
    item->fish = fish;
    item->count = count;
    item->totalWeight = totalWeight;
    item->biggest = biggest;
    item->result = result;
    CLogResultItem* stored = item.get();
    // Players mostly land a few species; room for three takes no more memory than room for one.
    if (items_.empty()) items_.reserve(3);
    items_.push_back(std::move(item));
    if (!biggestItem || stored->biggest > biggestItem->biggest) biggestItem = stored;
    return stored;
}

CLogResultItem* CLogResultItemCollection::Find(std::wstring_view fishKey) const {
    for (const auto& item : items_)
        if (item->fish->key == fishKey) return item.get();
    return nullptr;
}

// --- results -------------------------------------------------------------------------------

CLogResult* CLogResultCollection::Add(CCompetition* competition, CPlayer* player, std::int32_t place,
                                      std::int32_t weight, bool isLocal, bool disqualified, std::int32_t position) {
    if (CLogResult* existing = byKey_.Find(player->key)) {
        if (isLocal && !localResult) {
            existing->isLocal = true;
            localResult = existing;
        }
        return existing;
    }
    if (isLocal && localResult)
        throw CLogException(L"A local player results already exists (duplicate local mark in results?)", position);
    auto result = std::make_unique<CLogResult>();
    result->position = position;
    result->player = player;
    result->isLocal = isLocal;
    result->weight = weight;
    result->place = place;
    result->competition = competition;
    result->disqualified = disqualified;
    CLogResult* stored = result.get();
    byKey_.Insert(stored->player->key, stored);
    // A network game has up to a dozen players: room for them at once instead of growing 1, 2, 4, 8.
    if (results_.empty()) results_.reserve(12);
    results_.push_back(std::move(result));
    if (isLocal) localResult = stored;
    return stored;
}

CLogResult* CLogResultCollection::Find(std::wstring_view playerKey) const { return byKey_.Find(playerKey); }

void CLogResultCollection::SortAndRenumber() {
    std::stable_sort(results_.begin(), results_.end(), [](const auto& a, const auto& b) {
        if (a->disqualified != b->disqualified) return !a->disqualified;
        if (!a->disqualified) return a->place < b->place;
        return CompareIgnoreCase(a->player->name, b->player->name) < 0;
    });
    std::int32_t place = 1;
    for (auto& result : results_) result->place = place++;
}

// --- join and leave entries ----------------------------------------------------------------

CPlayerEntry* CPlayerEntryList::Add(std::wstring name, CCompetition* competition, std::wstring_view action,
                                    std::wstring address, std::int32_t position) {
    auto entry = std::make_unique<CPlayerEntry>();
    entry->position = position;
    entry->name = std::move(name);
    entry->competition = competition;
    if (EqualsIgnoreCase(action, L"joined")) {
        entry->kind = CPlayerEntry::Joined;
        entry->address = std::move(address);
    } else {
        entry->kind = CPlayerEntry::Left;
    }
    entries_.push_back(std::move(entry));
    return entries_.back().get();
}

// --- players -------------------------------------------------------------------------------

CPlayer* CPlayerCollection::GetOrAdd(std::wstring_view name, std::wstring_view clanTag, CCountry* country) {
    std::lock_guard guard(lock_);
    thread_local std::wstring key;
    ToLowerInto(name, key);
    if (CPlayer* found = byKey_.Find(key)) {
        found->clanTag.assign(clanTag);
        return found;
    }
    CPlayer* player = owned_.emplace_back(std::make_unique<CPlayer>(std::wstring(name), std::wstring(clanTag), country)).get();
    byKey_.Insert(player->key, player);
    players_.push_back(player);
    return player;
}

void CPlayerCollection::Add(CPlayer* player) {
    std::lock_guard guard(lock_);
    if (byKey_.Insert(player->key, player)) players_.push_back(player);
}

CPlayer* CPlayerCollection::Find(std::wstring_view key) const {
    std::lock_guard guard(lock_);
    return byKey_.Find(key);
}

void CPlayerCollection::Clear() {
    std::lock_guard guard(lock_);
    byKey_.Clear();
    players_.clear();
    owned_.clear();
}

std::vector<std::unique_ptr<CPlayer>> CPlayerCollection::Release() {
    std::lock_guard guard(lock_);
    byKey_.Clear();
    players_.clear();
    return std::exchange(owned_, {});
}

void CPlayerCollection::SortByKey() {
    std::lock_guard guard(lock_);
    std::stable_sort(players_.begin(), players_.end(), [](const CPlayer* a, const CPlayer* b) { return a->key < b->key; });
}

std::vector<CPlayer*> CPlayerCollection::Players() const {
    std::lock_guard guard(lock_);
    return players_;
}

size_t CPlayerCollection::size() const {
    std::lock_guard guard(lock_);
    return players_.size();
}

// --- countries -----------------------------------------------------------------------------

CCountry* CCountryCollection::GetOrAdd(std::wstring_view tag) {
    std::lock_guard guard(lock_);
    thread_local std::wstring key;
    ToUpperInto(tag, key);
    if (const auto found = byKey_.find(key); found != byKey_.end()) return found->second;
    countries_.push_back(std::make_unique<CCountry>(std::wstring(tag)));
    CCountry* stored = countries_.back().get();
    byKey_.emplace(key, stored);
    return stored;
}

CCountry* CCountryCollection::Find(std::wstring_view tag) const {
    std::lock_guard guard(lock_);
    const auto found = byKey_.find(ToUpper(tag));
    return found == byKey_.end() ? nullptr : found->second;
}

void CCountryCollection::Clear() {
    std::lock_guard guard(lock_);
    byKey_.clear();
    countries_.clear();
}

std::vector<std::unique_ptr<CCountry>> CCountryCollection::Release() {
    std::lock_guard guard(lock_);
    byKey_.clear();
    return std::exchange(countries_, {});
}

void CCountryCollection::SortByNameDescending() {
    std::lock_guard guard(lock_);
    std::stable_sort(countries_.begin(), countries_.end(), [](const auto& a, const auto& b) { return a->name > b->name; });
}

std::vector<CCountry*> CCountryCollection::Countries() const {
    std::lock_guard guard(lock_);
    std::vector<CCountry*> out;
    for (const auto& country : countries_) out.push_back(country.get());
    return out;
}

size_t CCountryCollection::size() const {
    std::lock_guard guard(lock_);
    return countries_.size();
}

// --- competitions --------------------------------------------------------------------------

CCompetition* CCompetitionList::Append(std::unique_ptr<CCompetition> competition) {
    items_.push_back(competition.get());
    return owned_.emplace_back(std::move(competition)).get();
}

void CCompetitionList::Clear() {
    items_.clear();
    owned_.clear();
}

}  // namespace norvalo
