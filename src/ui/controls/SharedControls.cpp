/*
 * Implements the shared widgets. The self-drawn ones paint from plain state fields that their
 * setters change before calling update(). The caption strip tracks whether its button is hot or
 * pressed and emits Toggled when a press and its release both land on the button. The list box
 * keeps the QListWidget as the visible copy and calls protected hooks after each add, remove or
 * move; CStringListBox and CUINTListBox use these hooks to keep a bound vector they do not own in
 * the same order. The filling_ flag marks changes the code makes itself, so that only the user's
 * in-place edits reach OnItemEdited.
 */
#include "ui/controls/SharedControls.h"

#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QStyleOptionFrame>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <cwchar>

#include "base/Translator.h"
#include "ui/controls/WindowTexts.h"

namespace norvalo {

// Only state 1 is special: reversed flips which pair applies. For example, state 0, not reversed
// and hot gives 317; state 1, not reversed and not hot gives 318; state 1, reversed and hot gives
// 317.
int HeaderButtonPicture(int state, bool reversed, bool hot) {
    const bool firstPair = reversed ? state == 1 : state != 1;
    if (firstPair) return hot ? 317 : 320;
    return hot ? 319 : 318;
}

Qt::Alignment StaticTextAlignment(unsigned flags) {
    // Left is tested before centre, so 0x03 gives left. The default flags 0x21 give left and top,
    // and 0 gives right and bottom.
    Qt::Alignment alignment = (flags & 0x01) ? Qt::AlignLeft : (flags & 0x02) ? Qt::AlignHCenter : Qt::AlignRight;
    alignment |= (flags & 0x20) ? Qt::AlignTop : (flags & 0x40) ? Qt::AlignVCenter : Qt::AlignBottom;
    return alignment;
}

namespace {
// Measured rather than asked: the font database calls some monospaced faces proportional.
bool HasFixedPitch(const QFont& font) {
    const QFontMetrics metrics(font);
    // The three strings have equal advances only when wide, narrow, space and digit glyphs all
    // advance the same width.
    const int width = metrics.horizontalAdvance(QStringLiteral("MMMM"));
    return metrics.horizontalAdvance(QStringLiteral("iiii")) == width &&
           metrics.horizontalAdvance(QStringLiteral("  11")) == width;
}
}  // namespace

QFont ListFont(bool bold) {
    constexpr int kListFontPixels = 17;
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPixelSize(kListFontPixels);
    // Without the face, the font matcher may settle on a proportional one.
    if (!HasFixedPitch(font)) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // systemFont returns a font with its own size, so the pixel size is set again after a possible
    // fallback. The weight is set last so it applies to either face.
    font.setPixelSize(kListFontPixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// ---- CMinMaxHeader ----

CMinMaxHeader::CMinMaxHeader(QWidget* parent) : QWidget(parent) {
    // Tracking delivers mouseMoveEvent without a button held, which the hot highlight needs.
    setMouseTracking(true);
    setFixedHeight(24);
}

void CMinMaxHeader::SetTitle(const QString& title) {
    if (title == title_) return;
    title_ = title;
    update();
}

void CMinMaxHeader::SetState(int state) {
    state_ = state;
    update();
}

void CMinMaxHeader::SetButtonVisible(bool visible) {
    buttonVisible_ = visible;
    update();
}

void CMinMaxHeader::SetTextColour(const QColor& colour) {
    textColour_ = colour;
    update();
}

QRect CMinMaxHeader::ButtonRect() const {
    // For example, a header 120 wide and 24 high gives the rectangle at x 99, y 3, 18 wide and 18
    // high.
    return QRect(width() - 3 - 18, 3, 18, height() - 6);
}

void CMinMaxHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, colours.color(QPalette::Light));
    gradient.setColorAt(1, colours.color(QPalette::Button));
    painter.fillRect(rect(), gradient);
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(textColour_.isValid() ? textColour_ : colours.color(QPalette::WindowText));
    // With the button shown, the title stops 24 pixels from the right edge (18 for the button plus
    // margins), so the elided text never runs under it.
    QRect textArea = rect().adjusted(5, 0, buttonVisible_ ? -(18 + 6) : -3, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(bold).elidedText(title_, Qt::ElideRight, textArea.width()));
    if (!buttonVisible_) return;
    QRect button = ButtonRect();
    // The button is drawn one pixel down and right only while it is pressed and the cursor is
    // still over it.
    if (pressed_ && hot_) button.translate(1, 1);
    const QPixmap picture(QStringLiteral(":/res/%1").arg(HeaderButtonPicture(state_, reversed_, hot_)));
    if (!picture.isNull()) {
        painter.drawPixmap(button.center() - QPoint(picture.width() / 2, picture.height() / 2), picture);
    } else {
        // Without the picture: a plain chevron that points where the box goes.
        painter.setPen(QPen(colours.color(QPalette::WindowText), 2));
        const QPoint c = button.center();
        // When exactly one of "state is 1" and reversed holds, dy is -3 and the lines run from
        // c+(-4,3) to c+(0,-3) to c+(4,3), a chevron pointing up; otherwise it points down.
        const int dy = (state_ == 1) != reversed_ ? -3 : 3;
        painter.drawLine(c + QPoint(-4, -dy / 1), c + QPoint(0, dy));
        painter.drawLine(c + QPoint(0, dy), c + QPoint(4, -dy / 1));
    }
}

void CMinMaxHeader::mouseMoveEvent(QMouseEvent* event) {
    // The button cannot be hot while it is hidden.
    const bool hot = buttonVisible_ && ButtonRect().contains(event->position().toPoint());
    if (hot != hot_) {
        hot_ = hot;
        update();
    }
}

void CMinMaxHeader::mousePressEvent(QMouseEvent* event) {
    // Only a left press inside a visible button starts a press; releases check pressed_, so a
    // press begun elsewhere never toggles.
    if (event->button() == Qt::LeftButton && buttonVisible_ && ButtonRect().contains(event->position().toPoint())) {
        pressed_ = true;
        update();
    }
}

void CMinMaxHeader::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    // pressed_ is cleared on every release, so dragging off the button and releasing cancels the
    // toggle.
    pressed_ = false;
    if (wasPressed && event->button() == Qt::LeftButton && ButtonRect().contains(event->position().toPoint())) {
        // Flips between 0 and 1; any state other than 1 becomes 1.
        state_ = state_ == 1 ? 0 : 1;
        emit Toggled(state_);
        // Hot is recomputed from the live cursor position after the Toggled receivers have run,
        // not from this event's position.
        hot_ = ButtonRect().contains(mapFromGlobal(QCursor::pos()));
    }
    update();
}

