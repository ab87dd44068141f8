// norvalo-cli teamplay with the live page on, watched by a real browser: headless Chromium opens the
// overlay, games are appended to the log, and the page's rows follow without a reload, also across
// a stop and a new start of the program. The JSON the page serves is what `standings --json` prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

#include "cli/StandingsCommand.h"
#include "platform/ProgramPaths.h"
#include "support/ChildProcess.h"
#include "support/ExternalTools.h"
#include "support/HttpClient.h"
#include "support/PlaylogBuilder.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/WatchSupport.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::ReadFile;
using ::testing::HasSubstr;
using Rows = std::vector<std::vector<std::string>>;

// Polls `condition` every 5 ms until it holds, giving true, or until `timeout` passes, giving
// false. The condition is checked before the deadline each time, so one that already holds passes
// even with a zero timeout.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// One finished network game between clans ICE and OWL. With the shipped points (10, 8, 6 for places,
// 3, 2, 1 for the biggest fish) the winner's team gains 13 and the loser's 10.
std::string NetworkGame(const char* winner, const char* loser, const std::string& clock) {
    // Builds one game and returns only its text, so callers can write it as a whole log after a
    // session start or append it to a running log.
    test::PlaylogBuilder log;
    log.NetworkGameBetween(winner, 900, loser, 400, 20, "Iso lampi", "01.03.2011 " + clock);
    return log.Text();
}

class LivePageCommandTest : public testing::Test {
protected:
    void SetUp() override {
        // Points TMPDIR at a folder inside the test's own temporary folder for the length of each
        // test. TearDown unsets it so later tests do not see a folder that may already be gone.
        std::filesystem::create_directories(folder_.Path() / "tmp");
        ::setenv("TMPDIR", (folder_.Path() / "tmp").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    // Copies the shipped settings with both clans named as teams. The two relative stylesheet
    // paths become absolute paths into the source tree, because the copy lives in the temporary
    // folder.
    std::filesystem::path WriteSettings() {
        std::string text = ReadFile(test::SourceTreePath("data/Norvalo.settings"));
        const auto replace = [&text](const std::string& from, const std::string& to) {
            // Only the first occurrence is replaced. A missing placeholder fails the test and
            // names the placeholder.
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        replace("<teamnames/>", "<teamnames><teamname>ICE</teamname><teamname>OWL</teamname></teamnames>");
        replace("./data/teamlaystyles.css", test::SourceTreePath("data/data/teamlaystyles.css").string());
        replace("./data/liveoverlay.css", test::SourceTreePath("data/data/liveoverlay.css").string());
        return folder_.Write("league.settings", text);
    }

    std::unique_ptr<ChildProcess> StartCommand(const std::string& serve) {
        // Each start gets its own numbered output and error files, so a restarted or repeated
        // command never mixes its output with an earlier run's. Out() and Err() read the latest
        // run's files.
        const std::string run = std::to_string(++runs_);
        auto child = std::make_unique<ChildProcess>(
            program_,
            std::vector<std::string>{program_.string(), "teamplay", "--settings", settings_.string(), serve,
                                     LogPath().string()},
            std::vector<std::string>{}, -1, folder_.Path() / ("out" + run + ".txt"),
            folder_.Path() / ("err" + run + ".txt"));
        // Only checks that the child is alive right after launch. Exit codes are checked later
        // through WaitForExit.
        EXPECT_TRUE(child->IsRunning());
        return child;
    }
    std::string Out() const { return ReadFile(folder_.Path() / ("out" + std::to_string(runs_) + ".txt")); }
    std::string Err() const { return ReadFile(folder_.Path() / ("err" + std::to_string(runs_) + ".txt")); }

    // The overlay's address the program printed.
    std::string OverlayAddress() {
        std::smatch found;
        std::string out;
        WaitFor([&] {
            out = Out();
            return std::regex_search(out, found, std::regex("Live standings: (http://127\\.0\\.0\\.1:([0-9]+)/overlay)\n"));
        });
        EXPECT_FALSE(found.empty()) << out << Err();
        // If the line never appears, the match stays empty and the caller gets an empty address
        // after a recorded failure.
        if (found.empty()) return {};
        port_ = static_cast<unsigned>(std::stoul(found[2].str()));
        return found[1].str();
    }

    // Headless Chromium on `url`, driven by the script beside this test.
    struct Browser {
        // The folder through which the test and the browser script exchange requests and replies,
        // and where the script's output and errors go.
        std::filesystem::path folder;
        std::unique_ptr<ChildProcess> process;
        // Counts the requests asked so far; Shows numbers each request and its reply file with
        // this count.
        int requests = 0;
    };
    std::unique_ptr<Browser> OpenBrowser(const std::string& url, const std::string& name) {
        auto browser = std::make_unique<Browser>();
        browser->folder = folder_.Path() / name;
        std::filesystem::create_directories(browser->folder);
        browser->process = std::make_unique<ChildProcess>(
            "/usr/bin/python3",
            std::vector<std::string>{"python3", test::SourceTreePath("tests/cli/live_page_browser.py").string(), url,
                                     browser->folder.string()},
            std::vector<std::string>{}, -1, browser->folder / "out.txt", browser->folder / "err.txt");
        return browser;
    }
    static void Ask(Browser& browser, const std::string& request) {
        // The request is written under a temporary name and then renamed, so a script waiting for
        // `request` only ever finds it complete.
        std::ofstream(browser.folder / "request.part") << request;
        std::filesystem::rename(browser.folder / "request.part", browser.folder / "request");
    }
    // What the browser shows once it shows `games` games; with `open` the viewer first opens the
    // results page's first game.
    nlohmann::json Shows(Browser& browser, size_t games, bool open = false) {
        // The request reads "<sequence> <games>", with " open" added when asked. For example, a
        // third request for 2 games with `open` sends "3 2 open" and waits up to 90 s for
        // reply-3.json.
        const std::string sequence = std::to_string(++browser.requests);
        const auto reply = browser.folder / ("reply-" + sequence + ".json");
        Ask(browser, sequence + " " + std::to_string(games) + (open ? " open" : ""));
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(reply); }, 90s))
            << "the browser did not answer: " << ReadFile(browser.folder / "err.txt");
        const std::string text = ReadFile(reply);
        // An empty reply becomes a null JSON value, which the first call checks with is_null
        // before reading fields.
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
    }
    static int Quit(Browser& browser) {
        // A fixed sequence of 999 marks the quit request. The result is the script's exit status.
        Ask(browser, "999 quit");
        return browser.process->WaitForExit(30s);
    }

