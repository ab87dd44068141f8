#include "ui/settings/PropertyPages.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QShowEvent>
#include <QScrollArea>
#include <QStackedWidget>

#include <algorithm>

#include "ui/controls/WindowTexts.h"
#include "ui/resources/Pictures.h"

namespace norvalo {

CSK2PropertyPage::CSK2PropertyPage(QWidget* parent) : QWidget(parent) {
    // The controls sit on the window colour, as the self-drawn labels do.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void CSK2PropertyPage::ApplyTexts() { ApplyWindowTexts(this); }

void CSK2PropertyPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) FillFromSettings();
}

CSK2PropertySheetBase::CSK2PropertySheetBase(QWidget* parent)
    : QWidget(parent), bar_(new QListWidget), pages_(new QStackedWidget) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    bar_->setViewMode(QListView::IconMode);
    bar_->setFlow(QListView::TopToBottom);
    bar_->setWrapping(false);
    bar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    bar_->setMovement(QListView::Static);
    bar_->setIconSize(QSize(48, 48));
    bar_->setSpacing(4);
    bar_->setWordWrap(true);
    FitBarToTitles();
    layout->addWidget(bar_);
    layout->addWidget(pages_, 1);
    connect(bar_, &QListWidget::currentRowChanged, pages_, &QStackedWidget::setCurrentIndex);
}

void CSK2PropertySheetBase::AddPage(CSK2PropertyPage* page, const wchar_t* name, int picture) {
    // A page taller than the window scrolls instead of squeezing its controls.
    auto* scroll = new QScrollArea;
    scroll->setWidget(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    pages_->addWidget(scroll);
    auto* item = new QListWidgetItem(QIcon(ui::PicturePath(picture)), Tr(name));
    item->setTextAlignment(Qt::AlignHCenter);
    bar_->addItem(item);
    names_.push_back(name);
    FitBarToTitles();
    if (bar_->currentRow() < 0) bar_->setCurrentRow(0);
}

int CSK2PropertySheetBase::PageCount() const { return static_cast<int>(names_.size()); }

CSK2PropertyPage* CSK2PropertySheetBase::Page(int index) const {
    auto* scroll = qobject_cast<QScrollArea*>(pages_->widget(index));
    return scroll ? qobject_cast<CSK2PropertyPage*>(scroll->widget()) : nullptr;
}

void CSK2PropertySheetBase::ShowPage(int index) { bar_->setCurrentRow(index); }

int CSK2PropertySheetBase::CurrentPage() const { return bar_->currentRow(); }

void CSK2PropertySheetBase::ApplyTexts() {
    for (int i = 0; i < PageCount(); ++i) {
        bar_->item(i)->setText(Tr(names_[static_cast<size_t>(i)]));
        Page(i)->ApplyTexts();
    }
    FitBarToTitles();
}

void CSK2PropertySheetBase::FitBarToTitles() {
    // Titles wrap between words; the longest word ("Kuvankaappaukset") must fit a line uncut.
    const QFontMetrics metrics(bar_->font());
    int widestWord = 0;
    for (int i = 0; i < bar_->count(); ++i)
        for (const QString& word : bar_->item(i)->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    const int cell = std::max(kMinimumCellWidth, widestWord + 12);
    // And every title shows whole under its icon, however many lines it wraps to. The item's own
    // size says so: left to itself, the list wraps a title to the icon's width and cuts what
    // does not fit in the line left for it ("Lataus ...").
    int tallestTitle = metrics.lineSpacing();
    for (int i = 0; i < bar_->count(); ++i)
        tallestTitle = std::max(tallestTitle, TitleHeight(metrics, bar_->item(i)->text(), cell));
    const QSize item(cell - 4, bar_->iconSize().height() + tallestTitle + 8);
    for (int i = 0; i < bar_->count(); ++i) bar_->item(i)->setSizeHint(item);
    bar_->setGridSize(QSize(cell, std::max(kMinimumCellHeight, item.height() + 8)));
    bar_->setFixedWidth(cell + 6);
}

int CSK2PropertySheetBase::TitleHeight(const QFontMetrics& metrics, const QString& title, int cellWidth) {
    return metrics.boundingRect(QRect(0, 0, cellWidth - 12, 1000), Qt::AlignHCenter | Qt::TextWordWrap, title).height();
}

void CSK2PropertySheetBase::FillFromSettings() {
    for (int i = 0; i < PageCount(); ++i) Page(i)->FillFromSettings();
}

}  // namespace norvalo
