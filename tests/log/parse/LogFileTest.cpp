// The buffered log reader: line ends, trimming, code page, exact byte positions, buffer
// boundaries, look-ahead, a file that grows while it is read, and appending marker lines.
#include "log/parse/LogFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AppLog.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// One returned line and the byte offset the reader reports right after returning it. The defaulted
// equality lets ElementsAre compare the text and the offset together.
struct LineAt {
    std::wstring text;
    std::uint64_t position;  // after the line
    bool operator==(const LineAt&) const = default;
};

void PrintTo(const LineAt& line, std::ostream* os) {
    *os << "{\"";
    for (wchar_t c : line.text) {
        if (c >= 0x20 && c < 0x7F)
            *os << static_cast<char>(c);
        else
            *os << "\\u" << std::hex << static_cast<int>(c) << std::dec;
    }
    *os << "\" @" << line.position << "}";
}

// Every line the reader returns, with the position after it.
std::vector<LineAt> ReadAll(CSK2LogFile& file) {
    // Lines are collected until ReadLine first returns false. GetPosition is sampled after each
    // successful read, so each entry holds the offset just past that line's terminator, or past
    // the file's last byte for an unterminated line.
    std::vector<LineAt> lines;
    std::wstring line;
    while (file.ReadLine(line)) lines.push_back({line, file.GetPosition()});
    return lines;
}

class LogFileTest : public testing::Test {
protected:
    // Every call writes the same file name in the temp folder, so a second Write in one test
    // replaces what the first one wrote. Tests that reopen by path rely on this.
    std::filesystem::path Write(std::string_view bytes) { return folder_.Write("playlog.txt", bytes); }
    // Reads with the default buffer size and also checks that the final position equals the byte
    // count. Every fixture therefore proves that trailing terminators and blanks were consumed
    // rather than left behind.
    std::vector<LineAt> ReadFixture(std::string_view bytes) {
        CSK2LogFile file;
        EXPECT_TRUE(file.Open(Write(bytes)));
        auto lines = ReadAll(file);
        EXPECT_EQ(file.GetPosition(), bytes.size());
        return lines;
    }

    test::TempFolder folder_;
};

// The name becomes the test-name suffix through the lambda in the instantiation, so it must be
// unique and made of identifier characters.
struct FixtureCase {
    const char* name;
    std::string bytes;
    std::vector<LineAt> lines;
};

// Combines the file fixture with a FixtureCase parameter so that each case runs as its own test.
class LogFileLinesTest : public LogFileTest, public testing::WithParamInterface<FixtureCase> {};

TEST_P(LogFileLinesTest, LinesAndPositions) {
    const auto& c = GetParam();
    EXPECT_THAT(ReadFixture(c.bytes), ElementsAreArray(c.lines));
}

