// The real program under its own Xvfb with a real FTP server on 127.0.0.1: teams, points, the
// results file and the upload set in the settings, the team play started with the tool bar button,
// a network game appended to the log, and the file on disk, the file on the server and the file
// `norvalo-cli export` makes of the same game all the same.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/ChildProcess.h"
#include "support/ExternalTools.h"
#include "support/FtpServer.h"
#include "support/PlaylogBuilder.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::RunCommand;

// Path relative to the prefix folder; joined to it, it is where the test writes playlog.txt, and
// the program is started with WINEPREFIX set to that same prefix.
constexpr const char* kStatic = "drive_c/ProgramData/Tervakko/Selmikko2/static";
// The team play button on the tool bar, in window coordinates (the twelfth button, after the
// separator).
constexpr int kTeamPlayButtonX = 280;
// xdotool's mousemove with --window counts from that window's corner, so a change in the tool
// bar's layout makes the click miss, and the wait for the results file then times out.
constexpr int kTeamPlayButtonY = 34;

// Replaces only the first occurrence of from; if from is absent it records a non-fatal failure
// naming it and returns the text unchanged, so a template that lost an expected element fails the
// test instead of keeping its default. Example: Replaced("<a/><a/>", "<a/>", "<a>x</a>") gives
// "<a>x</a><a/>".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Polls done every 100 ms until it holds or the timeout passes, then asks once more, so a
// condition met during the last sleep still counts; with a zero timeout done is called exactly
// once.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