    // What `norvalo-cli standings --json` prints for the log's games from the `first`-th finished one.
    std::string StandingsJson(size_t first) {
        std::ostringstream out;
        std::ostringstream err;
        // The in-process command is pointed at the spawned program's folder for this one call and
        // reset afterwards. A non-zero exit code fails the test with the command's error output.
        OverrideProgramFolder(program_.parent_path());
        EXPECT_EQ(RunStandingsCommand({"--settings", settings_.string(), "--json", "--first", std::to_string(first),
                                       LogPath().string()},
                                      out, err),
                  0)
            << err.str();
        OverrideProgramFolder({});
        return out.str();
    }

    std::filesystem::path LogPath() const { return folder_.Path() / "playlog.txt"; }

    test::TempFolder folder_;
    std::filesystem::path program_ = NORVALO_CLI_PROGRAM;
    std::filesystem::path settings_;
    unsigned port_ = 0;
    int runs_ = 0;
};

// The rows of a table as a viewer reads them: place, name (and team), the total.
Rows Shown(const nlohmann::json& rows, bool withTeam) {
    // Each row's cell 0 is left out, and the gain after the total in team rows is left out too. A
    // team row {"top1","1.","ICE","13","+13"} reads as {"1.","ICE","13"}; a player row
    // {…,"1.","Pekka","ICE","13"} with `withTeam` reads as {"1.","Pekka","ICE","13"}.
    Rows shown;
    for (const auto& row : rows) {
        std::vector<std::string> cells{row[1], row[2]};
        if (withTeam) cells.push_back(row[3]);
        cells.push_back(row[withTeam ? 4 : 3]);
        shown.push_back(cells);
    }
    return shown;
}

