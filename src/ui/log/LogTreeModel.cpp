/*
 * Exposes the log browser's node table as a Qt tree model. An index's internal id is its node
 * number plus one, so the id 0 is never used and an invalid index stands for the root. Rebuild and
 * Clear reset the whole model, while Add inserts a single row so that live updates keep the view's
 * state. Data is computed per role from the node, and the pictures are loaded once and shared.
 */
#include "ui/log/LogTreeModel.h"

#include <QSize>

#include "ui/controls/WindowTexts.h"
#include "ui/resources/Pictures.h"

namespace norvalo {

CLogTreeModel::CLogTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

void CLogTreeModel::Rebuild(const CGameList& games, const LogTreeSwitches& switches,
                            const CPreparedLogFilter& filter) {
    beginResetModel();
    tree_.Build(games, switches, filter);
    endResetModel();
}

void CLogTreeModel::Clear() {
    beginResetModel();
    tree_.Clear();
    endResetModel();
}

// The row is the child count before the node is added, and beginInsertRows must run while the tree
// still has its old count. For example, a parent with 3 children inserts at row 3.
int CLogTreeModel::Add(CLogTree::Kind kind, const void* record, int parentNode) {
    const int row = static_cast<int>(tree_.Children(parentNode).size());
    beginInsertRows(IndexOf(parentNode), row, row);
    const int node = tree_.Add(kind, record, parentNode);
    endInsertRows();
    return node;
}

void CLogTreeModel::Refresh(int node) {
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index);
}

void CLogTreeModel::RefreshAll() {
    const int rows = rowCount();
    // Only the top-level rows are marked as changed; deeper nodes need Refresh.
    if (rows > 0) emit dataChanged(index(0, 0), index(rows - 1, 0));
}

// Nodes outside the table, including the negative root, give the invalid index. Node 0 gets
// internal id 1, and its row comes from the row stored in the node.
QModelIndex CLogTreeModel::IndexOf(int node) const {
    if (node < 0 || node >= static_cast<int>(tree_.Size())) return {};
    return createIndex(tree_.At(node).row, 0, static_cast<quintptr>(node) + 1);
}

int CLogTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<int>(index.internalId()) - 1 : CLogTree::kRoot;
}

// The pictures are loaded on the first call and kept for the life of the program; a missing
// picture falls back to the practice picture. An icon number out of range gives an empty icon.
QIcon CLogTreeModel::Icon(int icon) {
    static std::vector<QIcon> icons;
    if (icons.empty()) {
        for (int i = 0; i < kIconCount; ++i) {
            QIcon picture = ui::PictureIcon(LogTreeIconResource(i));
            if (picture.isNull()) picture = ui::PictureIcon(LogTreeIconResource(kIconPractice));
            icons.push_back(picture);
        }
    }
    return icon >= 0 && icon < kIconCount ? icons[static_cast<size_t>(icon)] : QIcon();
}

QModelIndex CLogTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0) return {};
    const std::vector<int>& children = tree_.Children(NodeOf(parent));
    if (row >= static_cast<int>(children.size())) return {};
    return createIndex(row, 0, static_cast<quintptr>(children[static_cast<size_t>(row)]) + 1);
}

QModelIndex CLogTreeModel::parent(const QModelIndex& child) const {
    const int node = NodeOf(child);
    if (node < 0) return {};
    // A top-level node's parent is negative, so IndexOf returns the invalid index, which is the
    // root.
    return IndexOf(tree_.At(node).parent);
}

int CLogTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 has children, so a parent index in any other column has no rows.
    if (parent.column() > 0) return 0;
    return static_cast<int>(tree_.Children(NodeOf(parent)).size());
}

int CLogTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CLogTreeModel::data(const QModelIndex& index, int role) const {
    const int node = NodeOf(index);
    if (node < 0) return {};
    switch (role) {
    case Qt::DisplayRole: return Q(NodeText(tree_, node));
    case Qt::DecorationRole: return Icon(NodeIcon(tree_, node));
    case Qt::ToolTipRole: return toolTips_ ? QVariant(Q(NodeToolTip(tree_, node))) : QVariant();
    // Every row is 22 pixels high, and its width is left to the view.
    case Qt::SizeHintRole: return QSize(-1, 22);
    default: return {};
    }
}

}  // namespace norvalo
