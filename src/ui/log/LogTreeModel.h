#pragma once
// The log browser's tree as a Qt model over the table of nodes (CLogTree): the view asks only for
// the rows on screen, so a log of a hundred thousand competitions fills the tree at once.
#include <QAbstractItemModel>
#include <QIcon>

#include <vector>

#include "log/view/LogTree.h"

namespace norvalo {

class CLogTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CLogTreeModel(QObject* parent = nullptr);

    void Rebuild(const CGameList& games, const LogTreeSwitches& switches, const CPreparedLogFilter& filter);
    void Clear();
    // Adds one node at the end of its parent's children (live updates); returns it.
    int Add(CLogTree::Kind kind, const void* record, int parentNode);
    // The node's text or picture changed.
    void Refresh(int node);
    // Any top-level node's text or picture may have changed.
    void RefreshAll();
    void SetToolTipsShown(bool shown) { toolTips_ = shown; }
    bool ToolTipsShown() const { return toolTips_; }

    const CLogTree& Tree() const { return tree_; }
    QModelIndex IndexOf(int node) const;
    // -1 for the invisible root.
    int NodeOf(const QModelIndex& index) const;
    static QIcon Icon(int icon);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    CLogTree tree_;
    bool toolTips_ = true;
};

}  // namespace norvalo