// Offsets are cumulative byte counts. In "CrCrLf", "a\r" ends at 2, the following "\r\n" is an
// empty line ending at 4, and "b" ends at the file's 5 bytes. In the zero-byte cases the text
// stops at the NUL, but the position still runs on to the line's terminator.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, LogFileLinesTest,
    testing::Values(
        FixtureCase{"CrLf", "one\r\ntwo\r\n", {{L"one", 5}, {L"two", 10}}},
        FixtureCase{"LoneLf", "one\ntwo\n", {{L"one", 4}, {L"two", 8}}},
        FixtureCase{"LoneCr", "one\rtwo\r", {{L"one", 4}, {L"two", 8}}},
        FixtureCase{"LastLineWithoutTerminator", "one\r\ntwo", {{L"one", 5}, {L"two", 8}}},
        // The carriage-return search comes first: a lone LF before a CR LF stays inside the line.
        FixtureCase{"LfThenCrLfIsOneLine", "one\ntwo\r\nthree\n", {{L"one\ntwo", 9}, {L"three", 15}}},
        FixtureCase{"CrCrLf", "a\r\r\nb", {{L"a", 2}, {L"", 4}, {L"b", 5}}},
        FixtureCase{"BlankLinesAreEmpty", "   \t\r\n\r\nx\r\n", {{L"", 6}, {L"", 8}, {L"x", 11}}},
        FixtureCase{"TrimsTheSixWhiteSpaces", " \t\v\fa  b\f\v \r\n", {{L"a  b", 13}}},
        FixtureCase{"NoBreakSpaceIsText", "\xA0x\xA0\r\n", {{L"\u00A0x\u00A0", 5}}},
        FixtureCase{"Windows1252", "J\xE4rvi \x80 \x8A\x9F\xC5\xD6\r\n", {{L"Järvi € ŠŸÅÖ", 14}}},
        FixtureCase{"ZeroByteCutsTheText", std::string("ab\0cd\r\nef\r\n", 11), {{L"ab", 7}, {L"ef", 11}}},
        FixtureCase{"LeadingZeroByte", std::string("\0x\r\ny", 5), {{L"", 4}, {L"y", 5}}},
        FixtureCase{"ZeroByteAfterAHighControl", std::string("\x80" "a\0\x81" "b\r\n", 7), {{L"\u20AC" L"a", 7}}},
        FixtureCase{"EmptyFile", "", {}},
        FixtureCase{"OnlyCrLf", "\r\n", {{L"", 2}}}),
    [](const testing::TestParamInfo<FixtureCase>& info) { return std::string(info.param.name); });

// Before any read LineNumber is 0, and each ReadLine adds one. LastLineStart is where the returned
// line began: "first\r\n" is 7 bytes, so the empty line starts at 7; its "\r\n" puts "third" at 9,
// and "third\n" puts "fourth" at 15.
TEST_F(LogFileTest, LineNumbersAndLineStarts) {
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(Write("first\r\n\r\nthird\nfourth")));
    EXPECT_EQ(file.LineNumber(), 0);
    std::wstring line;
    const std::pair<std::wstring, std::uint64_t> expected[] = {{L"first", 0}, {L"", 7}, {L"third", 9}, {L"fourth", 15}};
    int number = 0;
    for (const auto& [text, start] : expected) {
        ASSERT_TRUE(file.ReadLine(line));
        EXPECT_EQ(line, text);
        EXPECT_EQ(file.LineNumber(), ++number);
        EXPECT_EQ(file.LastLineStart(), start);
    }
    // At end of input ReadLine returns false, leaves the output string empty and does not count
    // another line.
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(line, L"");
    EXPECT_EQ(file.LineNumber(), 4);
}

// The base is set before Open and survives it. After seeking to byte 3, the start of "b", the
// first line read is numbered as the base 10 plus one.
TEST_F(LogFileTest, LineNumberBaseCountsTheLinesBeforeAContinuedRun) {
    CSK2LogFile file;
    file.SetLineNumberBase(10);
    ASSERT_TRUE(file.Open(Write("a\r\nb\r\n")));
    EXPECT_EQ(file.SetPosition(3, CSK2LogFile::Origin::Begin), 3u);
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"b");
    EXPECT_EQ(file.LineNumber(), 11);
}

// The requested size is clamped. The default is 102400, anything below 51200 becomes 51200,
// anything above 5242880 becomes 5242880, and values in between pass unchanged.
TEST_F(LogFileTest, BufferSizeIsClamped) {
    CSK2LogFile file;
    EXPECT_EQ(file.GetBufferSize(), 102400u);
    file.SetBufferSize(1);
    EXPECT_EQ(file.GetBufferSize(), 51200u);
    file.SetBufferSize(60000);
    EXPECT_EQ(file.GetBufferSize(), 60000u);
    file.SetBufferSize(6000000);
    EXPECT_EQ(file.GetBufferSize(), 5242880u);
}

