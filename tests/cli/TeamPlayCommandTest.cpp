// A league evening on a dedicated host: norvalo-cli teamplay follows a log that the "game" writes
// game by game, in bursts, with joins, leaves, aborted games and practice in between, against a
// real FTP server, and is stopped with a real signal. After every game the results file on disk
// and on the server must be the page of the same games counted from scratch.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/AppSettings.h"
#include "cli/StandingsCommand.h"
#include "cli/TeamPlayCommand.h"
#include "support/WatchSupport.h"
#include "platform/ProgramPaths.h"
#include "support/ChildProcess.h"
#include "support/FtpServer.h"
#include "support/LogLines.h"
#include "support/PlaylogBuilder.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using namespace std::chrono_literals;
using test::AppendInOneWrite;
using test::ChildProcess;
using test::FtpServer;
using test::PlaylogBuilder;
using test::ReadFile;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kTitle = "Liigailta";

// One finished two-player network game of 20 minutes between clans ICE and OWL, as the game writes it.
std::string NetworkGame(const std::string& lake, const char* winner, int winnerGrams, const char* loser, int loserGrams,
                        const std::string& clock) {
    PlaylogBuilder log;
    log.NetworkGameBetween(winner, winnerGrams, loser, loserGrams, 20, lake, "01.03.2011 " + clock);
    return log.Text();
}

// Everything the game writes between two counted games that must not count.
std::string Interlude(int round) {
    PlaylogBuilder log;
    log.Joined("[OWL]Ville");
    log.Network(20, "Iso lampi");  // a game that is given up
    log.Aborted(4);
    log.Left("[OWL]Ville");
    if (round % 2 == 0) {
        log.Practice();
        log.PracticeEnded(3);
        log.ResultsHeader();
        log.Result(1, "Pekka", 300, true);
        log.OwnFish();
        log.Species("ahven", 1, 300, 300);
        log.BiggestFishHeader();
        log.BiggestFish("Pekka", "ahven", 300);
    }
    return log.Text();
}

// The pieces in which the game writes `text`: cut at a few places, some in the middle of a line.
std::vector<std::string> Bursts(const std::string& text, int seed) {
    std::vector<size_t> cuts{text.size() / 3 + static_cast<size_t>(seed % 7), text.size() * 2 / 3};
    std::vector<std::string> pieces;
    size_t from = 0;
    for (size_t cut : cuts) {
        cut = std::min(cut, text.size());
        if (cut > from) pieces.push_back(text.substr(from, cut - from));
        from = std::max(from, cut);
    }
    if (from < text.size()) pieces.push_back(text.substr(from));
    return pieces;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
    return count;
}

bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

class TeamPlayCommandTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp_);
        ::setenv("TMPDIR", temp_.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("TMPDIR"); }

    // The shipped settings with two clans, the results file beside the log and the upload to the
    // test's server.
    std::filesystem::path WriteSettings(bool frequent, const std::filesystem::path& styleSheet = {}) {
        std::string text = ReadFile(test::SourceTreePath("data/Norvalo.settings"));
        const auto replace = [&text](const std::string& from, const std::string& to) {
            const size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        };
        replace("<teamnames/>", "<teamnames><teamname>ICE</teamname><teamname>OWL</teamname></teamnames>");
        replace("./data/teamlaystyles.css",
                (styleSheet.empty() ? test::SourceTreePath("data/data/teamlaystyles.css") : styleSheet).string());
        const auto file = folder_.Write("league.settings", text);

        // Stored paths are relative to the program's folder: the program's, not this test's.
        OverrideProgramFolder(program_.parent_path());
        CAppSettings settings(file);
        CLakeCollection lakes;
        CFishCollection fishes;
        settings.Load(lakes, fishes);
        CTeamPlaySettings& teamPlay = settings.GetTeamPlaySettings();
        teamPlay.SetTitle(FromUtf8(kTitle));
        teamPlay.SetSave(true);
        teamPlay.SetSaveFrequent(frequent);
        teamPlay.SetTargetFile(FromUtf8((folder_.Path() / "site" / "tilanne.txt").string()));
        teamPlay.SetUpload(true);
        teamPlay.SetUploadFrequent(frequent);
        teamPlay.GetServer().CopyFrom(server_.Settings(L"/liiga", L"tilanne.html"));
        EXPECT_TRUE(settings.Save(lakes, fishes));
        OverrideProgramFolder({});
        std::filesystem::create_directories(folder_.Path() / "site");
        return file;
    }

    std::unique_ptr<ChildProcess> StartCommand(const std::filesystem::path& settings) {
        auto child = std::make_unique<ChildProcess>(
            program_,
            std::vector<std::string>{program_.string(), "teamplay", "--settings", settings.string(),
                                     LogPath().string()},
            std::vector<std::string>{}, -1, folder_.Path() / "out.txt", folder_.Path() / "err.txt");
        EXPECT_TRUE(child->IsRunning());
        return child;
    }

    // Another run of the command with options of its own (before the log), its output and errors
    // in files named after `name`.
    std::unique_ptr<ChildProcess> StartCommandAs(const std::string& name, const std::filesystem::path& settings,
                                                 const std::vector<std::string>& options,
                                                 const std::filesystem::path& log = {}) {
        std::vector<std::string> args{program_.string(), "teamplay", "--settings", settings.string()};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back((log.empty() ? LogPath() : log).string());
        auto child = std::make_unique<ChildProcess>(program_, args, std::vector<std::string>{}, -1,
                                                    folder_.Path() / (name + ".out"), folder_.Path() / (name + ".err"));
        EXPECT_TRUE(child->IsRunning());
        return child;
    }
    std::string Out(const std::string& name) const { return ReadFile(folder_.Path() / (name + ".out")); }
    std::string Err(const std::string& name) const { return ReadFile(folder_.Path() / (name + ".err")); }

    // The results page of the log's finished network games from the `first`-th on, counted from
    // scratch by the export command.
    std::string PageCountedFromScratch(const std::filesystem::path& settings, size_t first,
                                       const std::filesystem::path& log = {}) {
        const auto page = folder_.Path() / "scratch.html";
        const auto counted = log.empty() ? LogPath() : log;
        std::ostringstream out;
        std::ostringstream err;
        OverrideProgramFolder(program_.parent_path());
        const int status = RunExportCommand({"--settings", settings.string(), "--html", page.string(), "--first",
                                             std::to_string(first), counted.string()},
                                            out, err);
        OverrideProgramFolder({});
        EXPECT_EQ(status, 0) << err.str() << ReadFile(counted);
        return ReadFile(page);
    }

    std::filesystem::path LogPath() const { return folder_.Path() / "playlog.txt"; }
    std::filesystem::path Target() const { return folder_.Path() / "site" / "tilanne.html"; }
    std::filesystem::path Uploaded() const { return server_.Home() / "liiga" / "tilanne.html"; }
    std::string Out() const { return ReadFile(folder_.Path() / "out.txt"); }
    std::string Err() const { return ReadFile(folder_.Path() / "err.txt"); }
    static std::string GamesPlayed(size_t games) { return "Pelej&#xE4;&nbsp;pelattu:&nbsp;" + std::to_string(games); }

    // The program writes its application log beside itself, where every test's program would write:
    // a test that reads the log runs a private copy.
    void RunPrivateCopyOfTheProgram() {
        const auto copy = folder_.Path() / "bin" / "norvalo-cli";
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(program_, copy);
        program_ = copy;
    }

    test::TempFolder folder_;
    std::filesystem::path temp_ = folder_.Path() / "tmp";
    FtpServer server_;
    std::filesystem::path program_ = NORVALO_CLI_PROGRAM;
};

