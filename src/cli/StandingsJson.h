#pragma once
// The standings of a team play as JSON and as a readable table.
#include <string>

#include "cli/RecordsJson.h"

namespace norvalo {

class CTeamPlay;

// {"games", "startTime", "endTime", "durationSeconds", "teams": [...], "players": [...]}: teams in
// standings order with their players, and every player in scoreboard order.
Json StandingsToJson(const CTeamPlay& teamPlay);
// The standings and the scoreboard as aligned text columns (UTF-8).
std::string StandingsToText(const CTeamPlay& teamPlay);

}  // namespace norvalo
