// The standings and export commands as league organisers script them.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/RecordsJson.h"
#include "cli/StandingsCommand.h"
#include "support/PlaylogBuilder.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

// Holds the exit status together with everything the command wrote to its output and error
// streams.
struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Works for any callable taking the arguments and two output streams and returning an int, so the
// standings and export commands share it and all their output lands in the returned texts instead
// of the terminal.
template <typename Command>
CommandResult RunCommand(Command command, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = command(args, out, err);
    return {status, out.str(), err.str()};
}

class StandingsCommandTest : public ::testing::Test {
protected:
    // Builds an evening with three finished network games. The aborted network game and the
    // single-player game in between must not count, which is why the JSON test expects 3 games.
    StandingsCommandTest() {
        test::PlaylogBuilder log;
        log.SessionStart();
        log.NetworkGameBetween("[ICE]Pekka", 900, "[OWL]Matti", 400);
        log.Network(30);  // aborted: not counted
        log.Aborted(10);
        log.NetworkGameBetween("[OWL]Matti", 800, "[ICE]Pekka", 700);
        log.Single(30);  // not a network game
        log.TwoPlayerResults();
        log.NetworkGameBetween("[ICE]Pekka", 600, "[OWL]Matti", 500);
        log.SessionEnd(180, 5);
        logPath = folder.Write("playlog.txt", log.Text()).string();

        // The shipped settings get the two clans and the style sheet's path in the source tree, so
        // the page can be built from the test's temporary folder.
        std::string settings = test::ReadFile(test::SourceTreePath("data/Norvalo.settings"));
        Replace(settings, "<teamnames/>", "<teamnames><teamname>ICE</teamname><teamname>OWL</teamname></teamnames>");
        Replace(settings, "./data/teamlaystyles.css", test::SourceTreePath("data/data/teamlaystyles.css").string());
        settingsPath = folder.Write("team.settings", settings).string();
    }

    // Replaces only the first occurrence. If `from` is missing, the assertion fails the test and
    // returns from this helper alone, leaving `text` unchanged while the constructor carries on.
    static void Replace(std::string& text, const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }

    test::TempFolder folder;
    std::string logPath;
    std::string settingsPath;
};

TEST_F(StandingsCommandTest, JsonCountsTheFinishedNetworkGamesInLogOrder) {
    const auto result = RunCommand(RunStandingsCommand, {"--settings", settingsPath, "--json", logPath});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto doc = Json::parse(result.out);
    EXPECT_EQ(doc["games"], 3);
    EXPECT_EQ(doc["startTime"], "2011-03-01T18:05:00");
    EXPECT_EQ(doc["durationSeconds"], 30 * 60);
    ASSERT_EQ(doc["teams"].size(), 2u);
    // Teams are ranked by points, so ICE (28) comes before OWL (26).
    const auto& ice = doc["teams"][0];
    // ICE: 10 + 8 + 10 placing points and 3 + 2 + 3 for the biggest fish; OWL: 8 + 10 + 8 and 2 + 3 + 2.
    EXPECT_EQ(ice["name"], "ICE");
    EXPECT_EQ(ice["totalPoints"], 28);
    EXPECT_EQ(ice["totalFishPoints"], 8);
    EXPECT_EQ(ice["totalWeight"], 900 + 700 + 600);
    // The latest figures are those of the last game in log order, the third, where ICE won with
    // 600 grams.
    EXPECT_EQ(ice["latestPoints"], 10);
    EXPECT_EQ(ice["latestFishPoints"], 3);
    EXPECT_EQ(ice["latestWeight"], 600);
    EXPECT_TRUE(ice["active"] == true);
    EXPECT_EQ(ice["players"][0]["name"], "Pekka");
    EXPECT_EQ(ice["players"][0]["clanTag"], "ICE");
    EXPECT_EQ(doc["teams"][1]["totalPoints"], 26);
    EXPECT_EQ(doc["teams"][1]["totalFishPoints"], 7);
    EXPECT_EQ(doc["players"][1]["name"], "Matti");
    EXPECT_EQ(doc["players"][1]["team"], "OWL");
    // Matti played in all three counted games, so he missed none.
    EXPECT_EQ(doc["players"][1]["missedGames"], 0);
}

// `--first` counts from zero: `--first 1 --count 1` keeps only the second game, which OWL won with
// 800 grams, so OWL heads the table.
TEST_F(StandingsCommandTest, FirstAndCountPickAWindowOfGames) {
    const auto result =
        RunCommand(RunStandingsCommand, {"--settings", settingsPath, "--first", "1", "--count", "1", "--json", logPath});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto doc = Json::parse(result.out);
    EXPECT_EQ(doc["games"], 1);
    EXPECT_EQ(doc["teams"][0]["name"], "OWL");
    EXPECT_EQ(doc["teams"][0]["totalWeight"], 800);

    // A window starting past the three games is not an error. It yields zero games, a null start
    // time and no teams.
    const auto past = RunCommand(RunStandingsCommand, {"--settings", settingsPath, "--first", "7", "--json", logPath});
    ASSERT_EQ(past.status, 0);
    const auto empty = Json::parse(past.out);
    EXPECT_EQ(empty["games"], 0);
    EXPECT_TRUE(empty["startTime"].is_null());
    EXPECT_TRUE(empty["teams"].empty());
}

