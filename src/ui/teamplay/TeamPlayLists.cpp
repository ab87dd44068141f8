/*
 * Runs the two team play lists on one QTreeWidget base in which every row, sub-rows included, is a
 * top-level item carrying its TeamPlayRow; depth lives in the row's level, not in the tree. Refill
 * rebuilds all rows from the engine through the subclass's RowsOf, then reopens the teams whose
 * keys were remembered as open. A click toggles a row: opening inserts the rows its team or player
 * gives just below it, closing removes the deeper rows that follow. Expand reads its settings from
 * the engine pointer that Refill keeps, so no row can open before the first Refill or after Clear.
 */
#include "ui/teamplay/TeamPlayLists.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

#include "base/Translator.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/resources/Pictures.h"

namespace norvalo {
namespace {

// Icon size in pixels for the picture in each row's first column.
constexpr int kPictureSize = 23;
constexpr int kRowRole = Qt::UserRole + 1;

// Each item carries its row; the row's own data lives beside the list in the item.
class RowItem : public QTreeWidgetItem {
public:
    explicit RowItem(TeamPlayRow row) : row(std::move(row)) {}
    TeamPlayRow row;
    // True while this row's sub-rows sit below it; Expand and Collapse check it so neither does
    // its work twice.
    bool expanded = false;
};

// Normal maps to an invalid QColor, but InsertRows never sets a foreground for Normal rows, so
// they keep the default colour.
QColor ColourOf(RowColour colour) {
    switch (colour) {
    case RowColour::Red: return QColor(Qt::red);
    case RowColour::Grey: return QColor(Qt::gray);
    case RowColour::Normal: break;
    }
    return {};
}

}  // namespace

CTeamPlayListBase::CTeamPlayListBase(bool scoreboard, QWidget* parent) : QTreeWidget(parent), scoreboard_(scoreboard) {
    // The tree neither decorates nor expands items itself; the click handler below does the
    // opening and closing.
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setIconSize(QSize(kPictureSize, kPictureSize));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The vertical bar always shows, so FitColumns can always leave room for it; there is no
    // horizontal bar, since the columns are sized to the width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // The rows' padded numbers line up in the fixed-pitch list font; the headers keep the window's.
    setFont(ListFont());
    header()->setFont(QApplication::font());
    setColumnCount(0);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ToggleRow(indexOfTopLevelItem(item)); });
}

void CTeamPlayListBase::ShowColumns(const CTeamPlaySettings& settings) {
    SetColumns(TeamPlayColumnHeaders(settings, scoreboard_));
}

void CTeamPlayListBase::SetColumns(const std::vector<std::wstring>& headers) {
    QStringList labels;
    for (const auto& header : headers) labels << Q(TranslateText(header));
    if (columnCount() != labels.size()) setColumnCount(static_cast<int>(labels.size()));
    setHeaderLabels(labels);
    FitColumns();
}

void CTeamPlayListBase::FitColumns() {
    const int columns = columnCount();
    if (columns == 0) return;
    // Every column equally wide in the room beside the scroll bar, which is always there.
    const int width = std::max(20, (viewport()->width() - 2) / columns);
    for (int column = 0; column < columns; ++column) setColumnWidth(column, width);
}

void CTeamPlayListBase::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    FitColumns();
}

void CTeamPlayListBase::Clear() {
    // Dropping the engine pointer keeps Expand from working until the next Refill; the remembered
    // open teams are forgotten as well.
    teamPlay_ = nullptr;
    expandedKeys_.clear();
    clear();
}

void CTeamPlayListBase::Refill(const CTeamPlay& teamPlay) {
    // One paint for the whole refill, at the same scroll position.
    setUpdatesEnabled(false);
    const int scrolled = verticalScrollBar()->value();
    // The selection is kept by position, not by key, so after a refill that reorders teams the
    // same row number stays selected.
    const int selected = currentItem() ? indexOfTopLevelItem(currentItem()) : -1;
    teamPlay_ = &teamPlay;
    // Columns come first, because InsertRows writes only as many cells as there are columns.
    ShowColumns(teamPlay.GetSettings());
    clear();
    InsertRows(0, RowsOf(teamPlay));
    // Teams the user had open stay open.
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (!KeyOf(row).empty() && expandedKeys_.contains(KeyOf(row))) Expand(row);
    if (selected >= 0 && selected < topLevelItemCount()) setCurrentItem(topLevelItem(selected));
    // The scroll range of the new rows, now rather than at the next paint, so the position holds.
    doItemsLayout();
    verticalScrollBar()->setValue(scrolled);
    setUpdatesEnabled(true);
}

