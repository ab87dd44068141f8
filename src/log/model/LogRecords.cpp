/*
 * Builds the in-memory records of a parsed log: the player and country collections, and for each
 * competition its results, each result's species items and the join and leave entries. Results,
 * items and entries are made with NewRecord from the memory resource of the vector that lists
 * them, and freed with DeleteRecord by that vector's owner. A competition occupies a pool block
 * whose remainder becomes its record arena. The player and country collections guard their lists
 * with a mutex; the per-competition lists take no lock.
 */
#include "log/model/LogRecords.h"

#include <algorithm>
#include <utility>

#include "log/model/LogException.h"
#include "platform/TextCase.h"

namespace norvalo {

CCountry::CCountry(std::wstring tag) : name(std::move(tag)), key(ToUpper(name)) {}

CPlayer::CPlayer(std::wstring playerName, std::wstring tag, CCountry* playerCountry)
    : name(std::move(playerName)), clanTag(std::move(tag)), key(ToLower(name)), country(playerCountry) {}

std::uint16_t CPlayer::TagWritten(std::wstring_view tag) {
    // An empty tag is number 0, which TagNumbered maps back to an empty text.
    if (tag.empty()) return 0;
    std::uint16_t number = 0;
    auto last = tagsWritten_.before_begin();
    // last trails the iterator, so when the tag is not found it points at the final link, ready
    // for appending. Numbers are 1-based positions: the third distinct tag written is number 3.
    for (auto it = tagsWritten_.begin(); it != tagsWritten_.end(); last = it++) {
        ++number;
        if (*it == tag) return number;
    }
    // Once kMaxTagsWritten distinct tags are held, any further new tag gets 0 and reads back as no
    // tag.
    if (tagCount_ == kMaxTagsWritten) return 0;
    // Appended after the last tag: a reader walking to an earlier number never meets the change.
    tagsWritten_.emplace_after(last, tag);
    return ++tagCount_;
}

const std::wstring& CPlayer::TagNumbered(std::uint16_t number) const {
    static const std::wstring kNoTag;
    if (number == 0) return kNoTag;
    // Only the links before the tag asked for are read: those never change again.
    auto it = tagsWritten_.begin();
    // A number beyond the tags held runs the walk to the end, and the empty text is returned.
    for (std::uint16_t n = 1; n < number && it != tagsWritten_.end(); ++n) ++it;
    return it != tagsWritten_.end() ? *it : kNoTag;
}

const std::wstring& CLogResult::ClanTag() const {
    static const std::wstring kNoTag;
    // A result without a player has no tag; otherwise its stored number is resolved through the
    // player's list.
    return player ? player->TagNumbered(clanTag) : kNoTag;
}

namespace {

// The competition and its arena share one block, so the object itself must fit inside it.
static_assert(sizeof(CCompetition) <= CRecordArena::kBlockSize);

// The pool block that operator new has just handed out for a competition, until the competition's
// constructor claims the rest of it. A competition made elsewhere (on the stack, as a member) finds
// another address here and starts its arena empty.
thread_local void* tCompetitionBlock = nullptr;

CRecordArena RestOfOwnBlock(CCompetition* competition) {
    // exchange clears the pointer in every case, so a competition built elsewhere later on this
    // thread cannot claim a stale block.
    if (std::exchange(tCompetitionBlock, nullptr) != competition) return {};
    char* const block = reinterpret_cast<char*>(competition);
    // The arena spans the bytes from the end of the competition object to the end of its block.
    return {block + sizeof(CCompetition), block + CRecordArena::kBlockSize};
}

}  // namespace

CCompetition::CCompetition(CGame* owner, CLake* competitionLake, DateTime start)
    : memory_(RestOfOwnBlock(this)), game(owner), lake(competitionLake), startTime(start) {}

void* CCompetition::operator new(std::size_t) {
    // The block is recorded for this thread so that the constructor, which runs right after, can
    // recognise its own address.
    tCompetitionBlock = TakeRecordBlock();
    return tCompetitionBlock;
}

void CCompetition::operator delete(void* memory, std::size_t) {
    // Returns the whole block, arena included, to the pool.
    GiveBackRecordBlock(memory);
}

// --- species items -------------------------------------------------------------------------

CLogResultItemCollection::~CLogResultItemCollection() {
    // The items were made from this vector's memory resource and are destroyed through that same
    // resource.
    for (CLogResultItem* item : items_) DeleteRecord(items_.get_allocator().resource(), item);
}

CLogResultItem* CLogResultItemCollection::Add(CLogResult* result, CFish* fish, std::int32_t count,
                                              std::int32_t totalWeight, std::int32_t biggest, std::int32_t position) {
    // A species may appear only once per result; a repeat throws with the log line.
    if (Find(fish->key))
        throw CLogException(L"The specified species already exists in player results: " + fish->logName, position);
    // Room in the list first, so that a record is never made without a place in it.
    // Players mostly land a few species: room for three at once instead of growing 1, 2, 4.
    if (items_.size() == items_.capacity()) items_.reserve(items_.empty() ? 3 : 2 * items_.size());
    CLogResultItem* item = NewRecord<CLogResultItem>(items_.get_allocator().resource());
    item->position = position;
    item->fish = fish;
    item->count = count;
    item->totalWeight = totalWeight;
    item->biggest = biggest;
    item->result = result;
    items_.push_back(item);
    // The comparison is strictly greater, so on a tie the item added first stays the biggest.
    if (!biggestItem || item->biggest > biggestItem->biggest) biggestItem = item;
    return item;
}

CLogResultItem* CLogResultItemCollection::Find(std::wstring_view fishKey) const {
    for (CLogResultItem* item : items_)
        if (item->fish->key == fishKey) return item;
    return nullptr;
}

// --- results -------------------------------------------------------------------------------

CLogResultCollection::~CLogResultCollection() {
    for (CLogResult* result : results_) DeleteRecord(results_.get_allocator().resource(), result);
}

CLogResult* CLogResultCollection::Add(CCompetition* competition, CPlayer* player, std::int32_t place,
                                      std::int32_t weight, bool isLocal, bool disqualified, std::int32_t position,
                                      std::uint16_t clanTag) {
    // A repeated player gets back its first result, and the other arguments are ignored. The one
    // exception is a local mark, which the existing result takes over when no result is local yet.
    if (CLogResult* existing = Find(player->key)) {
        if (isLocal && !localResult) {
            existing->isLocal = true;
            localResult = existing;
        }
        return existing;
    }
    // A local mark on a second, different player is rejected with the log line.
    if (isLocal && localResult)
        throw CLogException(L"A local player results already exists (duplicate local mark in results?)", position);
    // Room in the lists first, so that a record is never made without a place in them.
    // A network game has up to a dozen players: room for them at once instead of growing 1, 2, 4, 8.
    if (results_.size() == results_.capacity()) {
        results_.reserve(results_.empty() ? 12 : 2 * results_.size());
        // The index is sized only once the list can outgrow the linear search. Capacity grows 12,
        // 24, 48 and so on.
        if (results_.capacity() > kSearchedResults) byKey_.Reserve(results_.capacity());
    }
    std::pmr::memory_resource* memory = results_.get_allocator().resource();
    // The vector's memory resource both allocates the result and is handed to the result's own
    // constructor.
    CLogResult* result = NewRecord<CLogResult>(memory, memory);
    result->position = position;
    result->player = player;
    result->isLocal = isLocal;
    result->weight = weight;
    result->place = place;
    result->competition = competition;
    result->disqualified = disqualified;
    result->clanTag = clanTag;
    results_.push_back(result);
    // When the list first exceeds kSearchedResults, every result so far is indexed at once. After
    // that, each new result is indexed as it comes, so Find can rely on the index.
    if (results_.size() == kSearchedResults + 1)
        for (CLogResult* indexed : results_) byKey_.Insert(indexed);
    else if (results_.size() > kSearchedResults)
        byKey_.Insert(result);
    if (isLocal) localResult = result;
    return result;
}

CLogResult* CLogResultCollection::Find(std::wstring_view playerKey) const {
    // Mirrors the switch in Add: at or below the threshold the index is still empty, so the list
    // is scanned.
    if (results_.size() > kSearchedResults) return byKey_.Find(playerKey);
    for (CLogResult* result : results_)
        if (result->player->key == playerKey) return result;
    return nullptr;
}

void CLogResultCollection::SortAndRenumber() {
    std::stable_sort(results_.begin(), results_.end(), [](const CLogResult* a, const CLogResult* b) {
        // Results that are not disqualified come first, ordered by the place they carried.
        // Disqualified ones follow, by name ignoring case. stable_sort keeps equal places in their
        // log order.
        if (a->disqualified != b->disqualified) return !a->disqualified;
        if (!a->disqualified) return a->place < b->place;
        return CompareIgnoreCase(a->player->name, b->player->name) < 0;
    });
    std::int32_t place = 1;
    // Places are rewritten as 1 to n in the new order. For example, places 3 and 1 plus one
    // disqualified player become 1 (was 1), 2 (was 3) and 3.
    for (CLogResult* result : results_) result->place = place++;
}

// --- join and leave entries ----------------------------------------------------------------

CPlayerEntryList::~CPlayerEntryList() {
    for (CPlayerEntry* entry : entries_) DeleteRecord(entries_.get_allocator().resource(), entry);
}

CPlayerEntry* CPlayerEntryList::Add(std::wstring name, CCompetition* competition, std::wstring_view action,
                                    std::wstring address, std::int32_t position) {
    if (entries_.size() == entries_.capacity()) entries_.reserve(entries_.empty() ? 4 : 2 * entries_.size());
    CPlayerEntry* entry = NewRecord<CPlayerEntry>(entries_.get_allocator().resource());
    entry->position = position;
    entry->name = std::move(name);
    entry->competition = competition;
    // The action is compared ignoring case. Any action other than "joined" counts as a leave, and
    // its address is dropped.
    if (EqualsIgnoreCase(action, L"joined")) {
        entry->kind = CPlayerEntry::Joined;
        entry->address = std::move(address);
    } else {
        entry->kind = CPlayerEntry::Left;
    }
    entries_.push_back(entry);
    return entry;
}

// --- players -------------------------------------------------------------------------------

std::vector<CPlayer*> CCompetitionPlayers::Players() const {
    std::vector<CPlayer*> players;
    players.reserve(results_.size());
    // The players come in the order of the competition's results.
    for (const CLogResult* result : results_.Results()) players.push_back(result->player);
    return players;
}

CPlayer* CPlayerCollection::GetOrAdd(std::wstring_view name, std::wstring_view clanTag, CCountry* country) {
    std::lock_guard guard(lock_);
    thread_local std::wstring key;
    ToLowerInto(name, key);
    // An existing player keeps its country but takes the clan tag given now.
    if (CPlayer* found = byKey_.Find(key)) {
        found->clanTag.assign(clanTag);
        return found;
    }
    // A new player is owned here, and is also indexed and listed.
    CPlayer* player = owned_.emplace_back(std::make_unique<CPlayer>(std::wstring(name), std::wstring(clanTag), country)).get();
    byKey_.Insert(player);
    players_.push_back(player);
    return player;
}

// The player is only indexed and listed, not owned, so the caller must keep it alive.
void CPlayerCollection::Add(CPlayer* player) {
    std::lock_guard guard(lock_);
    // A network game has up to a dozen players: room for them at once instead of growing 1, 2, 4, 8.
    if (players_.empty()) {
        players_.reserve(12);
        byKey_.Reserve(12);
    }
    // The player is listed only when the index insertion succeeds, which keeps players_ in step
    // with byKey_.
    if (byKey_.Insert(player)) players_.push_back(player);
}

CPlayer* CPlayerCollection::Find(std::wstring_view key) const {
    std::lock_guard guard(lock_);
    return byKey_.Find(key);
}

void CPlayerCollection::Clear() {
    std::lock_guard guard(lock_);
    byKey_.Clear();
    players_.clear();
    // The index and the list hold pointers into owned_, so they are emptied before the owned
    // players are destroyed.
    owned_.clear();
}

std::vector<std::unique_ptr<CPlayer>> CPlayerCollection::Release() {
    std::lock_guard guard(lock_);
    byKey_.Clear();
    players_.clear();
    // The caller takes the owned players, and the index and list that pointed at them are emptied.
    // Players given through Add are not in owned_, so they are not returned.
    return std::exchange(owned_, {});
}

void CPlayerCollection::SortByKey() {
    std::lock_guard guard(lock_);
    // Only the list is reordered, by lower-cased name; the index is unaffected.
    std::stable_sort(players_.begin(), players_.end(), [](const CPlayer* a, const CPlayer* b) { return a->key < b->key; });
}

std::vector<CPlayer*> CPlayerCollection::Players() const {
    std::lock_guard guard(lock_);
    return {players_.begin(), players_.end()};
}

size_t CPlayerCollection::size() const {
    std::lock_guard guard(lock_);
    return players_.size();
}

// --- countries -----------------------------------------------------------------------------

CCountry* CCountryCollection::GetOrAdd(std::wstring_view tag) {
    std::lock_guard guard(lock_);
    thread_local std::wstring key;
    // Countries match by upper-cased tag, so "fi" and "FI" are one country, stored with the tag as
    // first seen.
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
    // Ownership of every country moves to the caller, and the index is emptied with it.
    return std::exchange(countries_, {});
}

void CCountryCollection::SortByNameDescending() {
    std::lock_guard guard(lock_);
    // Descending by the stored tag as first written, so case counts here, unlike in lookup.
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
    // items_ lists the competitions in append order as plain pointers beside owned_, which owns
    // them.
    items_.push_back(competition.get());
    return owned_.emplace_back(std::move(competition)).get();
}

void CCompetitionList::Clear() {
    // items_ is emptied before owned_ destroys the competitions it points at.
    items_.clear();
    owned_.clear();
}

}  // namespace norvalo
