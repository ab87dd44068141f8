/*
 * Builds the competition window and the info box of the log tree pane. The window is a vertical
 * splitter: the results list sits under a strip that shows only for team-play competitions, and
 * the species list is below it. SetCompetition fills the results rows, and each row keeps a
 * pointer to its CLogResult in column 0's user data. Selecting a row reads that pointer back, and
 * FillSpecies lists that result's catch. Rows take their colours from the widget palette and are
 * recoloured when the palette changes. The info box lays out a label and a value for each info row
 * under a collapsible header, and it paints a game-type picture beside the first value.
 */
#include "ui/log/CompetitionWnd.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "log/model/LogRecords.h"
#include "log/view/CompetitionRows.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"

namespace norvalo {

namespace {

// The fixed height of every row. The delegate below forces this height, and uniform row heights
// let the view size all rows from one.
constexpr int kRowHeight = 23;

class CFixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Keeps the style's width and replaces its height, so each row is exactly kRowHeight pixels
    // whatever the font.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// Maps a row colour to a palette brush, so the colour follows the current palette. WindowText
// falls through to the normal text brush.
QBrush RowBrush(RowColour colour, const QPalette& palette) {
    switch (colour) {
    case RowColour::Grey: return palette.brush(QPalette::Disabled, QPalette::Text);
    // Blue in the light looks, light blue in the dark one.
    case RowColour::Blue: return palette.brush(QPalette::Link);
    case RowColour::WindowText: break;
    }
    return palette.brush(QPalette::Text);
}

void StyleRow(QTreeWidgetItem* item, const RowStyle& style, const QPalette& palette) {
    const QIcon picture(QStringLiteral(":/res/%1").arg(style.picture));
    item->setIcon(0, picture);
    // The icon goes only to column 0, while the font and colour go to every column.
    for (int column = 0; column < item->columnCount(); ++column) {
        item->setFont(column, ListFont(style.bold));
        item->setForeground(column, RowBrush(style.colour, palette));
    }
}

// Finnish header texts that ApplyTexts passes through the translator. The empty third result
// header stays empty instead of being translated.
const wchar_t* const kResultHeaders[] = {L"Nimi", L"Tulos", L""};
const wchar_t* const kSpeciesHeaders[] = {L"Kala", L"Lukumäärä", L"Kokonaispaino", L"Suurin"};

}  // namespace

// ---- lists ----

CCompetitionListView::CCompetitionListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    setItemDelegate(new CFixedRowDelegate(this));
    setFont(ListFont(false));
    // Clicking a header does nothing.
    header()->setSectionsClickable(false);
    // The rows use the list font; the column headers keep the window font.
    header()->setFont(QApplication::font());
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // No section stretches, because EqualiseColumns sets every width itself; the horizontal bar is
    // off because the columns are sized to fit.
    header()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void CCompetitionListView::EqualiseColumns() {
    // The inner width without the frame on both sides. For example, a 300-pixel view with a
    // 1-pixel frame gives 298. EqualColumnWidth also takes the scroll bar width and divides the
    // rest among the columns.
    const int clientWidth = width() - 2 * frameWidth();
    const int scrollBarWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = EqualColumnWidth(clientWidth, scrollBarWidth, columnCount());
    for (int column = 0; column < columnCount(); ++column) setColumnWidth(column, width);
}

void CCompetitionListView::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, so width() already holds the new size when the columns are
    // recomputed.
    QTreeWidget::resizeEvent(event);
    EqualiseColumns();
}

// ---- CCompetitionWnd ----