TEST_F(TeamPlayCommandTest, AnEveningIsCountedGameByGameWrittenUploadedAndMarkedOnce) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    std::string before = start.Text() + NetworkGame("Iso lampi", "[ICE]Pekka", 500, "[OWL]Matti", 300, "17:00");
    // Tonight's first game is under way when the organiser starts the team play.
    const std::string firstGame = NetworkGame("Kotij\xE4rvi", "[OWL]Matti", 800, "[ICE]Pekka", 700, "18:05");
    const size_t resultsAt = firstGame.find("Competition finished");
    before += firstGame.substr(0, resultsAt);
    folder_.Write("playlog.txt", before);

    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    // The empty standings go out at once.
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Uploaded()); })) << Err();
    EXPECT_THAT(ReadFile(Target()), HasSubstr(GamesPlayed(0)));
    ASSERT_EQ(Count(ReadFile(LogPath()), "New teamplay started [" + std::string(kTitle) + "]"), 1u)
        << "the game under way joins the team play";

    struct Game {
        const char* winner;
        int winnerGrams;
        const char* loser;
        int loserGrams;
    };
    // Pekka plays the fourth game without his clan tag: ICE keeps the games he played for it, live
    // as in the count from scratch.
    const std::vector<Game> rest{{"[ICE]Pekka", 900, "[OWL]Matti", 400},
                                 {"[OWL]Matti", 650, "[ICE]Pekka", 600},
                                 {"Pekka", 1200, "[OWL]Matti", 1100},
                                 {"[OWL]Matti", 300, "[ICE]Pekka", 100}};
    const std::vector<std::string> clocks{"18:30", "18:40", "18:50", "19:00"};
    std::vector<std::string> pending{firstGame.substr(resultsAt)};
    for (size_t i = 0; i < rest.size(); ++i)
        pending.push_back(Interlude(static_cast<int>(i)) + NetworkGame("Iso lampi", rest[i].winner, rest[i].winnerGrams,
                                                                       rest[i].loser, rest[i].loserGrams, clocks[i]));
    // The last two games arrive in one write: both must count.
    pending[pending.size() - 2] += pending.back();
    pending.pop_back();

    std::vector<double> latenciesMs;
    size_t counted = 0;
    for (size_t round = 0; round < pending.size(); ++round) {
        const auto pieces = Bursts(pending[round], static_cast<int>(round));
        for (size_t p = 0; p < pieces.size(); ++p) {
            AppendInOneWrite(LogPath(), pieces[p]);
            if (p + 1 < pieces.size()) std::this_thread::sleep_for(std::chrono::milliseconds(40 + 30 * (p % 2)));
        }
        const auto written = std::chrono::steady_clock::now();
        counted += round + 1 == pending.size() ? 2 : 1;
        ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(counted)) != std::string::npos; }))
            << "game " << counted << " not written\n"
            << Err();
        latenciesMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - written).count());

        const std::string expected = PageCountedFromScratch(settings, 1);
        EXPECT_EQ(ReadFile(Target()), expected) << "after game " << counted;
        EXPECT_TRUE(WaitFor([&] { return ReadFile(Uploaded()) == expected; })) << "server after game " << counted;
    }
    EXPECT_EQ(counted, 5u);

    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(Count(log, "New teamplay started ["), 1u);
    EXPECT_EQ(Count(log, "Teamplay ended [" + std::string(kTitle) + "] [01.03.2011 19:20:00]"), 1u)
        << "the end marker carries the last counted game's end";
    EXPECT_THAT(Out(), HasSubstr("Team play started: Liigailta"));
    EXPECT_THAT(Out(), HasSubstr("Game 5 counted"));
    EXPECT_THAT(Out(), HasSubstr("Team play stopped"));
    // Files written after each game are not written again at the stop.
    EXPECT_EQ(ReadFile(Target()), PageCountedFromScratch(settings, 1));
    EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "temporary results files left behind";

    std::sort(latenciesMs.begin(), latenciesMs.end());
    std::cout << "[ figures  ] last line to results file: median " << latenciesMs[latenciesMs.size() / 2] << " ms, max "
              << latenciesMs.back() << " ms over " << latenciesMs.size() << " writes\n";
}

