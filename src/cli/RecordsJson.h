#pragma once
// The records of a parse run as JSON, for scripts and for comparing runs.
#include <iosfwd>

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
// The same document, byte for byte as ParseRunToJson(...).dump() writes it, streamed to `out` a
// competition at a time: a log of years of games makes a document far larger than its records,
// so the document is never held whole.
void WriteParseRunJson(CParseThread& run, bool failed, std::ostream& out);

}  // namespace norvalo
