/*
 * Turns the team play standings into ordered JSON. StandingsToJson walks the teams in their stored
 * standings order and nests each team's players without a team field. It then lists every
 * scoreboard player with the team name added, and StandingsJsonText dumps the result on one line.
 * Times go from serial seconds to ISO text, and unset times become JSON null. Json is
 * nlohmann::ordered_json, so keys keep the order in which they are written here.
 */
#include "teamplay/StandingsJson.h"

#include "platform/CodePage.h"
#include "platform/LocalTime.h"
#include "teamplay/TeamPlay.h"

namespace norvalo {

namespace {

Json TimeToJson(const std::optional<long long>& serialSeconds) {
    // Unset before the first counted game; null keeps the key present so readers can test for it.
    if (!serialSeconds) return nullptr;
    return DateTime::FromSerialSeconds(*serialSeconds).ToIso();
}

Json PlayerToJson(const CTeamPlayer& player, bool withTeam) {
    Json json = {{"name", ToUtf8(player.Name())}, {"clanTag", ToUtf8(player.clanTag)}};
    // Only the scoreboard list mixes the players of all teams, so only there does each entry name
    // its team; inside a team's own list the name would repeat the parent.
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

// dump() without an indent writes no line breaks, so the document is one line; the appended
// newline ends it.
std::string StandingsJsonText(const CTeamPlay& teamPlay) { return StandingsToJson(teamPlay).dump() + "\n"; }

}  // namespace norvalo
