/*
 * Tests the line index that the log view reads its lines through: splitting raw bytes into lines
 * at LF, CR LF or a lone CR and decoding them as Windows-1252, and giving the same lines however
 * the bytes arrive across appends. It also checks that Refresh tells an append apart from
 * truncation, replacement, removal and re-creation. Further tests check that the line count agrees
 * with the log reader's, that ranges are clamped and lines cut to a width, that very long lines
 * and ranges read correctly, and that CLineOffsets keeps offsets beyond 4 GiB in little memory.
 */
#include "log/watch/LogLineIndex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LogGenerator.h"
#include "log/parse/LogFile.h"
#include "log/watch/WatchSupport.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using test::AppendInOneWrite;
using test::RewriteInPlace;
using test::TempFolder;
using Change = CLogLineIndex::Change;

// Uses the two-argument form of Lines over the whole count, the form most tests compare against.
std::vector<std::wstring> AllLines(const CLogLineIndex& index) { return index.Lines(0, index.LineCount()); }

// One file content paired with the lines it must give; its name also becomes the test name suffix.
struct EndingCase {
    const char* name;
    std::string bytes;
    std::vector<std::wstring> lines;
};

// Each case also feeds the split test; for example, "a\r\r\nb" gives three lines: the lone CR ends
// "a", the following CR LF ends an empty line, and "b" is last.
const std::vector<EndingCase> kEndings = {
    {"empty file", "", {}},
    {"one line without its end", "abc", {L"abc"}},
    {"LF", "a\nb\n", {L"a", L"b"}},
    {"CR LF", "a\r\nb\r\n", {L"a", L"b"}},
    {"lone CR", "a\rb\r", {L"a", L"b"}},
    {"missing final line end", "a\r\nb", {L"a", L"b"}},
    {"empty lines of each kind", "\r\n\n\r", {L"", L"", L""}},
    {"CR CR LF is a lone CR and a CR LF", "a\r\r\nb", {L"a", L"", L"b"}},
    {"LF CR is two line ends", "a\n\rb", {L"a", L"", L"b"}},
    {"mixed ends", "a\nb\r\nc\rd", {L"a", L"b", L"c", L"d"}},
    {"blanks are kept", "  x \t\r\n", {L"  x \t"}},
    {"Windows-1252 letters", "\xE4\xF6\xE5 \xC4\xD6\xC5\r\n", {L"\u00E4\u00F6\u00E5 \u00C4\u00D6\u00C5"}},
    {"Windows-1252 0x80-0x9F", "\x80\x85\x8A\x96\x99\x9F\n", {L"\u20AC\u2026\u0160\u2013\u2122\u0178"}},
};

class LogLineIndexEndings : public ::testing::TestWithParam<EndingCase> {};

TEST_P(LogLineIndexEndings, WholeFileGivesItsLines) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", GetParam().bytes);
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    EXPECT_EQ(AllLines(index), GetParam().lines);
    // IndexedSize counts every byte of the file, including those of a last line without a line
    // end.
    EXPECT_EQ(index.IndexedSize(), GetParam().bytes.size());
}

