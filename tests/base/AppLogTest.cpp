// The application log: entry shapes, truncation, the line-break rule, its code page, whole
// entries from concurrent threads, the previous run's log kept, a log file that another running
// program already holds, and a log name that is a link another user planted.
#include "base/AppLog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempFolder.h"

namespace norvalo {
namespace {

// 1 bracket + 10 date + 1 blank + 8 time + 1 bracket + 1 blank = 22 characters before each entry's
// text.
constexpr size_t kStampLength = 22;  // "[dd.mm.yyyy hh:mm:ss] "

bool IsStamp(const std::string& text) {
    // Built once for all calls; regex_match needs the whole text to fit, so the text passed must
    // be exactly the stamp.
    static const std::regex stamp(R"(\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] )");
    return std::regex_match(text, stamp);
}

// Runs `body` in a child process (another running program) and returns its exit code.
int RunInChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    // _exit ends the child without running atexit handlers or the destructors of its copies of
    // static objects, such as the log singleton.
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    // -1 when the child did not exit normally, for example when killed by a signal, so such a
    // child never passes as exit code 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class AppLogTest : public testing::Test {
protected:
    // Each test starts with the singleton log open on an empty file in a fresh temporary folder; a
    // failed open stops the test.
    void SetUp() override { ASSERT_TRUE(Log().OpenAt(Path())); }
    // The log is a process-wide singleton, so it is closed before the temporary folder goes away.
    void TearDown() override { Log().Close(); }

    static CAppLog& Log() { return CAppLog::GetInstance(); }
    std::filesystem::path Path() const { return folder_.Path() / "Norvalo.log"; }
    std::string Contents() const { return folder_.Read("Norvalo.log"); }

    // The one entry in the file without its timestamp; fails the test when there is no stamp.
    std::string OnlyEntryText() const {
        const std::string contents = Contents();
        EXPECT_GE(contents.size(), kStampLength) << contents;
        // Stops before substr, which would throw for a start position past the end of a short
        // text.
        if (contents.size() < kStampLength) return {};
        EXPECT_TRUE(IsStamp(contents.substr(0, kStampLength))) << contents;
        return contents.substr(kStampLength);
    }

