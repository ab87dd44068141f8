/*
 * Tests the team play standings and scoreboard lists over the small evening played in SetUp. It
 * checks column headers under each counting mode with and without the extra column, equal column
 * widths, a fixed-pitch font for every row, and the cells, pictures and colours that
 * StandingsRows, ScoreboardRows and TeamSubRows build. It also checks expanding and collapsing
 * team rows, and refilling after a new game. The row builders are called on teamPlay_ directly,
 * while the list widgets are filled with Refill, which is called again after each settings change.
 * settings_ is declared before teamPlay_, which is given its address.
 */
#include "ui/teamplay/TeamPlayLists.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

#include "log/model/Units.h"
#include "support/CompetitionBuilder.h"
#include "support/QtTestApplication.h"
#include "support/SmallEvening.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "ui/teamplay/TeamPlayRows.h"

namespace norvalo {
namespace {

using test::CompetitionBuilder;

// The header texts are read column by column, so the comparison checks both the order and the
// count of columns.
std::vector<std::wstring> Headers(const QTreeWidget& list) {
    std::vector<std::wstring> headers;
    for (int column = 0; column < list.columnCount(); ++column)
        headers.push_back(list.headerItem()->text(column).toStdWString());
    return headers;
}

class TeamPlayListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::SetSmallEveningRules(settings_);
        test::PlaySmallEvening(games_, teamPlay_);
    }
    // A linear search by exact name; a missing team throws, which fails the test instead of
    // returning a reference to nothing.
    const CTeam& TeamNamed(const std::wstring& name) const {
        for (const auto& team : teamPlay_.Teams().Items())
            if (team->name == name) return *team;
        throw std::runtime_error("no such team");
    }

    CTeamPlaySettings settings_;
    CompetitionBuilder games_;
    CTeamPlay teamPlay_{&settings_};
};

// Counting by position shows Pisteet, and counting by weight shows Paino. With the extra column
// both are shown whatever the mode, which gives five columns instead of four. The scoreboard
// always starts with Pelaaja and has as many columns as the standings.
TEST_F(TeamPlayListsTest, ColumnsFollowTheCountingModeAndTheExtraColumn) {
    struct Case {
        bool byPosition;
        bool extra;
        std::vector<std::wstring> standings;
        std::wstring scoreboardFirst;
    };
    const Case cases[] = {
        {true, false, {L"Joukkue", L"Pisteet", L"Viimeisin tulos", L"Ero kärkeen"}, L"Pelaaja"},
        {false, false, {L"Joukkue", L"Paino", L"Viimeisin tulos", L"Ero kärkeen"}, L"Pelaaja"},
        {true, true, {L"Joukkue", L"Pisteet", L"Paino", L"Viimeisin tulos", L"Ero kärkeen"}, L"Pelaaja"},
        {false, true, {L"Joukkue", L"Pisteet", L"Paino", L"Viimeisin tulos", L"Ero kärkeen"}, L"Pelaaja"},
    };
    // The same two widgets are refilled for every case, so Refill must rebuild the headers as well
    // as the rows.
    CTeamPlayListCtrl standings;
    CScoreBoardListCtrl scoreboard;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byPosition << c.extra);
        settings_.SetCountByPosition(c.byPosition);
        settings_.SetSaveAdditionalInfo(c.extra);
        standings.Refill(teamPlay_);
        scoreboard.Refill(teamPlay_);
        EXPECT_EQ(Headers(standings), c.standings);
        EXPECT_EQ(Headers(scoreboard).front(), c.scoreboardFirst);
        EXPECT_EQ(scoreboard.columnCount(), standings.columnCount());
        // Every row has a text in every column.
        for (int row = 0; row < standings.RowCount(); ++row)
            for (const QString& text : standings.RowTexts(row)) EXPECT_FALSE(text.trimmed().isEmpty());
    }
}

TEST_F(TeamPlayListsTest, ColumnsShareTheWidthLeftBesideTheScrollBar) {
    CTeamPlayListCtrl standings;
    standings.resize(600, 300);
    standings.show();
    standings.Refill(teamPlay_);
    const int width = standings.columnWidth(0);
    for (int column = 1; column < standings.columnCount(); ++column) EXPECT_EQ(standings.columnWidth(column), width);
    // Columns get the viewport width split evenly, rounded down. With four columns each must be
    // equal, and their sum must lie between the viewport width minus 6 and the viewport width.
    EXPECT_LE(width * standings.columnCount(), standings.viewport()->width());
    EXPECT_GE(width * standings.columnCount(), standings.viewport()->width() - standings.columnCount() - 2);
}

