/*
 * Lays out the log tree pane by hand. An optional filter strip sits at the top, the tree fills the
 * middle, and the info box sits at the bottom at full or header-only height. The tree's
 * context-menu requests are re-emitted in global coordinates, and double-clicks are re-emitted as
 * the competition of the clicked node. LayOut runs on a resize, when the strip is shown or hidden,
 * and when the info box collapses or expands.
 */
#include "ui/log/LogCtrl.h"

#include <QHeaderView>

#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/log/CompetitionWnd.h"
#include "ui/log/LogTreeModel.h"

namespace norvalo {

namespace {
constexpr int kStripHeight = 24;
// The full height of the info box. When collapsed, the box keeps only its kStripHeight header.
constexpr int kInfoHeight = 212;
}  // namespace

CLogCtrl::CLogCtrl(CLogTreeModel* model, QWidget* parent)
    : QWidget(parent), filterStrip_(new CMinMaxHeader(this)), tree_(new QTreeView(this)),
      info_(new CCompetitionInfoCtrl(this)) {
    filterStrip_->SetButtonVisible(false);
    filterStrip_->SetTextColour(QColor(255, 0, 0));
    filterStrip_->hide();
    tree_->setObjectName(QStringLiteral("logTree"));
    tree_->setProperty("norvaloControlId", 1028u);
    tree_->setModel(model);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setIconSize(QSize(16, 16));
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit ContextMenuRequested(tree_->viewport()->mapToGlobal(at)); });
    connect(tree_, &QTreeView::doubleClicked, this, [this, model](const QModelIndex& index) {
        const int node = model->NodeOf(index);
        // Indexes with no node are ignored, and a node without a competition emits nothing.
        if (node < 0) return;
        if (const CCompetition* competition = model->Tree().CompetitionAt(node))
            emit CompetitionDoubleClicked(competition);
    });
    connect(info_, &CCompetitionInfoCtrl::CollapseToggled, this, [this] { LayOut(); });
    ApplyTexts();
}

void CLogCtrl::SetFilterStripShown(bool shown) {
    filterStrip_->setVisible(shown);
    LayOut();
}

void CLogCtrl::ApplyTexts() {
    filterStrip_->SetTitle(Tr(L"Hakuehdot käytössä"));
    info_->ApplyTexts();
}

void CLogCtrl::LayOut() {
    int top = 0;
    if (filterStrip_->isVisible()) {
        filterStrip_->setGeometry(0, 0, width(), kStripHeight);
        top = kStripHeight;
    }
    const int infoHeight = info_->IsCollapsed() ? kStripHeight : kInfoHeight;
    // The info box never rises above the strip. In a 150-pixel pane with the strip shown, infoTop
    // = max(24, 150 − 212) = 24. The tree then gets zero height and the box gets the remaining
    // 126.
    const int infoTop = std::max(top, height() - infoHeight);
    tree_->setGeometry(0, top, width(), infoTop - top);
    info_->setGeometry(0, infoTop, width(), height() - infoTop);
}

void CLogCtrl::resizeEvent(QResizeEvent*) {
    LayOut();
}

}  // namespace norvalo