CCompetitionWnd::CCompetitionWnd(QWidget* parent)
    : QWidget(parent), splitter_(new QSplitter(Qt::Vertical, this)), strip_(new CMinMaxHeader),
      results_(new CCompetitionListView), species_(new CCompetitionListView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    auto* resultsPane = new QWidget;
    auto* paneLayout = new QVBoxLayout(resultsPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    strip_->setObjectName(QStringLiteral("teamPlayStrip"));
    strip_->SetButtonVisible(false);
    strip_->hide();
    paneLayout->addWidget(strip_);
    paneLayout->addWidget(results_);
    results_->setObjectName(QStringLiteral("results"));
    results_->setColumnCount(3);
    species_->setObjectName(QStringLiteral("species"));
    species_->setColumnCount(4);
    species_->setAllColumnsShowFocus(true);
    splitter_->addWidget(resultsPane);
    splitter_->addWidget(species_);
    splitter_->setChildrenCollapsible(false);

    // Reads the stored height of the results pane, 250 when nothing is stored. The species pane
    // asks for 200, and the splitter scales both sizes to the space it actually has.
    const int resultsHeight = QSettings().value(QStringLiteral("CompetitionSplitterWidth"), 250).toInt();
    splitter_->setSizes({resultsHeight, 200});
    connect(results_, &QTreeWidget::itemSelectionChanged, this, &CCompetitionWnd::OnResultSelected);
    ApplyTexts();
}

CCompetitionWnd::~CCompetitionWnd() {
    // Saves the results pane height under the same key the constructor reads, or 250 if the
    // splitter has no panes.
    QSettings().setValue(QStringLiteral("CompetitionSplitterWidth"), splitter_->sizes().value(0, 250));
}

void CCompetitionWnd::ApplyTexts() {
    QStringList results;
    // An empty header text is kept empty and does not go through Tr.
    for (const wchar_t* text : kResultHeaders) results << (*text ? Tr(text) : QString());
    results_->setHeaderLabels(results);
    QStringList species;
    for (const wchar_t* text : kSpeciesHeaders) species << Tr(text);
    species_->setHeaderLabels(species);
}

void CCompetitionWnd::SetCompetition(const CCompetition* competition) {
    // The strip changes only when the competition changes, but the rows below are rebuilt on every
    // call. Calling again with the same competition therefore refreshes its results.
    if (competition != competition_) {
        competition_ = competition;
        if (competition && competition->inTeamPlay) {
            strip_->SetTitle(Q(competition->teamPlayName));
            strip_->show();
        } else {
            strip_->SetTitle(QString());
            strip_->hide();
        }
    }
    // Updates are off while both lists are emptied and refilled, so neither list repaints halfway
    // through.
    results_->setUpdatesEnabled(false);
    species_->setUpdatesEnabled(false);
    // Reset together with the species clear below. FillSpecies skips only a result equal to
    // listedResult_, so the next selection lists its catch even if it is the same result as
    // before.
    listedResult_ = nullptr;
    {
        // Signals are blocked during the clear so itemSelectionChanged does not reach
        // OnResultSelected during the rebuild. The species list is cleared directly instead.
        const QSignalBlocker quiet(results_);
        results_->clear();
    }
    species_->clear();
    if (competition_) {
        QList<QTreeWidgetItem*> rows;
        for (const auto& result : competition_->results.Results()) {
            const auto texts = ResultRowTexts(*competition_, *result);
            auto* item = new QTreeWidgetItem(QStringList{Q(texts[0]), Q(texts[1]), Q(texts[2])});
            // The result pointer is stored as a const void* in column 0's user data, and
            // OnResultSelected and RestyleRows cast it back to CLogResult.
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<const void*>(result)));
            StyleRow(item, ResultRowStyle(*result), palette());
            rows << item;
        }
        // All rows are added in one call instead of one at a time.
        results_->addTopLevelItems(rows);
    }
    results_->setUpdatesEnabled(true);
    species_->setUpdatesEnabled(true);
}

void CCompetitionWnd::changeEvent(QEvent* event) {
    // The base handling runs first, and only a palette change recolours the rows.
    QWidget::changeEvent(event);
    // The rows carry the colours of the look they were filled in: a new look colours them again.
    if (event->type() == QEvent::PaletteChange) RestyleRows();
}

void CCompetitionWnd::RestyleRows() {
    for (int row = 0; row < results_->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = results_->topLevelItem(row);
        // Rows without a stored result pointer keep their style.
        if (const auto* result = static_cast<const CLogResult*>(item->data(0, Qt::UserRole).value<const void*>()))
            StyleRow(item, ResultRowStyle(*result), palette());
    }
    for (int row = 0; row < species_->topLevelItemCount(); ++row)
        StyleRow(species_->topLevelItem(row), SpeciesRowStyle(), palette());
}

void CCompetitionWnd::OnResultSelected() {
    // With single selection at most one item is selected. When none is selected, the species list
    // is emptied.
    const auto selected = results_->selectedItems();
    if (selected.isEmpty()) {
        FillSpecies(nullptr);
        return;
    }
    FillSpecies(static_cast<const CLogResult*>(selected.front()->data(0, Qt::UserRole).value<const void*>()));
}

void CCompetitionWnd::FillSpecies(const CLogResult* result) {
    // Skips the refill when this result is already listed. A null result always clears the list.
    if (result && result == listedResult_) return;
    species_->setUpdatesEnabled(false);
    listedResult_ = result;
    species_->clear();
    if (result) {
        for (const auto& item : result->items.Items()) {
            const auto texts = SpeciesRowTexts(*item);
            // Creating the item with species_ as its parent appends it to the list directly.
            auto* row = new QTreeWidgetItem(species_, QStringList{Q(texts[0]), Q(texts[1]), Q(texts[2]), Q(texts[3])});
            StyleRow(row, SpeciesRowStyle(), palette());
        }
    }
    species_->setUpdatesEnabled(true);
}

// ---- CCompetitionInfoCtrl ----