// The results page's team cells as read: no-break spaces as blanks, without the leading ones.
std::vector<std::string> Plain(const nlohmann::json& cells) {
    std::vector<std::string> plain;
    for (const auto& cell : cells) {
        std::string text = cell.get<std::string>();
        // Each UTF-8 no-break space (C2 A0) becomes one plain space. The search restarts from the
        // beginning after each replacement, so "\xC2\xA0\xC2\xA01.\xC2\xA0ICE" ends up as "1. ICE"
        // once the leading blanks are cut.
        for (size_t at = text.find("\xC2\xA0"); at != std::string::npos; at = text.find("\xC2\xA0")) text.replace(at, 2, " ");
        plain.push_back(text.substr(text.find_first_not_of(' ')));
    }
    return plain;
}

TEST_F(LivePageCommandTest, ChromiumSeesEveryGameWithoutAReloadAcrossARestart) {
    // Skipped rather than failed where the browser or the script's websockets module is
    // unavailable.
    if (!test::ProgramAvailable("chromium")) GTEST_SKIP() << "chromium is not installed";
    if (test::RunCommand("/usr/bin/python3 -c 'import websockets'").status != 0) GTEST_SKIP() << "python3-websockets is missing";
    settings_ = WriteSettings();
    test::PlaylogBuilder start;
    start.SessionStart();
    // This game is written before the command starts, so the team play must not count it.
    folder_.Write("playlog.txt", start.Text() + NetworkGame("[OWL]Matti", "[ICE]Pekka", "17:00"));

    // Port 0 is passed as asked; the port actually used is read from the program's output.
    auto child = StartCommand("--serve=0");
    const std::string address = OverlayAddress();
    ASSERT_FALSE(address.empty());
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    const auto overlay = OpenBrowser(address, "overlay");
    // The results page's address is the overlay's with its last path segment replaced:
    // ".../overlay" becomes ".../results".
    const auto results = OpenBrowser(address.substr(0, address.rfind('/')) + "/results", "results");
    // The game before the start is not the team play's: the page opens on empty standings.
    auto shown = Shows(*overlay, 0);
    ASSERT_FALSE(shown.is_null());
    EXPECT_EQ(shown["games"], "0");
    EXPECT_TRUE(shown["teams"].empty());
    EXPECT_EQ(shown["background"], "rgba(0, 0, 0, 0)") << "an overlay lets the stream show through";
    EXPECT_TRUE(Shows(*results, 0)["resultsTeams"].empty());

    // ICE wins: ICE's team gains 10 + 3 = 13 and OWL's gains 8 + 2 = 10, as the rows below expect.
    test::AppendInOneWrite(LogPath(), NetworkGame("[ICE]Pekka", "[OWL]Matti", "18:00"));
    shown = Shows(*overlay, 1);
    EXPECT_EQ(Shown(shown["teams"], false), (Rows{{"1.", "ICE", "13"}, {"2.", "OWL", "10"}}));
    EXPECT_EQ(Shown(shown["players"], true), (Rows{{"1.", "Pekka", "ICE", "13"}, {"2.", "Matti", "OWL", "10"}}));
    EXPECT_EQ(shown["teams"][0][0], "top1");
    EXPECT_EQ(shown["teams"][0][4], "+13");
    EXPECT_TRUE(shown["fresh"]) << "the game's gains show after it";
    EXPECT_TRUE(shown["gainsVisible"]);
    // "first load" is the mark the page carries from its first load. It is still there only if the
    // rows changed in place, without a reload.
    EXPECT_EQ(shown["mark"], "first load") << "the page was reloaded";
    // `--first 1` leaves out the game logged before the start, so the served JSON must equal what
    // the standings command prints for the team play's games alone.
    EXPECT_EQ(test::HttpGet(port_, "/standings.json").body, StandingsJson(1));
    // The results page follows too; the viewer opens its game.
    auto page = Shows(*results, 1, true);
    EXPECT_EQ(Plain(page["resultsTeams"]), (std::vector<std::string>{"1. ICE", "2. OWL"}));
    EXPECT_EQ(Plain(page["resultsPoints"]), (std::vector<std::string>{"13", "10"}));
    EXPECT_TRUE(page["firstGameOpen"]);
    EXPECT_EQ(page["mark"], "first load");

    // OWL wins this time: ICE 13 + 10 = 23 and OWL 10 + 13 = 23. The tie is ordered by name, and
    // OWL's row shows its gain of +13.
    test::AppendInOneWrite(LogPath(), NetworkGame("[OWL]Matti", "[ICE]Pekka", "18:30"));
    shown = Shows(*overlay, 2);
    // Level on 23: the name decides.
    EXPECT_EQ(Shown(shown["teams"], false), (Rows{{"1.", "ICE", "23"}, {"2.", "OWL", "23"}}));
    EXPECT_EQ(shown["teams"][1][4], "+13");
    EXPECT_EQ(shown["mark"], "first load");
    EXPECT_EQ(test::HttpGet(port_, "/standings.json").body, StandingsJson(1));
    page = Shows(*results, 2);
    EXPECT_EQ(Plain(page["resultsTeams"]), (std::vector<std::string>{"1. ICE", "2. OWL"}));
    EXPECT_EQ(Plain(page["resultsPoints"]), (std::vector<std::string>{"23", "23"}));
    EXPECT_TRUE(page["firstGameOpen"]) << "the game the viewer opened stays open";
    EXPECT_EQ(page["mark"], "first load");

    // The program stops (the page stays open) and starts again on the same port: a new team play
    // from this point of the log, which the page finds by itself.
    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    // A status of 0, not an HTTP status, is expected now that nothing serves the port.
    EXPECT_EQ(test::HttpGet(port_, "/overlay").status, 0);
    // This is the second run, so Out() and Err() now read the second run's files. The same port
    // lets the pages reconnect without being reopened.
    child = StartCommand("--serve=" + std::to_string(port_));
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    test::AppendInOneWrite(LogPath(), NetworkGame("[ICE]Pekka", "[OWL]Matti", "19:00"));
    // The new team play counts from the restart, so one game gives 13 and 10 again rather than
    // adding to 23.
    shown = Shows(*overlay, 1);
    EXPECT_EQ(Shown(shown["teams"], false), (Rows{{"1.", "ICE", "13"}, {"2.", "OWL", "10"}}));
    EXPECT_EQ(shown["mark"], "first load") << "the page was reloaded instead of reconnecting";
    page = Shows(*results, 1);
    EXPECT_EQ(Plain(page["resultsTeams"]), (std::vector<std::string>{"1. ICE", "2. OWL"}));
    EXPECT_EQ(Plain(page["resultsPoints"]), (std::vector<std::string>{"13", "10"}));
    EXPECT_EQ(page["mark"], "first load");

    ASSERT_TRUE(child->Signal(SIGINT));
    EXPECT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_EQ(Quit(*overlay), 0) << ReadFile(overlay->folder / "err.txt");
    EXPECT_EQ(Quit(*results), 0) << ReadFile(results->folder / "err.txt");
}

