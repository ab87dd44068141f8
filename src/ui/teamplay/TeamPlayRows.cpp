/*
 * Turns the team play data into the rows of the team play window's standings and scoreboard lists,
 * and into the sub-rows a team or player expands into, without touching any widget. ColumnsOf
 * reads the settings to decide which middle columns exist. RankingCells fills a top-level row,
 * while GameCells and the header helpers fill sub-rows, each padded to the caller's column count.
 * The first entry of each list supplies the totals for the "gap to leader" cell, and ranks and
 * first-place pictures follow the order in which the team play already holds its teams and
 * players. Rows point into the team play without owning anything.
 */
#include "ui/teamplay/TeamPlayRows.h"

#include "base/Translator.h"
#include "log/model/Catalogs.h"
#include "log/model/LogRecords.h"
#include "log/model/Units.h"
#include "platform/WideFormat.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

constexpr int kFirstPlacePictures[] = {455, 456, 454};
constexpr int kOtherPlayerPicture = 453;
constexpr int kMissedGamePicture = 459;
constexpr int kOtherTeamPicture = 492;
constexpr int kAbsentTeamPicture = 493;
constexpr int kGamesHeaderPicture = 460;
constexpr int kGamePicture = 461;
constexpr int kPlayersHeaderPicture = 462;
constexpr int kPlayerPicture = 463;

// Which of the two middle columns the lists have.
struct Columns {
    bool points;
    bool weight;
};

// A points column appears when counting by position or when additional info is saved, and a weight
// column when counting by weight or with additional info, so at least one is always present. For
// example, counting by position without extra gives {true, false}, and either mode with extra
// gives {true, true}.
Columns ColumnsOf(const CTeamPlaySettings& settings) {
    const bool extra = settings.GetSaveAdditionalInfo();
    return {settings.GetCountByPosition() || extra, !settings.GetCountByPosition() || extra};
}

// Pads to a width of three without cutting, so 7 gives "  7" and 1234 stays "1234".
std::wstring Number(int value) { return FormatWide(L"%3d", value); }
std::wstring Weight(int grams) { return FormatWeight(grams); }
std::wstring T(const wchar_t* finnish) { return TranslateText(finnish); }

// The totals a row of either list shows, and those of the list's first row.
struct Totals {
    int allPoints;
    int weight;
    // The latest game's placing points plus its fish points, matching how allPoints counts both.
    int latestAllPoints;
    int latestWeight;
};

template <typename T>
Totals TotalsOf(const CTeamPlayResults<T>& results) {
    return {results.TotalAllPoints(), results.TotalWeight(), results.latestPoints + results.latestFishPoints,
            results.latestWeight};
}

// Gives the name, then either points, weight (only with extra), latest points and point gap when
// counting by position, or points (only with extra), weight, latest weight and weight gap when
// counting by weight. The cell count matches TeamPlayColumnHeaders for the same settings. The gap
// is first minus own, so the leader shows 0, and first 120 with own 95 shows " 25".
std::vector<std::wstring> RankingCells(std::wstring name, const Totals& own, const Totals& first,
                                       const CTeamPlaySettings& settings) {
    const Columns columns = ColumnsOf(settings);
    std::vector<std::wstring> cells{std::move(name)};
    if (settings.GetCountByPosition()) {
        cells.push_back(Number(own.allPoints));
        if (columns.weight) cells.push_back(Weight(own.weight));
        cells.push_back(Number(own.latestAllPoints));
        cells.push_back(Number(first.allPoints - own.allPoints));
    } else {
        if (columns.points) cells.push_back(Number(own.allPoints));
        cells.push_back(Weight(own.weight));
        cells.push_back(Weight(own.latestWeight));
        cells.push_back(Weight(first.weight - own.weight));
    }
    return cells;
}

// Only grows the vector with empty strings up to the given count; a longer vector is returned
// unchanged and never truncated.
std::vector<std::wstring> Padded(std::vector<std::wstring> cells, int columns) {
    if (static_cast<int>(cells.size()) < columns) cells.resize(static_cast<size_t>(columns));
    return cells;
}

