#pragma once
// The records a parse run makes of the game's log: sessions, their competitions, every player's
// result with the catch by species, and the join/leave entries of network games.
//
// A game owns its competitions, a competition its results and entries, a result its species
// items. Players and countries live in the run's registries; lakes and fish in the catalogs.
// Every other pointer is a plain, non-owning reference that is valid until the run's next reset.
#include <algorithm>
#include <cstdint>
#include <forward_list>
#include <map>
#include <memory>
#include <memory_resource>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "log/model/Catalogs.h"
#include "log/model/Enumerations.h"
#include "log/model/LogObject.h"
#include "log/model/RecordArena.h"
#include "platform/LocalTime.h"

namespace norvalo {

class CGame;
class CCompetition;
class CLogResult;

// Entries sorted by a key that lives in (or behind) the entry, for binary search. Only the
// pointers are kept: a log holds a sorted entry for every result and every player of every
// competition, and a view of the key beside each pointer would triple the lists.
template <typename Entry, std::wstring_view (*KeyOf)(const Entry&)>
class CSortedKeys {
public:
    explicit CSortedKeys(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : items_(memory) {}

    Entry* Find(std::wstring_view key) const {
        const auto at = LowerBound(key);
        return at != items_.end() && KeyOf(**at) == key ? *at : nullptr;
    }
    // Adds the entry under its key unless the key is there; false when it was.
    bool Insert(Entry* entry) {
        const std::wstring_view key = KeyOf(*entry);
        const auto at = LowerBound(key);
        if (at != items_.end() && KeyOf(**at) == key) return false;
        items_.insert(at, entry);
        return true;
    }
    void Clear() { items_.clear(); }
    void Reserve(size_t count) { items_.reserve(count); }

private:
    typename std::pmr::vector<Entry*>::const_iterator LowerBound(std::wstring_view key) const {
        return std::lower_bound(items_.begin(), items_.end(), key,
                                [](const Entry* entry, std::wstring_view k) { return KeyOf(*entry) < k; });
    }
    std::pmr::vector<Entry*> items_;
};

// Makes a record in `memory`; DeleteRecord destroys it and hands its memory back (a no-op for a
// competition's arena, which frees its blocks all at once).
template <typename Record, typename... Args>
Record* NewRecord(std::pmr::memory_resource* memory, Args&&... args) {
    return std::pmr::polymorphic_allocator<Record>(memory).template new_object<Record>(std::forward<Args>(args)...);
}

template <typename Record>
void DeleteRecord(std::pmr::memory_resource* memory, Record* record) {
    std::pmr::polymorphic_allocator<Record>(memory).delete_object(record);
}

class CCountry : public CLogObject {
public:
    explicit CCountry(std::wstring tag);
    std::wstring name;  // the tag without brackets, may be empty
    std::wstring key;   // upper-cased name
};

class CPlayer : public CLogObject {
public:
    CPlayer(std::wstring name, std::wstring clanTag, CCountry* country);
    // The number of a clan tag this name was written with (1 for the first tag written, 0 for none),
    // for the results written so: a result keeps the tag of its own line while `clanTag` follows the
    // latest. A name written with more than kMaxTagsWritten different tags gets 0 for the rest: a
    // real player has a handful, and a made-up log must not make every line search thousands.
    std::uint16_t TagWritten(std::wstring_view tag);
    // The tag TagWritten numbered so; empty for 0. Safe beside the parse run adding tags, which
    // only appends after the last one.
    const std::wstring& TagNumbered(std::uint16_t number) const;
    static constexpr std::uint16_t kMaxTagsWritten = 255;