// The padded numbers of the rows ("%2d. ", "%3d") line up only in a fixed-pitch font: every row
// of both lists, the italic sub-rows of an open team included, is drawn in one.
TEST_F(TeamPlayListsTest, RowsAreDrawnInTheFixedPitchListFont) {
    CTeamPlayListCtrl standings;
    CScoreBoardListCtrl scoreboard;
    standings.Refill(teamPlay_);
    scoreboard.Refill(teamPlay_);
    // Opening the first team adds its sub-rows, so those rows are measured as well.
    standings.ToggleRow(0);
    for (CTeamPlayListBase* list :
         {static_cast<CTeamPlayListBase*>(&standings), static_cast<CTeamPlayListBase*>(&scoreboard)}) {
        ASSERT_GT(list->RowCount(), 0);
        for (int row = 0; row < list->RowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QVariant own = index.data(Qt::FontRole);
            // A row without a font of its own is drawn in the list's font.
            const QFont drawn = own.isValid() ? own.value<QFont>() : list->font();
            SCOPED_TRACE(list->RowTexts(row).join(QLatin1Char('|')).toStdString());
            const QFontMetrics metrics(drawn);
            // Every sample is four characters, narrow or wide; only a fixed-pitch font gives them
            // all the advance of "10. ".
            const int width = metrics.horizontalAdvance(QStringLiteral("10. "));
            for (const char* text : {" 1. ", "iiii", "MMMM", "  99"})
                EXPECT_EQ(metrics.horizontalAdvance(QLatin1String(text)), width)
                    << text << " in " << QFontInfo(drawn).family().toStdString();
        }
    }
}

TEST_F(TeamPlayListsTest, StandingsRowsNumberTeamsAndShowTheirPointsAndGap) {
    const auto rows = StandingsRows(teamPlay_);
    ASSERT_EQ(rows.size(), 3u);
    const int leader = teamPlay_.Teams().Items().front()->results.TotalAllPoints();
    for (size_t i = 0; i < rows.size(); ++i) {
        const CTeam& team = *teamPlay_.Teams().Items()[i];
        // The rank is padded as "%2d. " and followed by the name. The points in cells[1] are
        // "%3d", and cells[3] holds the gap: the leader's total minus the team's total, so the
        // leader's gap is "  0".
        EXPECT_EQ(rows[i].cells[0], (i == 0 ? L" 1. " : i == 1 ? L" 2. " : L" 3. ") + team.name);
        wchar_t points[16];
        swprintf(points, 16, L"%3d", team.results.TotalAllPoints());
        EXPECT_EQ(rows[i].cells[1], points);
        swprintf(points, 16, L"%3d", leader - team.results.TotalAllPoints());
        EXPECT_EQ(rows[i].cells[3], points);
    }
}

TEST_F(TeamPlayListsTest, ATeamWithNobodyInTheLatestGameIsGreyWhereverItStands) {
    // Ghost's only player missed the second game.
    const auto rows = StandingsRows(teamPlay_);
    for (const auto& row : rows) {
        if (row.team->name == L"Ghost") {
            // 493 is the picture of a team with nobody in the latest game, and it is used whatever
            // the team's rank.
            EXPECT_EQ(row.picture, 493);
            EXPECT_EQ(row.colour, RowColour::Grey);
        } else {
            EXPECT_EQ(row.colour, RowColour::Normal);
        }
    }

    // With Ghost's player counted in the latest game, the team takes a rank picture again.
    auto& third = games_.Game();
    // Only Ghost's player takes part in the third game, so afterwards every other team missed the
    // latest game.
    games_.Result(third, L"[Ghost]Haamu", 5000, 3000);
    teamPlay_.AddCompetition(&third);
    const auto after = StandingsRows(teamPlay_);
    const int pictures[] = {455, 456, 454};
    for (size_t i = 0; i < after.size(); ++i) {
        const bool present = after[i].team->name == L"Ghost";
        // After the third game, Ghost gets the rank picture for its position, 455, 456 or 454 for
        // positions 0 to 2, and every other team gets 493.
        EXPECT_EQ(after[i].picture, present ? pictures[i] : 493) << i;
    }
}

