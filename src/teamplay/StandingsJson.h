#pragma once
// The standings of a team play as JSON: what `norvalo-cli standings --json` prints and what the live
// page hands to overlays of their own.
#include <nlohmann/json.hpp>

#include <string>

namespace norvalo {

class CTeamPlay;

using Json = nlohmann::ordered_json;

// {"games", "startTime", "endTime", "durationSeconds", "teams": [...], "players": [...]}: teams in
// standings order with their players, and every player in scoreboard order.
Json StandingsToJson(const CTeamPlay& teamPlay);
// The same as one line of text with a line end, as it is printed and served.
std::string StandingsJsonText(const CTeamPlay& teamPlay);

}  // namespace norvalo
