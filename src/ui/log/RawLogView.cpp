/*
 * Shows a text log file through a line index (CLogLineIndex) without holding its whole text. Lines
 * are decoded, turned into display text with tabs and control characters made visible, and cached
 * for a window of pages around the line asked for. paintEvent draws only the rows on screen next
 * to a line-number margin. The selection is a range of whole lines between anchor_ and caret_,
 * which are 0-based with -1 for none. Refresh maps each change reported by the index either to new
 * lines at the end, which keep the scroll position, or to a reload from the start.
 */
#include "ui/log/RawLogView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <array>
#include <climits>

#include "base/AppLog.h"
#include "base/Translator.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
// Tab stops fall every eight columns.
constexpr int kTabColumns = 8;
// Lines drawn whole up to this length; longer ones only where the view shows them.
constexpr int kDrawnWholeChars = 256;

// What the screen shows of a decoded line: tabs as blanks up to the next tab stop, control
// characters as their pictures (U+2400 on), the five bytes Windows-1252 leaves undefined as the
// replacement character.
QString ShownText(const std::wstring& line) {
    QString shown;
    shown.reserve(static_cast<qsizetype>(line.size()));
    for (const wchar_t c : line) {
        // A tab pads to the next multiple of eight: after "a", which is one character, it adds 7
        // blanks, so the next character lands in column 8. A control byte c becomes U+2400 + c, so
        // 0x0D shows as U+240D.
        if (c == L'\t')
            shown.append(QString(kTabColumns - shown.size() % kTabColumns, QLatin1Char(' ')));
        else if (c < 0x20)
            shown.append(QChar(static_cast<char16_t>(0x2400 + c)));
        else if (c == 0x7F)
            shown.append(QChar(0x2421));
        else if (c >= 0x80 && c <= 0x9F)
            shown.append(QChar(0xFFFD));
        else
            shown.append(QChar(static_cast<char16_t>(c)));  // Windows-1252 decodes into the BMP
    }
    return shown;
}

// Counts the digits of a non-negative value: 12345 gives 5 and 0 gives 1.
int DecimalDigits(std::int64_t value) {
    int digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}
}  // namespace

CRawLogView::CRawLogView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    UpdateMetrics();
}

CRawLogView::~CRawLogView() = default;

// The old file is always closed first. An empty path leaves an empty view and returns false. A
// failed open is logged, and the view is emptied and reset to the start.
bool CRawLogView::SetFile(const std::filesystem::path& path) {
    index_.Close();
    if (path.empty()) {
        AfterNewContent(true);
        return false;
    }
    const bool loaded = index_.Open(path);
    if (!loaded) {
        // Keep the path: Refresh shows the file once it is there.
        LogFailure(path);
    }
    AfterNewContent(true);
    return loaded;
}

bool CRawLogView::Reload() {
    // The path is copied before SetFile closes the index.
    const std::filesystem::path path = index_.Path();
    return SetFile(path);
}

CLogLineIndex::Change CRawLogView::Refresh() {
    using Change = CLogLineIndex::Change;
    // Only Appended keeps the scroll position and the selection. Every other change redraws from
    // the start, and the change is returned so that the caller can react too.
    const Change change = index_.Refresh();
    CAppLog& log = CAppLog::GetInstance();
    switch (change) {
        case Change::None:
            break;
        case Change::Appended:
            AfterNewContent(false);
            break;
        case Change::Truncated:
            log.Print(L"File is truncated: %s. Reloading...\n", index_.Path().wstring());
            AfterNewContent(true);
            break;
        case Change::Replaced:
            log.Print(L"File was replaced: %s. Reloading...\n", index_.Path().wstring());
            AfterNewContent(true);
            break;
        case Change::Created:
        case Change::Removed:
            AfterNewContent(true);
            break;
        case Change::Failed:
            LogFailure(index_.Path());
            // A file that could not be opened leaves the lines as they were; one that could not be
            // read leaves none.
            AfterNewContent(index_.LineCount() == 0);
            break;
    }
    return change;
}

void CRawLogView::Clear() {
    index_.Close();
    AfterNewContent(true);
}