TEST_F(TeamPlayListsTest, APlayerWhoMissedTheLatestGameIsRedWithTheBarredPicture) {
    const auto rows = ScoreboardRows(teamPlay_);
    ASSERT_FALSE(rows.empty());
    bool sawHaamu = false;
    const int rankPictures[] = {455, 456, 454};
    for (size_t i = 0; i < rows.size(); ++i) {
        const CTeamPlayer& player = *rows[i].player;
        // A player with missed games gets 459 and red. Other players get a rank picture in the
        // first three rows and 453 after them.
        if (player.missedGames > 0) {
            sawHaamu = sawHaamu || player.Name() == L"Haamu";
            EXPECT_EQ(rows[i].picture, 459);
            EXPECT_EQ(rows[i].colour, RowColour::Red);
        } else {
            EXPECT_EQ(rows[i].picture, i < 3 ? rankPictures[i] : 453);
        }
        // The clan tag follows the name in brackets.
        EXPECT_NE(rows[i].cells[0].find(L"[" + player.player->clanTag + L"]"), std::wstring::npos);
    }
    // Haamu must be among the players who missed a game, so the red branch is actually exercised.
    EXPECT_TRUE(sawHaamu);
}

TEST_F(TeamPlayListsTest, CountingByWeightShowsWeightTextsAndTheGapInWeight) {
    settings_.SetCountByPosition(false);
    const auto rows = StandingsRows(teamPlay_);
    const CTeam& first = *teamPlay_.Teams().Items().front();
    const CTeam& last = *teamPlay_.Teams().Items().back();
    // Counting by weight gives four cells, all formatted with FormatWeight. cells[1] is the total
    // weight, cells[2] the latest weight and cells[3] the first team's total weight minus this
    // team's.
    ASSERT_EQ(rows.back().cells.size(), 4u);
    EXPECT_EQ(rows.back().cells[1], FormatWeight(last.results.TotalWeight()));
    EXPECT_EQ(rows.back().cells[2], FormatWeight(last.results.latestWeight));
    EXPECT_EQ(rows.back().cells[3], FormatWeight(first.results.TotalWeight() - last.results.TotalWeight()));
}

TEST_F(TeamPlayListsTest, ATeamRowExpandsIntoGamesAndPlayersAndCollapsesWithItsSubRows) {
    CTeamPlayListCtrl standings;
    standings.Refill(teamPlay_);
    int ice = -1;
    for (int row = 0; row < standings.RowCount(); ++row)
        if (standings.Row(row)->team->name == L"ICE") ice = row;
    ASSERT_GE(ice, 0);
    const CTeam& team = TeamNamed(L"ICE");
    const int before = standings.RowCount();

    // Opening the team adds a games header, one row per record, a players header and one row per
    // player. With 2 records and 3 players that is 7 rows.
    standings.ToggleRow(ice);
    // Games header, one row per game, players header, one row per player.
    const int added = 1 + static_cast<int>(team.results.Records().size()) + 1 + static_cast<int>(team.players.size());
    ASSERT_EQ(standings.RowCount(), before + added);
    EXPECT_EQ(standings.Row(ice + 1)->kind, TeamPlayRow::Kind::GamesHeader);
    EXPECT_EQ(standings.RowTexts(ice + 1)[1].trimmed(), QStringLiteral("Pisteet (Suurin)/Kertymä"));
    EXPECT_EQ(standings.RowTexts(ice + 2)[0].trimmed(), QStringLiteral("Iso järvi"));
    // The players header comes right after the last game row, so its index is the team row plus 2
    // plus the number of records.
    const int playersHeader = ice + 2 + static_cast<int>(team.results.Records().size());
    EXPECT_EQ(standings.Row(playersHeader)->kind, TeamPlayRow::Kind::PlayersHeader);
    EXPECT_EQ(standings.RowTexts(playersHeader)[1].trimmed(), QStringLiteral("Pisteet/Suurin"));

    // A player row opens into the player's games; collapsing the team takes those along.
    const int playerRow = playersHeader + 1;
    ASSERT_EQ(standings.Row(playerRow)->kind, TeamPlayRow::Kind::Player);
    standings.ToggleRow(playerRow);
    EXPECT_GT(standings.RowCount(), before + added);
    // Collapsing the team also removes the rows under the player that was opened, which brings the
    // count back to what it was before.
    standings.ToggleRow(ice);
    EXPECT_EQ(standings.RowCount(), before);
    EXPECT_FALSE(standings.IsExpanded(ice));
}