// The style sheet disappears during the evening: the page cannot be written, so the good page
// stays on disk and on the server, the failure is reported, and the next game after the sheet is
// back writes and uploads again.
TEST_F(TeamPlayCommandTest, AResultsFileThatFailsToWriteReplacesNothing) {
    const auto styleSheet = folder_.Path() / "liiga.css";
    std::filesystem::copy_file(test::SourceTreePath("data/data/teamlaystyles.css"), styleSheet);
    RunPrivateCopyOfTheProgram();
    const auto settings = WriteSettings(true, styleSheet);
    PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt", start.Text());
    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();

    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:05"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(1)) != std::string::npos; })) << Err();
    const std::string good = ReadFile(Target());
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Uploaded()) == good; }));

    std::filesystem::rename(styleSheet, folder_.Path() / "moved.css");
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[OWL]Matti", 800, "[ICE]Pekka", 700, "18:30"));
    ASSERT_TRUE(WaitFor([&] { return Err().find("Tiimipelin tulostiedoston kirjoitus ep") != std::string::npos; }))
        << Err();
    EXPECT_THAT(Err(), HasSubstr(Target().string()));
    EXPECT_THAT(Err(), HasSubstr("Could not read html header file"));
    std::this_thread::sleep_for(300ms);  // an upload, if one had been started, would be done by now
    EXPECT_EQ(ReadFile(Target()), good);
    EXPECT_EQ(ReadFile(Uploaded()), good);
    const auto applicationLog = program_.parent_path() / "norvalo-cli.log";
    EXPECT_THAT(ReadFile(applicationLog), HasSubstr("Could not write teamplay results file " + Target().string()));

    std::filesystem::rename(folder_.Path() / "moved.css", styleSheet);
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[ICE]Pekka", 600, "[OWL]Matti", 500, "19:00"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(3)) != std::string::npos; })) << Err();
    const std::string expected = PageCountedFromScratch(settings, 0);
    EXPECT_EQ(ReadFile(Target()), expected);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(Uploaded()) == expected; }));
    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_TRUE(std::filesystem::is_empty(temp_)) << "a temporary results file was left behind";
}

// The results folder stops taking files in the middle of the evening (here it is replaced by a
// plain file, which stops the super-user too, where a read-only folder would not): each game's
// failed save is on the error output as a failed upload is, the uploads go on, the application log
// says why, and the stop says that the file on disk is behind, as it says how the last upload went.
TEST_F(TeamPlayCommandTest, AResultsFolderThatStopsTakingFilesIsReportedToTheEnd) {
    RunPrivateCopyOfTheProgram();
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt", start.Text());
    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:05"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(1)) != std::string::npos; })) << Err();

    const auto site = Target().parent_path();
    std::filesystem::rename(site, folder_.Path() / "moved");
    folder_.Write("site", "not a folder");
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[OWL]Matti", 800, "[ICE]Pekka", 700, "18:30"));
    const std::string failure =
        "norvalo-cli teamplay: Tiimipelin tulostiedoston kirjoitus ep\xC3\xA4onnistui: " + Target().string() +
        " (Not a directory)\n";
    ASSERT_TRUE(WaitFor([&] { return Err().find(failure) != std::string::npos; })) << Err();
    EXPECT_TRUE(WaitFor([&] { return ReadFile(Uploaded()).find(GamesPlayed(2)) != std::string::npos; })) << Err();
    EXPECT_THAT(ReadFile(program_.parent_path() / "norvalo-cli.log"),
                HasSubstr("Could not copy teamplay file: Not a directory"));

    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_THAT(Err(), HasSubstr("norvalo-cli teamplay: the results file on disk is not up to date: " +
                                 failure.substr(std::string("norvalo-cli teamplay: ").size())));
    EXPECT_THAT(ReadFile(folder_.Path() / "moved" / "tilanne.html"), HasSubstr(GamesPlayed(1)));
}