// Fixtures for the smallest buffer: the first read ends exactly after `head`.
class LogFileBufferTest : public LogFileTest {
protected:
    // Equal to the lower clamp shown in BufferSizeIsClamped, so SetBufferSize(1) makes every read
    // exactly this many bytes and the fixtures can place bytes on read boundaries.
    static constexpr size_t kBuffer = 51200;
    std::vector<LineAt> ReadWithSmallBuffer(const std::string& bytes) {
        CSK2LogFile file;
        file.SetBufferSize(1);
        EXPECT_TRUE(file.Open(Write(bytes)));
        auto lines = ReadAll(file);
        EXPECT_EQ(file.GetPosition(), bytes.size());
        return lines;
    }
};

// kBuffer - 1 letters plus the CR fill the first read exactly. The first line is reported as
// ending at kBuffer, just past the CR. The LF at offset kBuffer is then trimmed as leading white
// space of the next line, whose 13 bytes end at kBuffer + 1 + 13.
TEST_F(LogFileBufferTest, CrLfSplitAcrossTwoReads) {
    // CR is the last byte of the first read, LF the first byte of the second.
    const std::string first(kBuffer - 1, 'x');
    const std::string bytes = first + "\r\n" + "  next line\r\nlast\r\n";
    EXPECT_THAT(ReadWithSmallBuffer(bytes),
                ElementsAre(LineAt{std::wstring(kBuffer - 1, L'x'), kBuffer},
                            LineAt{L"next line", kBuffer + 14},  // the LF is leading white space
                            LineAt{L"last", bytes.size()}));
}

// Here both the CR and the LF lie in the first read, so the terminator is taken whole and the
// first line ends at exactly kBuffer.
TEST_F(LogFileBufferTest, CrLfInsideOneReadAtItsEnd) {
    const std::string first(kBuffer - 2, 'y');
    const std::string bytes = first + "\r\n" + "next\r\n";
    EXPECT_THAT(ReadWithSmallBuffer(bytes),
                ElementsAre(LineAt{std::wstring(kBuffer - 2, L'y'), kBuffer}, LineAt{L"next", kBuffer + 6}));
}

// After the 6 bytes of "head\r\n", the 60000-byte line runs past the end of the first 51200-byte
// read, so its text must be joined from more than one read.
TEST_F(LogFileBufferTest, LineSpanningSeveralReads) {
    std::string longLine;
    // The letters cycle from a to z, so a piece joined in the wrong place, or joined twice,
    // changes the text.
    for (size_t i = 0; i < 2 * kBuffer + 300; ++i) longLine.push_back(static_cast<char>('a' + i % 26));
    longLine.resize(60000);  // within the longest line we read
    const std::string bytes = "head\r\n" + longLine + "\r\ntail";
    std::wstring expected(longLine.begin(), longLine.end());
    EXPECT_THAT(ReadWithSmallBuffer(bytes), ElementsAre(LineAt{L"head", 6}, LineAt{expected, 6 + 60000 + 2},
                                                        LineAt{L"tail", bytes.size()}));
}

// Lines of 5 bytes are added until the file holds 51190 bytes, giving 10238 LF lines. Then 15 'z'
// bytes put 10 in the first read and 5 in the second before the CR LF. Unlike LfThenCrLfIsOneLine,
// the CR lies beyond the current read, so the earlier LFs must still end their own lines.
TEST_F(LogFileBufferTest, CarriageReturnInTheNextReadDoesNotSwallowLineFeedsOfThisOne) {
    // The first read holds only LF line ends; its last line continues into the second read.
    std::string bytes;
    while (bytes.size() < kBuffer - 10) bytes += "line\n";
    const size_t lfLines = bytes.size() / 5;
    bytes += std::string(kBuffer - bytes.size() + 5, 'z') + "\r\nend\r\n";
    const auto lines = ReadWithSmallBuffer(bytes);
    ASSERT_EQ(lines.size(), lfLines + 2);
    for (size_t i = 0; i < lfLines; ++i) ASSERT_EQ(lines[i], (LineAt{L"line", 5 * (i + 1)})) << i;
    // The 'z' line's length is what remains after the LF lines and the 7 bytes of CR LF plus
    // "end\r\n", which is 15 with these numbers.
    EXPECT_EQ(lines[lfLines].text, std::wstring(bytes.size() - 5 * lfLines - 7, L'z'));
    EXPECT_EQ(lines.back(), (LineAt{L"end", bytes.size()}));
}

