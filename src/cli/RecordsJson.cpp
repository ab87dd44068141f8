#include "cli/RecordsJson.h"

#include "log/model/LogRecords.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
Json TimeOrNull(const DateTime& time) { return time.IsZero() ? Json(nullptr) : Json(time.ToIso()); }

Json ResultToJson(const CLogResult& result) {
    Json items = Json::array();
    for (const auto& item : result.items.Items())
        items.push_back({{"position", item->position},
                         {"fish", ToUtf8(item->fish->logName)},
                         {"count", item->count},
                         {"totalWeight", item->totalWeight},
                         {"biggest", item->biggest}});
    const CPlayer& player = *result.player;
    return {{"position", result.position},
            {"name", ToUtf8(player.name)},
            {"clanTag", ToUtf8(player.clanTag)},
            {"country", player.country ? ToUtf8(player.country->name) : std::string()},
            {"isLocal", result.isLocal},
            {"weight", result.weight},
            {"place", result.place},
            {"disqualified", result.disqualified},
            {"items", std::move(items)}};
}
}  // namespace

Json CompetitionToJson(const CCompetition& competition) {
    Json results = Json::array();
    for (const auto& result : competition.results.Results()) results.push_back(ResultToJson(*result));
    Json entries = Json::array();
    for (const auto& entry : competition.entries.Entries())
        entries.push_back({{"position", entry->position},
                           {"kind", entry->kind},
                           {"name", ToUtf8(entry->name)},
                           {"address", ToUtf8(entry->address)}});
    const CLogResult* biggest = competition.biggestFishResult;
    return {{"position", competition.position},
            {"status", static_cast<int>(competition.status)},
            {"gameType", static_cast<int>(competition.gameType)},
            {"competitionType", static_cast<int>(competition.competitionType)},
            {"season", static_cast<int>(competition.season)},
            {"timeOfDay", static_cast<int>(competition.timeOfDay)},
            {"iceType", static_cast<int>(competition.iceType)},
            {"difficulty", static_cast<int>(competition.difficulty)},
            {"lake", competition.lake ? ToUtf8(competition.lake->name) : std::string()},
            {"gameDateTime", TimeOrNull(competition.gameDateTime)},
            {"startTime", competition.startTime.ToIso()},
            {"acceleratedAtMinute", competition.acceleratedAtMinute},
            {"minutes", competition.minutes},
            {"inResults", competition.inResults},
            {"inTeamPlay", competition.inTeamPlay},
            {"teamPlayName", ToUtf8(competition.teamPlayName)},
            {"biggestFish", biggest ? Json(ToUtf8(biggest->player->name)) : Json(nullptr)},
            {"results", std::move(results)},
            {"entries", std::move(entries)}};
}

Json GameToJson(const CGame& game) {
    Json competitions = Json::array();
    for (const CCompetition* competition : game.competitions.Items()) competitions.push_back(CompetitionToJson(*competition));
    return {{"position", game.position},
            {"status", static_cast<int>(game.status)},
            {"version", ToUtf8(game.version)},
            {"startTime", game.startTime.ToIso()},
            {"endTime", TimeOrNull(game.endTime)},
            {"playMinutes", game.playMinutes},
            {"competitions", std::move(competitions)}};
}

Json ParseRunToJson(CParseThread& run, bool failed) {
    Json games = Json::array();
    for (const auto& game : run.Games().Games()) games.push_back(GameToJson(*game));
    return {{"ok", !failed},
            {"errorText", ToUtf8(run.ErrorText())},
            {"errorLineNumber", run.ErrorLineNumber()},
            {"stats",
             {{"gameCount", run.GameCount()},
              {"competitionCount", run.CompetitionCount()},
              {"totalMinutes", run.TotalMinutes()}}},
            {"games", std::move(games)}};
}

}  // namespace norvalo