// Clears the highlight when the cursor leaves; no move event arrives once it is outside the
// widget.
void CMinMaxHeader::leaveEvent(QEvent*) {
    if (hot_) {
        hot_ = false;
        update();
    }
}

// ---- CSK2Static ----

CSK2Static::CSK2Static(QWidget* parent, unsigned flags) : QWidget(parent), flags_(flags) {
    setMinimumHeight(20);
}

void CSK2Static::SetText(const QString& text) {
    text_ = text;
    update();
}

void CSK2Static::SetFlags(unsigned flags) {
    if (flags == flags_) return;
    flags_ = flags;
    update();
}

QSize CSK2Static::sizeHint() const {
    // The text's width plus 6 pixels of padding, at the fixed minimum height of 20.
    return {fontMetrics().horizontalAdvance(text_) + 6, 20};
}

void CSK2Static::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QRect area = rect();
    // A transparent static skips the fill, so the parent shows through behind the text.
    if (!transparent_) painter.fillRect(area, palette().color(QPalette::Base));
    if (etched_) {
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.rect = area;
        frame.lineWidth = 1;
        frame.frameShape = QFrame::StyledPanel;
        frame.state |= QStyle::State_Sunken;
        style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        // The etched frame takes 2 pixels on each side; a further 1-pixel margin follows for every
        // static.
        area.adjust(2, 2, -2, -2);
    }
    area.adjust(1, 1, -1, -1);
    painter.setPen(textColour_.isValid() ? textColour_ : palette().color(QPalette::Text));
    // The text is always a single line, cut with an ellipsis when it is wider than the remaining
    // area.
    painter.drawText(area, StaticTextAlignment(flags_) | Qt::TextSingleLine,
                     fontMetrics().elidedText(text_, Qt::ElideRight, area.width()));
}