void CTeamPlayListBase::InsertRows(int at, const std::vector<TeamPlayRow>& rows) {
    QList<QTreeWidgetItem*> items;
    for (const TeamPlayRow& row : rows) {
        auto* item = new RowItem(row);
        // Cells beyond the column count are dropped; columns the row gives no cell for stay empty.
        for (int column = 0; column < static_cast<int>(row.cells.size()) && column < columnCount(); ++column)
            item->setText(column, Q(row.cells[static_cast<size_t>(column)]));
        item->setIcon(0, QIcon(ui::PicturePath(row.picture)));
        if (row.colour != RowColour::Normal)
            for (int column = 0; column < columnCount(); ++column) item->setForeground(column, ColourOf(row.colour));
        if (row.level > 0) {
            QFont font = ListFont();
            font.setItalic(row.kind == TeamPlayRow::Kind::GamesHeader || row.kind == TeamPlayRow::Kind::PlayersHeader);
            for (int column = 0; column < columnCount(); ++column) item->setFont(column, font);
            // Sub-rows sit a little to the right of their team.
            item->setText(0, QString(row.level * 4, QLatin1Char(' ')) + item->text(0));
        }
        items << item;
    }
    insertTopLevelItems(at, items);
}

const TeamPlayRow* CTeamPlayListBase::Row(int row) const {
    // Null for an index out of range or for an item that is not a RowItem.
    auto* item = dynamic_cast<RowItem*>(topLevelItem(row));
    return item ? &item->row : nullptr;
}

QStringList CTeamPlayListBase::RowTexts(int row) const {
    QStringList texts;
    if (QTreeWidgetItem* item = topLevelItem(row))
        for (int column = 0; column < columnCount(); ++column) texts << item->text(column);
    return texts;
}

bool CTeamPlayListBase::IsExpanded(int row) const {
    auto* item = dynamic_cast<RowItem*>(topLevelItem(row));
    return item && item->expanded;
}

std::wstring CTeamPlayListBase::KeyOf(int row) const {
    const TeamPlayRow* data = Row(row);
    // Sub-rows, and rows with neither a team nor a player, have no key, so they are never
    // remembered as open.
    if (!data || data->level != 0) return {};
    if (data->team) return data->team->key;
    if (data->player) return data->player->Key();
    return {};
}

void CTeamPlayListBase::ToggleRow(int row) {
    auto* item = dynamic_cast<RowItem*>(topLevelItem(row));
    // Clicks on rows not marked expandable are ignored.
    if (!item || !item->row.expandable) return;
    setUpdatesEnabled(false);
    if (item->expanded) {
        Collapse(row);
        if (!KeyOf(row).empty()) expandedKeys_.erase(KeyOf(row));
    } else {
        Expand(row);
        if (!KeyOf(row).empty()) expandedKeys_.insert(KeyOf(row));
    }
    setUpdatesEnabled(true);
}

void CTeamPlayListBase::Expand(int row) {
    auto* item = dynamic_cast<RowItem*>(topLevelItem(row));
    // Sub-rows are built from the engine's settings, so nothing opens without the engine that
    // Refill set.
    if (!item || item->expanded || !teamPlay_) return;
    const CTeamPlaySettings& settings = teamPlay_->GetSettings();
    std::vector<TeamPlayRow> rows;
    // A team opens into its sub-rows; a player row opens into its games, one level deeper than
    // itself.
    if (item->row.team)
        rows = TeamSubRows(*item->row.team, settings, columnCount());
    else if (item->row.player)
        rows = PlayerGameRows(*item->row.player, settings, columnCount(), item->row.level + 1);
    // The new rows go right below the row; their deeper levels are what Collapse uses to find them
    // again.
    InsertRows(row + 1, rows);
    item->expanded = true;
}

void CTeamPlayListBase::Collapse(int row) {
    auto* item = dynamic_cast<RowItem*>(topLevelItem(row));
    if (!item || !item->expanded) return;
    // Everything below the row that sits deeper than it, sub-rows of sub-rows included.
    while (row + 1 < topLevelItemCount()) {
        const TeamPlayRow* next = Row(row + 1);
        // Stops at the first row that is no deeper than this one: closing a level-0 team removes
        // every level-1 and level-2 row up to the next level-0 row.
        if (!next || next->level <= item->row.level) break;
        // takeTopLevelItem hands the item over, so it is deleted here.
        delete takeTopLevelItem(row + 1);
    }
    item->expanded = false;
}

}  // namespace norvalo