// However the bytes arrive (a first part, then the rest appended), the lines are the same: a line
// end split between two writes, a last line that grows, a CR whose LF comes later.
TEST_P(LogLineIndexEndings, EverySplitIntoTwoWritesGivesTheSameLines) {
    const std::string& bytes = GetParam().bytes;
    // The split runs from 0 (an empty file, with everything appended) to the full size (the whole
    // file at Open, with nothing appended); for example, "a\r\nb" split at 2 leaves a CR whose LF
    // arrives in the append and must not add an empty line.
    for (size_t split = 0; split <= bytes.size(); ++split) {
        TempFolder folder;
        const auto path = folder.Write("playlog.txt", bytes.substr(0, split));
        CLogLineIndex index;
        ASSERT_TRUE(index.Open(path));
        AppendInOneWrite(path, bytes.substr(split));
        // Only the full-size split appends nothing, so there Refresh must report None; every other
        // split is an append.
        const Change expected = split == bytes.size() ? Change::None : Change::Appended;
        EXPECT_EQ(index.Refresh(), expected) << "split at " << split;
        EXPECT_EQ(AllLines(index), GetParam().lines) << "split at " << split;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, LogLineIndexEndings, ::testing::ValuesIn(kEndings),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// Line N of the index is line N of a parse run, so the view can show the line a run failed on.
TEST(LogLineIndex, CountsLinesAsTheLogReaderDoes) {
    // Both line-end styles are run, each with an unterminated last line, because the counts must
    // agree in every case.
    for (const bool crlf : {true, false}) {
        loggen::LogGenOptions options;
        options.seed = 11;
        options.sessions = 4;
        options.crlf = crlf;
        options.unterminatedLastLine = true;
        TempFolder folder;
        const auto path = folder.Write("playlog.txt", loggen::GenerateLog(options));

        test::AppLogCapture appLog;  // the reader writes its opening and closing lines there
        CSK2LogFile reader;
        ASSERT_TRUE(reader.Open(path));
        std::vector<std::wstring> readerLines;
        for (std::wstring line; reader.ReadLine(line);) readerLines.push_back(line);

        CLogLineIndex index;
        ASSERT_TRUE(index.Open(path));
        ASSERT_EQ(index.LineCount(), readerLines.size()) << "crlf " << crlf;
        const auto lines = AllLines(index);
        for (size_t i = 0; i < lines.size(); ++i) {
            // The reader trims white space; the view shows the line as written.
            std::wstring trimmed = lines[i];
            // Trims spaces and tabs at both ends; on an all-blank line the first erase clears the
            // string, and find_last_not_of then gives npos, whose + 1 wraps to 0, so the second
            // erase does nothing.
            trimmed.erase(0, trimmed.find_first_not_of(L" \t"));
            trimmed.erase(trimmed.find_last_not_of(L" \t") + 1);
            ASSERT_EQ(trimmed, readerLines[i]) << "line " << i + 1;
        }
    }
}

TEST(LogLineIndex, AppendedLinesExtendTheIndexAndALastLineGrowsInPlace) {
    TempFolder folder;
    // "sec" has no line end, so it is indexed as a last line that may still grow.
    const auto path = folder.Write("playlog.txt", "first\r\nsec");
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"first", L"sec"}));

    AppendInOneWrite(path, "ond\r\nthird\r\n");
    // The append continues "sec" into "second" instead of adding "ond" as a line of its own, and
    // then adds "third".
    EXPECT_EQ(index.Refresh(), Change::Appended);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"first", L"second", L"third"}));
    // With nothing new in the file, a second Refresh reports None.
    EXPECT_EQ(index.Refresh(), Change::None);
}

TEST(LogLineIndex, AFileCutShortIsIndexedAgain) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "one\r\ntwo\r\nthree\r\n");
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    // The same file is cut from 18 bytes to 5, so the index is rebuilt and holds only the new
    // content.
    RewriteInPlace(path, "new\r\n");
    EXPECT_EQ(index.Refresh(), Change::Truncated);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"new"}));
    EXPECT_EQ(index.IndexedSize(), 5u);
}

TEST(LogLineIndex, AnotherFileRenamedOverThePathIsIndexedAgainEvenWhenLonger) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "old\r\n");
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    const auto other = folder.Write("other.txt", "other one\r\nother two\r\n");
    // The renamed file is longer than what was indexed, yet it is a different file, so growth
    // alone does not mean Appended.
    std::filesystem::rename(other, path);
    EXPECT_EQ(index.Refresh(), Change::Replaced);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"other one", L"other two"}));
}

TEST(LogLineIndex, ALongerFileWrittenOverTheSameFileIsIndexedAgain) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "aaaa\r\n");
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    // The file grows from 6 to 12 bytes, but because its first bytes differ it is Replaced rather
    // than Appended.
    RewriteInPlace(path, "bbbb\r\ncccc\r\n");  // not an append: the first bytes changed
    EXPECT_EQ(index.Refresh(), Change::Replaced);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"bbbb", L"cccc"}));
}

TEST(LogLineIndex, AsManyBytesWrittenAnewAreIndexedAgain) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "aaaa\r\n");
    test::SetModificationTime(path, 1000, 0);
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    RewriteInPlace(path, "bbbb\r\n");
    // The size and the whole second stay the same and only the nanoseconds change, which is enough
    // to index the file again.
    test::SetModificationTime(path, 1000, 500);
    EXPECT_EQ(index.Refresh(), Change::Replaced);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"bbbb"}));
}