// ---- CSK2EditBrowseCtrl ----

CSK2EditBrowseCtrl::CSK2EditBrowseCtrl(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), button_(new QToolButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit_);
    layout->addWidget(button_);
    button_->setText(QStringLiteral("..."));
    // The filter forwards key releases from the inner field as KeyReleased, because the field's
    // events do not pass through this widget.
    edit_->installEventFilter(this);
    connect(button_, &QToolButton::clicked, this, &CSK2EditBrowseCtrl::Browse);
    // Signal-to-signal connection: every text change, typed or set, is re-emitted as TextChanged.
    connect(edit_, &QLineEdit::textChanged, this, &CSK2EditBrowseCtrl::TextChanged);
}

QString CSK2EditBrowseCtrl::Text() const {
    return edit_->text();
}

void CSK2EditBrowseCtrl::SetText(const QString& text) {
    edit_->setText(text);
}

void CSK2EditBrowseCtrl::SetReadOnly(bool readOnly) {
    edit_->setReadOnly(readOnly);
}

bool CSK2EditBrowseCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        emit KeyReleased(key->key(), key->modifiers());
    }
    // The filter only observes and never consumes an event, so the field still handles every key
    // itself.
    return QWidget::eventFilter(watched, event);
}

void CSK2EditBrowseCtrl::Browse() {
    // In custom mode no dialog opens and the owner decides what browsing means.
    if (mode_ == Mode::Custom) {
        emit BrowseRequested();
        return;
    }
    // The dialog starts from the field's current text.
    const QString chosen = mode_ == Mode::Folder
                               ? QFileDialog::getExistingDirectory(this, QString(), edit_->text())
                               : QFileDialog::getOpenFileName(this, QString(), edit_->text(), fileFilter_);
    // A cancelled dialog returns an empty string, which leaves the field unchanged.
    if (!chosen.isEmpty()) edit_->setText(chosen);
}

// ---- CSK2HotKeyCtrl ----

CSK2HotKeyCtrl::CSK2HotKeyCtrl(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);  // only keys change it, never typing or pasting
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool CSK2HotKeyCtrl::IsModifierKey(int key) {
    switch (key) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Hyper_L:
        case Qt::Key_Hyper_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_unknown: return true;
        default: return false;
    }
}

bool CSK2HotKeyCtrl::event(QEvent* event) {
    // A key combination meant for the field must not save the settings or switch a window instead.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override tells Qt to deliver the key to this field as a key press instead
        // of firing a matching shortcut.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void CSK2HotKeyCtrl::keyPressEvent(QKeyEvent* event) {
    // The press is accepted even when nothing is emitted, so it does not travel on to the parent.
    event->accept();
    // Held keys would repeat the same combination, and a lone modifier only starts one;
    // Key_unknown counts as a modifier, so such a press reports nothing.
    if (event->isAutoRepeat() || IsModifierKey(event->key())) return;
    emit KeyPressed(event->keyCombination());
}

// ---- lists ----

std::vector<std::wstring> ListBoxButtonToolTips() {
    // The order matches buttons_: add, delete, up, down.
    const std::pair<const wchar_t*, const wchar_t*> buttons[] = {
        {L"Uusi", L"Ins"}, {L"Poista", L"Del"}, {L"Siirrä ylös", L"Alt+Ylänuoli"}, {L"Siirrä alas", L"Alt+Alanuoli"}};
    std::vector<std::wstring> tips;
    for (const auto& [label, shortcut] : buttons)
        tips.push_back(TranslateText(label) + L" (" + TranslateText(shortcut) + L")");
    return tips;
}

std::wstring UintItemText(int position, unsigned value) {
    // For example, place 3 with value 25 gives " 3 sija:  25 pistettä" before translation.
    wchar_t text[128];
    std::swprintf(text, 128, L"%2d %ls: %3u %ls", position, TranslateText(L"sija").c_str(), value,
                  TranslateText(L"pistettä").c_str());
    return text;
}

