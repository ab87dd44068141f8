/*
 * Formats the counted standings as UTF-8 text. It writes a header with the title, games played and
 * play time, then a team table and a player table. Each table follows the order CTeamPlay holds
 * its items and is numbered from 1. The text is built in a wide stream because the names and
 * labels are wide, and it is converted once at the end.
 */
#include "cli/StandingsJson.h"

#include <sstream>

#include "log/model/Units.h"
#include "platform/CodePage.h"
#include "platform/WideFormat.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

std::string StandingsToText(const CTeamPlay& teamPlay) {
    // The points are those the standings are ranked by, the biggest fish's points included, as the
    // team play window shows them; the column beside them says how many of them the fish gave.
    std::wostringstream text;
    text << teamPlay.GetTitle() << L"\n"
         << L"Pelejä pelattu: " << teamPlay.Competitions().size() << L"   Peliaika: "
         << FormatSeconds(teamPlay.DurationSeconds()) << L"\n"
         << L"Pisteet sisältävät suurimman kalan pisteet (Suurin)\n\n";
    text << FormatWide(L"%-4s %-28s %8s %8s %12s\n", std::wstring(L""), std::wstring(L"Joukkue"),
                       std::wstring(L"Pisteet"), std::wstring(L"Suurin"), std::wstring(L"Paino"));
    // The row numbers follow the collection's order; nothing here sorts the teams.
    int row = 0;
    for (const auto& team : teamPlay.Teams().Items())
        text << FormatWide(L"%3d. %-28s %8d %8d %12s%s\n", ++row, team->name, team->results.TotalAllPoints(),
                           team->results.TotalFishPoints(), FormatWeight(team->results.TotalWeight()),
                           std::wstring(team->HasPlayerInLatestGame() ? L"" : L"  (ei mukana)"));
    text << L"\n"
         << FormatWide(L"%-4s %-24s %-12s %8s %8s %12s\n", std::wstring(L""), std::wstring(L"Nimi"),
                       std::wstring(L"Tiimi"), std::wstring(L"Pisteet"), std::wstring(L"Suurin"),
                       std::wstring(L"Paino"));
    // Reset so that the player table is numbered from 1 again.
    row = 0;
    for (const CTeamPlayer* player : teamPlay.Players().Items())
        text << FormatWide(L"%3d. %-24s %-12s %8d %8d %12s\n", ++row, player->Name(), player->team->name,
                           player->results.TotalAllPoints(), player->results.TotalFishPoints(),
                           FormatWeight(player->results.TotalWeight()));
    return ToUtf8(text.str());
}

}  // namespace norvalo