// A NUL ends a line's text wherever it lies: in a line of the first read, in either part of a line
// that spans two reads, in several lines of one read, and in none of the lines between them.
TEST_F(LogFileBufferTest, ANulCutsTheLineInEveryPartOfEveryRead) {
    // The first two lines take 12 bytes. The 'p' run then ends so that the NUL sits at kBuffer - 3
    // and "rest" starts at kBuffer - 1, crossing into the second read. The 's' line starts at
    // kBuffer + 5, and its kBuffer - 4 letters reach byte 2 * kBuffer + 1, so its NUL lies in the
    // third read.
    std::string bytes = std::string("a\0b\r\nclean\r\n", 12);
    const size_t firstStart = bytes.size();
    bytes += std::string(kBuffer - bytes.size() - 3, 'p') + std::string("\0q", 2);  // ends in the first read
    bytes += "rest\r\n";
    const size_t secondStart = bytes.size();
    bytes += std::string(kBuffer - 4, 's') + "tu" + std::string("v\0w", 3) + "\r\n";  // spans into the third read
    bytes += std::string("\0\r\nx\0y\r\nplain\r\n", 15);
    const auto lines = ReadWithSmallBuffer(bytes);
    // Seven lines come back: a, clean, the p run, the s run, the empty line that begins with a
    // NUL, x and plain. The bytes after each NUL are dropped in every one.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, L"a");
    EXPECT_EQ(lines[1].text, L"clean");
    EXPECT_EQ(lines[2].text, std::wstring(kBuffer - firstStart - 3, L'p'));
    EXPECT_EQ(lines[3].text, std::wstring(kBuffer - 4, L's') + L"tuv");
    EXPECT_EQ(lines[3].position, secondStart + kBuffer - 4 + 2 + 3 + 2);
    EXPECT_EQ(lines[4].text, L"");
    EXPECT_EQ(lines[5].text, L"x");
    EXPECT_EQ(lines[6], (LineAt{L"plain", bytes.size()}));
}

// A line of exactly kMaxLineBytes comes back whole. One byte more comes back empty, but its bytes
// are still consumed, so the following line and the positions stay right. The final unterminated
// 200000-byte run is also returned empty, ending at the file size.
TEST_F(LogFileBufferTest, OverLongLinesAreConsumedAndReturnedEmpty) {
    const std::string exact(CSK2LogFile::kMaxLineBytes, 'e');
    const std::string tooLong(CSK2LogFile::kMaxLineBytes + 1, 'l');
    const std::string bytes = exact + "\r\n" + tooLong + "\r\n" + "after\r\n" + std::string(200000, 'm');
    const std::uint64_t afterExact = exact.size() + 2;
    const std::uint64_t afterLong = afterExact + tooLong.size() + 2;
    EXPECT_THAT(ReadWithSmallBuffer(bytes),
                ElementsAre(LineAt{std::wstring(exact.size(), L'e'), afterExact}, LineAt{L"", afterLong},
                            LineAt{L"after", afterLong + 7}, LineAt{L"", bytes.size()}));
}

// The reader stops at the end the file had when it was opened, so the appended line is not
// returned in this run. Close hands back position 10, and reopening and seeking there resumes with
// the new line, which ends at 10 + 7 = 17.
TEST_F(LogFileTest, LinesAppendedAfterOpenWaitForTheNextRun) {
    const auto path = Write("one\r\ntwo\r\n");
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(path));
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    folder_.Append("playlog.txt", "three\r\n");
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"two");
    EXPECT_FALSE(file.ReadLine(line));
    const std::uint64_t saved = file.Close();
    EXPECT_EQ(saved, 10u);

    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.SetPosition(static_cast<std::int64_t>(saved), CSK2LogFile::Origin::Begin), saved);
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"three", 17}));
}