// The log replaced by another file during the team play (a new installation of the game, say):
// the team play ends, the organiser is told so and that the results file and the server's page
// were left as they were, and they are.
TEST_F(TeamPlayCommandTest, AReplacedLogEndsTheTeamPlayAndSaysTheResultsWereKept) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt", start.Text());
    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:05"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(1)) != std::string::npos; })) << Err();
    const std::string page = ReadFile(Target());
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Uploaded()) == page; }));

    PlaylogBuilder other;
    other.SessionStart("02.03.2011 18:00");
    std::filesystem::rename(folder_.Write("playlog.new", other.Text()), LogPath());
    ASSERT_EQ(child->WaitForExit(20s), 1) << Err();
    EXPECT_THAT(Err(),
                HasSubstr("norvalo-cli teamplay: Tiimipeli p\xC3\xA4\xC3\xA4ttyi, koska Selmikko 2 logi luettiin "
                          "uudelleen alusta!!!\n"));
    EXPECT_THAT(Err(), HasSubstr("Tulostiedosto j\xC3\xA4i levylle sellaisenaan: " + Target().string() + "\n"));
    EXPECT_THAT(Err(),
                HasSubstr("norvalo-cli teamplay: the log was replaced or cut short; the team play ended, and its "
                          "results file and the server's page were left as they were\n"));
    EXPECT_EQ(ReadFile(Target()), page);
    EXPECT_EQ(ReadFile(Uploaded()), page);
}

// Stopped in the middle of a game by either signal: the final file is written and uploaded as at a
// stop (the settings write only then), and the end marker names the last counted game's end.
class TeamPlayCommandStopTest : public TeamPlayCommandTest, public testing::WithParamInterface<int> {};

TEST_P(TeamPlayCommandStopTest, TheStopWritesUploadsAndMarksTheEnd) {
    const auto settings = WriteSettings(false);
    PlaylogBuilder start;
    start.SessionStart();
    start.Network(20, "Iso lampi", "01.03.2011 18:05");  // under way at the start
    folder_.Write("playlog.txt", start.Text());
    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Target()); })) << Err();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Uploaded()); })) << Err();

    std::string game = NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:05");
    AppendInOneWrite(LogPath(), game.substr(game.find("Competition finished")));
    // Only a stop writes with these settings: wait for the count on the terminal.
    ASSERT_TRUE(WaitFor([&] { return Out().find("Game 1 counted") != std::string::npos; })) << Err();
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[OWL]Matti", 1, "[ICE]Pekka", 1, "18:40").substr(0, 90));
    EXPECT_THAT(ReadFile(Target()), HasSubstr(GamesPlayed(0)));

    ASSERT_TRUE(child->Signal(GetParam()));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_THAT(ReadFile(Target()), HasSubstr(GamesPlayed(1)));
    EXPECT_EQ(ReadFile(Uploaded()), ReadFile(Target()));
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(Count(log, "\r\nNew teamplay started [Liigailta] [01.03.2011 18:05:00]\r\n"), 1u);
    EXPECT_EQ(Count(log, "\r\nTeamplay ended [Liigailta] [01.03.2011 18:25:00]\r\n"), 1u);
    EXPECT_THAT(Out(), HasSubstr("Results file uploaded"));
    EXPECT_TRUE(std::filesystem::is_empty(temp_));
}

INSTANTIATE_TEST_SUITE_P(Signals, TeamPlayCommandStopTest, testing::Values(SIGINT, SIGTERM));

// Started between competitions: no marker at the start. The next network game to start joins the
// team play and writes the marker then, with its own start time; a stop before any such game
// writes no end marker either.
class TeamPlayCommandBetweenGamesTest : public TeamPlayCommandTest, public testing::WithParamInterface<bool> {};

TEST_P(TeamPlayCommandBetweenGamesTest, TheNextNetworkGameWritesTheStartMarker) {
    const bool anotherGame = GetParam();
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    folder_.Write("playlog.txt",
                  start.Text() + NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:05"));
    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    EXPECT_EQ(Count(ReadFile(LogPath()), "teamplay started"), 0u);
    if (anotherGame) {
        AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[OWL]Matti", 800, "[ICE]Pekka", 700, "18:30"));
        ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(1)) != std::string::npos; })) << Err();
    }
    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    const std::string log = ReadFile(LogPath());
    EXPECT_EQ(Count(log, "\r\nNew teamplay started [Liigailta] [01.03.2011 18:30:00]\r\n"), anotherGame ? 1u : 0u)
        << log;
    EXPECT_EQ(Count(log, "\r\nTeamplay ended [Liigailta] [01.03.2011 18:50:00]\r\n"), anotherGame ? 1u : 0u) << log;
    EXPECT_EQ(Count(log, "teamplay started"), anotherGame ? 1u : 0u);
    EXPECT_EQ(Count(log, "Teamplay ended"), anotherGame ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(StopBeforeOrAfterAGame, TeamPlayCommandBetweenGamesTest, testing::Bool());

// From the log's N-th competition, K games: counted at once, then the evening goes on.
TEST_F(TeamPlayCommandTest, FromEntryCountsTheChosenGamesAndFollowsOn) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    std::string text = start.Text();
    text += NetworkGame("Iso lampi", "[ICE]Pekka", 100, "[OWL]Matti", 50, "17:00");  // competition 1
    for (int i = 0; i < 4; ++i)                                                      // competitions 2 to 5
        text += NetworkGame("Iso lampi", i % 2 ? "[ICE]Pekka" : "[OWL]Matti", 900 + i,
                            i % 2 ? "[OWL]Matti" : "[ICE]Pekka", 400 + i, "18:0" + std::to_string(i));
    folder_.Write("playlog.txt", text);

    auto child = std::make_unique<ChildProcess>(
        program_,
        std::vector<std::string>{program_.string(), "teamplay", "--settings", settings.string(), "--from-entry", "2",
                                 "--count", "2", LogPath().string()},
        std::vector<std::string>{}, -1, folder_.Path() / "out.txt", folder_.Path() / "err.txt");
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(2)) != std::string::npos; })) << Err();
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[ICE]Pekka", 300, "[OWL]Matti", 200, "19:00"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(3)) != std::string::npos; })) << Err();
    ASSERT_TRUE(child->Signal(SIGINT));
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_EQ(Count(ReadFile(LogPath()), "teamplay started"), 0u) << "a start from an entry writes no marker";
}

