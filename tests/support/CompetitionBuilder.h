#pragma once
// Hand-made finished network competitions for standings and results-file tests: a player is
// written "[TAG]Name", a result gets its catch as species lines.
#include <memory>
#include <string>
#include <vector>

#include "log/model/Catalogs.h"
#include "log/model/LogRecords.h"

namespace norvalo::test {

struct Catch {
    const wchar_t* species;
    int count;
    int totalWeight;
    int biggest;
};

class CompetitionBuilder {
public:
    CompetitionBuilder() : lake_(std::make_unique<CLake>(L"Iso järvi")) {}

    // A finished network game; each game starts an hour after the previous one.
    CCompetition& Game(CompetitionType type = CompetitionType::Normal, int minutes = 30) {
        const DateTime start = DateTime::FromSerialSeconds(kFirstStart + 3600LL * static_cast<long long>(games_.size()));
        auto competition = std::make_unique<CCompetition>(nullptr, lake_.get(), start);
        competition->status = EndStatus::Normal;
        competition->gameType = GameType::LanServer;
        competition->competitionType = type;
        competition->season = Season::Winter;
        competition->timeOfDay = TimeOfDay::Day;
        competition->minutes = minutes;
        games_.push_back(std::move(competition));
        return *games_.back();
    }

    // Results are given best first: the place is the order of the calls.
    CLogResult& Result(CCompetition& competition, const std::wstring& taggedName, int value,
                       const std::vector<Catch>& catches = {}, bool disqualified = false) {
        std::wstring tag;
        std::wstring name = taggedName;
        if (name.starts_with(L"[")) {
            const size_t close = name.find(L']');
            tag = name.substr(1, close - 1);
            name = name.substr(close + 1);
        }
        CPlayer* player = players_.GetOrAdd(name, tag, nullptr);
        const int place = static_cast<int>(competition.results.size()) + 1;
        CLogResult* result = competition.results.Add(&competition, player, place, value, false, disqualified, 0,
                                                     player->TagWritten(tag));
        for (const auto& c : catches)
            result->items.Add(result, fishes_.FindOrAdd(c.species, L"", true), c.count, c.totalWeight, c.biggest, 0);
        return *result;
    }

    // The largest fish of a result of the default type: one species line holding it.
    CLogResult& Result(CCompetition& competition, const std::wstring& taggedName, int grams, int largestFish,
                       bool disqualified = false) {
        return Result(competition, taggedName, grams, {{L"ahven", 1, grams, largestFish}}, disqualified);
    }

    CFishCollection& Fishes() { return fishes_; }
    std::vector<CCompetition*> Games() const {
        std::vector<CCompetition*> games;
        for (const auto& game : games_) games.push_back(game.get());
        return games;
    }

private:
    static constexpr long long kFirstStart = 1262347200;  // 2010-01-01 12:00:00
    std::unique_ptr<CLake> lake_;
    CPlayerCollection players_;
    CFishCollection fishes_;
    std::vector<std::unique_ptr<CCompetition>> games_;
};

}  // namespace norvalo::test
