// The team play run's uploads to a real FTP server on 127.0.0.1: when the standings go up, a
// results file that failed to write neither replaces the saved one nor goes up, files written
// while a slow transfer runs wait their turn, and a stop drops the waiting ones.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <thread>

#include "publish/FtpLibrary.h"
#include "support/FtpServer.h"
#include "teamplay/TeamPlayRunSupport.h"

namespace norvalo {
namespace {

using test::Counted;
using test::FtpServer;
using test::GamesOnPage;
using test::ReadFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class TeamPlayRunUploadTest : public test::TeamPlayRunFixture {
protected:
    static void SetUpTestSuite() { InitializeFtpLibrary(); }
    static void TearDownTestSuite() { ReleaseFtpLibrary(); }

    void UploadTo(const FtpServer& server, bool frequent, const std::wstring& file = L"tulokset.html") {
        settings.GetServer().CopyFrom(server.Settings(L"liiga", file));
        settings.SetUpload(true);
        settings.SetUploadFrequent(frequent);
    }
    // Lets the uploader finish what it has, then delivers its events.
    void Settle() {
        ASSERT_TRUE(run.Uploader().WaitUntilIdle(std::chrono::seconds(60)));
        parse.channel.Pump();
    }
    static std::filesystem::path OnServer(const FtpServer& server, const std::string& file = "tulokset.html") {
        return server.Home() / "liiga" / file;
    }
    static int GamesOnServer(const FtpServer& server) {
        const auto file = OnServer(server);
        return std::filesystem::exists(file) ? GamesOnPage(ReadFile(file)) : -1;
    }
    // The sizes of the files the server has taken whole, in the order it finished them (its own log).
    static std::vector<size_t> StoredSizes(const FtpServer& server) {
        static const std::regex stored("STOR [^\\n]* completed=1 bytes=([0-9]+)");
        const std::string log = server.Log();
        std::vector<size_t> sizes;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), stored); it != std::sregex_iterator(); ++it)
            sizes.push_back(std::stoul((*it)[1]));
        return sizes;
    }
    static size_t StoredFiles(const FtpServer& server) { return StoredSizes(server).size(); }
    // A style sheet with a long comment makes pages large enough for a slow server to dwell on.
    void LargePages() {
        std::string css = ReadFile(styleSheet) + "/* ";
        while (css.size() < 140 * 1024) css += "Talviliigan tulokset. ";
        files.Write(styleSheet.filename().string(), css + "*/\n");
    }
    void WaitUntilUploading() {
        const auto end = test::Clock::now() + std::chrono::seconds(10);
        while (!run.Uploader().IsRunning() && test::Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(run.Uploader().IsRunning());
    }
    // A team play uploading after each game to a slow server: its empty page is going up when two
    // games finish, so their pages wait their turn.
    void FinishTwoGamesDuringASlowUpload(const FtpServer& server) {
        LargePages();
        UploadTo(server, true);
        game.SessionStart();
        FullParse();
        view = {};
        ASSERT_TRUE(run.StartTeamPlay());
        WaitUntilUploading();
        Play(0);
        ContinueParse();
        Play(1);
        ContinueParse();
    }
};

