// Reading ahead on a second thread: every line, byte position, line start and line number is the
// one the reader gives without it, across batch boundaries, with looks at the next line, and when
// the reader is moved or closed while the thread is still ahead.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/parse/LogFile.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

struct Step {
    std::wstring text;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    int number = 0;
    bool operator==(const Step&) const = default;
};

void PrintTo(const Step& step, std::ostream* os) {
    *os << "{" << step.text.size() << " chars @" << step.start << ".." << step.end << " #" << step.number << "}";
}

std::vector<Step> ReadSteps(CSK2LogFile& file) {
    std::vector<Step> steps;
    std::wstring line;
    while (file.ReadLine(line)) steps.push_back({line, file.LastLineStart(), file.GetPosition(), file.LineNumber()});
    return steps;
}

// A judge that leaves a trace of the line it saw, to show the facts travel with their line.
void LengthAsFacts(std::wstring_view line, LineFacts& facts) {
    facts.Clear();
    facts.decided = static_cast<std::uint16_t>(line.size());
}

class LogFileReadAheadTest : public testing::Test {
protected:
    std::filesystem::path Write(std::string_view bytes) { return folder_.Write("playlog.txt", bytes); }

    std::vector<Step> Read(const std::filesystem::path& path, bool ahead, std::uint32_t bufferSize) {
        CSK2LogFile file;
        file.SetBufferSize(bufferSize);
        EXPECT_TRUE(file.Open(path));
        if (ahead) file.StartReadAhead(LengthAsFacts);
        EXPECT_EQ(file.ReadingAhead(), ahead);
        return ReadSteps(file);
    }

    test::TempFolder folder_;
};

// Many lines with every kind of line end, blanks to trim, code page bytes and zero bytes, long
// enough that the thread hands over many batches.
std::string MixedLog(int lines) {
    static const char* const kEnds[] = {"\r\n", "\n", "\r", "\r\r\n"};
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        bytes += (i % 7 == 0) ? "  \t" : "";
        bytes += "line " + std::to_string(i) + (i % 5 == 0 ? " J\xE4rvi \x80" : "");
        if (i % 97 == 0) bytes += std::string("\0tail", 5);
        if (i % 1013 == 0) bytes += std::string(70000, 'x');  // over-long: comes back empty
        bytes += kEnds[i % 4];
    }
    return bytes + "unterminated last line";
}

TEST_F(LogFileReadAheadTest, GivesEveryLineAsTheReaderDoes) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"Empty", ""},
        {"OnlyCrLf", "\r\n"},
        {"CrCrLf", "a\r\r\nb"},
        {"LfThenCrLf", "one\ntwo\r\nthree\n"},
        {"ZeroBytes", std::string("\0x\r\nab\0cd\r\ny", 12)},
        {"Mixed", MixedLog(20000)},
    };
    for (const auto& c : cases) {
        const auto path = Write(c.bytes);
        for (const std::uint32_t buffer : {1u, CSK2LogFile::kDefaultBufferSize}) {
            const auto direct = Read(path, false, buffer);
            EXPECT_EQ(direct.empty() ? 0 : direct.back().end, c.bytes.size()) << c.name;
            EXPECT_THAT(Read(path, true, buffer), testing::ElementsAreArray(direct)) << c.name << ", buffer " << buffer;
        }
    }
}

TEST_F(LogFileReadAheadTest, EachLineComesWithItsOwnFacts) {
    const auto path = Write(MixedLog(9000));
    const size_t expectedLines = Read(path, false, CSK2LogFile::kDefaultBufferSize).size();
    ASSERT_GT(expectedLines, 2 * 4096u);  // three batches at least
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(path));
    file.StartReadAhead(LengthAsFacts);
    std::wstring line;
    size_t lines = 0;
    while (file.ReadLine(line)) {
        ASSERT_NE(file.LastLineFacts(), nullptr);
        ASSERT_EQ(file.LastLineFacts()->decided, static_cast<std::uint16_t>(line.size())) << "line " << lines;
        ++lines;
    }
    EXPECT_EQ(lines, expectedLines);
    EXPECT_EQ(file.LastLineFacts(), nullptr);
}

TEST_F(LogFileReadAheadTest, LooksAtTheNextLineAcrossBatches) {
    const auto path = Write(MixedLog(12000));
    const auto direct = Read(path, false, CSK2LogFile::kDefaultBufferSize);
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(path));
    file.StartReadAhead(LengthAsFacts);
    std::wstring line;
    std::wstring peeked;
    for (size_t i = 0; i < direct.size(); ++i) {
        // Look ahead around every batch boundary (batches hold 1024 lines), and now and then elsewhere.
        if (i % 1024 >= 1022 || i % 1024 == 0 || i % 333 == 0) {
            ASSERT_TRUE(file.PeekLine(peeked));
            EXPECT_EQ(peeked, direct[i].text);
            EXPECT_EQ(file.GetPosition(), i == 0 ? 0 : direct[i - 1].end);
        }
        ASSERT_TRUE(file.ReadLine(line));
        ASSERT_EQ((Step{line, file.LastLineStart(), file.GetPosition(), file.LineNumber()}), direct[i]) << i;
    }
    EXPECT_FALSE(file.PeekLine(peeked));
    EXPECT_FALSE(file.ReadLine(line));
}

TEST_F(LogFileReadAheadTest, MovingOrClosingStopsTheThreadWhereTheCallerIs) {
    const auto path = Write(MixedLog(15000));
    const auto direct = Read(path, false, CSK2LogFile::kDefaultBufferSize);
    CSK2LogFile file;
    ASSERT_TRUE(file.Open(path));
    file.StartReadAhead(LengthAsFacts);
    std::wstring line;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(file.ReadLine(line));
    // Moved: reading goes on from the new position, without the thread.
    const std::uint64_t target = direct[5000].start;
    EXPECT_EQ(file.SetPosition(static_cast<std::int64_t>(target), CSK2LogFile::Origin::Begin), target);
    EXPECT_FALSE(file.ReadingAhead());
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, direct[5000].text);
    EXPECT_EQ(file.GetPosition(), direct[5000].end);

    // Closed while ahead: the position is that of the last line taken.
    file.StartReadAhead(LengthAsFacts);
    ASSERT_TRUE(file.ReadingAhead());
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_EQ(line, direct[5001].text);
    EXPECT_EQ(file.Close(), direct[5001].end);
    EXPECT_FALSE(file.ReadingAhead());

    // Opened again: from the start.
    ASSERT_TRUE(file.Open(path));
    file.StartReadAhead(LengthAsFacts);
    EXPECT_THAT(ReadSteps(file), testing::ElementsAreArray(direct));
}

TEST_F(LogFileReadAheadTest, AReaderThatHoldsItsLastLineDoesNotReadAhead) {
    CSK2LogFile file;
    file.SetHoldUnterminatedLine(true);
    ASSERT_TRUE(file.Open(Write("one\r\ntwo")));
    file.StartReadAhead(LengthAsFacts);
    EXPECT_FALSE(file.ReadingAhead());
    std::wstring line;
    ASSERT_TRUE(file.ReadLine(line));
    EXPECT_FALSE(file.ReadLine(line));
    EXPECT_EQ(file.GetPosition(), 5u);
}

}  // namespace
}  // namespace norvalo