// Reopening resets the position and the line number whether or not Close was called first.
TEST_F(LogFileTest, ReopeningReadsFromTheStartAgain) {
    const auto path = Write("alpha\r\nbeta\r\ngamma\r\n");
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(ReadAll(file).size(), 3u);
    file.Close();
    ASSERT_TRUE(file.Open(path));
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"alpha", 7}, LineAt{L"beta", 13}, LineAt{L"gamma", 20}));

    // Also when the reader is opened again without closing it in between.
    ASSERT_TRUE(file.Open(path));
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"alpha");
    EXPECT_EQ(file.LineNumber(), 1);
}

// With holding on, a last line without a terminator is neither returned nor counted. The position
// stays at 6, where that line starts, so a later run seeking there reads it whole once the rest
// arrives, ending at 6 + 14 = 20.
TEST_F(LogFileTest, HeldUnterminatedLineIsLeftForTheNextRun) {
    const auto path = Write("done\r\nhalf");
    CSK2LogFile file;
    file.SetHoldUnterminatedLine(true);
    ASSERT_TRUE(file.Open(path));
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"done", 6}));
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.LineNumber(), 1);
    const std::uint64_t saved = file.Close();

    folder_.Append("playlog.txt", " written\r\n");
    ASSERT_TRUE(file.Open(path));
    file.SetPosition(static_cast<std::int64_t>(saved), CSK2LogFile::Origin::Begin);
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"half written", 20}));
}

// Holding keeps back only a tail with no end. A lone CR ends "a", and "b\nc\r\n" is one line
// because the CR search comes first.
TEST_F(LogFileTest, HoldingKeepsLinesThatHaveTheirEnd) {
    CSK2LogFile file;
    file.SetHoldUnterminatedLine(true);
    ASSERT_TRUE(file.Open(Write("a\rb\nc\r\n")));
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"a", 2}, LineAt{L"b\nc", 7}));
}

// Peeking returns the next line without moving the position (13 = 11 + 2), yet LineNumber already
// shows the peeked line's number. A second peek returns the same line. The following ReadLine
// returns it, moves to 39 (13 + 24 text bytes + 2) and does not count it again.
TEST_F(LogFileTest, PeekThenReadReturnsTheLineOnce) {
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(Write("Isoin kala:\r\n[ABC] Pekka Hauki 5400 g\r\nnext\r\n")));
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(file.GetPosition(), 13u);

    ASSERT_TRUE(file.PeekLine(line));
    EXPECT_EQ(line, L"[ABC] Pekka Hauki 5400 g");
    EXPECT_EQ(file.GetPosition(), 13u);
    EXPECT_EQ(file.LineNumber(), 2);
    ASSERT_TRUE(file.PeekLine(line));
    EXPECT_EQ(line, L"[ABC] Pekka Hauki 5400 g");
    EXPECT_EQ(file.GetPosition(), 13u);
    EXPECT_EQ(file.LineNumber(), 2);

    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"[ABC] Pekka Hauki 5400 g");
    EXPECT_EQ(file.GetPosition(), 39u);
    EXPECT_EQ(file.LineNumber(), 2);
    EXPECT_EQ(file.LastLineStart(), 13u);

    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"next");
    EXPECT_EQ(file.GetPosition(), 45u);
    EXPECT_EQ(file.LineNumber(), 3);
    EXPECT_FALSE(file.PeekLine(line));
    EXPECT_FALSE(file.ReadLine(line));
}

// A seek discards the peeked line, so the next read starts at the new position. Origin::End counts
// from the file's 15 bytes, so -5 gives 10, the start of "ccc".
TEST_F(LogFileTest, MovingThePositionDropsALookedAtLine) {
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(Write("aaa\r\nbbb\r\nccc\r\n")));
    std::wstring line;
    ASSERT_TRUE(file.PeekLine(line));
    EXPECT_EQ(file.SetPosition(5, CSK2LogFile::Origin::Begin), 5u);
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, L"bbb");
    EXPECT_EQ(file.SetPosition(-5, CSK2LogFile::Origin::End), 10u);
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"ccc", 15}));
}

