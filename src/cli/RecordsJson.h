#pragma once
// The records of a parse run as JSON, for scripts and for comparing runs.
#include <nlohmann/json.hpp>

namespace norvalo {

class CParseThread;
class CGame;
class CCompetition;

using Json = nlohmann::ordered_json;

Json CompetitionToJson(const CCompetition& competition);
Json GameToJson(const CGame& game);
// The whole run: outcome, statistics and every session. `failed` runs carry no records.
Json ParseRunToJson(CParseThread& run, bool failed);

}  // namespace norvalo