    std::wstring name;     // display name without tags
    std::wstring clanTag;  // the latest leading clan tag seen for this name, may be empty
    std::wstring key;      // lower-cased name
    CCountry* country = nullptr;

private:
    // In the order first written; a player changes tags a few times at most.
    std::forward_list<std::wstring> tagsWritten_;
    std::uint16_t tagCount_ = 0;
};

inline std::wstring_view PlayerKey(const CPlayer& player) { return player.key; }

// Numbers before pointers: a log holds millions of these, and the order packs them tightly.
class CLogResultItem : public CLogPosObject {
public:
    std::int32_t totalWeight = 0;  // grams
    std::int32_t biggest = 0;      // grams of the biggest single fish
    std::int32_t count = 0;
    CFish* fish = nullptr;
    CLogResult* result = nullptr;
};

// One player's species lines in log order; at most one line a species. The items live in the
// collection's memory resource (the competition's arena) at fixed addresses.
class CLogResultItemCollection {
public:
    explicit CLogResultItemCollection(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : items_(memory) {}
    CLogResultItemCollection(const CLogResultItemCollection&) = delete;
    CLogResultItemCollection& operator=(const CLogResultItemCollection&) = delete;
    ~CLogResultItemCollection();

    // Throws CLogException when the species is already in the collection.
    CLogResultItem* Add(CLogResult* result, CFish* fish, std::int32_t count, std::int32_t totalWeight,
                        std::int32_t biggest, std::int32_t position);
    CLogResultItem* Find(std::wstring_view fishKey) const;
    const std::pmr::vector<CLogResultItem*>& Items() const { return items_; }
    size_t size() const { return items_.size(); }
    // The item with the greatest single fish; the earlier item wins a tie.
    CLogResultItem* biggestItem = nullptr;

private:
    // A player lands a handful of species: a search of the list beats a map in time and memory.
    std::pmr::vector<CLogResultItem*> items_;
};

class CLogResult : public CLogPosObject {
public:
    // The species items are made in `memory`.
    explicit CLogResult(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : items(memory) {}
    std::int32_t weight = 0;  // grams
    std::int32_t place = 0;   // as logged; renumbered 1..n once the list is sorted
    bool isLocal = false;
    bool disqualified = false;
    // The clan tag written on this result's line, as the player numbers it (CPlayer::TagWritten; 0
    // for none); a number fits where a pointer would make every result larger. A player may change
    // or drop the tag during an evening: what a game counted for must not change with it.
    std::uint16_t clanTag = 0;
    CPlayer* player = nullptr;
    CCompetition* competition = nullptr;
    CLogResultItemCollection items;

    const std::wstring& ClanTag() const;
};

inline std::wstring_view ResultPlayerKey(const CLogResult& result) { return result.player->key; }

// A competition's results: in list order, and by the player's key.
class CLogResultCollection {
public:
    // Results and their species items are made in `memory`.
    explicit CLogResultCollection(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : results_(memory), byKey_(memory) {}
    CLogResultCollection(const CLogResultCollection&) = delete;
    CLogResultCollection& operator=(const CLogResultCollection&) = delete;
    ~CLogResultCollection();

    // Returns the player's result, creating it when the player has none. Throws CLogException when
    // `isLocal` is set and another result already holds the local mark; an existing result takes
    // the mark when none is recorded yet. A result keeps the values of the first line that made it,
    // its clan tag among them.
    CLogResult* Add(CCompetition* competition, CPlayer* player, std::int32_t place, std::int32_t weight,
                    bool isLocal, bool disqualified, std::int32_t position, std::uint16_t clanTag = 0);
    CLogResult* Find(std::wstring_view playerKey) const;
    const std::pmr::vector<CLogResult*>& Results() const { return results_; }
    size_t size() const { return results_.size(); }
    // Not disqualified first in ascending logged place (equal places keep their list order), then
    // the disqualified ones by name ignoring case; places become 1, 2, 3, ...
    void SortAndRenumber();
    CLogResult* localResult = nullptr;

private:
    // Up to this many results a search of the list is quicker than an index, and a game rarely
    // has more players: the index is made only for a larger competition.
    static constexpr size_t kSearchedResults = 16;

    std::pmr::vector<CLogResult*> results_;
    // Sorted by the players' keys (registry players outlive the competition's results), once the
    // competition has more than kSearchedResults; empty before. Pointers alone keep it small.
    CSortedKeys<CLogResult, ResultPlayerKey> byKey_;
};

class CPlayerEntry : public CLogPosObject {
public:
    enum Kind : std::int32_t { Joined = 0, Left = 1 };
    std::int32_t kind = Joined;
    std::wstring name;     // as written in the line, trimmed
    CCompetition* competition = nullptr;
    std::wstring address;  // dotted IPv4 address of a "joined" line, else empty
};

class CPlayerEntryList {
public:
    explicit CPlayerEntryList(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : entries_(memory) {}
    CPlayerEntryList(const CPlayerEntryList&) = delete;
    CPlayerEntryList& operator=(const CPlayerEntryList&) = delete;
    ~CPlayerEntryList();

    // "joined" (ignoring case) makes a Joined entry with the address; anything else a Left entry.
    CPlayerEntry* Add(std::wstring name, CCompetition* competition, std::wstring_view action, std::wstring address,
                      std::int32_t position);
    const std::pmr::vector<CPlayerEntry*>& Entries() const { return entries_; }
    size_t size() const { return entries_.size(); }

private:
    std::pmr::vector<CPlayerEntry*> entries_;
};

// The players of a competition: those its results list names, found by their lower-cased name.
// The results hold every one of them, so this is a view of the results rather than a list of its
// own.
class CCompetitionPlayers {
public:
    explicit CCompetitionPlayers(const CLogResultCollection& results) : results_(results) {}
    CCompetitionPlayers(const CCompetitionPlayers&) = delete;
    CCompetitionPlayers& operator=(const CCompetitionPlayers&) = delete;