TEST_F(TeamPlayListsTest, GameSubRowTextsCarryTheRunningTotals) {
    settings_.SetSaveAdditionalInfo(true);
    const CTeam& team = TeamNamed(L"ICE");
    // The third argument is the number of cells per row; 5 matches the five columns shown with the
    // extra information.
    const auto rows = TeamSubRows(team, settings_, 5);
    const auto& record = *team.results.Records().front();
    wchar_t points[64];
    // Fish points are shown in brackets. Without them, 4 blanks keep the same width, so " 12 ( 3)
    // /  45" and " 12      /  45" line up. The total after the slash adds the running fish points
    // to the running points.
    if (record.gameFishPoints != 0)
        swprintf(points, 64, L"%3d (%2d) / %3d", record.gamePoints, record.gameFishPoints,
                 record.totalPoints + record.totalFishPoints);
    else
        swprintf(points, 64, L"%3d %4ls / %3d", record.gamePoints, L"", record.totalPoints + record.totalFishPoints);
    EXPECT_EQ(rows[1].cells[1], points);
    EXPECT_EQ(rows[1].cells[2], FormatWeight(record.gameWeight) + L" / " + FormatWeight(record.totalWeight));
    // Row 0 is the games header; its weight column is "Paino/Kertymä".
    EXPECT_EQ(rows[0].cells[2], L"Paino/Kertymä");
    EXPECT_EQ(rows[1].cells.size(), 5u);
}

TEST_F(TeamPlayListsTest, InAPublicCompetitionATeamRowOpensIntoItsPlayersGames) {
    settings_.SetPublicCompetition(true);
    const CTeam& team = TeamNamed(L"ICE");
    // In a public competition, the team's sub-rows are the games of its first player, one Game row
    // per record, with no headers.
    const auto rows = TeamSubRows(team, settings_, 4);
    ASSERT_EQ(rows.size(), team.players.Items().front()->results.Records().size());
    for (const auto& row : rows) EXPECT_EQ(row.kind, TeamPlayRow::Kind::Game);
}

TEST_F(TeamPlayListsTest, RefillingAfterAGameKeepsTheScrollPositionAndTheOpenTeams) {
    // Enough teams to scroll.
    std::vector<std::wstring> names;
    auto& game = games_.Game();
    for (int i = 0; i < 40; ++i) {
        names.push_back(L"T" + std::to_wstring(i));
        // Each of the 40 teams has one player, and the weights fall by 10 per team, so T0 leads
        // after the first game.
        games_.Result(game, L"[T" + std::to_wstring(i) + L"]P" + std::to_wstring(i), 4000 - i * 10, 500);
    }
    settings_.SetTeamNames(names);
    // Clearing drops the small evening, so only these 40 teams are counted.
    teamPlay_.Clear();
    teamPlay_.AddCompetition(&game);

    CTeamPlayListCtrl standings;
    standings.resize(500, 200);
    standings.show();
    standings.Refill(teamPlay_);
    standings.ToggleRow(0);
    // Pending events are processed so the list has laid out its rows and the scroll bar has its
    // range before it is moved.
    QCoreApplication::processEvents();
    const int open = standings.RowCount();
    standings.verticalScrollBar()->setValue(standings.verticalScrollBar()->maximum() / 2);
    const int scrolled = standings.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    auto& next = games_.Game();
    for (int i = 0; i < 40; ++i)
        games_.Result(next, L"[T" + std::to_wstring(i) + L"]P" + std::to_wstring(i), 3000 + i * 10, 500);
    teamPlay_.AddCompetition(&next);
    standings.Refill(teamPlay_);
    EXPECT_EQ(standings.verticalScrollBar()->value(), scrolled);
    EXPECT_GT(standings.RowCount(), 40);
    // The open team stays open after the refill and gains one row for the new game.
    EXPECT_EQ(standings.RowCount(), open + 1);  // one more game row under the open team
    EXPECT_TRUE(standings.updatesEnabled());
}

}  // namespace
}  // namespace norvalo
