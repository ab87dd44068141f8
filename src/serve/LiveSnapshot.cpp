#include "serve/LiveSnapshot.h"

#include <nlohmann/json.hpp>

#include "base/XmlText.h"
#include "log/model/Units.h"
#include "platform/CodePage.h"
#include "platform/WideFormat.h"
#include "teamplay/HTMLTeamPlayFile.h"
#include "teamplay/StandingsJson.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

namespace {

std::string Escaped(std::wstring_view text) { return XmlEscaped(text, XmlContext::Text); }

// One standing: its place, what it counts and what the latest game gave it.
struct Standing {
    int place = 0;
    bool inLatestGame = false;
    std::wstring value;
    std::wstring gain;  // empty when the latest game gave it nothing to show
};

// The total and the latest game's gain in the measure the team play counts by.
template <typename Results>
Standing MakeStanding(int place, bool inLatestGame, const Results& results, bool byPosition) {
    Standing standing{place, inLatestGame, {}, {}};
    if (byPosition) {
        standing.value = FormatWide(L"%d", results.TotalAllPoints());
        if (inLatestGame) standing.gain = FormatWide(L"+%d", results.latestPoints + results.latestFishPoints);
    } else {
        standing.value = FormatWeight(results.TotalWeight());
        if (inLatestGame) standing.gain = L"+" + FormatWeight(results.latestWeight);
    }
    return standing;
}

// The first three with somebody in the latest game are marked, as the team play window marks them.
std::string RowClass(const Standing& standing) {
    if (!standing.inLatestGame) return "inactive";
    return standing.place <= 3 ? "top" + std::to_string(standing.place) : "active";
}

std::string Cell(const char* cellClass, const std::string& markup) {
    return std::string("<td class=\"") + cellClass + "\">" + markup + "</td>";
}

std::string Row(const Standing& standing, const std::wstring& name, const std::wstring* clanTag) {
    std::string row = "<tr class=\"" + RowClass(standing) + "\">";
    row += Cell("place", std::to_string(standing.place) + ".");
    row += Cell("name", Escaped(name));
    if (clanTag) row += Cell("team", Escaped(*clanTag));
    row += Cell("value", Escaped(standing.value));
    row += Cell("gain", Escaped(standing.gain));
    return row + "</tr>\n";
}

std::string TeamRows(const CTeamPlay& teamPlay, bool byPosition) {
    std::string rows;
    int place = 0;
    for (const auto& team : teamPlay.Teams().Items())
        rows += Row(MakeStanding(++place, team->HasPlayerInLatestGame(), team->results, byPosition), team->name, nullptr);
    return rows;
}

std::string PlayerRows(const CTeamPlay& teamPlay, bool byPosition) {
    std::string rows;
    int place = 0;
    for (const CTeamPlayer* player : teamPlay.Players().Items())
        rows += Row(MakeStanding(++place, player->missedGames == 0, player->results, byPosition), player->Name(),
                    &player->clanTag);
    return rows;
}

std::string EventData(const CLiveSnapshot& snapshot) {
    const nlohmann::ordered_json data = {{"run", snapshot.runId},     {"version", snapshot.version},
                                         {"games", snapshot.games},   {"title", snapshot.title},
                                         {"valueHeader", snapshot.valueHeader},
                                         {"teams", snapshot.teamRows}, {"players", snapshot.playerRows}};
    // One line: an event's data field ends at a line end. Text that is not UTF-8 is replaced.
    return data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

std::shared_ptr<const CLiveSnapshot> MakeLiveSnapshot(const CTeamPlay& teamPlay, uint64_t version,
                                                      const std::string& runId) {
    auto snapshot = std::make_shared<CLiveSnapshot>();
    const CTeamPlaySettings& settings = teamPlay.GetSettings();
    const bool byPosition = settings.GetCountByPosition();
    snapshot->version = version;
    snapshot->runId = runId;
    snapshot->games = teamPlay.Competitions().size();
    snapshot->title = ToUtf8(teamPlay.GetTitle());
    snapshot->valueHeader = byPosition ? "Pisteet" : "Paino";
    snapshot->teamRows = TeamRows(teamPlay, byPosition);
    snapshot->playerRows = PlayerRows(teamPlay, byPosition);
    snapshot->json = StandingsJsonText(teamPlay);
    std::wstring ignored;  // the run reports a results page that cannot be made
    snapshot->resultsPage = BuildResultsPage(teamPlay, settings, false, ignored);
    snapshot->eventData = EventData(*snapshot);
    return snapshot;
}

}  // namespace norvalo