    CPlayer* Find(std::wstring_view key) const {
        const CLogResult* result = results_.Find(key);
        return result ? result->player : nullptr;
    }
    // In the order of the results list.
    std::vector<CPlayer*> Players() const;
    size_t size() const { return results_.size(); }

private:
    const CLogResultCollection& results_;
};

// Players by lower-cased name. The run's registry makes and owns its players (GetOrAdd); another
// list only refers to registry players (Add).
class CPlayerCollection {
public:
    // The lists live in `memory`; owned players always come from the free store (Release).
    explicit CPlayerCollection(std::pmr::memory_resource* memory = std::pmr::get_default_resource())
        : players_(memory), byKey_(memory) {}
    CPlayerCollection(const CPlayerCollection&) = delete;
    CPlayerCollection& operator=(const CPlayerCollection&) = delete;

    // An existing player (same lower-cased name) takes the clan tag given here; a new one is owned
    // by the collection.
    CPlayer* GetOrAdd(std::wstring_view name, std::wstring_view clanTag, CCountry* country);
    // Refers to a player that another collection owns.
    void Add(CPlayer* player);
    CPlayer* Find(std::wstring_view key) const;
    void Clear();
    // Detaches the owned players, to be freed later by the caller.
    std::vector<std::unique_ptr<CPlayer>> Release();
    void SortByKey();
    std::vector<CPlayer*> Players() const;
    size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<CPlayer>> owned_;
    std::pmr::vector<CPlayer*> players_;
    // Sorted by the players' own keys, which never change (every competition has a collection).
    CSortedKeys<CPlayer, PlayerKey> byKey_;
};

class CCountryCollection {
public:
    CCountry* GetOrAdd(std::wstring_view tag);
    CCountry* Find(std::wstring_view tag) const;
    void Clear();
    std::vector<std::unique_ptr<CCountry>> Release();
    void SortByNameDescending();
    std::vector<CCountry*> Countries() const;
    size_t size() const;

private:
    mutable std::mutex lock_;
    std::vector<std::unique_ptr<CCountry>> countries_;
    std::map<std::wstring, CCountry*, std::less<>> byKey_;
};

class CCompetition final : public CLogPosObject {
private:
    // The arena of the competition's results, species items, entries and their lists, declared
    // before them so that it outlives them. A log holds a million species items: made one by one
    // they cost as many allocations, made here a competition costs a few blocks.
    CRecordArena memory_;

public:
    CCompetition(CGame* game, CLake* lake, DateTime startTime);
    // A log holds tens of thousands of competitions: each takes a block of the arenas' pool, and
    // the part of the block it does not fill is the first room of its arena.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);
    // Makes this competition's first records in the room `previous` left in its last block; for a
    // competition that holds no records yet. The log's competitions are made one after another,
    // and each would otherwise leave half a block unused.
    void ContinueAfter(CCompetition& previous) { previous.memory_.LendRestTo(memory_); }
    EndStatus status = EndStatus::Aborted;
    GameType gameType = GameType::Unknown;
    CompetitionType competitionType = CompetitionType::Unknown;
    Season season = Season::Unknown;
    TimeOfDay timeOfDay = TimeOfDay::Unknown;
    IceType iceType = IceType::Unknown;
    Difficulty difficulty = Difficulty::Unknown;
    CGame* game = nullptr;
    CLake* lake = nullptr;
    DateTime gameDateTime;  // inside the game world; cup and network games only
    DateTime startTime;
    std::int32_t acceleratedAtMinute = 0;
    std::int32_t minutes = 0;
    CLogResultCollection results{&memory_};
    CLogResult* biggestFishResult = nullptr;
    CPlayerEntryList entries{&memory_};
    CCompetitionPlayers players{results};
    std::wstring teamPlayName;
    bool inResults = false;
    bool inTeamPlay = false;
};

// Competitions in order. A game's list owns its competitions (appended as unique_ptr); the team
// play's list refers to competitions that games own (appended as plain pointers).
class CCompetitionList {
public:
    CCompetitionList() = default;
    CCompetitionList(const CCompetitionList&) = delete;
    CCompetitionList& operator=(const CCompetitionList&) = delete;

    CCompetition* Append(std::unique_ptr<CCompetition> competition);
    void Append(CCompetition* competition) { items_.push_back(competition); }
    void Clear();
    const std::vector<CCompetition*>& Items() const { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<CCompetition>> owned_;
    std::vector<CCompetition*> items_;
};

class CGame : public CLogPosObject {
public:
    EndStatus status = EndStatus::Aborted;
    std::wstring version;
    CCompetitionList competitions;
    DateTime startTime;
    DateTime endTime;
    std::uint32_t playMinutes = 0;
};

class CGameList {
public:
    void Append(std::unique_ptr<CGame> game) { games_.push_back(std::move(game)); }
    void Clear() { games_.clear(); }
    std::vector<std::unique_ptr<CGame>> Release() { return std::exchange(games_, {}); }
    const std::vector<std::unique_ptr<CGame>>& Games() const { return games_; }
    size_t size() const { return games_.size(); }

private:
    std::vector<std::unique_ptr<CGame>> games_;
};

}  // namespace norvalo