    test::TempFolder folder_;
    test::TempFolder victimFolder_;
};

TEST_F(AppLogTest, GetInstanceAlwaysGivesTheSameLog) {
    EXPECT_EQ(&CAppLog::GetInstance(), &CAppLog::GetInstance());
    EXPECT_EQ(Log().GetPath(), Path());
}

TEST_F(AppLogTest, EntryShapes) {
    struct Case {
        const char* name;
        std::function<void(CAppLog&)> call;
        std::string expected;
    };
    // Each case makes one call and gives the text expected after the stamp: warnings and errors
    // get their prefix, a line end the caller gives is kept as it is, and a missing one becomes CR
    // LF.
    const Case cases[] = {
        {"Print", [](CAppLog& l) { l.Print(L"Windows version: %s\r\n", std::wstring(L"10.0 (build 19045)")); },
         "Windows version: 10.0 (build 19045)\r\n"},
        {"WriteLine", [](CAppLog& l) { l.WriteLine(L"Application exit"); }, "Application exit\r\n"},
        {"WriteErrorLine", [](CAppLog& l) { l.WriteErrorLine(L"Unknown or invalid settings file!!!"); },
         "ERROR: Unknown or invalid settings file!!!\r\n"},
        {"PrintWarning",
         [](CAppLog& l) { l.PrintWarning(L"Translation item already exists: %s\n", std::wstring(L"IDS_OK")); },
         "WARNING: Translation item already exists: IDS_OK\n"},
        {"PrintError",
         [](CAppLog& l) {
             l.PrintError(L"%s [line %d] - %s: \"%s\"\n", std::wstring(L"SK2 LOG"), 12, std::wstring(L"Unknown species"),
                          std::wstring(L"Kala"));
         },
         "ERROR: SK2 LOG [line 12] - Unknown species: \"Kala\"\n"},
        // A caller that leaves the line end out still gets a whole line.
        {"WriteWarning", [](CAppLog& l) { l.WriteWarning(L"no line break"); }, "WARNING: no line break\r\n"},
        {"PrintWarning without a line end",
         [](CAppLog& l) { l.PrintWarning(L"Team play settings element not found: <%s>", std::wstring(L"teamplay")); },
         "WARNING: Team play settings element not found: <teamplay>\r\n"},
        {"Write", [](CAppLog& l) { l.Write(L"as passed"); }, "as passed\r\n"},
        {"Print of a tag", [](CAppLog& l) { l.Print(L"%s CURL Easy init\r\n", std::wstring(L" [FTP] ")); },
         " [FTP]  CURL Easy init\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopening the same path moves the previous case's entries aside and starts an empty
        // file, so each case reads only its own entry.
        ASSERT_TRUE(Log().OpenAt(Path()));
        c.call(Log());
        EXPECT_EQ(OnlyEntryText(), c.expected);
    }
}

TEST_F(AppLogTest, TimestampIsTheLocalTimeOfTheWrite) {
    const std::time_t before = std::time(nullptr);
    Log().WriteLine(L"now");
    const std::time_t after = std::time(nullptr);
    const std::string contents = Contents();
    ASSERT_GE(contents.size(), kStampLength);
    std::tm stamp{};
    ASSERT_EQ(std::sscanf(contents.c_str(), "[%d.%d.%d %d:%d:%d]", &stamp.tm_mday, &stamp.tm_mon, &stamp.tm_year,
                          &stamp.tm_hour, &stamp.tm_min, &stamp.tm_sec),
              6);
    // The stamp holds months from 1 and the full year, while tm counts months from 0 and years
    // from 1900: 05.03.2024 becomes tm_mon 2, tm_year 124.
    stamp.tm_mon -= 1;
    stamp.tm_year -= 1900;
    stamp.tm_isdst = -1;
    // mktime reads the fields as local time, so the result falls between the readings taken around
    // the write only if the stamp was written in local time.
    const std::time_t written = std::mktime(&stamp);
    EXPECT_GE(written, before);
    EXPECT_LE(written, after);
}

TEST_F(AppLogTest, FormattedTextIsCutAt1023Characters) {
    const std::wstring long2000(2000, L'x');
    // The cut takes the caller's line end with it; the entry still ends a line.
    Log().Print(L"%s\r\n", long2000);
    // 2000 x and the caller's CR LF are cut to 1023 x; the missing line end then becomes CR LF as
    // for any entry without one.
    EXPECT_EQ(OnlyEntryText(), std::string(1023, 'x') + "\r\n");

    ASSERT_TRUE(Log().OpenAt(Path()));
    Log().PrintWarning(L"%s", long2000);
    EXPECT_EQ(OnlyEntryText(), "WARNING: " + std::string(1023, 'x') + "\r\n");  // the prefix is not counted

    ASSERT_TRUE(Log().OpenAt(Path()));
    Log().PrintError(L"%s", long2000);
    EXPECT_EQ(OnlyEntryText(), "ERROR: " + std::string(1023, 'x') + "\r\n");

    ASSERT_TRUE(Log().OpenAt(Path()));
    // 1022 y plus z are exactly 1023 characters, so nothing is lost at the limit, and CR LF is
    // added because the format has no line end.
    Log().Print(L"%s%s", std::wstring(1022, L'y'), std::wstring(L"z"));
    EXPECT_EQ(OnlyEntryText(), std::string(1022, 'y') + "z\r\n");

    // Only formatting truncates; a text written as it is stays whole.
    ASSERT_TRUE(Log().OpenAt(Path()));
    Log().WriteLine(long2000);
    EXPECT_EQ(OnlyEntryText(), std::string(2000, 'x') + "\r\n");
}

TEST_F(AppLogTest, EmptyTextsWriteNothingNotEvenATimestamp) {
    Log().Write(L"");
    Log().WriteLine(L"");
    Log().Print(L"%s", std::wstring());
    EXPECT_EQ(Contents(), "");
}

TEST_F(AppLogTest, WriteLineAddsCrLfAndATextEndingInCarriageReturnGetsItsLineFeed) {
    // Only a final lone CR is completed; a text ending in LF or CR LF still gets a whole CR LF
    // after it.
    const std::pair<std::wstring, std::string> cases[] = {
        {L"Settings saved", "Settings saved\r\n"},
        {L"ends in CR\r", "ends in CR\r\n"},
        {L"ends in LF\n", "ends in LF\n\r\n"},
        {L"ends in CR LF\r\n", "ends in CR LF\r\n\r\n"},
        {L"\r", "\r\n"},
    };
    for (const auto& [text, expected] : cases) {
        ASSERT_TRUE(Log().OpenAt(Path()));
        Log().WriteLine(text);
        EXPECT_EQ(OnlyEntryText(), expected);
    }
}

TEST_F(AppLogTest, FileIsWindows1252WhateverTheProcessLocale) {
    Log().WriteLine(L"ä");
    EXPECT_EQ(OnlyEntryText(), "\xE4\r\n");

    ASSERT_TRUE(Log().OpenAt(Path()));
    Log().Print(L"Lake: %s, %d \u20AC\n", std::wstring(L"Iso järvi Å Ö"), 5);
    // The euro sign is 0x80 in Windows-1252; the format's own LF is kept and no CR LF is added.
    EXPECT_EQ(OnlyEntryText(), "Lake: Iso j\xE4rvi \xC5 \xD6, 5 \x80\n");

    ASSERT_TRUE(Log().OpenAt(Path()));
    Log().WriteLine(L"Player: \u738B\u0100");
    // Each character without a Windows-1252 byte becomes one question mark, so two characters give
    // two.
    EXPECT_EQ(OnlyEntryText(), "Player: ??\r\n");
}

TEST_F(AppLogTest, EntriesFollowEachOtherInCallOrder) {
    Log().WriteLine(L"first");
    Log().PrintWarning(L"second %d\n", 2);
    Log().Write(L"third");
    const std::string contents = Contents();
    // Only the first stamp is checked in full and the rest need just brackets, while the order of
    // the three texts and their line ends are matched exactly; Write also ends its entry with CR
    // LF.
    const std::regex shape(
        R"((\[\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\] )first\r\n(\[[^\]]+\] )WARNING: second 2\n(\[[^\]]+\] )third\r\n)");
    EXPECT_TRUE(std::regex_match(contents, shape)) << contents;
}

// The record of a run that crashed outlives the next start: the previous log is kept once.
TEST_F(AppLogTest, OpeningKeepsTheLogOfTheRunBeforeOnce) {
    // Closed so the file can be replaced by the old run's text before the next open.
    Log().Close();
    folder_.Write("Norvalo.log", "[01.01.2010 10:00:00] old run\r\n");
    ASSERT_TRUE(Log().OpenAt(Path()));
    EXPECT_EQ(Contents(), "");
    EXPECT_EQ(folder_.Read("Norvalo.log.1"), "[01.01.2010 10:00:00] old run\r\n");
    EXPECT_EQ(CAppLog::PreviousLogPath(Path()), folder_.Path() / "Norvalo.log.1");
    Log().WriteLine(L"new run");
    EXPECT_EQ(OnlyEntryText(), "new run\r\n");

    // A second open replaces Norvalo.log.1 with the run just written, so only one previous log is
    // kept and no chain of numbered names grows.
    ASSERT_TRUE(Log().OpenAt(Path()));
    EXPECT_EQ(Contents(), "");
    EXPECT_NE(folder_.Read("Norvalo.log.1").find("new run\r\n"), std::string::npos);
    EXPECT_EQ(folder_.Read("Norvalo.log.1").find("old run"), std::string::npos) << "one previous log, not more";
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "Norvalo.log.1.1"));
}