// Seeking 100 bytes before the end of a 5-byte file would land before its start. The test requires
// only that the error text be filled.
TEST_F(LogFileTest, FailedSeekSetsTheErrorText) {
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(Write("aaa\r\n")));
    EXPECT_TRUE(file.ErrorText().empty());
    file.SetPosition(-100, CSK2LogFile::Origin::End);
    EXPECT_FALSE(file.ErrorText().empty());
}

// After Close the reader reports position 0 and an empty path, and reading or peeking returns
// false. Close itself returns the position it had, 5 after "one\r\n".
TEST_F(LogFileTest, CloseReturnsThePositionAndForgetsTheFile) {
    CSK2LogFile file;
    EXPECT_EQ(file.Close(), 0u);  // closing a closed reader does nothing
    const auto path = Write("one\r\ntwo\r\n");
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Path(), path);
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(file.Close(), 5u);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetPosition(), 0u);
    EXPECT_TRUE(file.Path().empty());
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_FALSE(file.PeekLine(line));
}

// The app log singleton is pointed into the temp folder so its text can be read back, and it is
// read before being closed. A missing file and a folder both fail Open. The log must hold the
// "Opening file" line and the "Could not open file" line with a comma before the system's message.
TEST_F(LogFileTest, OpenFailuresLeaveTheReaderClosedWithTheSystemError) {
    CAppLog::GetInstance().OpenAt(folder_.Path() / "Norvalo.log");
    CSK2LogFile file;
    const auto missing = folder_.Path() / "missing.txt";
    EXPECT_FALSE(file.Open(missing));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.ErrorText().empty());
    std::wstring line;
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_FALSE(file.Open(folder_.Path()));  // a folder is no log
    EXPECT_FALSE(file.IsOpen());
    const std::string appLog = folder_.Read("Norvalo.log");
    CAppLog::GetInstance().Close();
    EXPECT_NE(appLog.find("Opening file: " + missing.string() + "\n"), std::string::npos) << appLog;
    EXPECT_NE(appLog.find("Could not open file: " + missing.string() + ", "), std::string::npos) << appLog;

    // A successful open clears the error text.
    ASSERT_TRUE(file.Open(Write("x")));
    EXPECT_TRUE(file.ErrorText().empty());
}

// Append is static and opens the file on its own. Its start is the file size before writing, 10
// here. The expected bytes show each wide character written as one byte, with the non-ASCII letter
// stored as 0xE4.
TEST_F(LogFileTest, AppendWritesAtTheEndAndLeavesAnOpenReaderAlone) {
    const auto path = Write("one\r\ntwo\r\n");
    CSK2LogFile reader;
    ASSERT_TRUE(reader.Open(path));
    std::wstring line;
    ASSERT_TRUE(reader.ReadLine(line));

    const auto start = CSK2LogFile::Append(path, L"\r\nNew teamplay started [Kevät] [12.03.2011 20:14:00]\r\n");
    ASSERT_TRUE(start.Written());
    EXPECT_EQ(start.start, 10u);
    EXPECT_EQ(folder_.Read("playlog.txt"),
              "one\r\ntwo\r\n\r\nNew teamplay started [Kev\xE4t] [12.03.2011 20:14:00]\r\n");

    // The reader keeps its place and stops where the file ended when it was opened.
    EXPECT_EQ(reader.GetPosition(), 5u);
    EXPECT_THAT(ReadAll(reader), ElementsAre(LineAt{L"two", 10}));

    // The second marker is 48 bytes long, so its start is the new file size minus 48.
    const auto second = CSK2LogFile::Append(path, L"\r\nTeamplay ended [Kevät] [12.03.2011 22:00:00]\r\n");
    ASSERT_TRUE(second.Written());
    EXPECT_EQ(second.start, folder_.Read("playlog.txt").size() - 48);
}