CCompetitionInfoCtrl::CCompetitionInfoCtrl(QWidget* parent) : QWidget(parent), header_(new CMinMaxHeader(this)) {
    // Fills the background with the Base colour so the box matches list backgrounds.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    header_->setProperty("norvaloHeaderId", 1010u);
    // Creates one label and one value for each info row, in InfoRows order. LayOut, SetCompetition
    // and the Value and Label accessors index both vectors by the same row number.
    for (const InfoRow& row : InfoRows()) {
        auto* label = new CSK2Static(this, 0x81);
        // The label gets its text by id, so ApplyWindowTexts translates it again. The values get
        // their text from SetCompetition.
        SetControlId(label, row.labelId, Tr(row.label));
        auto* value = new CSK2Static(this, 0x41);
        value->SetEtchedFrame(true);
        value->setProperty("norvaloValueId", row.valueId);
        labels_.push_back(label);
        values_.push_back(value);
    }
    // State 1 means collapsed, the same value IsCollapsed tests. LayOut hides or shows the rows,
    // and the repaint drops or draws the picture.
    connect(header_, &CMinMaxHeader::Toggled, this, [this](int state) {
        LayOut();
        update();
        emit CollapseToggled(state == 1);
    });
    // ApplyTexts also measures the label column and lays out the box, so the box is complete once
    // the constructor returns.
    ApplyTexts();
}

bool CCompetitionInfoCtrl::IsCollapsed() const {
    return header_->State() == 1;
}

void CCompetitionInfoCtrl::SetCompetition(const CCompetition* competition) {
    // Whether a competition is shown changes the first value's width, because of the picture
    // space. The layout is therefore redone only when that changes.
    const bool shownBefore = competition_ != nullptr;
    competition_ = competition;
    const auto values = InfoValues(competition);
    // Every value row is rewritten on each call, including with a null competition.
    for (int row = 0; row < kInfoRowCount; ++row) values_[static_cast<size_t>(row)]->SetText(Q(values[static_cast<size_t>(row)]));
    if (shownBefore != (competition != nullptr)) LayOut();
    update();
}

void CCompetitionInfoCtrl::ApplyTexts() {
    ApplyWindowTexts(this);
    header_->SetTitle(Tr(L"Pelin tiedot"));
    // The label column is the widest translated label plus 4 pixels. It is recomputed because a
    // translation changes the widths.
    labelWidth_ = 0;
    for (CSK2Static* label : labels_) labelWidth_ = std::max(labelWidth_, label->fontMetrics().horizontalAdvance(label->Text()) + 4);
    // Sets the current competition again so the values are formatted again in the new language.
    SetCompetition(competition_);
    LayOut();
}

QRect CCompetitionInfoCtrl::PictureRect() const {
    // Uses the same inner area as LayOut: a 7-pixel margin below the 24-pixel header. The 20×20
    // square sits at the right end of the first row. For a box 200 wide, the area spans x 7..192,
    // so the square covers x 173..192.
    const QRect area = rect().adjusted(7, 24 + 7, -7, -7);
    return QRect(area.right() - 20 + 1, area.top(), 20, 20);
}

void CCompetitionInfoCtrl::LayOut() {
    header_->setGeometry(0, 0, width(), 24);
    const bool collapsed = IsCollapsed();
    const QRect area = rect().adjusted(7, 24 + 7, -7, -7);
    for (int row = 0; row < kInfoRowCount; ++row) {
        CSK2Static* label = labels_[static_cast<size_t>(row)];
        CSK2Static* value = values_[static_cast<size_t>(row)];
        label->setVisible(!collapsed);
        value->setVisible(!collapsed);
        // Rows start 22 pixels apart and are 20 high, which leaves a 2-pixel gap between them.
        const int top = area.top() + row * 22;
        label->setGeometry(area.left(), top, labelWidth_, 20);
        int valueWidth = area.width() - labelWidth_;
        // When a competition is shown, the first value stops 20 pixels short so the picture square
        // beside it stays clear.
        if (row == 0 && competition_) valueWidth -= 20;
        // Clamped at 0 for a box narrower than the label column.
        value->setGeometry(area.left() + labelWidth_, top, std::max(valueWidth, 0), 20);
    }
}

void CCompetitionInfoCtrl::resizeEvent(QResizeEvent*) {
    LayOut();
}

void CCompetitionInfoCtrl::paintEvent(QPaintEvent*) {
    // Nothing is drawn when the box is collapsed or has no competition. The header and the static
    // children draw themselves.
    if (IsCollapsed() || !competition_) return;
    QPainter painter(this);
    const QRect square = PictureRect();
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.rect = square;
    frame.lineWidth = 1;
    frame.frameShape = QFrame::StyledPanel;
    frame.state |= QStyle::State_Sunken;
    // Draws a sunken frame in the style's look around the square, then the picture inset 2 pixels
    // inside it. A picture that does not load leaves only the frame.
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
    const QPixmap picture(QStringLiteral(":/res/%1").arg(GameTypePicture(*competition_)));
    if (!picture.isNull()) painter.drawPixmap(square.adjusted(2, 2, -2, -2), picture);
}

}  // namespace norvalo
