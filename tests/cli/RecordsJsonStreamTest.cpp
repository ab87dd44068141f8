// The streamed JSON document of a parse run is the document the JSON tree gives, byte for byte, on
// logs of every kind; its strings are escaped as the JSON library escapes them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "LogGenerator.h"
#include "cli/RecordsJson.h"
#include "log/parse/RunToEnd.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

std::string Streamed(CParseThread& run, bool failed) {
    std::ostringstream out;
    WriteParseRunJson(run, failed, out);
    return out.str();
}

void ExpectSameDocument(const std::string& logBytes) {
    test::TempFolder folder;
    const auto log = folder.Write("playlog.txt", logBytes);
    for (const bool lenient : {false, true}) {
        CQueuedEventChannel channel;
        CParseThread run(channel);
        const bool ok = RunToEnd(run, channel, log, lenient);
        ASSERT_EQ(Streamed(run, !ok), ParseRunToJson(run, !ok).dump()) << (lenient ? "lenient" : "strict");
    }
}

TEST(RecordsJsonStreamTest, GeneratedLogsGiveTheTreesDocument) {
    struct Case {
        const char* name;
        bool faults, lf, open, unterminated, markers;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, true},
        {"faults", true, false, false, false, true},
        {"lf, open, unterminated", false, true, true, true, true},
        {"no markers", false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loggen::LogGenOptions options;
        options.seed = 31;
        options.sessions = 60;
        options.structuralFaults = c.faults;
        options.crlf = !c.lf;
        options.lastSessionOpen = c.open;
        options.unterminatedLastLine = c.unterminated;
        options.teamPlayMarkers = c.markers;
        ExpectSameDocument(loggen::GenerateLog(options));
    }
}

// Control characters, quotes, backslashes and letters beyond ASCII in names, a failed run's error.
TEST(RecordsJsonStreamTest, StringsAreEscapedAsTheLibraryEscapesThem) {
    std::string names;
    for (int c = 1; c < 0x20; ++c)
        if (c != '\r' && c != '\n') names += static_cast<char>(c);
    const std::string log =
        "---------- NEW GAME STARTS (v1.\"2\\) [12.03.2011 20:10] ----------\r\n"
        "New LAN SERVER competition started: J\xE4rvi \x7F. (3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]\r\n"
        "<-- Pe\"kka\\ joined the game (ip: 10.0.0.5). [12.03.2011 20:14]\r\n"
        "Competition finished. Results:\r\n"
        "*1. [A\"B]Pe" + names + "kka[F\\I] 1234 g\r\n"
        "2. \x80\x9F\xFF 1000 g\r\n"
        "Omat kalat:\r\n"
        "ahven Lukum\xE4\xE4r\xE4: 3 Yhteispaino: 500 (Suurin: 200 g)\r\n"
        "Isoin kala:\r\n"
        "Pe kka hauki 1000 g\r\n"
        "GAME EXIT. Play time: 45 min. Total competitions: 1 [12.03.2011 20:55]\r\n"
        "9. Nobody 5 g\r\n";
    ExpectSameDocument(log);
}

// A name longer than the stream's buffer, of characters that all grow when encoded.
TEST(RecordsJsonStreamTest, ATextLongerThanTheBufferIsWrittenWhole) {
    const std::string name(60000, '\xE4');  // a line may hold 64 KiB
    const std::string log =
        "---------- NEW GAME STARTS (v1.0) [12.03.2011 20:10] ----------\r\n"
        "New LAN SERVER competition started: Iso j\xE4rvi. (3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]\r\n"
        "Competition finished. Results:\r\n"
        "*1. " + name + " 1234 g\r\n"
        "2. \x1F" + name + " 1000 g\r\n"
        "GAME EXIT. Play time: 45 min. Total competitions: 1 [12.03.2011 20:55]\r\n";
    ExpectSameDocument(log);
    test::TempFolder folder;
    CQueuedEventChannel channel;
    CParseThread run(channel);
    ASSERT_TRUE(RunToEnd(run, channel, folder.Write("playlog.txt", log), false));
    EXPECT_GT(Streamed(run, false).size(), 4 * name.size());  // both names, two bytes a letter
}

}  // namespace
}  // namespace norvalo
