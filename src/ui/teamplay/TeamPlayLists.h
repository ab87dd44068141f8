#pragma once
// The team play window's two lists: the team standings (CTeamPlayListCtrl, rows that expand into a
// team's games and players) and the players' scoreboard (CScoreBoardListCtrl). Refilling after a
// game keeps the scroll position and the expanded teams, and paints once.
#include <QTreeWidget>

#include <set>
#include <string>
#include <vector>

#include "ui/teamplay/TeamPlayRows.h"

namespace norvalo {

class CTeamPlay;
class CTeamPlaySettings;

class CTeamPlayListBase : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTeamPlayListBase(bool scoreboard, QWidget* parent = nullptr);
    // Columns from the settings (headers through the translator), then the rows of the standings.
    void Refill(const CTeamPlay& teamPlay);
    // Only the columns, as the settings give them (before the first counted game, and when the
    // language changes while there are no rows).
    void ShowColumns(const CTeamPlaySettings& settings);
    void Clear();
    // The texts of the row's cells as shown (tests and the English walk).
    QStringList RowTexts(int row) const;
    int RowCount() const { return topLevelItemCount(); }
    const TeamPlayRow* Row(int row) const;
    // A click on a row: expands or collapses it.
    void ToggleRow(int row);
    bool IsExpanded(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    virtual std::vector<TeamPlayRow> RowsOf(const CTeamPlay& teamPlay) const = 0;

private:
    void SetColumns(const std::vector<std::wstring>& headers);
    void FitColumns();
    void InsertRows(int at, const std::vector<TeamPlayRow>& rows);
    void AddRow(int at, const TeamPlayRow& row);
    void Expand(int row);
    void Collapse(int row);
    std::wstring KeyOf(int row) const;

    bool scoreboard_;
    const CTeamPlay* teamPlay_ = nullptr;
    std::set<std::wstring> expandedKeys_;
};

class CTeamPlayListCtrl : public CTeamPlayListBase {
    Q_OBJECT
public:
    explicit CTeamPlayListCtrl(QWidget* parent = nullptr) : CTeamPlayListBase(false, parent) {}

protected:
    std::vector<TeamPlayRow> RowsOf(const CTeamPlay& teamPlay) const override { return StandingsRows(teamPlay); }
};

class CScoreBoardListCtrl : public CTeamPlayListBase {
    Q_OBJECT
public:
    explicit CScoreBoardListCtrl(QWidget* parent = nullptr) : CTeamPlayListBase(true, parent) {}

protected:
    std::vector<TeamPlayRow> RowsOf(const CTeamPlay& teamPlay) const override { return ScoreboardRows(teamPlay); }
};

}  // namespace norvalo
