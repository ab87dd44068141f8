// The raw view of a log on Qt's offscreen platform: what it shows and selects, how it follows the
// file, and what reaches the clipboard and the application log.
#include "ui/log/RawLogView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <string>

#include "support/WatchSupport.h"
#include "support/LogCapture.h"
#include "support/QtTestApplication.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::AppendInOneWrite;
using test::RewriteInPlace;
using Change = CLogLineIndex::Change;

std::string NumberedLines(int first, int last) {
    std::string bytes;
    for (int i = first; i <= last; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    return bytes;
}

// Each test gets its own temporary folder, a capture of the application log and a 400 by 300 view.
// The view is declared last, so it is destroyed before the log capture and the folder that holds
// the file it reads.
class RawLogView : public ::testing::Test {
protected:
    // The window must be exposed before the tests grab its pixels or click on rows; a failed
    // assertion here stops the test before its body runs.
    void SetUp() override {
        view_.resize(400, 300);
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }

    // Every call uses the one name, so a later call replaces the file a view may already be
    // showing, which the removal and reload tests depend on.
    std::filesystem::path Write(std::string_view bytes) { return folder_.Write("playlog.txt", bytes); }

    // The view as drawn; a row of pixels across the text of a line on screen (1-based row).
    QImage Drawn() { return view_.viewport()->grab().toImage(); }
    // Rows are assumed to start at the top of the viewport with no gap; with a line spacing of 16,
    // row 3 has its centre at 2 * 16 + 8 = 40.
    int RowCentre(int screenRow) const { return (screenRow - 1) * view_.fontMetrics().lineSpacing() + view_.fontMetrics().lineSpacing() / 2; }
    // Only exact colour matches count, so anti-aliased edges of a highlight are not included.
    int PixelsOf(const QImage& image, int y, QColor colour) const {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour.rgb();
        return count;
    }
    // Any pixel that is not the text background, the margin fill or the margin's dividing line
    // counts, so both glyphs and selection highlight register as ink.
    int InkPixels(const QImage& image, int y) const {
        const QRgb base = view_.palette().color(QPalette::Base).rgb();
        const QRgb margin = view_.palette().color(QPalette::AlternateBase).rgb();
        const QRgb marginLine = view_.palette().color(QPalette::Midlight).rgb();
        int count = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += c != base && c != margin && c != marginLine;
        }
        return count;
    }
    // The highlight colour differs between the active and inactive palette groups, so the expected
    // colour has to follow the view's focus.
    QColor Highlight() const {
        return view_.palette().color(view_.hasFocus() ? QPalette::Active : QPalette::Inactive, QPalette::Highlight);
    }
    // Also true when the file is shorter than a page; with 100 lines and a page of 20, a first
    // visible line of 81 gives 81 + 20 - 1 = 100, just enough.
    bool LastLineOnScreen() const { return view_.FirstVisibleLine() + view_.PageLines() - 1 >= view_.LineCount(); }

    test::TempFolder folder_;
    test::AppLogCapture appLog_;
    CRawLogView view_;
};

TEST_F(RawLogView, ShowsEveryKindOfLineAsWritten) {
    // Six lines ending in CRLF, a lone LF and no terminator at all; the bytes above 0x7F are
    // expected as the characters listed below.
    Write("crlf \xE4\xF6\xE5\r\nlone lf\n\x80 \x84\x85 \x96\r\ntab\there\r\nbell\x07\r\nno end");
    ASSERT_TRUE(view_.SetFile(folder_.Path() / "playlog.txt"));
    ASSERT_EQ(view_.LineCount(), 6);
    EXPECT_EQ(view_.LineText(1), QString::fromUtf8("crlf äöå"));
    EXPECT_EQ(view_.LineText(2), QStringLiteral("lone lf"));
    EXPECT_EQ(view_.LineText(3), QString::fromUtf8("€ „… –"));
    // The tab is expanded to the next stop: "tab" fills three columns and five spaces bring "here"
    // to column 8.
    EXPECT_EQ(view_.LineText(4), QStringLiteral("tab     here"));
    EXPECT_EQ(view_.LineText(5), QString::fromUtf8("bell\u2407"));
    EXPECT_EQ(view_.LineText(6), QStringLiteral("no end"));
    // A line past the end gives a null string rather than failing.
    EXPECT_EQ(view_.LineText(7), QString());

    // Drawn: ink on the six rows of text, none below them.
    const QImage image = Drawn();
    for (int row = 1; row <= 6; ++row) EXPECT_GT(InkPixels(image, RowCentre(row)), 0) << "row " << row;
    // Row 8 lies below the six lines of text and must be blank.
    EXPECT_EQ(InkPixels(image, RowCentre(8)), 0);
}