unsigned ParseUintEntry(const QString& text) {
    unsigned value = 0;
    // Leading whitespace is skipped and digits are read up to the first non-digit, so "12a" gives
    // 12; with no digits the 0 stays.
    std::swscanf(W(text).c_str(), L"%u", &value);
    return value;
}

CSK2VSListBox::CSK2VSListBox(QWidget* parent) : QWidget(parent), list_(new QListWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    // The index of each symbol is the button's index, which ApplyTexts, Button(index) and the
    // connections below rely on.
    const char* symbols[] = {"+", "\u00d7", "\u2191", "\u2193"};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new QToolButton(this);
        buttons_[i]->setText(QString::fromUtf8(symbols[i]));
        bar->addWidget(buttons_[i]);
    }
    layout->addLayout(bar);
    layout->addWidget(list_);
    connect(buttons_[0], &QToolButton::clicked, this, &CSK2VSListBox::AddItem);
    connect(buttons_[1], &QToolButton::clicked, this, &CSK2VSListBox::RemoveItem);
    connect(buttons_[2], &QToolButton::clicked, this, [this] { MoveItem(-1); });
    connect(buttons_[3], &QToolButton::clicked, this, [this] { MoveItem(1); });
    // While filling_ is set, item changes made by the code itself (adding, moving, binding,
    // relabelling) are not reported as the user's edits.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!filling_) OnItemEdited(list_->row(item), item->text());
    });
    list_->installEventFilter(this);
    ApplyTexts();
}

void CSK2VSListBox::ApplyTexts() {
    const auto tips = ListBoxButtonToolTips();
    for (int i = 0; i < 4; ++i) buttons_[i]->setToolTip(Q(tips[static_cast<size_t>(i)]));
}

bool CSK2VSListBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool alt = key->modifiers() & Qt::AltModifier;
        // The comma expression runs the action and returns true, so the list never sees these
        // keys.
        if (key->key() == Qt::Key_Insert) return AddItem(), true;
        if (key->key() == Qt::Key_Delete) return RemoveItem(), true;
        if (alt && key->key() == Qt::Key_Up) return MoveItem(-1), true;
        if (alt && key->key() == Qt::Key_Down) return MoveItem(1), true;
    }
    return QWidget::eventFilter(watched, event);
}

void CSK2VSListBox::AddItem() {
    // The guard covers creating the item and OnItemAdded, which may set the item's data, so
    // neither counts as an edit.
    filling_ = true;
    auto* item = new QListWidgetItem(list_);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    // New items are appended, so the row is always the last one.
    const int row = list_->row(item);
    OnItemAdded(row);
    filling_ = false;
    list_->setCurrentRow(row);
    // The in-place editor commits through itemChanged with filling_ cleared, which reaches
    // OnItemEdited.
    list_->editItem(item);
}

void CSK2VSListBox::RemoveItem() {
    const int row = list_->currentRow();
    // Nothing happens when no row is current.
    if (row < 0) return;
    delete list_->takeItem(row);
    // The hook runs after the item is gone, so the subclasses see the shorter list.
    OnItemRemoved(row);
}

void CSK2VSListBox::MoveItem(int delta) {
    const int row = list_->currentRow();
    const int target = row + delta;
    // Moves past either end do nothing; for example, row 0 with delta -1 gives target -1.
    if (row < 0 || target < 0 || target >= list_->count()) return;
    filling_ = true;
    QListWidgetItem* item = list_->takeItem(row);
    list_->insertItem(target, item);
    // With delta ±1, as the buttons and keys pass, moving one item equals swapping two neighbours,
    // which is what the hook reports.
    OnItemsSwapped(row, target);
    filling_ = false;
    list_->setCurrentRow(target);
}

// The base list keeps no data of its own, so its hooks do nothing.
void CSK2VSListBox::OnItemEdited(int, const QString&) {}
void CSK2VSListBox::OnItemAdded(int) {}
void CSK2VSListBox::OnItemRemoved(int) {}
void CSK2VSListBox::OnItemsSwapped(int, int) {}

