#include "cli/StandingsJson.h"

#include <sstream>

#include "log/model/Units.h"
#include "platform/CodePage.h"
#include "platform/LocalTime.h"
#include "platform/WideFormat.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

namespace {

Json TimeToJson(const std::optional<long long>& serialSeconds) {
    if (!serialSeconds) return nullptr;
    return DateTime::FromSerialSeconds(*serialSeconds).ToIso();
}

Json PlayerToJson(const CTeamPlayer& player, bool withTeam) {
    Json json = {{"name", ToUtf8(player.Name())}, {"clanTag", ToUtf8(player.player->clanTag)}};
    if (withTeam) json["team"] = ToUtf8(player.team->name);
    json["missedGames"] = player.missedGames;
    json["active"] = player.active;
    json["totalPoints"] = player.results.TotalPoints();
    json["totalFishPoints"] = player.results.TotalFishPoints();
    json["totalWeight"] = player.results.TotalWeight();
    return json;
}

Json TeamToJson(const CTeam& team) {
    Json players = Json::array();
    for (const CTeamPlayer* player : team.players.Items()) players.push_back(PlayerToJson(*player, false));
    return {{"name", ToUtf8(team.name)},
            {"active", team.HasPlayerInLatestGame()},
            {"totalPoints", team.results.TotalPoints()},
            {"totalFishPoints", team.results.TotalFishPoints()},
            {"totalWeight", team.results.TotalWeight()},
            {"latestPoints", team.results.latestPoints},
            {"latestFishPoints", team.results.latestFishPoints},
            {"latestWeight", team.results.latestWeight},
            {"players", std::move(players)}};
}

}  // namespace

Json StandingsToJson(const CTeamPlay& teamPlay) {
    Json teams = Json::array();
    for (const auto& team : teamPlay.Teams().Items()) teams.push_back(TeamToJson(*team));
    Json players = Json::array();
    for (const CTeamPlayer* player : teamPlay.Players().Items()) players.push_back(PlayerToJson(*player, true));
    return {{"games", teamPlay.Competitions().size()},
            {"startTime", TimeToJson(teamPlay.StartTime())},
            {"endTime", TimeToJson(teamPlay.EndTime())},
            {"durationSeconds", teamPlay.DurationSeconds()},
            {"teams", std::move(teams)},
            {"players", std::move(players)}};
}

std::string StandingsToText(const CTeamPlay& teamPlay) {
    std::wostringstream text;
    text << teamPlay.GetTitle() << L"\n"
         << L"Pelejä pelattu: " << teamPlay.Competitions().size() << L"   Peliaika: "
         << FormatSeconds(teamPlay.DurationSeconds()) << L"\n\n";
    text << FormatWide(L"%-4s %-28s %8s %8s %12s\n", std::wstring(L""), std::wstring(L"Joukkue"), std::wstring(L"Pisteet"),
                       std::wstring(L"Kalat"), std::wstring(L"Paino"));
    int row = 0;
    for (const auto& team : teamPlay.Teams().Items())
        text << FormatWide(L"%3d. %-28s %8d %8d %12s%s\n", ++row, team->name, team->results.TotalPoints(),
                           team->results.TotalFishPoints(), FormatWeight(team->results.TotalWeight()),
                           std::wstring(team->HasPlayerInLatestGame() ? L"" : L"  (ei mukana)"));
    text << L"\n"
         << FormatWide(L"%-4s %-24s %-12s %8s %8s %12s\n", std::wstring(L""), std::wstring(L"Nimi"), std::wstring(L"Tiimi"),
                       std::wstring(L"Pisteet"), std::wstring(L"Kalat"), std::wstring(L"Paino"));
    row = 0;
    for (const CTeamPlayer* player : teamPlay.Players().Items())
        text << FormatWide(L"%3d. %-24s %-12s %8d %8d %12s\n", ++row, player->Name(), player->team->name,
                           player->results.TotalPoints(), player->results.TotalFishPoints(),
                           FormatWeight(player->results.TotalWeight()));
    return ToUtf8(text.str());
}

}  // namespace norvalo