TEST_F(AppLogTest, WithoutAFileEntriesAreDropped) {
    Log().Close();
    EXPECT_TRUE(Log().GetPath().empty());
    Log().WriteLine(L"lost");
    EXPECT_EQ(Contents(), "");

    // OpenAt does not create a missing folder, and the failed open leaves the log closed.
    EXPECT_FALSE(Log().OpenAt(folder_.Path() / "missing folder" / "Norvalo.log"));
    EXPECT_TRUE(Log().GetPath().empty());
    Log().WriteLine(L"lost too");
    EXPECT_EQ(Contents(), "");
}

TEST_F(AppLogTest, TwoThreadsWriteWholeEntries) {
    // Texts of 3000 characters are longer than the 1023 cut, but WriteLine writes them whole, so
    // every entry has the same length.
    constexpr int kEntries = 300;
    constexpr size_t kLength = 3000;
    auto writer = [](wchar_t letter) {
        const std::wstring text(kLength, letter);
        for (int i = 0; i < kEntries; ++i) CAppLog::GetInstance().WriteLine(text);
    };
    std::thread a(writer, L'A');
    std::thread b(writer, L'B');
    a.join();
    b.join();

    const std::string contents = Contents();
    // 22 stamp + 3000 letters + CR LF = 3024 bytes per entry, and 2 x 300 x 3024 = 1814400 bytes
    // in all.
    const size_t entryLength = kStampLength + kLength + 2;
    // With the size right, stepping by entryLength lands on each entry's start only if no entry
    // was split or interleaved with the other thread's.
    ASSERT_EQ(contents.size(), 2 * kEntries * entryLength);
    int counts[2] = {0, 0};
    for (size_t at = 0; at < contents.size(); at += entryLength) {
        ASSERT_TRUE(IsStamp(contents.substr(at, kStampLength))) << "entry at " << at;
        const std::string body = contents.substr(at + kStampLength, kLength + 2);
        if (body == std::string(kLength, 'A') + "\r\n")
            ++counts[0];
        else if (body == std::string(kLength, 'B') + "\r\n")
            ++counts[1];
        else
            FAIL() << "mixed entry at " << at;
    }
    EXPECT_EQ(counts[0], kEntries);
    EXPECT_EQ(counts[1], kEntries);
}

