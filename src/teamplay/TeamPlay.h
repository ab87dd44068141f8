#pragma once
// The standings of a team play: finished network games are counted one at a time into per-game
// and running totals of every team and every player, which are kept in standings order. The
// standings are never recounted in place; a restart clears them and counts the games again.
//
// Teams and players refer to the parse run's records (competitions, result lines, players); those
// stay valid until the run's next reset, which always comes with a Clear() here.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ListenerImpl.h"
#include "log/model/LogObject.h"
#include "log/model/LogRecords.h"

namespace norvalo {

class CTeamPlaySettings;
class CTeam;

// One game's record of a team (T = CCompetition) or of a player (T = CLogResult).
template <typename T>
class CTeamPlayResult : public CLogObject {
public:
    CTeamPlayResult(T* subject, const CTeamPlayResult* previous)
        : subject(subject),
          totalPoints(previous ? previous->totalPoints : 0),
          totalWeight(previous ? previous->totalWeight : 0),
          totalFishPoints(previous ? previous->totalFishPoints : 0) {}

    T* subject = nullptr;
    int gameWeight = 0;
    int gamePoints = 0;
    int gameFishPoints = 0;
    int totalPoints = 0;
    int totalWeight = 0;
    int totalFishPoints = 0;

    void AddPoints(int points) {
        gamePoints += points;
        totalPoints += points;
    }
    void AddFishPoints(int points) {
        gameFishPoints += points;
        totalFishPoints += points;
    }
    void AddWeight(int grams) {
        gameWeight += grams;
        totalWeight += grams;
    }
};

// The records of one team or player in the order of the games, with the latest gains.
template <typename T>
class CTeamPlayResults {
public:
    int latestWeight = 0;
    int latestPoints = 0;
    int latestFishPoints = 0;
    CTeamPlayResult<T>* current = nullptr;

    // Starts the record of a new game with the totals carried over, and makes it current.
    CTeamPlayResult<T>* Append(T* subject) {
        const CTeamPlayResult<T>* previous = records_.empty() ? nullptr : records_.back().get();
        records_.push_back(std::make_unique<CTeamPlayResult<T>>(subject, previous));
        current = records_.back().get();
        return current;
    }
    const std::vector<std::unique_ptr<CTeamPlayResult<T>>>& Records() const { return records_; }
    // The record of the last game counted for the owner; nullptr before the first.
    const CTeamPlayResult<T>* Latest() const { return records_.empty() ? nullptr : records_.back().get(); }

    int TotalPoints() const { return Latest() ? Latest()->totalPoints : 0; }
    int TotalFishPoints() const { return Latest() ? Latest()->totalFishPoints : 0; }
    int TotalWeight() const { return Latest() ? Latest()->totalWeight : 0; }
    // Placing points and biggest-fish points together, as the standings show them.
    int TotalAllPoints() const { return TotalPoints() + TotalFishPoints(); }

private:
    std::vector<std::unique_ptr<CTeamPlayResult<T>>> records_;
};

class CTeamPlayer : public CLogObject {
public:
    CTeamPlayer(CPlayer* player, CTeam* team, std::wstring clanTag)
        : player(player), team(team), clanTag(std::move(clanTag)) {}
    // Counted games in a row without a result; 0 means the player was in the latest one.
    int missedGames = 0;
    // Cleared once the player has missed more than three games in a row.
    bool active = true;
    CPlayer* player = nullptr;
    CTeam* team = nullptr;
    // The clan tag of the first result counted for this team, as written there. A player who
    // changes clans during a team play is a player of each team he scored for, each with its tag.
    std::wstring clanTag;
    CTeamPlayResults<CLogResult> results;

    const std::wstring& Name() const { return player->name; }
    const std::wstring& Key() const { return player->key; }
};

// Players in a chosen order, found by lower-cased name. A team's collection owns its players
// (added as unique_ptr); the team play's scoreboard only refers to them (added as plain pointers).
class CTeamPlayerCollection {
public:
    CTeamPlayerCollection() = default;
    CTeamPlayerCollection(const CTeamPlayerCollection&) = delete;
    CTeamPlayerCollection& operator=(const CTeamPlayerCollection&) = delete;