// --- one team play per log, and the one a crash left unfinished ------------------------------------

// A second team play on the same log (here through a link to it) is refused, naming the process
// that runs the first, and writes nothing: no marker, no results file. Killed, the first leaves no
// lock: the next start goes ahead.
TEST_F(TeamPlayCommandTest, ASecondTeamPlayOnTheSameLogIsRefusedNamingTheProcessThatRunsTheFirst) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    start.Network(20, "Iso lampi", "01.03.2011 18:05");  // under way: the start marks it
    folder_.Write("playlog.txt", start.Text());
    const auto link = folder_.Path() / "linked-playlog.txt";
    std::filesystem::create_symlink(LogPath(), link);

    auto first = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(Uploaded()); })) << Err();
    const std::string log = ReadFile(LogPath());
    ASSERT_EQ(Count(log, "New teamplay started"), 1u);
    const auto writtenAt = std::filesystem::last_write_time(Target());

    auto second = StartCommandAs("second", settings, {}, link);
    EXPECT_EQ(second->WaitForExit(20s), 1) << Err("second");
    EXPECT_THAT(Err("second"), HasSubstr("toinen tiimipeli seuraa jo samaa Selmikko 2 logia!!!"));
    EXPECT_THAT(Err("second"), HasSubstr("norvalo-cli (prosessi " + std::to_string(first->Pid()) + ")"));
    EXPECT_THAT(Out("second"), Not(HasSubstr("Team play started")));
    EXPECT_EQ(ReadFile(LogPath()), log) << "the refused start marks nothing";
    EXPECT_EQ(std::filesystem::last_write_time(Target()), writtenAt) << "the refused start writes no results";

    ASSERT_TRUE(first->Signal(SIGKILL));
    ASSERT_EQ(first->WaitForExit(20s), 128 + SIGKILL);
    auto third = StartCommandAs("third", settings, {"--new"});
    ASSERT_TRUE(WaitFor([&] { return Out("third").find("Team play started") != std::string::npos; })) << Err("third");
    ASSERT_TRUE(third->Signal(SIGINT));
    ASSERT_EQ(third->WaitForExit(20s), 0) << Err("third");
    EXPECT_EQ(Count(ReadFile(LogPath()), "New teamplay started"), 2u);
    EXPECT_EQ(Count(ReadFile(LogPath()), "Teamplay ended"), 1u);
}

