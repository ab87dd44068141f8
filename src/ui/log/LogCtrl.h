#pragma once
// The log tree pane: the red strip "Hakuehdot käytössä" while a filter is set, the tree, and the
// information box of the selected competition at the bottom.
#include <QTreeView>
#include <QWidget>

namespace norvalo {

class CCompetition;
class CCompetitionInfoCtrl;
class CLogTreeModel;
class CMinMaxHeader;

class CLogCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CLogCtrl(CLogTreeModel* model, QWidget* parent = nullptr);
    QTreeView* Tree() const { return tree_; }
    CMinMaxHeader* FilterStrip() const { return filterStrip_; }
    CCompetitionInfoCtrl* InfoBox() const { return info_; }
    void SetFilterStripShown(bool shown);
    void ApplyTexts();

signals:
    void ContextMenuRequested(const QPoint& globalPosition);
    // A competition's item (or one of its entries) was double-clicked.
    void CompetitionDoubleClicked(const CCompetition* competition);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayOut();

    CMinMaxHeader* filterStrip_;
    QTreeView* tree_;
    CCompetitionInfoCtrl* info_;
};

}  // namespace norvalo