void CRawLogView::LogFailure(const std::filesystem::path& path) const {
    CAppLog& log = CAppLog::GetInstance();
    switch (index_.LastFailure()) {
        case CLogLineIndex::Failure::OutOfMemory:
            log.PrintError(L"Could not load file: %s. out of memory!!!\n", path.wstring());
            break;
        case CLogLineIndex::Failure::Read:
            log.WriteErrorLine(FormatWide(L"Could not read file: %s. %s", path.wstring(), index_.ErrorText()));
            break;
        case CLogLineIndex::Failure::Open:
        // Failure::None is reported as a failure to open.
        case CLogLineIndex::Failure::None:
            log.WriteErrorLine(FormatWide(L"Could not open file: %s. %s", path.wstring(), index_.ErrorText()));
            break;
    }
}

void CRawLogView::AfterNewContent(bool fromStart) {
    // As in a terminal, a view left at the end of the file stays at its end as the file grows; one
    // scrolled up keeps its place.
    QScrollBar* vertical = verticalScrollBar();
    // The end is tested before UpdateMetrics widens the range. For example, with 100 lines and a
    // 20-line page the maximum is 80; a view at 80 gets 5 more lines and ScrollToEnd moves it to
    // 85.
    const bool atEnd = !fromStart && vertical->value() >= vertical->maximum();
    ForgetShownLines();
    if (fromStart) {
        // Content read from the start may differ from what the old line numbers pointed at, so the
        // selection and any drag are dropped.
        anchor_ = caret_ = -1;
        dragging_ = false;
    }
    UpdateMetrics();
    if (following_ || atEnd)
        ScrollToEnd();
    else if (fromStart)
        verticalScrollBar()->setValue(0);
    viewport()->update();
    emit ContentChanged();
    // The selection changes only on a reload from the start, so only then is SelectionChanged
    // emitted.
    if (fromStart) emit SelectionChanged();
}

int CRawLogView::LineCount() const {
    // The count is capped at INT_MAX because scroll values and the public line numbers are int.
    return static_cast<int>(std::min<std::size_t>(index_.LineCount(), INT_MAX));
}

QString CRawLogView::LineText(int lineNumber) const {
    if (lineNumber < 1 || lineNumber > LineCount()) return {};
    return ShownLine(lineNumber - 1);
}

bool CRawLogView::SelectLine(int lineNumber) {
    if (lineNumber < 1 || lineNumber > LineCount()) return false;
    const std::int64_t line = lineNumber - 1;
    SetSelection(line, line);
    // Out of sight, the line comes to the middle of the view, with the lines around it.
    const int top = verticalScrollBar()->value();
    if (line < top || line >= top + PageLines()) verticalScrollBar()->setValue(static_cast<int>(line - PageLines() / 2));
    return true;
}

bool CRawLogView::ShowLineAtTop(int lineNumber) {
    if (lineNumber < 1 || lineNumber > LineCount()) return false;
    SetSelection(lineNumber - 1, lineNumber - 1);
    // Near the end of the file, the scroll bar's maximum of LineCount() - PageLines() stops the
    // line from reaching the top.
    verticalScrollBar()->setValue(lineNumber - 1);
    return true;
}

void CRawLogView::SelectAll() {
    if (LineCount() == 0) return;
    SetSelection(0, LineCount() - 1);
}

// Returns 1-based inclusive line numbers with the lower one first, so a selection dragged upward
// reads the same; {0, 0} means no selection.
std::pair<int, int> CRawLogView::Selection() const {
    if (anchor_ < 0) return {0, 0};
    return {static_cast<int>(std::min(anchor_, caret_) + 1), static_cast<int>(std::max(anchor_, caret_) + 1)};
}

