// The parse command as scripts see it: its exit codes, its JSON document and its errors.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/ParseCommand.h"
#include "cli/RecordsJson.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the command with string streams in place of the process's standard streams, so each test
// sees exactly what went to stdout and stderr along with the exit status.
CommandResult RunParse(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunParseCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// A network game with a local player, a join line and a disqualification (Windows-1252 bytes).
const char* const kNetworkGame =
    "---------- NEW GAME STARTS (v1.2.3) [12.03.2011 20:10] ----------\r\n"
    "New LAN SERVER competition started: Iso j\xE4rvi. (3.2. 20:15/60/HARD/NORMAL/NORMAL ICE) [12.03.2011 20:14]\r\n"
    "<-- Pekka joined the game (ip: 10.0.0.5). [12.03.2011 20:14]\r\n"
    "Competition finished. Results:\r\n"
    "*1. [ABC]Pekka[FI] 1234 g\r\n"
    "2. Matti 1000 g\r\n"
    "3. Jussi 0 g (disq)\r\n"
    "Omat kalat:\r\n"
    "ahven Lukum\xE4\xE4r\xE4: 3 Yhteispaino: 500 (Suurin: 200 g)\r\n"
    "Matti:\r\n"
    "hauki Lukum\xE4\xE4r\xE4: 1 Yhteispaino: 1000 (Suurin: 1000 g)\r\n"
    "Isoin kala:\r\n"
    "Matti hauki 1000 g\r\n"
    "GAME EXIT. Play time: 45 min. Total competitions: 1 [12.03.2011 20:55]\r\n";

// The same log is parsed twice, first with no flag and then with "--safe". Every key checked must
// come out the same in both runs, except the competition's position.
TEST(ParseCommandTest, JsonDocumentCarriesEveryRecordWithItsKeys) {
    test::TempFolder folder;
    const auto log = folder.Write("playlog.txt", kNetworkGame);
    for (const char* mode : {"", "--safe"}) {
        std::vector<std::string> args = {"--json", log.string()};
        // An empty mode adds nothing. "--safe" is put in front, giving {"--safe", "--json", path}.
        if (*mode) args.insert(args.begin(), mode);
        const auto result = RunParse(args);
        ASSERT_EQ(result.status, 0) << result.err;
        const auto doc = Json::parse(result.out);
        EXPECT_TRUE(doc["ok"].get<bool>());
        EXPECT_EQ(doc["errorText"], "");
        // On success errorLineNumber is -1. The failing tests below expect 4 for a bad line and 0
        // for a file that cannot be read.
        EXPECT_EQ(doc["errorLineNumber"], -1);
        EXPECT_EQ(doc["stats"]["gameCount"], 1);
        EXPECT_EQ(doc["stats"]["competitionCount"], 1);
        // totalMinutes is 60 while the session's playMinutes is 45, so the total is not the sum of
        // play times. The only 60 in the log is the competition line's "/60/" field.
        EXPECT_EQ(doc["stats"]["totalMinutes"], 60);
        const auto& game = doc["games"][0];
        EXPECT_EQ(game["version"], "1.2.3");
        // "[12.03.2011 20:10]" is read as day.month.year and written as an ISO date-time with zero
        // seconds.
        EXPECT_EQ(game["startTime"], "2011-03-12T20:10:00");
        EXPECT_EQ(game["endTime"], "2011-03-12T20:55:00");
        EXPECT_EQ(game["playMinutes"], 45);
        const auto& competition = game["competitions"][0];
        EXPECT_EQ(competition["gameType"], 4);
        // The Windows-1252 byte E4 comes out as the UTF-8 pair C3 A4. The period after the lake
        // name is not part of the name.
        EXPECT_EQ(competition["lake"], "Iso j\xC3\xA4rvi");  // UTF-8 in JSON
        EXPECT_EQ(competition["season"], 1);
        EXPECT_EQ(competition["timeOfDay"], 3);
        EXPECT_EQ(competition["difficulty"], 2);
        EXPECT_EQ(competition["biggestFish"], "Matti");
        EXPECT_TRUE(competition["gameDateTime"].is_string());
        // The "*1. [ABC]Pekka[FI]" line gives the first result. The star sets isLocal, the bracket
        // before the name gives clanTag and the bracket after gives country.
        const auto& pekka = competition["results"][0];
        EXPECT_EQ(pekka["name"], "Pekka");
        EXPECT_EQ(pekka["clanTag"], "ABC");
        EXPECT_EQ(pekka["country"], "FI");
        EXPECT_TRUE(pekka["isLocal"].get<bool>());
        // The "Omat kalat:" block is attached to the local player's result.
        EXPECT_EQ(pekka["items"][0]["fish"], "ahven");
        // The third result is Jussi, whose line ends in "(disq)".
        EXPECT_EQ(competition["results"][2]["disqualified"], true);
        EXPECT_EQ(competition["entries"][0]["address"], "10.0.0.5");
        // The lenient parser leaves the positions of sessions and competitions at 0.
        EXPECT_EQ(competition["position"], *mode ? 0 : 2);
        EXPECT_EQ(pekka["position"], 5);
    }
}

TEST(ParseCommandTest, FailedRunReportsTheFinnishTextAndDiscardsRecords) {
    test::TempFolder folder;
    const std::string broken = std::string(kNetworkGame).replace(std::string(kNetworkGame).find("Competition finished"),
                                                                 std::string("Competition finished. Results:").size(),
                                                                 "Something else");
    const auto log = folder.Write("playlog.txt", broken);
    const auto result = RunParse({"--json", log.string()});
    EXPECT_EQ(result.status, 1);
    const auto doc = Json::parse(result.out);
    EXPECT_FALSE(doc["ok"].get<bool>());
    EXPECT_EQ(doc["errorText"], "Pelin lopetusmerkint\xC3\xA4\xC3\xA4 \"Competition finished. Results:\" ei l\xC3\xB6ytynyt");
    EXPECT_EQ(doc["errorLineNumber"], 4);
    // The session's start line was read before the failure, yet no game is kept and the stats
    // count zero.
    EXPECT_TRUE(doc["games"].empty());
    EXPECT_EQ(doc["stats"]["gameCount"], 0);

    // Without --json the same failure goes to stderr, and the line is named with the Finnish
    // "Rivi".
    const auto human = RunParse({log.string()});
    EXPECT_EQ(human.status, 1);
    EXPECT_NE(human.err.find("Rivi 4"), std::string::npos) << human.err;
}

TEST(ParseCommandTest, MissingFileIsAClearFailure) {
    test::TempFolder folder;
    const auto result = RunParse({"--json", (folder.Path() / "nothing.txt").string()});
    EXPECT_EQ(result.status, 1);
    const auto doc = Json::parse(result.out);
    EXPECT_FALSE(doc["ok"].get<bool>());
    EXPECT_EQ(doc["errorText"], "No such file or directory");
    // 0 marks a failure before any line was read. The text is the system's message for a missing
    // file.
    EXPECT_EQ(doc["errorLineNumber"], 0);
}

TEST(ParseCommandTest, BadUsageExitsWithTwo) {
    // No arguments, --json with no file, an unknown flag, and two files.
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"--json"}, {"--bogus", "x"}, {"a", "b"}}) {
        const auto result = RunParse(args);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("usage"), std::string::npos);
    }
}

TEST(ParseCommandTest, HumanSummaryCountsSessionsAndPlayTime) {
    test::TempFolder folder;
    const auto result = RunParse({folder.Write("playlog.txt", kNetworkGame).string()});
    ASSERT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("Sessions:     1"), std::string::npos) << result.out;
    // "1 h 0 min" is the totalMinutes of 60 written as hours and minutes.
    EXPECT_NE(result.out.find("1 h 0 min"), std::string::npos) << result.out;
}

}  // namespace
}  // namespace norvalo