// The organiser's machine killed the team play after two games. Started again without a word on
// it, the command says what the log shows and what to pass, and changes nothing: not the results
// file, not the server's page, not the log. With --continue the two games are counted at once from
// the unfinished start marker (not the game before it), the evening goes on, and the stop closes
// the old marker.
TEST_F(TeamPlayCommandTest, AfterAKillTheRestartSaysTheTeamPlayIsUnfinishedAndContinuesItFromItsMarker) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    const std::string firstGame = NetworkGame("Kotij\xE4rvi", "[OWL]Matti", 800, "[ICE]Pekka", 700, "18:05");
    const size_t resultsAt = firstGame.find("Competition finished");
    folder_.Write("playlog.txt", start.Text() +
                                     NetworkGame("Iso lampi", "[ICE]Pekka", 500, "[OWL]Matti", 300, "17:00") +
                                     firstGame.substr(0, resultsAt));
    auto crashed = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    AppendInOneWrite(LogPath(), firstGame.substr(resultsAt));
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:30"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(2)) != std::string::npos; })) << Err();
    const std::string page = ReadFile(Target());
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Uploaded()) == page; }));
    ASSERT_TRUE(crashed->Signal(SIGKILL));
    ASSERT_EQ(crashed->WaitForExit(20s), 128 + SIGKILL);
    const std::string log = ReadFile(LogPath());
    ASSERT_EQ(Count(log, "New teamplay started"), 1u);
    ASSERT_EQ(Count(log, "Teamplay ended"), 0u);

    auto asked = StartCommandAs("asked", settings, {});
    EXPECT_EQ(asked->WaitForExit(20s), 1) << Err("asked");
    EXPECT_THAT(Err("asked"), HasSubstr("Logissa on kesken j\xC3\xA4\xC3\xA4nyt tiimipeli: Liigailta (aloitettu "
                                        "01.03.2011 18:05:00)!!!"));
    EXPECT_THAT(Err("asked"), HasSubstr("aloitusmerkinn\xC3\xA4n j\xC3\xA4lkeen p\xC3\xA4\xC3\xA4ttyneit\xC3\xA4 "
                                        "pelej\xC3\xA4: 2."));
    EXPECT_THAT(Err("asked"), HasSubstr("pass --continue"));
    EXPECT_THAT(Out("asked"), Not(HasSubstr("Team play started")));
    EXPECT_EQ(ReadFile(Target()), page);
    EXPECT_EQ(ReadFile(Uploaded()), page);
    EXPECT_EQ(ReadFile(LogPath()), log);

    auto continued = StartCommandAs("continued", settings, {"--continue"});
    ASSERT_TRUE(WaitFor([&] { return Out("continued").find("Game 2 counted") != std::string::npos; }))
        << Err("continued");
    const std::string counted = PageCountedFromScratch(settings, 1);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()) == counted; })) << Err("continued");
    EXPECT_THAT(counted, HasSubstr(GamesPlayed(2)));
    AppendInOneWrite(LogPath(), NetworkGame("Iso lampi", "[OWL]Matti", 650, "[ICE]Pekka", 600, "19:00"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(3)) != std::string::npos; }))
        << Err("continued");
    EXPECT_EQ(ReadFile(Target()), PageCountedFromScratch(settings, 1));
    ASSERT_TRUE(continued->Signal(SIGINT));
    ASSERT_EQ(continued->WaitForExit(20s), 0) << Err("continued");
    EXPECT_THAT(Out("continued"), Not(HasSubstr("Game 1 counted"))) << "no empty or partial page before the games";
    const std::string after = ReadFile(LogPath());
    EXPECT_EQ(Count(after, "New teamplay started"), 1u);
    EXPECT_EQ(Count(after, "\r\nTeamplay ended [Liigailta] [01.03.2011 19:20:00]\r\n"), 1u) << after;
    EXPECT_EQ(ReadFile(Uploaded()), ReadFile(Target()));
    std::vector<std::string> site;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path() / "site"))
        site.push_back(entry.path().filename().string());
    EXPECT_EQ(site, std::vector<std::string>{"tilanne.html"}) << "a continued team play keeps its own file";
}

// Started anew over the unfinished team play: its results file (same title, same evening) is kept
// under its dated name before the empty page replaces it.
TEST_F(TeamPlayCommandTest, ANewTeamPlayOverAnUnfinishedOneKeepsItsResultsFile) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    start.Network(20, "Iso lampi", "01.03.2011 18:05");
    folder_.Write("playlog.txt", start.Text());
    auto crashed = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    const std::string game = NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:05");
    AppendInOneWrite(LogPath(), game.substr(game.find("Competition finished")));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(1)) != std::string::npos; })) << Err();
    const std::string page = ReadFile(Target());
    ASSERT_TRUE(crashed->Signal(SIGKILL));
    ASSERT_EQ(crashed->WaitForExit(20s), 128 + SIGKILL);

    auto fresh = StartCommandAs("fresh", settings, {"--new"});
    ASSERT_TRUE(WaitFor([&] { return ReadFile(Target()).find(GamesPlayed(0)) != std::string::npos; })) << Err("fresh");
    EXPECT_EQ(ReadFile(folder_.Path() / "site" / "tilanne-2011-03-01.html"), page);
    EXPECT_THAT(Err("fresh"), HasSubstr("--new: a new team play starts"));
    ASSERT_TRUE(fresh->Signal(SIGINT));
    ASSERT_EQ(fresh->WaitForExit(20s), 0) << Err("fresh");
}

// On a terminal the command asks what to do with the unfinished team play; an answer that is
// neither "c" nor "n", or none at all, starts nothing and changes nothing.
TEST_F(TeamPlayCommandTest, OnATerminalTheUnfinishedTeamPlayIsAskedAboutAndAnythingElseStartsNothing) {
    const auto settings = WriteSettings(true);
    PlaylogBuilder log;
    log.SessionStart();
    log.Network(20, "Iso lampi", "01.03.2011 18:05");
    log.StartMarker(kTitle);
    folder_.Write("playlog.txt", log.Text());
    for (const char* answer : {"x\n", ""}) {
        SCOPED_TRACE(answer);
        std::istringstream in(answer);
        std::ostringstream out;
        std::ostringstream err;
        OverrideProgramFolder(program_.parent_path());
        EXPECT_EQ(RunTeamPlayCommand({"--settings", settings.string(), LogPath().string()}, in, out, err), 1);
        OverrideProgramFolder({});
        EXPECT_THAT(err.str(), HasSubstr("Logissa on kesken j\xC3\xA4\xC3\xA4nyt tiimipeli: Liigailta"));
        EXPECT_THAT(err.str(), HasSubstr("[c]ontinue it, start a [n]ew one, or anything else to stop: "));
        EXPECT_THAT(out.str(), Not(HasSubstr("Team play started")));
        EXPECT_EQ(ReadFile(LogPath()), log.Text());
        EXPECT_FALSE(std::filesystem::exists(Target()));
    }
}

