/*
 * Counts finished games into the team play standings. AddCompetition builds a CTeamPlayCounter for
 * one game. The counter ranks each counting result in three lists (placing, biggest fish, weight),
 * awards table points and weight to players and their teams, and updates missed games. It then
 * re-sorts teams and players and records the latest gains and the time span. The team and player
 * collections each keep an ordered vector and a key map, which every add and remove updates
 * together.
 */
#include "teamplay/TeamPlay.h"

#include <algorithm>
#include <map>
#include <optional>

#include "log/model/Catalogs.h"
#include "platform/TextCase.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

// ---------------------------------------------------------------------------------------------
// Collections

CTeamPlayer* CTeamPlayerCollection::Add(std::unique_ptr<CTeamPlayer> player) {
    // Registers the player in the order and the map before taking ownership; the raw pointer stays
    // valid because owned_ then holds the object.
    Add(player.get());
    return owned_.emplace_back(std::move(player)).get();
}

void CTeamPlayerCollection::Add(CTeamPlayer* player) {
    items_.push_back(player);
    // emplace leaves an existing entry untouched, so of two players with one key, the first one
    // added is the one Find returns.
    byKey_.emplace(player->Key(), player);
}

CTeamPlayer* CTeamPlayerCollection::Find(const std::wstring& key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second;
}

void CTeamPlayerCollection::Remove(const CTeamPlayer* player) {
    items_.erase(std::remove(items_.begin(), items_.end(), player), items_.end());
    // The map entry is erased only when it points to this very player. The scoreboard can hold two
    // players with one key, one per team a player scored for, and removing one must not drop the
    // other's entry.
    const auto found = byKey_.find(player->Key());
    if (found != byKey_.end() && found->second == player) byKey_.erase(found);
    // Deletion comes last because Key() is read from the player above; in a non-owning collection
    // nothing matches, so nothing is deleted.
    std::erase_if(owned_, [player](const auto& owned) { return owned.get() == player; });
}

void CTeamPlayerCollection::Clear() {
    items_.clear();
    byKey_.clear();
    owned_.clear();
}

// The key is the lower-cased name, so names differing only in case make one team.
CTeam::CTeam(std::wstring teamName) : name(std::move(teamName)), key(ToLower(name)) {}

bool CTeam::HasPlayerInLatestGame() const {
    // missedGames of 0 means in the latest game; a player created during that game starts at 0.
    return std::any_of(players.Items().begin(), players.Items().end(),
                       [](const CTeamPlayer* player) { return player->missedGames == 0; });
}

CTeam* CTeamCollection::Find(const std::wstring& key) const {
    const auto found = byKey_.find(key);
    return found == byKey_.end() ? nullptr : found->second;
}

CTeam* CTeamCollection::FindOrAdd(const std::wstring& name) {
    const std::wstring key = ToLower(name);
    if (CTeam* team = Find(key)) return team;
    items_.push_back(std::make_unique<CTeam>(name));
    byKey_.emplace(key, items_.back().get());
    return items_.back().get();
}

void CTeamCollection::Remove(const CTeam* team) {
    // The map entry goes first, because erasing from items_ deletes the team whose key is read
    // here.
    byKey_.erase(team->key);
    items_.erase(std::remove_if(items_.begin(), items_.end(), [team](const auto& item) { return item.get() == team; }),
                 items_.end());
}

void CTeamCollection::Clear() {
    byKey_.clear();
    items_.clear();
}

// ---------------------------------------------------------------------------------------------
// What a result line is worth