// The points cell reads "game (fish) / running", where running is the record's total points plus
// total fish points, and the weight cell reads "game weight / total weight". Each cell is present
// only when ColumnsOf shows that column.
template <typename T>
std::vector<std::wstring> GameCells(std::wstring lake, const CTeamPlayResult<T>& record,
                                    const CTeamPlaySettings& settings, int columns) {
    const Columns shown = ColumnsOf(settings);
    std::vector<std::wstring> cells{std::move(lake)};
    if (shown.points) {
        const int running = record.totalPoints + record.totalFishPoints;
        // Without fish points an empty %4s takes the place of "(%2d)", so both forms are the same
        // width and the running totals line up. For example, 10 points, 3 fish and running 40 give
        // " 10 ( 3) /  40".
        cells.push_back(record.gameFishPoints != 0
                            ? FormatWide(L"%3d (%2d) / %3d", record.gamePoints, record.gameFishPoints, running)
                            : FormatWide(L"%3d %4s / %3d", record.gamePoints, std::wstring(), running));
    }
    if (shown.weight) cells.push_back(FormatWide(L"%s / %s", Weight(record.gameWeight), Weight(record.totalWeight)));
    return Padded(std::move(cells), columns);
}

// Returns an empty name when either the competition or its lake is null.
std::wstring LakeName(const CCompetition* competition) {
    return competition && competition->lake ? competition->lake->name : std::wstring();
}

// Header rows are always sub-rows at level 1. Any kind other than GamesHeader gets the players
// header picture.
TeamPlayRow HeaderRow(TeamPlayRow::Kind kind, std::vector<std::wstring> cells, int columns) {
    TeamPlayRow row;
    row.kind = kind;
    row.cells = Padded(std::move(cells), columns);
    row.picture = kind == TeamPlayRow::Kind::GamesHeader ? kGamesHeaderPicture : kPlayersHeaderPicture;
    row.level = 1;
    return row;
}

// Its cells follow the same column rules as GameCells, so each header sits above the values it
// names.
TeamPlayRow GamesHeader(const CTeamPlaySettings& settings, int columns) {
    const Columns shown = ColumnsOf(settings);
    std::vector<std::wstring> cells{T(L"Järvi")};
    if (shown.points) cells.push_back(FormatWide(L"%s (%s)/%s", T(L"Pisteet"), T(L"Suurin"), T(L"Kertymä")));
    if (shown.weight) cells.push_back(FormatWide(L"%s/%s", T(L"Paino"), T(L"Kertymä")));
    return HeaderRow(TeamPlayRow::Kind::GamesHeader, std::move(cells), columns);
}

TeamPlayRow PlayersHeader(const CTeamPlaySettings& settings, int columns) {
    const Columns shown = ColumnsOf(settings);
    std::vector<std::wstring> cells{T(L"Nimi")};
    if (shown.points) cells.push_back(FormatWide(L"%s/%s", T(L"Pisteet"), T(L"Suurin")));
    if (shown.weight) cells.push_back(FormatWide(L"%s", T(L"Paino")));
    return HeaderRow(TeamPlayRow::Kind::PlayersHeader, std::move(cells), columns);
}

// Shows "total / fish" only when the player has fish points, otherwise just the total. A missed
// game switches the picture. The row is expandable only when there are game records for
// PlayerGameRows to list.
TeamPlayRow PlayerSubRow(const CTeamPlayer& player, const CTeamPlaySettings& settings, int columns) {
    const Columns shown = ColumnsOf(settings);
    const int fish = player.results.TotalFishPoints();
    std::vector<std::wstring> cells{player.Name()};
    if (shown.points)
        cells.push_back(fish != 0 ? FormatWide(L"%3d / %2d", player.results.TotalAllPoints(), fish)
                                  : FormatWide(L"%3d", player.results.TotalAllPoints()));
    if (shown.weight) cells.push_back(Weight(player.results.TotalWeight()));
    TeamPlayRow row;
    row.kind = TeamPlayRow::Kind::Player;
    row.cells = Padded(std::move(cells), columns);
    row.picture = player.missedGames > 0 ? kMissedGamePicture : kPlayerPicture;
    row.player = &player;
    row.level = 1;
    row.expandable = !player.results.Records().empty();
    return row;
}

}  // namespace

// The count here equals the RankingCells count. With additional info saved, both modes give five
// headers: name, points, weight, latest result and gap.
std::vector<std::wstring> TeamPlayColumnHeaders(const CTeamPlaySettings& settings, bool scoreboard) {
    const Columns columns = ColumnsOf(settings);
    std::vector<std::wstring> headers{scoreboard ? L"Pelaaja" : L"Joukkue"};
    if (columns.points) headers.emplace_back(L"Pisteet");
    if (columns.weight) headers.emplace_back(L"Paino");
    headers.emplace_back(L"Viimeisin tulos");
    headers.emplace_back(L"Ero kärkeen");
    return headers;
}