TEST_F(TeamPlayRunUploadTest, UploadFrequentDecidesBetweenAfterEachGameAndAtTheStop) {
    const struct {
        const char* name;
        bool frequent;
        std::vector<int> gamesOnServer;  // after the start, game 1, game 2, the stop; -1: no file
        std::vector<std::string> uploads;
    } cases[] = {
        {"after each game", true, {0, 1, 2, -1},
         {"started", "finished ok", "started", "finished ok", "started", "finished ok"}},
        // The end of the stop's transfer is not the window's news any more.
        {"at the start and the stop", false, {0, 0, 0, 2}, {"started", "finished ok", "started"}},
    };
    FtpServer server;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        game = {};
        game.SessionStart();
        FullParse();
        view = {};
        UploadTo(server, c.frequent);
        std::vector<int> seen;
        ASSERT_TRUE(run.StartTeamPlay());
        Settle();
        seen.push_back(GamesOnServer(server));
        for (size_t i = 0; i < 2; ++i) {
            Play(i);
            ContinueParse();
            Settle();
            seen.push_back(GamesOnServer(server));
        }
        std::filesystem::remove(OnServer(server));
        run.StopTeamPlay();
        Settle();
        seen.push_back(GamesOnServer(server));
        EXPECT_EQ(seen, c.gamesOnServer);
        EXPECT_EQ(view.uploads, c.uploads);
        if (c.gamesOnServer.back() == 2) {
            EXPECT_EQ(ReadFile(OnServer(server)), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
        }
        EXPECT_FALSE(std::filesystem::exists(Target())) << "uploading saves nothing on disk";
        std::filesystem::remove(OnServer(server));
    }
}

