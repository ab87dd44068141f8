#pragma once
// What the team play window's two lists show, worked out without a window: the columns, the rows of
// the team standings and of the scoreboard, their pictures and colours, and the sub-rows a team or a
// player expands into. The lists only put these on screen.
#include <string>
#include <vector>

namespace norvalo {

class CTeam;
class CTeamPlay;
class CTeamPlayer;
class CTeamPlaySettings;

// The headers of both lists: "Joukkue" (the scoreboard: "Pelaaja"), the points and/or weight column,
// "Viimeisin tulos" and "Ero kärkeen". Untranslated.
std::vector<std::wstring> TeamPlayColumnHeaders(const CTeamPlaySettings& settings, bool scoreboard);

enum class RowColour { Normal, Red, Grey };

struct TeamPlayRow {
    enum class Kind { Team, Player, GamesHeader, Game, PlayersHeader };
    Kind kind = Kind::Team;
    std::vector<std::wstring> cells;  // one text for each column; empty for a blank cell
    int picture = 0;                  // resource number
    RowColour colour = RowColour::Normal;
    const CTeam* team = nullptr;        // the team of a team row
    const CTeamPlayer* player = nullptr;  // the player of a player row
    int level = 0;                      // 0 for the list's own rows, 1 for sub-rows, 2 below a player
    bool expandable = false;
};

// The rows of the lists in standings or scoreboard order, numbered from 1.
std::vector<TeamPlayRow> StandingsRows(const CTeamPlay& teamPlay);
std::vector<TeamPlayRow> ScoreboardRows(const CTeamPlay& teamPlay);

// What a team row expands into: headers, one row per game, one per player; in a public competition
// the one player's games. A player row expands into the player's games.
std::vector<TeamPlayRow> TeamSubRows(const CTeam& team, const CTeamPlaySettings& settings, int columns);
std::vector<TeamPlayRow> PlayerGameRows(const CTeamPlayer& player, const CTeamPlaySettings& settings, int columns,
                                        int level);

}  // namespace norvalo
