#pragma once
// The standings of a team play as a readable table (and, from the core, as JSON).
#include <string>

#include "cli/RecordsJson.h"
#include "teamplay/StandingsJson.h"

namespace norvalo {

class CTeamPlay;

// The standings and the scoreboard as aligned text columns (UTF-8).
std::string StandingsToText(const CTeamPlay& teamPlay);

}  // namespace norvalo