TEST_F(RawLogView, SelectsALineAndScrollsItIntoView) {
    Write(NumberedLines(1, 500));
    ASSERT_TRUE(view_.SetFile(folder_.Path() / "playlog.txt"));
    ASSERT_LT(view_.PageLines(), 100);

    // As after a strict run that failed on line 120.
    ASSERT_TRUE(view_.SelectLine(120));
    EXPECT_EQ(view_.Selection(), std::make_pair(120, 120));
    const int first = view_.FirstVisibleLine();
    ASSERT_LE(first, 120);
    ASSERT_LT(120, first + view_.PageLines());
    EXPECT_EQ(view_.LineText(120), QStringLiteral("line 120"));
    // The selected row is drawn highlighted, its neighbours are not.
    const QImage image = Drawn();
    EXPECT_GT(PixelsOf(image, RowCentre(120 - first + 1), Highlight()), view_.width() / 2);
    EXPECT_EQ(PixelsOf(image, RowCentre(120 - first + 2), Highlight()), 0);

    // Line numbers are 1-based, so both 0 and one past the last line are refused and the earlier
    // selection survives.
    EXPECT_FALSE(view_.SelectLine(0));
    EXPECT_FALSE(view_.SelectLine(501));
    EXPECT_EQ(view_.Selection(), std::make_pair(120, 120));

    // Moving a line to the top also selects it, replacing the selection at 120.
    ASSERT_TRUE(view_.ShowLineAtTop(300));
    EXPECT_EQ(view_.FirstVisibleLine(), 300);
    EXPECT_EQ(view_.Selection(), std::make_pair(300, 300));
}

TEST_F(RawLogView, FollowsAppendedLinesWhileFollowing) {
    const auto path = Write(NumberedLines(1, 100));
    ASSERT_TRUE(view_.SetFile(path));
    EXPECT_EQ(view_.FirstVisibleLine(), 1);
    view_.SetFollowing(true);
    EXPECT_TRUE(LastLineOnScreen());

    AppendInOneWrite(path, NumberedLines(101, 150));
    EXPECT_EQ(view_.Refresh(), Change::Appended);
    EXPECT_EQ(view_.LineCount(), 150);
    EXPECT_TRUE(LastLineOnScreen());
    EXPECT_EQ(view_.LineText(150), QStringLiteral("line 150"));
    // A second refresh with nothing new written reports no change.
    EXPECT_EQ(view_.Refresh(), Change::None);
}

TEST_F(RawLogView, KeepsItsPlaceAndSelectionWhenNotFollowing) {
    // The file ends in an unfinished line, giving 101 lines before the append.
    const auto path = Write(NumberedLines(1, 100) + "partial");
    ASSERT_TRUE(view_.SetFile(path));
    ASSERT_TRUE(view_.ShowLineAtTop(40));

    AppendInOneWrite(path, " line\r\nmore\r\n");
    EXPECT_EQ(view_.Refresh(), Change::Appended);
    EXPECT_EQ(view_.LineCount(), 102);
    EXPECT_EQ(view_.LineText(101), QStringLiteral("partial line"));  // grew in place
    EXPECT_EQ(view_.FirstVisibleLine(), 40);
    EXPECT_EQ(view_.Selection(), std::make_pair(40, 40));
}