std::vector<TeamPlayRow> StandingsRows(const CTeamPlay& teamPlay) {
    std::vector<TeamPlayRow> rows;
    const auto& teams = teamPlay.Teams().Items();
    // An empty list gives no rows, which also keeps front() below from being called on it.
    if (teams.empty()) return rows;
    // The first team's totals are the reference for every row's gap cell, the first row included.
    const Totals first = TotalsOf(teams.front()->results);
    for (size_t i = 0; i < teams.size(); ++i) {
        const CTeam& team = *teams[i];
        TeamPlayRow row;
        row.kind = TeamPlayRow::Kind::Team;
        row.team = &team;
        row.cells = RankingCells(FormatWide(L"%2d. %s", static_cast<int>(i + 1), team.name), TotalsOf(team.results),
                                 first, teamPlay.GetSettings());
        bool present = false;
        // A team counts as present once any player has missed no game. A team with no players
        // stays absent and is shown grey.
        for (const CTeamPlayer* player : team.players.Items()) present = present || player->missedGames == 0;
        if (!present) {
            row.picture = kAbsentTeamPicture;
            row.colour = RowColour::Grey;
        } else {
            // Indexes 0 to 2 take the three first-place pictures, and every later rank gets the
            // common team picture.
            row.picture = i < 3 ? kFirstPlacePictures[i] : kOtherTeamPicture;
        }
        row.expandable = team.players.size() > 0;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TeamPlayRow> ScoreboardRows(const CTeamPlay& teamPlay) {
    std::vector<TeamPlayRow> rows;
    const auto& players = teamPlay.Players().Items();
    if (players.empty()) return rows;
    const Totals first = TotalsOf(players.front()->results);
    for (size_t i = 0; i < players.size(); ++i) {
        const CTeamPlayer& player = *players[i];
        const int number = static_cast<int>(i + 1);
        const std::wstring& clan = player.clanTag;
        TeamPlayRow row;
        row.kind = TeamPlayRow::Kind::Player;
        row.player = &player;
        // The clan tag goes in brackets only when it is set, e.g. " 3. Name [ABC]".
        row.cells = RankingCells(clan.empty() ? FormatWide(L"%2d. %s", number, player.Name())
                                              : FormatWide(L"%2d. %s [%s]", number, player.Name(), clan),
                                 TotalsOf(player.results), first, teamPlay.GetSettings());
        // A missed game takes precedence over the rank: even a top-three player gets the
        // missed-game picture and a red row.
        if (player.missedGames > 0) {
            row.picture = kMissedGamePicture;
            row.colour = RowColour::Red;
        } else {
            row.picture = i < 3 ? kFirstPlacePictures[i] : kOtherPlayerPicture;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// The caller picks the level: 1 under a public competition team, or deeper under a player row. The
// lake comes from the record subject's competition, and it is empty when the subject is null.
std::vector<TeamPlayRow> PlayerGameRows(const CTeamPlayer& player, const CTeamPlaySettings& settings, int columns,
                                        int level) {
    std::vector<TeamPlayRow> rows;
    for (const auto& record : player.results.Records()) {
        TeamPlayRow row;
        row.kind = TeamPlayRow::Kind::Game;
        row.cells = GameCells(LakeName(record->subject ? record->subject->competition : nullptr), *record, settings,
                              columns);
        row.picture = kGamePicture;
        row.level = level;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<TeamPlayRow> TeamSubRows(const CTeam& team, const CTeamPlaySettings& settings, int columns) {
    // A public competition team lists only its first player's games, at level 1 and with no
    // headers. A team with no players expands into nothing.
    if (settings.IsPublicCompetition()) {
        if (team.players.size() == 0) return {};
        return PlayerGameRows(*team.players.Items().front(), settings, columns, 1);
    }
    // Otherwise the order is the games header, one row per team game, the players header, then one
    // row per player, all at level 1.
    std::vector<TeamPlayRow> rows{GamesHeader(settings, columns)};
    for (const auto& record : team.results.Records()) {
        TeamPlayRow row;
        row.kind = TeamPlayRow::Kind::Game;
        row.cells = GameCells(LakeName(record->subject), *record, settings, columns);
        row.picture = kGamePicture;
        row.level = 1;
        rows.push_back(std::move(row));
    }
    rows.push_back(PlayersHeader(settings, columns));
    for (const CTeamPlayer* player : team.players.Items()) rows.push_back(PlayerSubRow(*player, settings, columns));
    return rows;
}

}  // namespace norvalo