TEST_F(TeamPlayRunUploadTest, TheSpreadsheetGoesUpWhileThePageIsSaved) {
    FtpServer server;
    settings.SetSave(true);
    settings.SetSaveFrequent(true);
    UploadTo(server, true, L"tulokset.ods");
    settings.SetUploadFileType(CTeamPlaySettings::kOds);
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    Play(1);
    ContinueParse();
    Settle();
    EXPECT_EQ(ReadFile(Target()), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
    EXPECT_EQ(test::ComparablePart(OnServer(server, "tulokset.ods"), CTeamPlaySettings::kOds),
              FreshCount({0, 1}, CTeamPlaySettings::kOds));
}

// The style sheet goes missing during the evening: the page of the next game cannot be written.
// The saved page and the one on the server stay the last good standings, and the temporary file
// does not stay behind; once the style sheet is back, the next game brings both up to date.
TEST_F(TeamPlayRunUploadTest, AResultsFileThatFailsToWriteReplacesNothingAndGoesNowhere) {
    FtpServer server;
    settings.SetSave(true);
    settings.SetSaveFrequent(true);
    UploadTo(server, true);
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    Settle();
    const std::string good = ReadFile(Target());
    ASSERT_EQ(GamesOnPage(good), 1);
    ASSERT_EQ(ReadFile(OnServer(server)), good);
    const size_t stored = StoredFiles(server);
    ASSERT_EQ(stored, 2u);
    const std::string css = ReadFile(styleSheet);
    std::filesystem::remove(styleSheet);

    Play(1);
    ContinueParse();
    Settle();
    EXPECT_THAT(CountedGames(), ElementsAre(Counted(0), Counted(1)));
    EXPECT_EQ(ReadFile(Target()), good);
    EXPECT_EQ(ReadFile(OnServer(server)), good);
    EXPECT_EQ(StoredFiles(server), stored);
    EXPECT_EQ(view.uploads.size(), 4u) << "no transfer was started";
    EXPECT_THAT(TempFiles(), IsEmpty());
    const std::string cause = "Could not read html header file " + styleSheet.string() + ": No such file or directory";
    EXPECT_THAT(view.failed, ElementsAre("Tiimipelin tulostiedoston kirjoitus epäonnistui: " + Target().string() + " (" +
                                         cause + ")"));
    EXPECT_THAT(appLog.Text(), HasSubstr("ERROR: Could not write teamplay results file " + Target().string() + ": " + cause));

    files.Write(styleSheet.filename().string(), css);
    Play(2);
    ContinueParse();
    Settle();
    const std::string current = FreshCount({0, 1, 2}, CTeamPlaySettings::kHtml);
    EXPECT_EQ(ReadFile(Target()), current);
    EXPECT_EQ(ReadFile(OnServer(server)), current);
    EXPECT_EQ(StoredFiles(server), stored + 1);
}

// The file name on the server is a name: with a folder in it the team play does not start, and
// says where the folder belongs; nothing is written into the game's log nor sent.
TEST_F(TeamPlayRunUploadTest, AServerFileNameWithAFolderInItRefusesTheStart) {
    FtpServer server;
    UploadTo(server, true, L"../../x.html");
    game.SessionStart();
    FullParse();
    const std::string before = LogFile();
    view = {};
    EXPECT_FALSE(run.StartTeamPlay());
    EXPECT_THAT(view.Messages(), ElementsAre("error: Tiedoston nimessä ei voi olla kansiota: ../../x.html. Kansio "
                                             "annetaan kohdassa Hakemisto palvelimella!!!"));
    EXPECT_TRUE(view.Called("settings tab"));
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(LogFile(), before);
    EXPECT_THAT(view.uploads, IsEmpty());
    EXPECT_THAT(server.Files(), IsEmpty());
}

// Last week's league page is on the server when tonight's team play starts: before tonight's first
// page replaces it, it is kept there under its dated name, once; a restart of tonight's team play
// keeps no copy of tonight's own page.
TEST_F(TeamPlayRunUploadTest, ThePreviousEveningsPageIsKeptOnTheServerOnce) {
    FtpServer server;
    UploadTo(server, true);
    game.SessionStart();
    Play(0);
    FullParse();
    settings.SetTitle(L"Syysliiga");
    const std::string autumn = FreshCount({0}, CTeamPlaySettings::kHtml);
    settings.SetTitle(L"Talviliiga");
    std::filesystem::create_directories(OnServer(server).parent_path());
    std::ofstream(OnServer(server), std::ios::binary) << autumn;
    CCompetition* first = parse.run.Games().Games().front()->competitions.Items().front();
    const auto onServer = [&server] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(OnServer(server).parent_path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    ASSERT_TRUE(run.StartFromEntry(first, 0));
    Settle();
    EXPECT_THAT(onServer(), ElementsAre("tulokset-2011-03-01.html", "tulokset.html"));
    EXPECT_EQ(ReadFile(OnServer(server, "tulokset-2011-03-01.html")), autumn);
    EXPECT_EQ(GamesOnServer(server), 1);
    EXPECT_THAT(view.uploads, ElementsAre("started", "finished ok", "started", "finished ok"));

    run.StopTeamPlay();
    Settle();
    ASSERT_TRUE(run.StartFromEntry(first, 0));
    Settle();
    EXPECT_THAT(onServer(), ElementsAre("tulokset-2011-03-01.html", "tulokset.html"));
    EXPECT_EQ(ReadFile(OnServer(server, "tulokset-2011-03-01.html")), autumn);
    EXPECT_EQ(GamesOnServer(server), 1);
    EXPECT_THAT(appLog.Text(), HasSubstr("The previous file on the server was kept as"));
}

// A server that takes 32 kB a second. It reads at most that much at a time and pauses for two
// seconds at every second time it has read that much, so a page of more than four times as much
// (LargePages) always makes it pause: each transfer takes two to four seconds.
FtpServer::Options Slow() {
    FtpServer::Options options;
    options.readLimit = 32 * 1024;
    return options;
}

TEST_F(TeamPlayRunUploadTest, GamesCompletedDuringASlowUploadWaitTheirTurnAndTheLatestWins) {
    FtpServer server(Slow());
    FinishTwoGamesDuringASlowUpload(server);
    EXPECT_EQ(run.QueuedUploads(), 2u);
    EXPECT_EQ(TempFiles().size(), 3u) << "the file going up and the two waiting";

    Settle();
    EXPECT_EQ(run.QueuedUploads(), 0u);
    EXPECT_EQ(ReadFile(OnServer(server)), FreshCount({0, 1}, CTeamPlaySettings::kHtml));
    // In the order written: the empty standings, then one game, then two.
    EXPECT_EQ(StoredSizes(server), (std::vector<size_t>{FreshCount({}, CTeamPlaySettings::kHtml).size(),
                                                        FreshCount({0}, CTeamPlaySettings::kHtml).size(),
                                                        FreshCount({0, 1}, CTeamPlaySettings::kHtml).size()}));
    // One after another: each transfer ends before the next starts.
    EXPECT_EQ(view.uploads, (std::vector<std::string>{"started", "finished ok", "started", "finished ok", "started",
                                                      "finished ok"}));
}

// The waiting files are old standings: a stop deletes them, lets the transfer under way end (cut
// off, it would leave half a page on the server, or land after the final one) and then sends the
// final standings, also when the files went up after each game, since the newest of those was among
// the deleted ones. The server ends with the final standings whole.
TEST_F(TeamPlayRunUploadTest, AStopDropsTheWaitingFilesLetsTheRunningTransferEndAndSendsTheFinalStandings) {
    for (const bool frequentAtStop : {false, true}) {
        SCOPED_TRACE(frequentAtStop ? "uploads after each game" : "final file due");
        FtpServer server(Slow());
        game = {};
        FinishTwoGamesDuringASlowUpload(server);
        ASSERT_EQ(run.QueuedUploads(), 2u);
        ASSERT_EQ(TempFiles().size(), 3u);

        settings.SetUploadFrequent(frequentAtStop);
        const auto stopped = std::chrono::steady_clock::now();
        run.StopTeamPlay();
        EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1)) << "the stop waits for no transfer";
        EXPECT_EQ(run.QueuedUploads(), 1u) << "only the final file waits";
        EXPECT_EQ(TempFiles().size(), 2u) << "the file going up and the final one";
        Settle();
        EXPECT_THAT(TempFiles(), IsEmpty());
        // The transfers' ends after the stop are not forwarded; their starts are.
        EXPECT_EQ(view.uploads, (std::vector<std::string>{"started", "started"}));
        EXPECT_THAT(appLog.Text(), testing::Not(HasSubstr("Error 42")));
        const std::string final = FreshCount({0, 1}, CTeamPlaySettings::kHtml);
        EXPECT_EQ(ReadFile(OnServer(server)), final);
        EXPECT_EQ(StoredSizes(server), (std::vector<size_t>{FreshCount({}, CTeamPlaySettings::kHtml).size(), final.size()}))
            << "the empty standings, then the final ones: nothing cut off, nothing stale after them";
    }
}