// --- the game's half-written lines -----------------------------------------------------------------

// How the game cuts an evening into bursts. Every network game's start line comes in a burst that
// ends inside the line after it, so that the start marker meets a half line; other bursts end
// anywhere (inside a line, between CR and LF, at a line end), or with `neverAtALineEnd` only inside
// lines, so that the start marker waits all evening. The last burst always ends inside the
// evening's last line, which the game finishes only after the stop.
struct BurstPattern {
    unsigned seed;
    bool neverAtALineEnd;
};

void PrintTo(const BurstPattern& pattern, std::ostream* os) {
    *os << "seed " << pattern.seed << (pattern.neverAtALineEnd ? ", never at a line end" : "");
}

struct Burst {
    std::string bytes;
    bool endsAfterAGamesStart = false;
};

struct CutEvening {
    std::vector<Burst> bursts;
    std::string afterTheStop;  // the rest of the last line
};

CutEvening CutIntoBursts(const std::string& text, const BurstPattern& pattern) {
    std::mt19937 random(pattern.seed);
    const auto pick = [&random](size_t low, size_t high) { return low + random() % (high - low + 1); };
    std::vector<size_t> ends;  // the offset after each line's CR LF
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ends.push_back(at + 2);
    const auto startOf = [&ends](size_t line) { return line == 0 ? size_t{0} : ends[line - 1]; };

    std::set<size_t> gameCuts;
    std::vector<std::pair<size_t, size_t>> quiet;  // from a game's start line to its cut: no other cut
    for (size_t line = 0; line + 1 < ends.size(); ++line) {
        const std::string lineText = text.substr(startOf(line), ends[line] - startOf(line));
        if (lineText.find("LAN SERVER competition started") == std::string::npos) continue;
        const size_t cut = pick(ends[line] + 1, ends[line + 1] - 3);
        gameCuts.insert(cut);
        quiet.emplace_back(startOf(line), cut);
    }
    std::set<size_t> cuts = gameCuts;
    const size_t lastLine = ends.size() - 1;
    for (size_t line = 0; line < lastLine; ++line) {
        if (random() % 100 >= 25) continue;
        const unsigned kind = pattern.neverAtALineEnd ? 0 : random() % 3;
        const size_t cut = kind == 0 ? pick(startOf(line) + 1, ends[line] - 3) : kind == 1 ? ends[line] - 1 : ends[line];
        const bool inQuiet = std::any_of(quiet.begin(), quiet.end(), [cut](auto range) {
            return cut > range.first && cut < range.second;
        });
        if (!inQuiet) cuts.insert(cut);
    }
    const size_t stopCut = pick(startOf(lastLine) + 1, ends[lastLine] - 3);
    cuts.insert(stopCut);

    CutEvening evening;
    size_t from = 0;
    for (size_t cut : cuts) {
        evening.bursts.push_back({text.substr(from, cut - from), gameCuts.contains(cut)});
        from = cut;
    }
    evening.afterTheStop = text.substr(from);
    return evening;
}

class TeamPlayCommandHalfLineTest : public TeamPlayCommandTest, public testing::WithParamInterface<BurstPattern> {};

// A real norvalo-cli teamplay follows a log that the game writes in bursts cut inside lines, and
// is stopped while the game is in the middle of a line. Every line the game wrote stays whole, the
// start and the end marker are there once each on lines of their own, the team play was never
// dropped, and the results page is the export of the game's own log (without markers) for the same
// games.
TEST_P(TeamPlayCommandHalfLineTest, MarkersNeverSplitALineTheGameIsWriting) {
    const BurstPattern pattern = GetParam();
    const auto settings = WriteSettings(true);
    PlaylogBuilder start;
    start.SessionStart();
    const std::string before = start.Text() + NetworkGame("Iso lampi", "[ICE]Pekka", 500, "[OWL]Matti", 300, "17:00");
    folder_.Write("playlog.txt", before);
    const auto gamesOwnLog = folder_.Write("game.txt", before);

    std::string evening;
    evening += NetworkGame("Kotij\xE4rvi", "[OWL]Matti", 800, "[ICE]Pekka", 700, "18:05");
    evening += Interlude(0);
    evening += NetworkGame("Iso lampi", "[ICE]Pekka", 900, "[OWL]Matti", 400, "18:40");
    evening += Interlude(1);
    evening += NetworkGame("Iso lampi", "[OWL]Matti", 650, "[ICE]Pekka", 600, "19:15");
    PlaylogBuilder last;
    last.Joined("[OWL]Ville", "10.0.0.7");
    evening += last.Text();
    const CutEvening cut = CutIntoBursts(evening, pattern);

    auto child = StartCommand(settings);
    ASSERT_TRUE(WaitFor([&] { return Out().find("Team play started") != std::string::npos; })) << Err();
    std::mt19937 pauses(pattern.seed + 1000);
    for (const Burst& burst : cut.bursts) {
        AppendInOneWrite(LogPath(), burst.bytes);
        folder_.Append("game.txt", burst.bytes);
        // Long enough for the program to look at the log in between; longer where the start marker
        // is to meet the half line.
        std::this_thread::sleep_for(std::chrono::milliseconds(burst.endsAfterAGamesStart ? 250 : 100 + pauses() % 80));
    }
    ASSERT_TRUE(WaitFor([&] { return Out().find("Game 3 counted") != std::string::npos; })) << Err() << Out();
    if (pattern.neverAtALineEnd) {
        EXPECT_EQ(Count(ReadFile(LogPath()), "New teamplay started"), 0u) << "the start marker waits all evening";
    }

    ASSERT_TRUE(child->Signal(SIGINT));
    std::this_thread::sleep_for(400ms);  // the game finishes its line while the program waits for it
    AppendInOneWrite(LogPath(), cut.afterTheStop);
    folder_.Append("game.txt", cut.afterTheStop);
    ASSERT_EQ(child->WaitForExit(20s), 0) << Err();
    EXPECT_THAT(Err(), Not(HasSubstr("replaced")));

    const std::string log = ReadFile(LogPath());
    const std::string gameWrote = ReadFile(gamesOwnLog);
    EXPECT_EQ(test::GameLines(log), test::GameLines(gameWrote)) << log;
    const auto markers = test::MarkerLines(log);
    ASSERT_EQ(markers.size(), 2u) << log;
    EXPECT_TRUE(markers[0].starts_with("New teamplay started [Liigailta] [01.03.2011 18:05:00]")) << markers[0];
    EXPECT_EQ(markers[1], "Teamplay ended [Liigailta] [01.03.2011 19:35:00]");
    EXPECT_EQ(Count(log, "teamplay started"), 1u);
    EXPECT_EQ(Count(log, "Teamplay ended"), 1u);

    const std::string page = ReadFile(Target());
    EXPECT_THAT(page, HasSubstr(GamesPlayed(3)));
    EXPECT_EQ(page, PageCountedFromScratch(settings, 1, gamesOwnLog));
    EXPECT_EQ(page, PageCountedFromScratch(settings, 1)) << "the log with its markers reads as the same games";
}