// Only the pointer is kept; binding rebuilds every item, and a null pointer leaves an empty list
// whose later edits change only the widget.
void CStringListBox::Bind(std::vector<std::wstring>* texts) {
    texts_ = texts;
    filling_ = true;
    list_->clear();
    if (texts_) {
        for (const std::wstring& text : *texts_) {
            auto* item = new QListWidgetItem(Q(text), list_);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
    }
    filling_ = false;
}

void CStringListBox::OnItemEdited(int row, const QString& text) {
    // Rows outside the bound vector are ignored.
    if (texts_ && row >= 0 && row < static_cast<int>(texts_->size())) (*texts_)[static_cast<size_t>(row)] = W(text);
}

void CStringListBox::OnItemAdded(int row) {
    // The new row is the last one, so when the vector mirrors the list this appends an empty text.
    if (texts_) texts_->insert(texts_->begin() + row, std::wstring());
}

void CStringListBox::OnItemRemoved(int row) {
    if (texts_ && row < static_cast<int>(texts_->size())) texts_->erase(texts_->begin() + row);
}

void CStringListBox::OnItemsSwapped(int row, int otherRow) {
    // Swapping the two entries keeps the vector in the list's order after a move.
    if (texts_) std::swap((*texts_)[static_cast<size_t>(row)], (*texts_)[static_cast<size_t>(otherRow)]);
}

namespace {
// The in-place field of a number item: digits only, three at most, starting with the number.
class CUintItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // At most three digits, so an entry runs from empty to 999.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setMaxLength(3);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
        return edit;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The editor starts from the stored number, not from the formatted label.
        static_cast<QLineEdit*>(editor)->setText(QString::number(index.data(Qt::UserRole).toUInt()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The number goes into UserRole before the text changes, so any itemChanged from either
        // call finds the new number. An empty entry stores 0, and Relabel later replaces the typed
        // text with the formatted label.
        model->setData(index, ParseUintEntry(static_cast<QLineEdit*>(editor)->text()), Qt::UserRole);
        model->setData(index, static_cast<QLineEdit*>(editor)->text(), Qt::EditRole);
    }
};
}  // namespace

CUINTListBox::CUINTListBox(QWidget* parent) : CSK2VSListBox(parent) {
    // The delegate is a child of the list and is deleted with it.
    list_->setItemDelegate(new CUintItemDelegate(list_));
}

// Items get only their numbers here; Relabel then writes every label after the guard is cleared,
// setting its own guard as it does so.
void CUINTListBox::Bind(std::vector<unsigned>* values) {
    values_ = values;
    filling_ = true;
    list_->clear();
    if (values_) {
        for (unsigned value : *values_) {
            auto* item = new QListWidgetItem(list_);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            item->setData(Qt::UserRole, value);
        }
    }
    filling_ = false;
    Relabel();
}

// Every label is rebuilt because place numbers follow the row order; after row 0 is removed, the
// former second row becomes place 1.
void CUINTListBox::Relabel() {
    filling_ = true;
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        item->setText(Q(UintItemText(row + 1, item->data(Qt::UserRole).toUInt())));
    }
    filling_ = false;
}

void CUINTListBox::OnItemEdited(int row, const QString&) {
    // The number comes from UserRole, set by the delegate, not from the text argument.
    const unsigned value = list_->item(row)->data(Qt::UserRole).toUInt();
    if (values_ && row >= 0 && row < static_cast<int>(values_->size())) (*values_)[static_cast<size_t>(row)] = value;
    Relabel();
}

void CUINTListBox::OnItemAdded(int row) {
    // This runs inside AddItem's guard, so giving the new item its 0 is not taken as an edit.
    list_->item(row)->setData(Qt::UserRole, 0u);
    if (values_) values_->insert(values_->begin() + row, 0u);
    Relabel();
}

void CUINTListBox::OnItemRemoved(int row) {
    // The vector entry is removed first, then the remaining rows are renumbered.
    if (values_ && row < static_cast<int>(values_->size())) values_->erase(values_->begin() + row);
    Relabel();
}

void CUINTListBox::OnItemsSwapped(int row, int otherRow) {
    // After the swap, Relabel gives both moved rows labels with their new places.
    if (values_) std::swap((*values_)[static_cast<size_t>(row)], (*values_)[static_cast<size_t>(otherRow)]);
    Relabel();
}

}  // namespace norvalo