QString CRawLogView::SelectedText() const {
    const auto [first, last] = Selection();
    if (first == 0) return {};
    // Decoded straight into the text, without a copy a line: a selection may be the whole log.
    static const std::array<QChar, 256> kDecoded = [] {
        std::array<QChar, 256> table;
        for (int b = 0; b < 256; ++b)
            table[b] = QChar(static_cast<char16_t>(DecodeWindows1252(std::string(1, static_cast<char>(b)))[0]));
        return table;
    }();
    const std::size_t firstLine = static_cast<std::size_t>(first - 1);
    const std::size_t count = static_cast<std::size_t>(last - first + 1);
    // Every line end takes at least one byte and becomes one LF; only a last line without its end
    // gains a character.
    const std::uint64_t bytes = index_.LineEnd(firstLine + count - 1) - index_.LineStart(firstLine);
    QString text(static_cast<qsizetype>(bytes + 1), Qt::Uninitialized);
    QChar* out = text.data();
    index_.VisitLines(firstLine, count, SIZE_MAX, [&](std::string_view line) {
        for (const char byte : line) *out++ = kDecoded[static_cast<unsigned char>(byte)];
        *out++ = QLatin1Char('\n');
    });
    // Cuts the text to the characters actually written, because line ends of more than one byte
    // shrink to a single LF.
    text.truncate(out - text.data());
    return text;
}

void CRawLogView::CopySelection() const {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

// While following, every new content scrolls to the end, even a view that was scrolled up.
void CRawLogView::SetFollowing(bool following) {
    following_ = following;
    if (following_) ScrollToEnd();
}

void CRawLogView::ScrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

int CRawLogView::FirstVisibleLine() const { return verticalScrollBar()->value() + 1; }

// At least one line, so that a tiny viewport still gives nonzero scroll steps and page moves.
int CRawLogView::PageLines() const { return std::max(1, viewport()->height() / lineHeight_); }

// An estimate: the index's memory plus the cache's slots and the buffers of its strings.
std::size_t CRawLogView::MemoryBytes() const {
    std::size_t bytes = index_.MemoryBytes() + cache_.capacity() * sizeof(QString);
    for (const QString& line : cache_) bytes += static_cast<std::size_t>(line.capacity()) * sizeof(QChar);
    return bytes;
}

// ---- Drawing ----

void CRawLogView::UpdateMetrics() {
    const QFontMetrics metrics(font());
    lineHeight_ = std::max(1, metrics.lineSpacing());
    ascent_ = metrics.ascent();
    charWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('0')));
    // Room for the largest line number, never less than four digits, so the margin rarely jumps.
    const int digits = std::max(4, DecimalDigits(static_cast<std::int64_t>(index_.LineCount())));
    gutterWidth_ = charWidth_ * (digits + 2);
    UpdateScrollBars();
}

void CRawLogView::UpdateScrollBars() {
    const int pageLines = PageLines();
    QScrollBar* vertical = verticalScrollBar();
    // The vertical scroll value is the index of the top line, not a pixel offset: 1000 lines with
    // a 40-line page scroll over 0 to 960.
    vertical->setRange(0, std::max(0, LineCount() - pageLines));
    vertical->setPageStep(pageLines);
    vertical->setSingleStep(1);

    // The horizontal range is in pixels: the longest line, capped at the length that is shown,
    // plus one column of room.
    const auto shownChars = std::min<std::uint64_t>(index_.LongestLineBytes(), kShownLineBytes) + 1;
    const int textWidth = std::max(0, viewport()->width() - TextLeft());
    const auto contentWidth = static_cast<int>(shownChars * static_cast<std::uint64_t>(charWidth_));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(0, contentWidth - textWidth));
    horizontal->setPageStep(textWidth);
    horizontal->setSingleStep(charWidth_ * 2);
}

int CRawLogView::TextLeft() const { return gutterWidth_ + charWidth_ / 2; }

// The cache is freed, not just emptied, because the lines behind it may have changed or gone.
void CRawLogView::ForgetShownLines() {
    cache_.clear();
    cache_.shrink_to_fit();
    cacheFirst_ = 0;
}