INSTANTIATE_TEST_SUITE_P(BurstPatterns, TeamPlayCommandHalfLineTest,
                         testing::Values(BurstPattern{1, false}, BurstPattern{2, false}, BurstPattern{3, false},
                                         BurstPattern{4, false}, BurstPattern{5, true}, BurstPattern{6, true}),
                         [](const auto& info) {
                             return "Seed" + std::to_string(info.param.seed) +
                                    (info.param.neverAtALineEnd ? "NeverAtALineEnd" : "");
                         });

struct UsageCase {
    std::vector<std::string> args;
    const char* message;
};

TEST(TeamPlayCommandUsage, BadArgumentsAreRefused) {
    const std::vector<UsageCase> cases{
        {{}, "usage:"},
        {{"--settings", "s.settings"}, "usage:"},
        {{"--settings", "s.settings", "--count", "2", "playlog.txt"}, "--count goes with --from-entry"},
        {{"--settings", "s.settings", "--from-entry", "0", "playlog.txt"}, "--from-entry needs a whole number from 1"},
        {{"--settings", "s.settings", "--from-entry", "x", "playlog.txt"}, "needs a whole number"},
        {{"--settings", "s.settings", "--bogus", "playlog.txt"}, "norvalo-cli teamplay: unknown option '--bogus'"},
        {{"--settings", "s.settings", "a.txt", "b.txt"}, "unexpected argument 'b.txt'"},
        {{"--settings", "s.settings", "--continue", "--new", "a.txt"}, "--continue and --new exclude each other"},
        {{"--settings", "s.settings", "--from-entry", "2", "--new", "a.txt"}, "--new does not go with --from-entry"},
        {{"--settings", "s.settings", "--continue", "--from-entry", "2", "a.txt"},
         "--continue does not go with --from-entry"},
    };
    for (const auto& c : cases) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunTeamPlayCommand(c.args, in, out, err), 2) << c.message;
        EXPECT_THAT(err.str(), HasSubstr(c.message));
    }
}

TEST_F(TeamPlayCommandTest, ARefusedStartEndsWithStatusOne) {
    // No teams: the start's check refuses, and says why.
    std::string text = ReadFile(test::SourceTreePath("data/Norvalo.settings"));
    const std::string css = "./data/teamlaystyles.css";
    text.replace(text.find(css), css.size(), test::SourceTreePath("data/data/teamlaystyles.css").string());
    const auto settings = folder_.Write("empty.settings", text);
    PlaylogBuilder log;
    log.SessionStart();
    folder_.Write("playlog.txt", log.Text());
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunTeamPlayCommand({"--settings", settings.string(), LogPath().string()}, in, out, err), 1);
    EXPECT_THAT(err.str(), HasSubstr("Yht\xC3\xA4\xC3\xA4n tiimi\xC3\xA4 ei ole m\xC3\xA4\xC3\xA4ritetty!!!"));
    EXPECT_THAT(out.str(), Not(HasSubstr("Team play started")));

    std::ostringstream out2;
    std::ostringstream err2;
    EXPECT_EQ(RunTeamPlayCommand({"--settings", settings.string(), (folder_.Path() / "missing.txt").string()}, in, out2,
                                 err2),
              1);
    EXPECT_THAT(err2.str(), HasSubstr((folder_.Path() / "missing.txt").string() + ": cannot be read: No such file or directory"));
}

}  // namespace
}  // namespace norvalo