TEST_F(LivePageCommandTest, APortInUseStopsTheCommandBeforeItMarksTheLog) {
    settings_ = WriteSettings();
    test::PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt", start.Text());
    auto first = StartCommand("--serve=0");
    ASSERT_FALSE(OverlayAddress().empty());
    // Read after the first command has started, so anything that command wrote to the log is part
    // of `before`. Any change made by the failed second start would show.
    const std::string before = ReadFile(LogPath());
    auto second = StartCommand("--serve=" + std::to_string(port_));
    // Exit code 1 for a port that cannot be served, unlike the 2 the usage errors give.
    EXPECT_EQ(second->WaitForExit(20s), 1);
    EXPECT_THAT(Err(), HasSubstr("the live standings cannot be served"));
    EXPECT_THAT(Out(), ::testing::Not(HasSubstr("Team play started")));
    EXPECT_EQ(ReadFile(LogPath()), before);
    ASSERT_TRUE(first->Signal(SIGINT));
    EXPECT_EQ(first->WaitForExit(20s), 0);
}

TEST_F(LivePageCommandTest, BadServeOptionsAreUsageErrors) {
    settings_ = WriteSettings();
    // The options cover an empty port, a non-number, one past the highest port number and a
    // negative number. Each start reads its own error file because every start gets a new run
    // number.
    for (const char* option : {"--serve=", "--serve=x", "--serve=65536", "--serve=-1"}) {
        auto child = StartCommand(option);
        EXPECT_EQ(child->WaitForExit(20s), 2) << option;
        EXPECT_THAT(Err(), HasSubstr("--serve needs a port")) << option;
    }
}

}  // namespace
}  // namespace norvalo