TEST(TeamPlayProgramTest, AGameAppendedDuringATeamPlayReachesTheFileAndTheServerAsTheExportWritesIt) {
    // GTEST_SKIP leaves the test here, so no process or server is started without both tools.
    if (!test::ProgramAvailable("xdotool") || !test::ProgramAvailable("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
    test::TempFolder folder;
    // Its display goes to the program through DISPLAY and to every xdotool call, so the clicks
    // reach only this program's window.
    test::XvfbServer xvfb(1280, 900);
    ASSERT_TRUE(xvfb.IsRunning()) << xvfb.Error();
    test::FtpServer server;
    const fs::path app = folder.Path() / "app";
    const fs::path home = folder.Path() / "home";
    const fs::path prefix = folder.Path() / "prefix";
    // The program gets its own home, config, runtime and temp folders under the temp folder, so no
    // settings outside the test are read or written.
    for (const fs::path& made : {app / "i18n", app / "data", home, prefix / kStatic, folder.Path() / "tmp"})
        fs::create_directories(made);
    fs::copy_file(fs::path(NORVALO_PROGRAM_DIR) / "norvalo", app / "norvalo");
    fs::copy_file(test::SourceTreePath("data/i18n/en_US.lang"), app / "i18n/en_US.lang");
    fs::copy_file(test::SourceTreePath("data/data/teamlaystyles.css"), app / "data/teamlaystyles.css");
    const fs::path log = prefix / kStatic / "playlog.txt";
    test::PlaylogBuilder before;
    // Written before the program starts, so this first game is already in the log when the program
    // parses it at start-up.
    before.SessionStart("01.03.2011 18:00");
    before.NetworkGameBetween("[OWL]Matti", 700, "[ICE]Pekka", 300, 30, "Iso lampi", "01.03.2011 18:05");
    std::ofstream(log, std::ios::binary) << before.Text();

    const fs::path results = folder.Path() / "tulokset.html";
    const fs::path settingsFile = app / "Norvalo.settings";
    std::string settings = test::ReadFile(test::SourceTreePath("data/Norvalo.settings"));
    // Each replacement expects the template's empty or default element; a renamed element fails
    // the test at this step through Replaced.
    settings = Replaced(settings, "<teamplaytitle/>", "<teamplaytitle>Kevätliiga</teamplaytitle>");
    settings = Replaced(settings, "<teamnames/>", "<teamnames><teamname>ICE</teamname><teamname>OWL</teamname></teamnames>");
    settings = Replaced(settings, "<save>false</save>", "<save>true</save>");
    // Saving and uploading on each change are what let a game appended later reach both the file
    // and the server without another click.
    settings = Replaced(settings, "<savefrequent>false</savefrequent>", "<savefrequent>true</savefrequent>");
    settings = Replaced(settings, "<targetfile/>", "<targetfile>" + results.string() + "</targetfile>");
    settings = Replaced(settings, "<upload>false</upload>", "<upload>true</upload>");
    settings = Replaced(settings, "<uploadfrequent>false</uploadfrequent>", "<uploadfrequent>true</uploadfrequent>");
    settings = Replaced(settings, "<host/>", "<host>127.0.0.1</host>");
    settings = Replaced(settings, "<port>21</port>", "<port>" + std::to_string(server.Port()) + "</port>");
    settings = Replaced(settings, "<user/>", "<user>" + server.User() + "</user>");
    settings = Replaced(settings, "<filename/>", "<filename>tulokset.html</filename>");
    std::ofstream(settingsFile, std::ios::binary) << settings;
    const fs::path cli = fs::path(NORVALO_PROGRAM_DIR) / "norvalo-cli";
    // The password goes into the file enciphered, as the program keeps it.
    ASSERT_EQ(RunCommand("printf '%s\\n' '" + server.Password() + "' | " + cli.string() + " settings set-password " +
                         settingsFile.string())
                  .status,
              0);

    const std::vector<std::string> environment = {
        "DISPLAY=" + xvfb.Display(), "HOME=" + home.string(), "WINEPREFIX=" + prefix.string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(), "XDG_RUNTIME_DIR=" + (folder.Path() / "tmp").string(),
        "TMPDIR=" + (folder.Path() / "tmp").string(), "LANG=fi_FI.UTF-8", "PATH=/usr/bin:/bin"};
    // Standard output and error go to files in the temp folder, which the ChildProcess is given to
    // write.
    ChildProcess program(app / "norvalo", {(app / "norvalo").string()}, environment, -1, folder.Path() / "out.txt",
                         folder.Path() / "err.txt");
    auto appLog = [&] { return test::ReadFile(app / "norvalo.log"); };
    // The assertion message prints the program's own log, so a start-up failure shows why.
    ASSERT_TRUE(WaitFor([&] { return appLog().find("Log parsed") != std::string::npos; }, 15s)) << appLog();
    std::string window;
    ASSERT_TRUE(WaitFor(
        [&] {
            window = RunCommand("DISPLAY=" + xvfb.Display() + " xdotool search --onlyvisible --pid " +
                                std::to_string(program.Pid()) + " --name '^Norvalo$'")
                         .output;
            // Any output not starting with a digit is not a window id, so the search is repeated
            // until one appears or 15 s pass.
            return !window.empty() && std::isdigit(static_cast<unsigned char>(window[0]));
        },
        15s));
    // xdotool lists one id per line; only the first is kept.
    window = window.substr(0, window.find('\n'));

    // The tool bar's team play button; the empty standings page goes out at once.
    RunCommand("DISPLAY=" + xvfb.Display() + " xdotool mousemove --window " + window + " " +
               std::to_string(kTeamPlayButtonX) + " " + std::to_string(kTeamPlayButtonY) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return fs::exists(results); }, 10s)) << appLog();

    test::PlaylogBuilder more;
    more.NetworkGameBetween("[ICE]Pekka", 1200, "[OWL]Matti", 100, 30, "Uusi lampi", "01.03.2011 19:20");
    // Opened for appending, so the games already parsed stay as they are and only the new game is
    // added to the log.
    std::ofstream(log, std::ios::app | std::ios::binary) << more.Text();
    // The place name is found only in the appended game, so its presence shows the file was
    // rewritten after the append.
    ASSERT_TRUE(WaitFor([&] { return test::ReadFile(results).find("Uusi lampi") != std::string::npos; }, 15s)) << appLog();
    const fs::path uploaded = server.Home() / "tulokset.html";
    // Checked until the uploaded copy is byte for byte the saved file, so an upload still in
    // progress does not fail the test.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(uploaded) && test::ReadFile(uploaded) == test::ReadFile(results); }, 15s))
        << server.Log();

    // The same game counted by the command line from the saved settings' rules.
    const fs::path exported = folder.Path() / "export.html";
    const auto exportRun = RunCommand(cli.string() + " export --settings " + settingsFile.string() + " --html " +
                                      exported.string() + " --first 1 --count 1 " + log.string());
    ASSERT_EQ(exportRun.status, 0) << exportRun.output;
    // The export reads the same settings file and log, so equal bytes show the program and the
    // command line count the game alike.
    EXPECT_EQ(test::ReadFile(exported), test::ReadFile(results));
}

}  // namespace
}  // namespace norvalo