// The game may be in the middle of writing its last line: a marker goes in only where a line has
// ended (a lone CR counts: the LF of its CR LF may follow), unless told to go in anyway.
TEST_F(LogFileTest, AppendLeavesAFileThatEndsInsideALineAlone) {
    using Status = CSK2LogFile::AppendResult::Status;
    const std::string marker = "\r\nTeamplay ended [x] [12.03.2011 22:00:00]\r\n";
    const std::wstring text(marker.begin(), marker.end());
    const struct {
        const char* name;
        std::string content;
        Status status;
    } cases[] = {
        {"empty file", "", Status::Written},
        {"after LF", "Isoin kala:\n", Status::Written},
        {"after a lone CR", "Isoin kala:\r", Status::Written},
        {"after CR LF", "Isoin kala:\r\n", Status::Written},
        {"inside a line", "Isoin kala:\r\ntaimen Lukum\xE4\xE4r\xE4:3 Yhteispaino: ", Status::LineOpen},
        {"inside the first line", "--------", Status::LineOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = Write(c.content);
        const auto result = CSK2LogFile::Append(path, text);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(folder_.Read("playlog.txt"), c.status == Status::Written ? c.content + marker : c.content);
        if (result.Written()) {
            EXPECT_EQ(result.start, c.content.size());
        }
        // EndsBetweenLines gets the file's last byte, or nullopt for an empty file. It must agree
        // with the status Append chose: true after an LF, a lone CR or nothing, and false inside a
        // line.
        EXPECT_EQ(CSK2LogFile::EndsBetweenLines(c.content.empty() ? std::nullopt : std::optional(c.content.back())),
                  c.status == Status::Written);

        Write(c.content);
        const auto anyway = CSK2LogFile::Append(path, text, CSK2LogFile::AppendWhen::Anyway);
        ASSERT_TRUE(anyway.Written());
        EXPECT_EQ(anyway.start, c.content.size());
        EXPECT_EQ(folder_.Read("playlog.txt"), c.content + marker);
    }
}

// A missing log is reported as Failed, and Append must not create the file.
TEST_F(LogFileTest, AppendToAMissingFileCreatesNothing) {
    const auto missing = folder_.Path() / "playlog.txt";
    EXPECT_EQ(CSK2LogFile::Append(missing, L"\r\nTeamplay ended [x] [12.03.2011 22:00:00]\r\n").status,
              CSK2LogFile::AppendResult::Status::Failed);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

}  // namespace
}  // namespace norvalo

namespace norvalo {
namespace {

// The game or the user may cut the log while a run reads it: the reader stops cleanly where the
// file now ends and never reports bytes it did not read.
TEST_F(LogFileBufferTest, FileThatShrinksWhileReadEndsCleanly) {
    // The first kBuffer bytes are exactly the 'a' line with its CR LF. After the cut to kBuffer +
    // 10 bytes, the second read finds only 10 'b' bytes. They come back as an unterminated line
    // ending at kBuffer + 10, and further reads return false without moving the position.
    const std::string bytes = std::string(kBuffer - 2, 'a') + "\r\n" + std::string(kBuffer, 'b') + "\r\nlast\r\n";
    const auto path = Write(bytes);
    CSK2LogFile file;
    file.SetBufferSize(1);
    ASSERT_TRUE(file.Open(path));
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    std::filesystem::resize_file(path, kBuffer + 10);  // cut in the middle of the second line
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, std::wstring(10, L'b'));
    EXPECT_EQ(file.GetPosition(), kBuffer + 10);
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(file.GetPosition(), kBuffer + 10);
}

// The reader opened before the removal must still return both lines through its open handle. The
// test expects the platform to let an open file be read after its name is removed.
TEST_F(LogFileTest, FileRemovedWhileOpenIsStillReadToItsEnd) {
    const auto path = Write("one\r\ntwo\r\n");
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(path));
    std::filesystem::remove(path);
    EXPECT_THAT(ReadAll(file), ElementsAre(LineAt{L"one", 5}, LineAt{L"two", 10}));
}

}  // namespace
}  // namespace norvalo