namespace {

using Type = CompetitionType;

// Sums in 64 bits: logged values wrap at 32 bits, and their sum wraps the same way.
template <typename Select>
int SumWeights(const CLogResult& result, Select select) {
    long long grams = 0;
    for (const auto& item : result.items.Items())
        if (item->fish && select(*item->fish)) grams += item->totalWeight;
    return static_cast<int>(grams);
}

int TotalWeightOf(const CLogResult& result, const wchar_t* species) {
    return SumWeights(result, [species](const CFish& fish) { return fish.logName == species; });
}

template <typename Select>
int BiggestAmong(const CLogResult& result, Select select) {
    std::optional<int> grams;
    for (const auto& item : result.items.Items())
        if (item->fish && select(*item->fish)) grams = std::max(grams.value_or(item->biggest), item->biggest);
    return grams.value_or(0);
}

// The biggest fish of a species the player caught; 0 when the player caught none. A logged value
// may be below zero (the game's counter wraps), and it still counts as the catch's biggest fish.
int BiggestOf(const CLogResult& result, const wchar_t* species) {
    return BiggestAmong(result, [species](const CFish& fish) { return fish.logName == species; });
}

bool IsCarpFamily(const CFish& fish) { return IsCarpFamilySpecies(fish.key); }
bool AnySpecies(const CFish&) { return true; }

// The largest of the carp-family species' biggest fish, where a species the player did not catch
// counts as 0.
int BiggestCarpFamilyFish(const CLogResult& result) {
    const int biggest = BiggestAmong(result, IsCarpFamily);
    size_t caughtSpecies = 0;
    // Counts result items of carp-family species; every species missing from them counts as 0.
    for (const auto& item : result.items.Items()) caughtSpecies += item->fish && IsCarpFamily(*item->fish);
    size_t familySize = 0;
    while (*kCarpFamilySpecies[familySize]) ++familySize;
    // Example: with one family species uncaught and the others' biggest at -5 and -2, the result
    // is 0; with every species caught it stays -2.
    return caughtSpecies < familySize ? std::max(biggest, 0) : biggest;
}

}  // namespace

// For the quantity and biggest-fish types the weight is summed from the catch items instead of
// taken from the result's weight; Practice and Unknown count nothing.
int TeamPlayWeight(const CLogResult& result) {
    switch (result.competition->competitionType) {
    case Type::Normal: case Type::AllSpecies: case Type::OnlySilverBream: case Type::OnlyRuffe:
    case Type::OnlyPerch: case Type::OnlyTrout: case Type::OnlyPike: case Type::OnlyZander:
    case Type::CarpFamilyFish: case Type::OnlyBurbot:
        return result.weight;
    case Type::Quantity:
        return SumWeights(result, [](const CFish& fish) { return fish.logName != L"kiiski"; });
    case Type::AllSpeciesQuantity: case Type::BiggestFish: case Type::MostSpecies:
    case Type::ThreeBiggestFish: case Type::FiveBiggestFish:
        return SumWeights(result, AnySpecies);
    case Type::OnlySilverBreamQuantity: return TotalWeightOf(result, L"pasuri");
    case Type::OnlyRuffeQuantity: return TotalWeightOf(result, L"kiiski");
    case Type::OnlyPerchQuantity: return TotalWeightOf(result, L"ahven");
    case Type::OnlyTroutQuantity: return TotalWeightOf(result, L"taimen") + TotalWeightOf(result, L"kirjolohi");
    case Type::BiggestPike: return TotalWeightOf(result, L"hauki");
    case Type::BiggestZander: return TotalWeightOf(result, L"kuha");
    case Type::CarpFamilyFishQuantity: case Type::BiggestCarpFamilyFish: return SumWeights(result, IsCarpFamily);
    case Type::OnlyBurbotQuantity: return TotalWeightOf(result, L"made");
    case Type::Practice: case Type::Unknown: return 0;
    }
    return 0;
}

