#pragma once
// The raw text of one of the game's logs ("playlog.txt", "chatlog.txt"), read-only, following the
// file while the game writes it. The view holds a line index of the file and reads and decodes
// only the lines on screen, so a log of hundreds of megabytes opens at once and costs a small
// fraction of its size in memory.
//
// Selection is by whole lines (click, shift-click, drag, the arrow and page keys); Ctrl+C and the
// context menu copy the selected lines, Ctrl+A selects them all. A fixed-pitch font, line numbers
// in a margin on the left.
#include <QAbstractScrollArea>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "log/watch/LogLineIndex.h"

namespace norvalo {

class CRawLogView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Lines are shown up to this many bytes; the rest of a longer line is copied, not shown.
    static constexpr std::size_t kShownLineBytes = 16384;

    explicit CRawLogView(QWidget* parent = nullptr);
    ~CRawLogView() override;

    // Shows the file at `path` from its start (or its end while following). False when it cannot be
    // read: the failure is in the application log, the view is empty, and Refresh shows the file
    // once it can be read.
    bool SetFile(const std::filesystem::path& path);
    // Reads the same file again from its start.
    bool Reload();
    // Brings the view up to the file after a file event: appended lines are added (a last line
    // without its end grows in place) and the view keeps its place, or goes to the end while
    // following or when it showed the end already; a file cut short, replaced or written anew is shown again from the start; a
    // removed file leaves the view empty.
    CLogLineIndex::Change Refresh();
    // Forgets the file; the view is empty.
    void Clear();

    const std::filesystem::path& Path() const { return index_.Path(); }
    int LineCount() const;
    // The line as shown (decoded from Windows-1252, at most kShownLineBytes), 1-based; empty
    // outside the file.
    QString LineText(int lineNumber) const;

    // Selects the line (1-based) and scrolls it into view; false (nothing changes) when the file has
    // no such line.
    bool SelectLine(int lineNumber);
    // Selects the line (1-based) and makes it the first one on screen, as far as the file allows.
    bool ShowLineAtTop(int lineNumber);
    void SelectAll();
    // 1-based first and last selected line; {0, 0} without a selection.
    std::pair<int, int> Selection() const;
    // The selected lines, each with its line end (LF), read whole from the file.
    QString SelectedText() const;
    void CopySelection() const;

    // While following, the view goes to the end whenever lines are added; turning it on goes there.
    void SetFollowing(bool following);
    bool IsFollowing() const { return following_; }
    void ScrollToEnd();
    // 1-based number of the first line on screen (1 when the view is empty).
    int FirstVisibleLine() const;
    // Lines that fit on screen whole.
    int PageLines() const;

    // Memory of the index of lines and of the lines kept decoded, for the figures of the benchmark.
    std::size_t MemoryBytes() const;

signals:
    // The lines shown changed (loaded, appended, reloaded, emptied).
    void ContentChanged();
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void LogFailure(const std::filesystem::path& path) const;
    // The lines changed: from the start (loaded, reloaded, emptied: no selection, back to the top)
    // or at the end (appended: the view keeps its place and selection). Following goes to the end.
    void AfterNewContent(bool fromStart);
    void UpdateMetrics();
    void UpdateScrollBars();
    void ForgetShownLines();
    // The shown text of a line (0-based), read with the page around it.
    const QString& ShownLine(std::int64_t line) const;
    std::int64_t LineAt(int y) const;
    int TextLeft() const;
    // Moves the caret (0-based), extending the selection or not, and keeps it on screen.
    void MoveCaret(std::int64_t line, bool extend);
    void EnsureVisible(std::int64_t line);
    void SetSelection(std::int64_t anchor, std::int64_t caret);
    void PaintLine(QPainter& painter, std::int64_t line, int y, int firstColumn, int columns) const;

    CLogLineIndex index_;
    bool following_ = false;
    std::int64_t anchor_ = -1;  // selection, 0-based lines; -1 without one
    std::int64_t caret_ = -1;
    bool dragging_ = false;

    int lineHeight_ = 1;
    int ascent_ = 0;
    int charWidth_ = 1;
    int gutterWidth_ = 0;

    // Decoded lines of the last page read: lines [cacheFirst_, cacheFirst_ + cache_.size()).
    mutable std::int64_t cacheFirst_ = 0;
    mutable std::vector<QString> cache_;
};

}  // namespace norvalo