// Returns a reference that stays valid until the next cache fill, with a shared empty string for
// lines out of range.
const QString& CRawLogView::ShownLine(std::int64_t line) const {
    static const QString kNone;
    if (line < 0 || static_cast<std::size_t>(line) >= index_.LineCount()) return kNone;
    if (line < cacheFirst_ || line >= cacheFirst_ + static_cast<std::int64_t>(cache_.size())) {
        // One read for the page around the line: scrolling a line or a page either way needs none.
        const std::int64_t page = PageLines() + 1;
        cacheFirst_ = std::max<std::int64_t>(0, line - page);
        cache_.clear();
        for (const std::wstring& text : index_.Lines(static_cast<std::size_t>(cacheFirst_), static_cast<std::size_t>(3 * page), kShownLineBytes))
            cache_.push_back(ShownText(text));
        // The index can return fewer lines than asked for, for example when the file ends sooner.
        if (line >= cacheFirst_ + static_cast<std::int64_t>(cache_.size())) return kNone;
    }
    return cache_[static_cast<std::size_t>(line - cacheFirst_)];
}

void CRawLogView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.fillRect(area, palette().color(QPalette::Base));

    const int top = verticalScrollBar()->value();
    // One row more than fits, for the partly visible row at the bottom.
    const int rows = area.height() / lineHeight_ + 1;
    const int shift = horizontalScrollBar()->value();
    const int firstColumn = shift / charWidth_;
    // Two extra columns cover the partly visible characters at both edges.
    const int columns = (area.width() - TextLeft()) / charWidth_ + 2;
    const std::int64_t lineCount = static_cast<std::int64_t>(index_.LineCount());

    // The clip keeps text that is scrolled sideways out of the margin; the margin is drawn
    // afterwards, over a full-width area.
    painter.setClipRect(QRect(gutterWidth_, 0, area.width() - gutterWidth_, area.height()));
    for (int row = 0; row < rows && top + row < lineCount; ++row) PaintLine(painter, top + row, row * lineHeight_, firstColumn, columns);

    // Line numbers in a margin that does not scroll sideways.
    painter.setClipping(false);
    const QRect gutter(0, 0, gutterWidth_, area.height());
    painter.fillRect(gutter, palette().color(QPalette::AlternateBase));
    painter.setPen(palette().color(QPalette::Midlight));
    painter.drawLine(gutter.topRight(), gutter.bottomRight());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    for (int row = 0; row < rows && top + row < lineCount; ++row) {
        const QRect number(0, row * lineHeight_, gutterWidth_ - charWidth_, lineHeight_);
        painter.drawText(number, Qt::AlignRight | Qt::AlignVCenter, QString::number(top + row + 1));
    }
}

void CRawLogView::PaintLine(QPainter& painter, std::int64_t line, int y, int firstColumn, int columns) const {
    const auto [first, last] = Selection();
    // Selection() is 1-based, so the 0-based line is compared as line + 1.
    const bool selected = first > 0 && line + 1 >= first && line + 1 <= last;
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    if (selected) painter.fillRect(QRect(gutterWidth_, y, viewport()->width() - gutterWidth_, lineHeight_), palette().color(group, QPalette::Highlight));
    painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));

    const QString& text = ShownLine(line);
    const int baseline = y + ascent_;
    const int left = TextLeft() - horizontalScrollBar()->value();
    // With a fixed pitch and tabs already expanded, column k starts at left + k * charWidth_, so a
    // long line can be sliced to the visible columns and still land in the same place.
    if (text.size() <= kDrawnWholeChars) {
        painter.drawText(left, baseline, text);
    } else if (text.size() > firstColumn) {
        // A long line: only the columns in sight (the font has a fixed pitch).
        painter.drawText(left + firstColumn * charWidth_, baseline, text.mid(firstColumn, columns));
    }
}

// A resize changes how many lines and columns fit, which sets the scroll ranges.
void CRawLogView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void CRawLogView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    // Line height and character width drive all the geometry, so a font change recomputes them.
    if (event->type() == QEvent::FontChange) {
        UpdateMetrics();
        viewport()->update();
    }
}

// paintEvent reads the scroll values itself, so a scroll only needs a full repaint, with no pixel
// copying.
void CRawLogView::scrollContentsBy(int, int) { viewport()->update(); }

// ---- Selection ----