TEST(LogLineIndex, ARemovedFileEmptiesTheIndexAndItsReturnIsIndexed) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "one\r\n");
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    std::filesystem::remove(path);
    // Removal empties the index, and the next Refresh with the file still gone reports None, so
    // Removed is reported only once.
    EXPECT_EQ(index.Refresh(), Change::Removed);
    EXPECT_EQ(index.LineCount(), 0u);
    EXPECT_EQ(index.Refresh(), Change::None);

    folder.Write("playlog.txt", "back\r\n");
    EXPECT_EQ(index.Refresh(), Change::Created);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"back"}));
}

TEST(LogLineIndex, AMissingFileFailsToOpenAndIsPickedUpWhenItAppears) {
    TempFolder folder;
    CLogLineIndex index;
    // Open fails with an error text, yet the index keeps watching the path, and a later Refresh
    // reports the new file as Created.
    EXPECT_FALSE(index.Open(folder.Path() / "chatlog.txt"));
    EXPECT_FALSE(index.ErrorText().empty());
    EXPECT_EQ(index.LineCount(), 0u);
    EXPECT_EQ(index.Refresh(), Change::None);
    folder.Write("chatlog.txt", "hei\n");
    EXPECT_EQ(index.Refresh(), Change::Created);
    EXPECT_EQ(AllLines(index), (std::vector<std::wstring>{L"hei"}));
}

TEST(LogLineIndex, AFolderIsNoLog) {
    TempFolder folder;
    CLogLineIndex index;
    EXPECT_FALSE(index.Open(folder.Path()));
    EXPECT_FALSE(index.ErrorText().empty());
}

TEST(LogLineIndex, LinesAreCutToTheAskedLengthAndRangesAreClamped) {
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", "abcdef\r\nxy\r\n");
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    // Asking for five lines from 0 yields only the two that exist, each cut to three characters;
    // "xy" is shorter and stays whole.
    EXPECT_EQ(index.Lines(0, 5, 3), (std::vector<std::wstring>{L"abc", L"xy"}));
    // LineBytes gives the raw bytes without the line end, and its second argument limits how many
    // are returned.
    EXPECT_EQ(index.LineBytes(0, 6), "abcdef");
    EXPECT_EQ(index.LineBytes(1), "xy");
    // A start at LineCount gives an empty list rather than an error.
    EXPECT_TRUE(index.Lines(2, 1).empty());
    // 8 is "abcdef" plus its CR LF, so the longest line length includes the line end.
    EXPECT_EQ(index.LongestLineBytes(), 8u);
}

// Ranges too long for one read are read line by line; long lines are read only as far as shown.
TEST(LogLineIndex, LongRangesAndLongLinesReadTheSame) {
    std::string bytes;
    std::vector<std::wstring> expected;
    for (int i = 0; i < 40; ++i) {
        // Line 20 alone is longer than one read.
        std::string line(i == 20 ? (3 << 20) : 60000 + i, static_cast<char>('a' + i % 26));
        bytes += line + "\r\n";
        expected.emplace_back(line.begin(), line.end());
    }
    TempFolder folder;
    const auto path = folder.Write("playlog.txt", bytes);
    CLogLineIndex index;
    ASSERT_TRUE(index.Open(path));
    EXPECT_EQ(index.Lines(0, 40), expected);
    // With a width of 100, every line, the 3 MiB one included, comes back as its first 100
    // characters.
    const auto cut = index.Lines(0, 40, 100);
    ASSERT_EQ(cut.size(), 40u);
    EXPECT_EQ(cut[20], expected[20].substr(0, 100));
    EXPECT_EQ(cut[39], expected[39].substr(0, 100));
}

TEST(LineOffsets, KeepsOffsetsAcrossBlocksAndBeyondFourGiB) {
    CLineOffsets offsets;
    std::vector<std::uint64_t> added;
    std::uint64_t offset = 0;
    for (size_t i = 0; i < CLineOffsets::kBlockLines * 2 + 10; ++i) {
        // The second block spans more than 4 GiB from its first line.
        offset += (i == CLineOffsets::kBlockLines + 5) ? (std::uint64_t{5} << 30) : 37;
        offsets.Add(offset);
        added.push_back(offset);
    }
    ASSERT_EQ(offsets.Size(), added.size());
    // ASSERT stops at the first wrong offset and reports its index.
    for (size_t i = 0; i < added.size(); ++i) ASSERT_EQ(offsets[i], added[i]) << i;
    // Four bytes a line where the offsets fit, eight in the one block where they do not.
    EXPECT_LT(offsets.MemoryBytes(), CLineOffsets::kBlockLines * 17);
}

}  // namespace
}  // namespace norvalo