    CTeamPlayer* Add(std::unique_ptr<CTeamPlayer> player);
    void Add(CTeamPlayer* player);
    // Takes the player out of the order; an owned player is deleted.
    CTeamPlayer* Find(const std::wstring& key) const;
    void Remove(const CTeamPlayer* player);
    void Clear();
    const std::vector<CTeamPlayer*>& Items() const { return items_; }
    std::vector<CTeamPlayer*>& MutableItems() { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<CTeamPlayer>> owned_;
    std::vector<CTeamPlayer*> items_;
    std::map<std::wstring, CTeamPlayer*> byKey_;
};

class CTeam : public CLogObject {
public:
    explicit CTeam(std::wstring name);
    std::wstring name;  // as first seen
    std::wstring key;   // lower-cased name; teams are told apart by it
    // Set while a game is being counted for a team that has a record in it, with the running
    // totals the team had before that game.
    bool takingPart = false;
    int pointsBefore = 0;
    int fishPointsBefore = 0;
    int weightBefore = 0;
    CTeamPlayResults<CCompetition> results;
    CTeamPlayerCollection players;

    // Some player of the team has a result in the latest counted game.
    bool HasPlayerInLatestGame() const;
};

class CTeamCollection {
public:
    CTeam* Find(const std::wstring& key) const;
    CTeam* FindOrAdd(const std::wstring& name);
    // Deletes the team together with its players.
    void Remove(const CTeam* team);
    void Clear();
    const std::vector<std::unique_ptr<CTeam>>& Items() const { return items_; }
    std::vector<std::unique_ptr<CTeam>>& MutableItems() { return items_; }
    size_t size() const { return items_.size(); }

private:
    std::vector<std::unique_ptr<CTeam>> items_;
    std::map<std::wstring, CTeam*> byKey_;
};

class ITeamPlayListener {
public:
    virtual ~ITeamPlayListener() = default;
    virtual void OnTeamPlayStarted() {}
    virtual void OnTeamPlayEnded() {}
    virtual void OnTeamPlayUpdated() {}
};

class CTeamPlay : public CListenerImpl<ITeamPlayListener> {
public:
    explicit CTeamPlay(const CTeamPlaySettings* settings) : settings_(settings) {}
    CTeamPlay(const CTeamPlay&) = delete;
    CTeamPlay& operator=(const CTeamPlay&) = delete;

    // Forgets every counted game, team and player.
    void Clear();
    // Counts one finished competition into the standings and tells the listeners.
    void AddCompetition(CCompetition* competition);

    bool IsRunning() const { return running_; }
    void SetRunning(bool running) { running_ = running; }
    // The team play's own listeners hear of starts and ends from the run that drives it.
    void NotifyStarted();
    void NotifyEnded();

    const CTeamPlaySettings& GetSettings() const { return *settings_; }
    void SetSettings(const CTeamPlaySettings* settings) { settings_ = settings; }
    std::wstring GetTitle() const;
    const CCompetitionList& Competitions() const { return competitions_; }
    // In standings order after each game.
    const CTeamCollection& Teams() const { return teams_; }
    // Every team player, in scoreboard order after each game.
    const CTeamPlayerCollection& Players() const { return players_; }
    // Serial seconds (DateTime::ToSerialSeconds) of the first game's start and of the latest
    // game's end; unset before the first game.
    const std::optional<long long>& StartTime() const { return startTime_; }
    const std::optional<long long>& EndTime() const { return endTime_; }
    long long DurationSeconds() const { return durationSeconds_; }

private:
    bool running_ = false;
    const CTeamPlaySettings* settings_ = nullptr;
    CCompetitionList competitions_;
    CTeamCollection teams_;
    CTeamPlayerCollection players_;
    std::optional<long long> startTime_;
    std::optional<long long> endTime_;
    long long durationSeconds_ = 0;

    friend class CTeamPlayCounter;
};

// What the standings count of one result line, by the competition's type.
int TeamPlayWeight(const CLogResult& result);
int LargestFish(const CLogResult& result);

}  // namespace norvalo
