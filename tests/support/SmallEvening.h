#pragma once
// The small league evening the results-file tests share: two games, three clans, a disqualified
// player, catches of several species. ICE and Äijät end level on 21 points; Ghost misses the
// second game.
#include "support/CompetitionBuilder.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo::test {

// The rules the evening is meant for: clans ICE, Äijät and Ghost, placing 10-8-6, biggest fish 3.
inline void SetSmallEveningRules(CTeamPlaySettings& settings) {
    settings.SetTitle(L"Kevät cup");
    settings.SetTeamNames({L"ICE", L"Äijät", L"Ghost"});
    settings.SetPlacingPoints({10, 8, 6});
    settings.SetFishPoints({3});
}

inline void PlaySmallEvening(CompetitionBuilder& games, CTeamPlay& teamPlay) {
    auto& first = games.Game(CompetitionType::Normal, 90);
    games.Result(first, L"[ICE]Jää Ukko", 1500, {{L"hauki", 1, 1000, 1000}, {L"ahven", 7, 500, 90}});
    games.Result(first, L"[Äijät]Pekka", 1200, {{L"ahven", 7, 1000, 300}});
    games.Result(first, L"[Ghost]Haamu", 200, {{L"kiiski", 2, 200, 120}});
    teamPlay.AddCompetition(&first);
    auto& second = games.Game(CompetitionType::AllSpeciesQuantity, 30);
    games.Result(second, L"[Äijät]Pekka", 9, {{L"ahven", 9, 900, 200}});
    games.Result(second, L"[ICE]Jää Ukko", 4, {{L"särki", 4, 400, 150}});
    games.Result(second, L"[ICE]Huijari", 12, {{L"hauki", 12, 9000, 2000}}, /*disqualified=*/true);
    teamPlay.AddCompetition(&second);
}

}  // namespace norvalo::test