// The log's records went (a new full parse): the team play ends without output, and the standings
// still waiting for their turn do not go up after it either; the transfer under way ends whole.
TEST_F(TeamPlayRunUploadTest, ADroppedTeamPlaySendsNoneOfItsWaitingFiles) {
    FtpServer server(Slow());
    FinishTwoGamesDuringASlowUpload(server);
    ASSERT_EQ(run.QueuedUploads(), 2u);

    FullParse();
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(run.QueuedUploads(), 0u);
    Settle();
    EXPECT_THAT(TempFiles(), IsEmpty());
    EXPECT_EQ(view.uploads, std::vector<std::string>{"started"}) << "no transfer started after the drop";
}

// A new full parse after the stop finds no team play to drop: the final file still goes up whole.
TEST_F(TeamPlayRunUploadTest, AFullParseAfterTheStopLeavesTheFinalUploadAlone) {
    FtpServer server(Slow());
    LargePages();
    UploadTo(server, false);
    game.SessionStart();
    FullParse();
    ASSERT_TRUE(run.StartTeamPlay());
    Play(0);
    ContinueParse();
    Settle();
    run.StopTeamPlay();
    WaitUntilUploading();
    const std::string final = FreshCount({0}, CTeamPlaySettings::kHtml);

    FullParse();
    Settle();
    EXPECT_EQ(view.uploads, (std::vector<std::string>{"started", "finished ok", "started"}));
    EXPECT_EQ(ReadFile(OnServer(server)), final);
    EXPECT_THAT(appLog.Text(), testing::Not(HasSubstr("Error 42")));
}

}  // namespace
}  // namespace norvalo