// Without following, the view behaves as a terminal: left at the end of the file it stays at the
// end as lines are added; scrolled up (even by one line) it stays where the reader is.
TEST_F(RawLogView, StaysAtTheEndOfAGrowingFileUnlessScrolledUp) {
    struct Case {
        const char* name;
        int linesUpFromEnd;
        bool followsTheEnd;
    };
    // Scroll bar steps are treated as lines here: zero steps up counts as the end, while one or
    // twenty steps up leave the view in place.
    for (const Case& c : {Case{"at the end", 0, true}, Case{"one line up", 1, false}, Case{"a page up", 20, false}}) {
        SCOPED_TRACE(c.name);
        const auto path = Write(NumberedLines(1, 100));
        ASSERT_TRUE(view_.SetFile(path));
        ASSERT_FALSE(view_.IsFollowing());
        view_.ScrollToEnd();
        QScrollBar* bar = view_.verticalScrollBar();
        bar->setValue(bar->maximum() - c.linesUpFromEnd);
        const int firstBefore = view_.FirstVisibleLine();

        AppendInOneWrite(path, NumberedLines(101, 130));
        ASSERT_EQ(view_.Refresh(), Change::Appended);
        EXPECT_EQ(LastLineOnScreen(), c.followsTheEnd);
        if (c.followsTheEnd)
            EXPECT_EQ(view_.FirstVisibleLine(), 130 - view_.PageLines() + 1);
        else
            EXPECT_EQ(view_.FirstVisibleLine(), firstBefore);
    }
    // A file shorter than the view shows its new lines too.
    const auto path = Write(NumberedLines(1, 3));
    ASSERT_TRUE(view_.SetFile(path));
    // The three-line file fits on screen without scrolling, so the view counts as being at the end
    // and keeps showing the end once the file grows to 60 lines.
    AppendInOneWrite(path, NumberedLines(4, 60));
    ASSERT_EQ(view_.Refresh(), Change::Appended);
    EXPECT_TRUE(LastLineOnScreen());
}

TEST_F(RawLogView, ReloadsAFileCutShort) {
    const auto path = Write(NumberedLines(1, 300));
    ASSERT_TRUE(view_.SetFile(path));
    ASSERT_TRUE(view_.SelectLine(250));

    RewriteInPlace(path, "new first\r\nnew second\r\n");
    // Writing fewer bytes than were read is reported as a truncation; the view reloads from the
    // start, drops the selection to (0, 0) and returns to the top.
    EXPECT_EQ(view_.Refresh(), Change::Truncated);
    EXPECT_EQ(view_.LineCount(), 2);
    EXPECT_EQ(view_.LineText(1), QStringLiteral("new first"));
    EXPECT_EQ(view_.Selection(), std::make_pair(0, 0));
    EXPECT_EQ(view_.FirstVisibleLine(), 1);
    EXPECT_TRUE(appLog_.Contains("File is truncated: " + path.string() + ". Reloading...\n"));
}

TEST_F(RawLogView, EmptiesForARemovedFileAndShowsItAgainWhenItReturns) {
    const auto path = Write(NumberedLines(1, 10));
    ASSERT_TRUE(view_.SetFile(path));
    std::filesystem::remove(path);
    EXPECT_EQ(view_.Refresh(), Change::Removed);
    EXPECT_EQ(view_.LineCount(), 0);
    EXPECT_EQ(InkPixels(Drawn(), RowCentre(1)), 0);

    Write("back again\r\n");
    // Refreshing after the file comes back under the same name reports it as created and loads it
    // again.
    EXPECT_EQ(view_.Refresh(), Change::Created);
    EXPECT_EQ(view_.LineText(1), QStringLiteral("back again"));
}

TEST_F(RawLogView, AFileThatCannotBeOpenedIsLoggedAndShownOnceItAppears) {
    const auto path = folder_.Path() / "chatlog.txt";
    // Opening fails but the path is kept, which lets a later refresh report the file as created.
    EXPECT_FALSE(view_.SetFile(path));
    EXPECT_EQ(view_.LineCount(), 0);
    EXPECT_TRUE(appLog_.Contains("ERROR: Could not open file: " + path.string() + ". No such file or directory"));

    folder_.Write("chatlog.txt", "hei\r\n");
    EXPECT_EQ(view_.Refresh(), Change::Created);
    EXPECT_EQ(view_.LineCount(), 1);
}

