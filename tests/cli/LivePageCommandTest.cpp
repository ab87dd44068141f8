// norvalo-cli teamplay with the live page on, watched by a real browser: headless Chromium opens the
// overlay, games are appended to the log, and the page's rows follow without a reload, also across
// a stop and a new start of the program. The JSON the page serves is what `standings --json` prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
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
    test::PlaylogBuilder log;
    log.NetworkGameBetween(winner, 900, loser, 400, 20, "Iso lampi", "01.03.2011 " + clock);
    return log.Text();
}

class LivePageCommandTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_.Path() / "tmp");
        ::setenv("TMPDIR", (folder_.Path() / "tmp").c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    std::filesystem::path WriteSettings() {
        std::string text = ReadFile(test::SourceTreePath("data/Norvalo.settings"));
        const auto replace = [&text](const std::string& from, const std::string& to) {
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
        const std::string run = std::to_string(++runs_);
        auto child = std::make_unique<ChildProcess>(
            program_,
            std::vector<std::string>{program_.string(), "teamplay", "--settings", settings_.string(), serve,
                                     LogPath().string()},
            std::vector<std::string>{}, -1, folder_.Path() / ("out" + run + ".txt"),
            folder_.Path() / ("err" + run + ".txt"));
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
        if (found.empty()) return {};
        port_ = static_cast<unsigned>(std::stoul(found[2].str()));
        return found[1].str();
    }

    // What the browser shows once it shows `games` games.
    nlohmann::json BrowserShows(size_t games) {
        const std::string sequence = std::to_string(++requests_);
        const auto reply = browserFolder_ / ("reply-" + sequence + ".json");
        folder_.Write("browser/request.part", sequence + " " + std::to_string(games));
        std::filesystem::rename(folder_.Path() / "browser/request.part", browserFolder_ / "request");
        EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(reply); }, 90s)) << "the browser did not answer";
        const std::string text = ReadFile(reply);
        return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
    }

    // What `norvalo-cli standings --json` prints for the log's games from the `first`-th finished one.
    std::string StandingsJson(size_t first) {
        std::ostringstream out;
        std::ostringstream err;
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
    std::filesystem::path browserFolder_ = [this] {
        std::filesystem::create_directories(folder_.Path() / "browser");
        return folder_.Path() / "browser";
    }();
    std::filesystem::path program_ = NORVALO_CLI_PROGRAM;
    std::filesystem::path settings_;
    unsigned port_ = 0;
    int runs_ = 0;
    int requests_ = 0;
};

// The rows of a table as a viewer reads them: place, name (and team), the total.
Rows Shown(const nlohmann::json& rows, bool withTeam) {
    Rows shown;
    for (const auto& row : rows) {
        std::vector<std::string> cells{row[1], row[2]};
        if (withTeam) cells.push_back(row[3]);
        cells.push_back(row[withTeam ? 4 : 3]);
        shown.push_back(cells);
    }
    return shown;
}