void CRawLogView::SetSelection(std::int64_t anchor, std::int64_t caret) {
    // An unchanged selection causes no repaint and no signal.
    if (anchor == anchor_ && caret == caret_) return;
    anchor_ = anchor;
    caret_ = caret;
    viewport()->update();
    emit SelectionChanged();
}

// Scrolls as little as possible: a line above the view becomes the top line, and one below it
// becomes the bottom line.
void CRawLogView::EnsureVisible(std::int64_t line) {
    QScrollBar* vertical = verticalScrollBar();
    const int top = vertical->value();
    if (line < top)
        vertical->setValue(static_cast<int>(line));
    else if (line >= top + PageLines())
        vertical->setValue(static_cast<int>(line - PageLines() + 1));
}

// The line is clamped to the file. Extending keeps the existing anchor; without one, the anchor
// becomes the line itself.
void CRawLogView::MoveCaret(std::int64_t line, bool extend) {
    const std::int64_t count = static_cast<std::int64_t>(index_.LineCount());
    if (count == 0) return;
    line = std::clamp<std::int64_t>(line, 0, count - 1);
    SetSelection(extend && anchor_ >= 0 ? anchor_ : line, line);
    EnsureVisible(line);
}

std::int64_t CRawLogView::LineAt(int y) const {
    // Rounds toward minus infinity, so y = -1 gives row -1 and y = -lineHeight_ - 1 gives row -2.
    // Dragging above the view then reaches lines before the top, which MoveCaret clamps and
    // scrolls to.
    const int row = y < 0 ? -1 - (-y - 1) / lineHeight_ : y / lineHeight_;
    return verticalScrollBar()->value() + row;
}

void CRawLogView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // Without a caret, moving starts from the first line on screen.
    const std::int64_t from = caret_ >= 0 ? caret_ : verticalScrollBar()->value();
    switch (event->key()) {
        // Without a caret, Up and Down select the top line itself instead of moving away from it.
        case Qt::Key_Up: MoveCaret(caret_ >= 0 ? from - 1 : from, extend); break;
        case Qt::Key_Down: MoveCaret(caret_ >= 0 ? from + 1 : from, extend); break;
        case Qt::Key_PageUp: MoveCaret(from - PageLines(), extend); break;
        case Qt::Key_PageDown: MoveCaret(from + PageLines(), extend); break;
        case Qt::Key_Home: MoveCaret(0, extend); break;
        case Qt::Key_End: MoveCaret(static_cast<std::int64_t>(index_.LineCount()) - 1, extend); break;
        case Qt::Key_Left: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case Qt::Key_Right: horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        default: QAbstractScrollArea::keyPressEvent(event); break;
    }
}

void CRawLogView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const std::int64_t line = LineAt(event->position().toPoint().y());
    if (line >= static_cast<std::int64_t>(index_.LineCount())) {
        SetSelection(-1, -1);  // a click below the last line selects nothing
        return;
    }
    // Shift extends the selection from the existing anchor.
    MoveCaret(line, event->modifiers() & Qt::ShiftModifier);
    dragging_ = true;
}

void CRawLogView::mouseMoveEvent(QMouseEvent* event) {
    // Dragging past the top or the bottom scrolls a line for each move.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) MoveCaret(LineAt(event->position().toPoint().y()), true);
}

void CRawLogView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    // The release is accepted here, so it is not passed on to the base class.
    event->accept();
}

void CRawLogView::contextMenuEvent(QContextMenuEvent* event) {
    // Built when shown, so that its texts follow the language.
    QMenu menu(this);
    QAction* copy = menu.addAction(QString::fromStdWString(TranslateText(L"Kopioi")), this, &CRawLogView::CopySelection);
    copy->setShortcut(QKeySequence::Copy);
    // Copy is offered only when there is a selection, and Select all only when the file has lines.
    copy->setEnabled(anchor_ >= 0);
    QAction* all = menu.addAction(QString::fromStdWString(TranslateText(L"Valitse kaikki")), this, &CRawLogView::SelectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(LineCount() > 0);
    menu.exec(event->globalPos());
}

}  // namespace norvalo