// Feeds the biggest-fish list and tie-breaking. For BiggestFish the result's weight already is
// that fish. Types returning 0 never rank in the fish list, because zero values are not ranked.
int LargestFish(const CLogResult& result) {
    switch (result.competition->competitionType) {
    case Type::Normal: case Type::Quantity: case Type::AllSpecies: case Type::AllSpeciesQuantity:
    case Type::MostSpecies: case Type::ThreeBiggestFish: case Type::FiveBiggestFish:
        return BiggestAmong(result, AnySpecies);
    case Type::BiggestFish: return result.weight;
    case Type::OnlySilverBream: case Type::OnlySilverBreamQuantity: return BiggestOf(result, L"pasuri");
    case Type::OnlyRuffe: case Type::OnlyRuffeQuantity: return BiggestOf(result, L"kiiski");
    case Type::OnlyPerch: case Type::OnlyPerchQuantity: return BiggestOf(result, L"ahven");
    case Type::OnlyTrout: case Type::OnlyTroutQuantity:
        return std::max(BiggestOf(result, L"taimen"), BiggestOf(result, L"kirjolohi"));
    case Type::OnlyPike: case Type::BiggestPike: return BiggestOf(result, L"hauki");
    case Type::OnlyZander: case Type::BiggestZander: return BiggestOf(result, L"kuha");
    case Type::CarpFamilyFishQuantity: case Type::BiggestCarpFamilyFish: return BiggestCarpFamilyFish(result);
    case Type::OnlyBurbot: return BiggestOf(result, L"made");
    case Type::CarpFamilyFish: case Type::OnlyBurbotQuantity: case Type::Practice: case Type::Unknown: return 0;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Counting one game

namespace {

// One result's claim in a ranking list: the team it counts for, the value ranked, and the largest
// fish used for ties.
struct RankingEntry {
    CTeam* team;
    CLogResult* result;
    int value;
    int largestFish;
};

// Entries of equal value form a group; groups are sorted highest value first.
class CRankingList {
public:
    void Add(const RankingEntry& entry) {
        // A zero value never scores in any list, so such results are left out of it.
        if (entry.value == 0) return;
        // Linear search for the group of the same value; groups stay unsorted until SortGroups.
        for (auto& group : groups_)
            if (group.front().value == entry.value) {
                group.push_back(entry);
                return;
            }
        groups_.push_back({entry});
    }
    void SortGroups() {
        std::stable_sort(groups_.begin(), groups_.end(),
                         [](const auto& a, const auto& b) { return a.front().value > b.front().value; });
    }
    // Keeps the groups that can still reach a value of the table: the first ones, until their
    // entries fill the table or there are as many groups as table values.
    void TrimTo(size_t tableLength) {
        size_t kept = 0;
        size_t entries = 0;
        while (kept < groups_.size() && entries < tableLength && kept < tableLength) entries += groups_[kept++].size();
        groups_.resize(kept);
    }
    std::vector<std::vector<RankingEntry>>& Groups() { return groups_; }

private:
    std::vector<std::vector<RankingEntry>> groups_;
};

// How many players of one team may score in one list; none when there is no limit.
class CTeamLimit {
public:
    explicit CTeamLimit(std::optional<unsigned> limit) : limit_(limit) {}
    // True when the entry may score; counts it for its team.
    bool Admit(const CTeam* team) {
        if (!limit_) return true;
        // A team's first entry is admitted and counted as 1 without comparing it to the limit;
        // with a limit of 2, the team's third entry in the same list is refused.
        auto [counter, first] = counts_.try_emplace(team, 1u);
        if (first) return true;
        if (counter->second >= *limit_) return false;
        ++counter->second;
        return true;
    }

private:
    std::optional<unsigned> limit_;
    std::map<const CTeam*, unsigned> counts_;
};

}  // namespace

// Counts one game as a friend of CTeamPlay, reaching its private collections and times; its
// ranking lists are filled by one Count call.
class CTeamPlayCounter {
public:
    CTeamPlayCounter(CTeamPlay& teamPlay, CCompetition& competition)
        : teamPlay_(teamPlay), settings_(*teamPlay.settings_), competition_(competition) {}

    void Count() {
        // Checked before this game is appended at the end, so only the first game counted sets the
        // start time.
        if (teamPlay_.competitions_.size() == 0) teamPlay_.startTime_ = competition_.startTime.ToSerialSeconds();
        RankResults();
        placing_.SortGroups();
        fish_.SortGroups();
        weight_.SortGroups();
        // Only the point lists are trimmed; the weight list keeps every counting result.
        placing_.TrimTo(settings_.GetPlacingPoints().size());
        fish_.TrimTo(settings_.GetFishPoints().size());
        const std::optional<unsigned> limit = TeamLimit();
        AwardPoints(placing_, settings_.GetPlacingPoints(), limit, &CTeamPlayResult<CLogResult>::AddPoints,
                    &CTeamPlayResult<CCompetition>::AddPoints, &CTeamPlayResults<CLogResult>::latestPoints);
        AwardPoints(fish_, settings_.GetFishPoints(), limit, &CTeamPlayResult<CLogResult>::AddFishPoints,
                    &CTeamPlayResult<CCompetition>::AddFishPoints, &CTeamPlayResults<CLogResult>::latestFishPoints);
        AwardWeight(limit);
        // Runs after awarding, which marks scorers present. It also marks players whose result
        // counts for the team but scored nothing, and counts a missed game for everyone else.
        UpdateParticipation();
        // Sorting follows UpdateParticipation because both orders depend on missedGames, which it
        // sets.
        SortStandings();
        SettleLatestGains();
        // Appended only after counting, so during counting competitions_ holds just the earlier
        // games.
        teamPlay_.competitions_.Append(&competition_);
        const long long start = competition_.startTime.ToSerialSeconds();
        teamPlay_.endTime_ = start + static_cast<long long>(competition_.minutes) * 60;
        // Example: a first game starting at 20:00 and a 30-minute game starting at 21:00 give 5400
        // seconds.
        teamPlay_.durationSeconds_ = *teamPlay_.endTime_ - teamPlay_.startTime_.value_or(start);
    }

private:
    CTeamPlay& teamPlay_;
    const CTeamPlaySettings& settings_;
    CCompetition& competition_;
    CRankingList placing_;
    CRankingList fish_;
    CRankingList weight_;

    // The team a result counts for, by the clan tag written on the result's own line: a tag the
    // player takes up or drops later in the evening never moves a game already played. Empty when
    // the result counts for no team.
    std::optional<std::wstring> TeamNameOf(const CLogResult& result) const {
        const std::wstring& tag = result.ClanTag();
        const auto& teamNames = settings_.GetTeamNames();
        // In a public competition every player is a team of his own, named after him.
        if (settings_.IsPublicCompetition()) return result.player->name;
        if (settings_.IsInternalCompetition()) {
            // In an internal competition only players tagged with the first team name count, each
            // again as a team of his own.
            if (!teamNames.empty() && EqualsIgnoreCase(tag, teamNames.front())) return result.player->name;
            return std::nullopt;
        }
        for (const auto& teamName : teamNames)
            if (EqualsIgnoreCase(teamName, tag)) return tag;
        return std::nullopt;
    }

    CTeam* TeamOf(const CLogResult& result) {
        const std::optional<std::wstring> name = TeamNameOf(result);
        return name ? teamPlay_.teams_.FindOrAdd(*name) : nullptr;
    }

    // A player takes part for a team only with a result that counts for that team.
    bool PlayedFor(const CTeamPlayer& player, const CTeam& team) const {
        const CLogResult* result = competition_.results.Find(player.Key());
        if (!result) return false;
        const std::optional<std::wstring> name = TeamNameOf(*result);
        // Compared in lower case, as team keys are; a player who changed clan counts as missing
        // for the team he left.
        return name && ToLower(*name) == team.key;
    }

    void RankResults() {
        for (CLogResult* result : competition_.results.Results()) {
            // Results without a player are skipped before any team is created for them.
            if (!result->player) continue;
            CTeam* team = TeamOf(*result);
            if (!team) continue;
            // One team record per game, however many of its players have results.
            if (!team->results.current || team->results.current->subject != &competition_)
                team->results.Append(&competition_);
            // Snapshot of the totals before this game, taken once per team; the new record has
            // just copied them from the previous one, and SettleLatestGains subtracts the snapshot
            // afterwards.
            if (!team->takingPart) {
                const auto& current = *team->results.current;
                team->pointsBefore = current.totalPoints;
                team->fishPointsBefore = current.totalFishPoints;
                team->weightBefore = current.totalWeight;
                team->takingPart = true;
            }
            // A disqualified result scores nothing, whatever its catch.
            if (result->disqualified) continue;
            const int teamPlayWeight = TeamPlayWeight(*result);
            const int largestFish = LargestFish(*result);
            // Counting by position ranks the result's own weight for placing; otherwise the
            // type-specific team play weight.
            const int placingValue = settings_.GetCountByPosition() ? result->weight : teamPlayWeight;
            placing_.Add({team, result, placingValue, largestFish});
            fish_.Add({team, result, largestFish, largestFish});
            weight_.Add({team, result, teamPlayWeight, largestFish});
        }
    }

    std::optional<unsigned> TeamLimit() const {
        // Public competitions and the all-players setting let every player score; otherwise at
        // most GetPointCount players per team score in each list.
        if (settings_.IsPublicCompetition() || settings_.GetAllPlayers()) return std::nullopt;
        return settings_.GetPointCount();
    }

    CTeamPlayer& PlayerOf(const RankingEntry& entry) {
        CTeam& team = *entry.team;
        // Looked up within the entry's team, so one person becomes one team player per team.
        CTeamPlayer* player = team.players.Find(entry.result->player->key);
        if (!player) {
            player = team.players.Add(std::make_unique<CTeamPlayer>(entry.result->player, &team, entry.result->ClanTag()));
            teamPlay_.players_.Add(player);
        }
        // One record per player and game even when he scores in several lists; the check goes
        // through the result's competition because the record's subject is the result line.
        if (!player->results.current || player->results.current->subject->competition != &competition_)
            player->results.Append(entry.result);
        return *player;
    }

    // missedGames of 0 is what HasPlayerInLatestGame and both sorts read as being in the latest
    // game.
    static void MarkPresent(CTeamPlayer& player) {
        player.active = true;
        player.missedGames = 0;
    }

    // Equal results are told apart by the largest fish; equal in that too, the larger place
    // number comes first.
    static void BreakTies(std::vector<RankingEntry>& group) {
        std::stable_sort(group.begin(), group.end(), [](const RankingEntry& a, const RankingEntry& b) {
            if (a.largestFish != b.largestFish) return a.largestFish > b.largestFish;
            return a.result->place > b.result->place;
        });
    }

    using PlayerAdd = void (CTeamPlayResult<CLogResult>::*)(int);
    using TeamAdd = void (CTeamPlayResult<CCompetition>::*)(int);
    using Latest = int CTeamPlayResults<CLogResult>::*;

    // Without tie-breaking, equal values share one table value and later groups skip the places
    // taken: table 10, 8, 6 with two equal leaders gives both 10 and the next entry 6. With
    // tie-breaking, the group is ordered and each entry takes the next value, 10 then 8. Entries
    // refused by the team limit use up no place.
    void AwardPoints(CRankingList& list, const std::vector<unsigned>& table, std::optional<unsigned> limit,
                     PlayerAdd addToPlayer, TeamAdd addToTeam, Latest latest) {
        const bool tieBreak = settings_.GetDeuceLargestFish();
        CTeamLimit teamLimit(limit);
        size_t position = 0;
        for (auto& group : list.Groups()) {
            if (tieBreak) BreakTies(group);
            for (const RankingEntry& entry : group) {
                if (!teamLimit.Admit(entry.team)) continue;
                CTeamPlayer& player = PlayerOf(entry);
                const int points = static_cast<int>(table[position]);
                // Set rather than added: each list writes its own latest member, and a result
                // appears once per list.
                player.results.*latest = points;
                (player.results.current->*addToPlayer)(points);
                (entry.team->results.current->*addToTeam)(points);
                MarkPresent(player);
                if (tieBreak && ++position >= table.size()) return;
            }
            if (!tieBreak) {
                position += group.size();
                // Stopping once the table is used up keeps the index within the table for the next
                // group.
                if (position >= table.size()) return;
            }
        }
    }

    void AwardWeight(std::optional<unsigned> limit) {
        CTeamLimit teamLimit(limit);
        for (const auto& group : weight_.Groups())
            for (const RankingEntry& entry : group) {
                if (!teamLimit.Admit(entry.team)) continue;
                CTeamPlayer& player = PlayerOf(entry);
                // The weight awarded is the ranking value, the type-specific team play weight.
                player.results.latestWeight = entry.value;
                player.results.current->AddWeight(entry.value);
                entry.team->results.current->AddWeight(entry.value);
                MarkPresent(player);
            }
    }

    void UpdateParticipation() {
        const bool dropInactive = settings_.IsPublicCompetition() && !settings_.GetKeepInactivePlayers();
        auto& teams = teamPlay_.teams_.MutableItems();
        // Walked from the back so that removing a team does not shift the teams still to be
        // visited.
        for (size_t t = teams.size(); t-- > 0;) {
            CTeam* team = teams[t].get();
            const auto& players = team->players.Items();
            for (size_t p = players.size(); p-- > 0;) {
                CTeamPlayer* player = players[p];
                if (PlayedFor(*player, *team)) {
                    MarkPresent(*player);
                    continue;
                }
                // The fourth missed game in a row makes a player inactive.
                if (++player->missedGames > 3) player->active = false;
                // Only public competitions drop players; the scoreboard entry goes first while the
                // player still exists, and the break stops walking the deleted team's list.
                if (!player->active && dropInactive) {
                    teamPlay_.players_.Remove(player);
                    teamPlay_.teams_.Remove(team);  // deletes the team and its only player
                    break;
                }
            }
        }
    }

    // Standings: teams with somebody in the latest game first; then by points (name A to Z on a
    // tie) or by weight (name Z to A on a tie); teams without anybody there by name, A to Z.
    bool TeamBefore(const CTeam& a, const CTeam& b) const {
        const bool aIn = a.HasPlayerInLatestGame();
        const bool bIn = b.HasPlayerInLatestGame();
        if (aIn != bIn) return aIn;
        if (!aIn) return CompareIgnoreCase(a.name, b.name) < 0;
        if (settings_.GetCountByPosition()) {
            const int aPoints = a.results.TotalAllPoints();
            const int bPoints = b.results.TotalAllPoints();
            if (aPoints != bPoints) return aPoints > bPoints;
            return CompareIgnoreCase(a.name, b.name) < 0;
        }
        if (a.results.TotalWeight() != b.results.TotalWeight()) return a.results.TotalWeight() > b.results.TotalWeight();
        return CompareIgnoreCase(a.name, b.name) > 0;
    }

    // Scoreboard: players in the latest game first, by points or weight; ties and the others by
    // name, Z to A.
    bool PlayerBefore(const CTeamPlayer& a, const CTeamPlayer& b) const {
        const bool aIn = a.missedGames == 0;
        const bool bIn = b.missedGames == 0;
        if (aIn != bIn) return aIn;
        if (aIn) {
            const int aValue = settings_.GetCountByPosition() ? a.results.TotalAllPoints() : a.results.TotalWeight();
            const int bValue = settings_.GetCountByPosition() ? b.results.TotalAllPoints() : b.results.TotalWeight();
            if (aValue != bValue) return aValue > bValue;
        }
        return CompareIgnoreCase(a.Name(), b.Name()) > 0;
    }

    void SortPlayers(std::vector<CTeamPlayer*>& players) const {
        std::stable_sort(players.begin(), players.end(),
                         [this](const CTeamPlayer* a, const CTeamPlayer* b) { return PlayerBefore(*a, *b); });
    }

    void SortStandings() {
        auto& teams = teamPlay_.teams_.MutableItems();
        // stable_sort keeps the previous order of teams the comparison finds equal.
        std::stable_sort(teams.begin(), teams.end(), [this](const auto& a, const auto& b) { return TeamBefore(*a, *b); });
        for (auto& team : teams) SortPlayers(team->players.MutableItems());
        // The scoreboard holds the same player objects as the teams and is sorted by the same
        // rule.
        SortPlayers(teamPlay_.players_.MutableItems());
    }

    void SettleLatestGains() {
        for (auto& team : teamPlay_.teams_.MutableItems()) {
            // Teams without a record in this game keep their previous latest gains.
            if (!team->takingPart) continue;
            const auto& current = *team->results.current;
            // Example: 40 points before the game and 52 after it give a latest gain of 12.
            team->results.latestPoints = current.totalPoints - team->pointsBefore;
            team->results.latestFishPoints = current.totalFishPoints - team->fishPointsBefore;
            team->results.latestWeight = current.totalWeight - team->weightBefore;
            // Cleared so the next game takes a fresh snapshot.
            team->takingPart = false;
        }
    }
};

// ---------------------------------------------------------------------------------------------

void CTeamPlay::Clear() {
    startTime_.reset();
    endTime_.reset();
    players_.Clear();
    teams_.Clear();
    competitions_.Clear();
    durationSeconds_ = 0;
}

void CTeamPlay::AddCompetition(CCompetition* competition) {
    // Listeners hear of the update only after every total and order is settled.
    CTeamPlayCounter(*this, *competition).Count();
    Notify([](ITeamPlayListener& listener) { listener.OnTeamPlayUpdated(); });
}

void CTeamPlay::NotifyStarted() {
    Notify([](ITeamPlayListener& listener) { listener.OnTeamPlayStarted(); });
}

void CTeamPlay::NotifyEnded() {
    Notify([](ITeamPlayListener& listener) { listener.OnTeamPlayEnded(); });
}

// Empty when no settings are set.
std::wstring CTeamPlay::GetTitle() const { return settings_ ? settings_->GetTitle() : std::wstring{}; }

}  // namespace norvalo