TEST_F(AppLogTest, LogHeldByAnotherRunningProgramGivesNoLog) {
    Log().WriteLine(L"first program");
    const std::string before = Contents();

    // The forked child is another process with its own copy of the singleton; opening the path the
    // parent holds must fail (1), leave no path (2) and drop the write.
    const int code = RunInChild([&] {
        auto& log = CAppLog::GetInstance();
        if (log.OpenAt(Path())) return 1;
        if (!log.GetPath().empty()) return 2;
        log.WriteLine(L"second program");
        return 0;
    });
    EXPECT_EQ(code, 0);
    // Neither truncated, renamed nor written by the second program.
    EXPECT_EQ(Contents(), before);
    EXPECT_FALSE(std::filesystem::exists(CAppLog::PreviousLogPath(Path())));
    Log().WriteLine(L"still writing");
    EXPECT_NE(Contents().find("still writing"), std::string::npos);
}

TEST_F(AppLogTest, ProgramLogHeldByAnotherRunningProgramIsNotReplacedElsewhere) {
    // The log beside the program, held by this process as the first running program.
    Log().Open();
    const std::filesystem::path programLog = Log().GetPath();
    ASSERT_FALSE(programLog.empty());
    Log().WriteLine(L"first program");
    const test::TempFolder state;

    const int code = RunInChild([&] {
        ::setenv("XDG_STATE_HOME", state.Path().c_str(), 1);
        auto& log = CAppLog::GetInstance();
        log.Open();
        if (!log.GetPath().empty()) return 1;
        if (!std::filesystem::is_empty(state.Path())) return 2;
        return 0;
    });
    EXPECT_EQ(code, 0) << "1: the second program opened a log, 2: it created one in its state folder";
    EXPECT_EQ(Log().GetPath(), programLog);
}

TEST_F(AppLogTest, ALinkAnotherUserPlantedAsTheLogIsNotFollowed) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user can only be planted for a test run as root";
    Log().Close();
    // SetUp created the log file; it is removed so ln -s can create the link under that name.
    std::filesystem::remove(Path());
    // World-writable with the sticky bit, so the user nobody can create the link inside it.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 01777), 0);  // a shared folder, like /tmp
    const auto victim = victimFolder_.Write("root-only", "vain rootille\n");
    const std::string plant = "runuser -u nobody -- ln -s " + victim.string() + " " + Path().string();
    ASSERT_EQ(std::system(plant.c_str()), 0) << "runuser could not plant a link as nobody";
    // Opening through the link must fail: the write after it is dropped, the target keeps its text
    // and the link stays in place.
    EXPECT_FALSE(Log().OpenAt(Path()));
    Log().WriteLine(L"never written");
    EXPECT_EQ(test::ReadFile(victim), "vain rootille\n");
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
}

}  // namespace
}  // namespace norvalo