TEST_F(RawLogView, CopiesTheLinesSelectedWithMouseAndKeysAsWritten) {
    Write("one\r\nt\xE4\tw\xF6\r\nthree\nfour\r\n");
    ASSERT_TRUE(view_.SetFile(folder_.Path() / "playlog.txt"));
    const int x = view_.width() / 2;
    // Clicks use the middle of the width and the centre of a text row, so each one lands on a
    // single line.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, QPoint(x, RowCentre(2)));
    EXPECT_EQ(view_.Selection(), std::make_pair(2, 2));
    // Shift-click extends the selection from the anchor set by the first click.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, RowCentre(3)));
    EXPECT_EQ(view_.Selection(), std::make_pair(2, 3));

    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
    // The copy joins lines with a bare "\n" whatever ending they had in the file and keeps the tab
    // as a tab, although it is drawn expanded.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("tä\twö\nthree\n"));

    QTest::keyClick(&view_, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view_.Selection(), std::make_pair(2, 4));
    // Home without Shift collapses the selection to the first line.
    QTest::keyClick(&view_, Qt::Key_Home);
    EXPECT_EQ(view_.Selection(), std::make_pair(1, 1));
    QTest::keyClick(&view_, Qt::Key_A, Qt::ControlModifier);
    // Each selected line, the last included, ends in "\n".
    EXPECT_EQ(view_.SelectedText(), QString::fromUtf8("one\ntä\twö\nthree\nfour\n"));

    // A click below the last line selects nothing.
    QTest::mouseClick(view_.viewport(), Qt::LeftButton, {}, QPoint(x, RowCentre(10)));
    // Row 10 lies below the four lines, so the selection is cleared to (0, 0).
    EXPECT_EQ(view_.Selection(), std::make_pair(0, 0));
}

TEST_F(RawLogView, PagesThroughALongFileWithTheKeys) {
    Write(NumberedLines(1, 1000));
    ASSERT_TRUE(view_.SetFile(folder_.Path() / "playlog.txt"));
    QTest::keyClick(&view_, Qt::Key_End);
    EXPECT_EQ(view_.Selection(), std::make_pair(1000, 1000));
    EXPECT_TRUE(LastLineOnScreen());
    QTest::keyClick(&view_, Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(view_.Selection(), std::make_pair(1000 - view_.PageLines(), 1000));
    EXPECT_EQ(view_.LineText(view_.FirstVisibleLine()), QStringLiteral("line %1").arg(view_.FirstVisibleLine()));
}

// The view keeps where the lines start and the page on screen, never the file's text.
TEST_F(RawLogView, HoldsASmallFractionOfALargeFile) {
    std::string bytes;
    const std::string padding(90, '.');
    for (int i = 1; i <= 50000; ++i) bytes += "line " + std::to_string(i) + " " + padding + "\r\n";
    ASSERT_TRUE(view_.SetFile(Write(bytes)));
    ASSERT_TRUE(view_.SelectLine(25000));
    Drawn();
    EXPECT_EQ(view_.LineText(25000), QString::fromStdString("line 25000 " + padding));
    EXPECT_LT(view_.MemoryBytes(), bytes.size() / 10);
}

TEST_F(RawLogView, ClearForgetsTheFile) {
    const auto path = Write(NumberedLines(1, 5));
    ASSERT_TRUE(view_.SetFile(path));
    view_.Clear();
    EXPECT_EQ(view_.LineCount(), 0);
    EXPECT_TRUE(view_.Path().empty());
    AppendInOneWrite(path, "more\r\n");
    // After clearing, no file is watched, so changes to the old file are not reported.
    EXPECT_EQ(view_.Refresh(), Change::None);
}

}  // namespace
}  // namespace norvalo