TEST_F(StandingsCommandTest, TextTableListsTeamsAndPlayers) {
    const auto result = RunCommand(RunStandingsCommand, {"--settings", settingsPath, logPath});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_NE(result.out.find("  1. ICE"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("  2. Matti"), std::string::npos) << result.out;
}

// The points are the ones the standings rank by, the biggest fish's points included, as the team
// play window shows them, and the text says so: ICE 28 placing points and 8 for the biggest fish,
// OWL 26 and 7 (the same evening as the JSON test).
TEST_F(StandingsCommandTest, TextTableSaysWhichPointsIncludeTheBiggestFish) {
    // Ranking points here include the biggest fish: ICE 28 + 8 = 36, OWL 26 + 7 = 33.
    const auto result = RunCommand(RunStandingsCommand, {"--settings", settingsPath, logPath});
    ASSERT_EQ(result.status, 0) << result.err;
    // Each row pairs a label for the failure message with a regular expression. Dots and
    // parentheses are escaped, and ` +` allows any column padding.
    const struct {
        const char* row;
        const char* pattern;
    } rows[] = {
        {"note", "\nPisteet sisältävät suurimman kalan pisteet \\(Suurin\\)\n"},
        {"team header", "\n +Joukkue +Pisteet +Suurin +Paino\n"},
        {"ICE", "\n  1\\. ICE +36 +8 "},
        {"OWL", "\n  2\\. OWL +33 +7 "},
        {"player header", "\n +Nimi +Tiimi +Pisteet +Suurin +Paino\n"},
        {"Pekka", "\n  1\\. Pekka +ICE +36 +8 "},
        {"Matti", "\n  2\\. Matti +OWL +33 +7 "},
    };
    // Each row is searched on its own, so a failure names the row that is missing.
    for (const auto& r : rows)
        EXPECT_TRUE(std::regex_search(result.out, std::regex(r.pattern))) << r.row << " in\n" << result.out;
}

TEST_F(StandingsCommandTest, ExportWritesTheResultsPage) {
    const auto page = folder.Path() / "results.html";
    const auto result = RunCommand(RunExportCommand, {"--settings", settingsPath, "--html", page.string(), logPath});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string html = test::ReadFile(page);
    // The heading counts the same three games, with "ä" written as an HTML entity.
    EXPECT_NE(html.find("<h1 id=\"tp_count\">Pelej&#xE4;&nbsp;pelattu:&nbsp;3</h1>"), std::string::npos);
    EXPECT_NE(html.find("&nbsp;&nbsp;1.&nbsp;ICE"), std::string::npos);
}

TEST_F(StandingsCommandTest, ExportWritesTheSpreadsheet) {
    const auto sheet = folder.Path() / "results.ods";
    const auto result = RunCommand(RunExportCommand, {"--settings", settingsPath, "--ods", sheet.string(), logPath});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string bytes = test::ReadFile(sheet);
    // A readable package starts with its media type, stored.
    EXPECT_EQ(bytes.substr(0, 4), std::string("PK\3\4", 4));
    // A ZIP local file header is 30 bytes, so the first entry's name starts at offset 30.
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    // The entry's contents follow its 8-byte name directly, at 30 + 8 = 38, and are stored
    // uncompressed. The media type is 46 characters long.
    EXPECT_EQ(bytes.substr(38, 46), "application/vnd.oasis.opendocument.spreadsheet");
}

// Status 2 marks bad usage, and status 1 marks a log or settings file that cannot be read.
TEST_F(StandingsCommandTest, FailuresAndBadUsageHaveTheirExitCodes) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const std::string page = (folder.Path() / "out.html").string();
    const Case cases[] = {
        {{logPath}, 2},                                                  // no settings
        {{"--settings", settingsPath}, 2},                               // no log
        {{"--settings", settingsPath, "--first", "x", logPath}, 2},      // not a number
        {{"--settings", settingsPath, "--html", page, logPath}, 2},      // export's option
        {{"--settings", settingsPath, (folder.Path() / "none.txt").string()}, 1},
        {{"--settings", (folder.Path() / "none.settings").string(), logPath}, 1},
    };
    for (const auto& c : cases) {
        const auto result = RunCommand(RunStandingsCommand, c.args);
        // The first and last arguments are enough to tell the cases apart in a failure message.
        EXPECT_EQ(result.status, c.status) << c.args.front() << " " << c.args.back() << "\n" << result.err;
    }
    // Export with neither `--html` nor `--ods` is bad usage.
    EXPECT_EQ(RunCommand(RunExportCommand, {"--settings", settingsPath, logPath}).status, 2);
    // A target inside a folder that does not exist fails the write, giving status 1 rather than 2.
    EXPECT_EQ(RunCommand(RunExportCommand, {"--settings", settingsPath, "--html", (folder.Path() / "no" / "x.html").string(),
                                     logPath}).status,
              1);
}

}  // namespace
}  // namespace norvalo