TEST_F(LivePageCommandTest, ChromiumSeesEveryGameWithoutAReloadAcrossARestart) {
    if (!test::ProgramAvailable("chromium")) GTEST_SKIP() << "chromium is not installed";
    if (test::RunCommand("/usr/bin/python3 -c 'import websockets'").status != 0) GTEST_SKIP() << "python3-websockets is missing";
    settings_ = WriteSettings();
    test::PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt", start.Text() + NetworkGame("[OWL]Matti", "[ICE]Pekka", "17:00"));

    auto child = StartCommand("--serve=0");
    const std::string address = OverlayAddress();
    ASSERT_FALSE(address.empty());
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    ChildProcess browser("/usr/bin/python3",
                         {"python3", test::SourceTreePath("tests/cli/live_page_browser.py").string(), address,
                          browserFolder_.string()},
                         {}, -1, folder_.Path() / "browser-out.txt", folder_.Path() / "browser-err.txt");

    // The game before the start is not the team play's: the page opens on empty standings.
    auto shown = BrowserShows(0);
    ASSERT_FALSE(shown.is_null()) << ReadFile(folder_.Path() / "browser-err.txt");
    EXPECT_EQ(shown["games"], "0");
    EXPECT_TRUE(shown["teams"].empty());
    EXPECT_EQ(shown["background"], "rgba(0, 0, 0, 0)") << "an overlay lets the stream show through";

    test::AppendInOneWrite(LogPath(), NetworkGame("[ICE]Pekka", "[OWL]Matti", "18:00"));
    shown = BrowserShows(1);
    EXPECT_EQ(Shown(shown["teams"], false), (Rows{{"1.", "ICE", "13"}, {"2.", "OWL", "10"}}));
    EXPECT_EQ(Shown(shown["players"], true), (Rows{{"1.", "Pekka", "ICE", "13"}, {"2.", "Matti", "OWL", "10"}}));
    EXPECT_EQ(shown["teams"][0][0], "top1");
    EXPECT_EQ(shown["teams"][0][4], "+13");
    EXPECT_TRUE(shown["fresh"]) << "the game's gains show after it";
    EXPECT_TRUE(shown["gainsVisible"]);
    EXPECT_EQ(shown["mark"], "first load") << "the page was reloaded";
    EXPECT_EQ(test::HttpGet(port_, "/standings.json").body, StandingsJson(1));

    test::AppendInOneWrite(LogPath(), NetworkGame("[OWL]Matti", "[ICE]Pekka", "18:30"));
    shown = BrowserShows(2);
    // Level on 23: the name decides.
    EXPECT_EQ(Shown(shown["teams"], false), (Rows{{"1.", "ICE", "23"}, {"2.", "OWL", "23"}}));
    EXPECT_EQ(shown["teams"][1][4], "+13");
    EXPECT_EQ(shown["mark"], "first load");
    EXPECT_EQ(test::HttpGet(port_, "/standings.json").body, StandingsJson(1));

    // The program stops (the page stays open) and starts again on the same port: a new team play
    // from this point of the log, which the page finds by itself.
    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_EQ(test::HttpGet(port_, "/overlay").status, 0);
    child = StartCommand("--serve=" + std::to_string(port_));
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    test::AppendInOneWrite(LogPath(), NetworkGame("[ICE]Pekka", "[OWL]Matti", "19:00"));
    shown = BrowserShows(1);
    EXPECT_EQ(Shown(shown["teams"], false), (Rows{{"1.", "ICE", "13"}, {"2.", "OWL", "10"}}));
    EXPECT_EQ(shown["mark"], "first load") << "the page was reloaded instead of reconnecting";

    ASSERT_TRUE(child->Signal(SIGINT));
    EXPECT_EQ(child->WaitForExit(20s), 0) << Err();
    folder_.Write("browser/request.part", "99 quit");
    std::filesystem::rename(folder_.Path() / "browser/request.part", browserFolder_ / "request");
    EXPECT_EQ(browser.WaitForExit(30s), 0) << ReadFile(folder_.Path() / "browser-err.txt");
}

TEST_F(LivePageCommandTest, APortInUseStopsTheCommandBeforeItMarksTheLog) {
    settings_ = WriteSettings();
    test::PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt", start.Text());
    auto first = StartCommand("--serve=0");
    ASSERT_FALSE(OverlayAddress().empty());
    const std::string before = ReadFile(LogPath());
    auto second = StartCommand("--serve=" + std::to_string(port_));
    EXPECT_EQ(second->WaitForExit(20s), 1);
    EXPECT_THAT(Err(), HasSubstr("the live standings cannot be served"));
    EXPECT_THAT(Out(), ::testing::Not(HasSubstr("Team play started")));
    EXPECT_EQ(ReadFile(LogPath()), before);
    ASSERT_TRUE(first->Signal(SIGINT));
    EXPECT_EQ(first->WaitForExit(20s), 0);
}

TEST_F(LivePageCommandTest, BadServeOptionsAreUsageErrors) {
    settings_ = WriteSettings();
    for (const char* option : {"--serve=", "--serve=x", "--serve=65536", "--serve=-1"}) {
        auto child = StartCommand(option);
        EXPECT_EQ(child->WaitForExit(20s), 2) << option;
        EXPECT_THAT(Err(), HasSubstr("--serve needs a port")) << option;
    }
}

}  // namespace
}  // namespace norvalo
