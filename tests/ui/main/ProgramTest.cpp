// The real program, started under an X server of its own against a game folder of its own and
// watched from outside: its window (X properties), its application log, and its message boxes
// (each also written to the application log, and answered here with the Return key).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "support/BrowserEvening.h"
#include "support/ChildProcess.h"
#include "support/ExternalTools.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::ChildProcess;
using test::PlaylogBuilder;
using test::RunCommand;
using test::ShellQuoted;
using test::TempFolder;

// Relative to the wine prefix: the program is expected to find playlog.txt here on its own, since
// no log is named to it.
const fs::path kStatic = fs::path("drive_c/ProgramData/Tervakko/Selmikko2/static");

// Each test gets its own X server, install folder, home and prefix under a temporary folder, so
// several starts of the program can run side by side.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips rather than fails when either tool is missing from the machine.
        if (!test::ProgramAvailable("xdotool") || !test::ProgramAvailable("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
        xvfb_ = std::make_unique<test::XvfbServer>(1280, 900);
        // Failing here stops the test before anything is copied, and the server's error is
        // reported.
        ASSERT_TRUE(xvfb_->IsRunning()) << xvfb_->Error();
        // A portable install of its own: the program, its settings, style sheet and translations.
        fs::create_directories(app_ / "i18n");
        fs::create_directories(app_ / "data");
        // The install is copied into place next to its translations and style sheet, so the
        // program runs as a portable install.
        fs::copy_file(fs::path(NORVALO_PROGRAM_DIR) / "norvalo", app_ / "norvalo");
        fs::copy_file(test::SourceTreePath("data/i18n/en_US.lang"), app_ / "i18n/en_US.lang");
        fs::copy_file(test::SourceTreePath("data/data/teamlaystyles.css"), app_ / "data/teamlaystyles.css");
        fs::create_directories(home_);
        // The target of both XDG_RUNTIME_DIR and TMPDIR in Start.
        fs::create_directories(folder_.Path() / "tmp");
    }

    // Tests that need missing, broken or edited settings write their own file instead of calling
    // this.
    void InstallSettings() { fs::copy_file(test::SourceTreePath("data/Norvalo.settings"), app_ / "Norvalo.settings"); }
    fs::path PutLog(const std::string& text) {
        fs::create_directories(prefix_ / kStatic);
        // Binary mode writes the builder's text byte for byte.
        std::ofstream(prefix_ / kStatic / "playlog.txt", std::ios::binary) << text;
        return prefix_ / kStatic / "playlog.txt";
    }
    std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& arguments = {}) {
        // A fixed environment: Finnish by default through LANG, a short PATH, and home,
        // configuration, runtime folder and wine prefix all inside the test folder.
        const std::vector<std::string> environment = {
            "DISPLAY=" + xvfb_->Display(), "HOME=" + home_.string(), "WINEPREFIX=" + prefix_.string(),
            "XDG_CONFIG_HOME=" + (home_ / ".config").string(), "XDG_RUNTIME_DIR=" + (folder_.Path() / "tmp").string(),
            // The instance's socket lives in the temporary folder: each test has its own.
            "TMPDIR=" + (folder_.Path() / "tmp").string(), "LANG=fi_FI.UTF-8", "PATH=/usr/bin:/bin"};
        std::vector<std::string> argv = {(app_ / "norvalo").string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        // Standard output and standard error go to files in the test folder.
        return std::make_unique<ChildProcess>(app_ / "norvalo", argv, environment, -1, folder_.Path() / "out.txt",
                                              folder_.Path() / "err.txt");
    }
    // Read again on every call, so each call sees what the program has written so far.
    std::string AppLog() const { return test::ReadFile(app_ / "norvalo.log"); }
    // Polls every 50 ms until the text appears or the timeout (15 s by default) passes.
    bool WaitForLog(const std::string& text, std::chrono::milliseconds timeout = 15s) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            if (AppLog().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }
    std::string XDoTool(const std::string& arguments) const {
        return RunCommand("DISPLAY=" + xvfb_->Display() + " xdotool " + arguments).output;
    }
    // The visible top-level window of the process named "Norvalo"; 0 when there is none yet.
    unsigned long MainWindow(pid_t pid, std::chrono::milliseconds timeout = 15s) const {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            // The name pattern matches only a window titled exactly "Norvalo". A message box with
            // that title matches too.
            const std::string found = XDoTool("search --onlyvisible --pid " + std::to_string(pid) + " --name '^Norvalo$'");
            // The output lists one window id per line, and stoul stops at the first newline, so
            // the first id is taken.
            if (!found.empty() && std::isdigit(static_cast<unsigned char>(found[0]))) return std::stoul(found);
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }
    // Answers the message boxes on screen with Return until `done` (a box may still be on its way
    // to the screen, or the last one on its way off it, when the log already names it).
    void AnswerBoxesUntil(pid_t pid, const std::function<bool()>& done) const {
        const auto end = std::chrono::steady_clock::now() + 15s;
        while (!done() && std::chrono::steady_clock::now() < end) {
            const std::string found = XDoTool("search --onlyvisible --pid " + std::to_string(pid) + " --name '^Norvalo$'");
            // Each output line is one window id. Every window found is focused and sent Return.
            for (size_t start = 0, next; (next = found.find('\n', start)) != std::string::npos; start = next + 1) {
                const std::string box = found.substr(start, next - start);
                if (box.empty() || !std::isdigit(static_cast<unsigned char>(box[0]))) continue;
                // --sync waits until the focus has arrived, so the key press reaches the box.
                XDoTool("windowfocus --sync " + box);
                XDoTool("key --window " + box + " Return");
            }
            // The pause between rounds gives a new box time to appear or an answered one time to
            // go.
            std::this_thread::sleep_for(200ms);
        }
    }

    TempFolder folder_;
    // Declared after folder_, so folder_ already exists when these paths are built from it.
    fs::path app_ = folder_.Path() / "app";
    fs::path home_ = folder_.Path() / "home";
    fs::path prefix_ = folder_.Path() / "prefix";
    std::unique_ptr<test::XvfbServer> xvfb_;
};

TEST_F(ProgramTest, FindsTheLogInThePrefixShowsItsWindowAndFollowsTheLog) {
    InstallSettings();
    PlaylogBuilder evening;
    test::WriteBrowserEvening(evening);
    const fs::path log = PutLog(evening.Text());
    auto program = Start();
    const unsigned long window = MainWindow(program->Pid());
    ASSERT_NE(window, 0u) << AppLog();
    // The window names its process and class.
    const std::string properties =
        RunCommand("DISPLAY=" + xvfb_->Display() + " xprop -id " + std::to_string(window) + " _NET_WM_PID WM_CLASS").output;
    EXPECT_NE(properties.find("_NET_WM_PID(CARDINAL) = " + std::to_string(program->Pid())), std::string::npos) << properties;
    ASSERT_TRUE(WaitForLog("Log parsed: 2 game sessions, 3 competitions")) << AppLog();
    EXPECT_NE(AppLog().find("Opening file: " + log.string()), std::string::npos);
    EXPECT_NE(AppLog().find("System version: "), std::string::npos);

    PlaylogBuilder more;
    more.SessionStart("03.03.2011 18:00");
    more.Network(15, "Uusi lampi", "03.03.2011 18:05");
    more.ResultsHeader();
    more.Result(1, "Pekka", 300, true);
    more.Result(2, "Matti", 100);
    more.OwnFish();
    more.Species("ahven", 1, 300, 300);
    more.BiggestFishHeader();
    more.BiggestFish("Pekka", "ahven", 300);
    // The appended session has no end line, so only the new competition can be reported, and
    // without a new session count.
    std::ofstream(log, std::ios::app | std::ios::binary) << more.Text();
    EXPECT_TRUE(WaitForLog("New competition in the log: Uusi lampi, 2 results")) << AppLog();
    // A full run would log a count of three game sessions, which must never appear here.
    EXPECT_EQ(AppLog().find("Log parsed: 3 game sessions"), std::string::npos) << "a full run instead of a continue run";
}

TEST_F(ProgramTest, ASecondStartHandsOverToTheFirstAndLeavesItsLogAlone) {
    InstallSettings();
    PlaylogBuilder evening;
    test::WriteBrowserEvening(evening);
    PutLog(evening.Text());
    auto first = Start();
    const unsigned long window = MainWindow(first->Pid());
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(WaitForLog("Log parsed:"));
    // Something else has the focus when the second start comes.
    XDoTool("windowminimize --sync " + std::to_string(window));
    // With a depth of 0 the search returns the root window, and the first line of its output is
    // the id.
    std::string root = XDoTool("search --maxdepth 0 ''");
    root = root.substr(0, root.find('\n'));
    XDoTool("windowfocus " + root);
    const std::string logBefore = AppLog();

    auto second = Start();
    // A second start exits with code 0 once it has handed over.
    EXPECT_EQ(second->WaitForExit(10s), 0);
    const auto end = std::chrono::steady_clock::now() + 5s;
    std::string focus;
    while (std::chrono::steady_clock::now() < end) {
        // Polls up to 5 s for the first instance's window to take the focus. The -f output is the
        // id followed by a newline.
        focus = XDoTool("getwindowfocus -f");
        if (focus.find(std::to_string(window)) == 0) break;
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(focus, std::to_string(window) + "\n");
    EXPECT_TRUE(first->IsRunning());
    // -1 from WaitForExit means the first instance is still running after 100 ms.
    EXPECT_EQ(first->WaitForExit(100ms), -1) << "the first instance ended";
    // The second start wrote nothing; the first only noted the hand-over.
    EXPECT_EQ(AppLog().substr(0, logBefore.size()), logBefore);
    EXPECT_EQ(AppLog().find("Initializing application...", logBefore.size()), std::string::npos);
    EXPECT_NE(AppLog().find("Brought to the front by a second start", logBefore.size()), std::string::npos);
    // The same settings file: nothing to say.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(AppLog().find("Message box:", logBefore.size()), std::string::npos);
}

// A second start given another settings file cannot use it: the running program says that it goes
// on with its own, and which file was not taken into use.
TEST_F(ProgramTest, ASecondStartWithOtherSettingsIsToldTheRunningProgramKeepsItsOwn) {
    InstallSettings();
    // An empty log still gives a finished parse to wait for.
    PutLog("");
    auto first = Start();
    ASSERT_NE(MainWindow(first->Pid()), 0u) << AppLog();
    ASSERT_TRUE(WaitForLog("Log parsed:")) << AppLog();
    const std::string logBefore = AppLog();

    const fs::path other = folder_.Path() / "muut.settings";
    fs::copy_file(app_ / "Norvalo.settings", other);
    auto second = Start({"--settings", other.string()});
    EXPECT_EQ(second->WaitForExit(10s), 0);
    // The running program shows the message, with the next two sentences naming the settings file
    // it keeps and the one it did not take into use.
    ASSERT_TRUE(WaitForLog("Message box: Norvalo on jo k\xE4ynniss\xE4!!!")) << AppLog().substr(logBefore.size());
    EXPECT_TRUE(WaitForLog(
        "K\xE4ynniss\xE4 oleva ohjelma jatkaa omilla asetuksillaan: " + (app_ / "Norvalo.settings").string() + "."));
    EXPECT_TRUE(WaitForLog("Asetustiedostoa ei otettu k\xE4ytt\xF6\xF6n: " + other.string() + "."));
    EXPECT_TRUE(first->IsRunning());
}

// With the English language chosen, even the last words of a start that fails are English.
TEST_F(ProgramTest, AFailedStartSpeaksTheChosenLanguage) {
    std::ifstream in(test::SourceTreePath("data/Norvalo.settings"));
    std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // English chosen, and the lakes gone: the settings do not load.
    settings.replace(settings.find("<lakes>"), settings.find("</lakes>") + 8 - settings.find("<lakes>"), "");
    const std::string builtIn = "<language/>";
    settings.replace(settings.find(builtIn), builtIn.size(), "<language>en_US</language>");
    std::ofstream(app_ / "Norvalo.settings") << settings;
    PutLog("");
    auto program = Start();
    ASSERT_TRUE(WaitForLog("Message box: Loading the program settings failed!!!")) << AppLog();
    // Two boxes follow each other. The first is answered until the main window's failure is
    // logged, then the second until the process ends.
    AnswerBoxesUntil(program->Pid(), [&] { return AppLog().find("Failed to create") != std::string::npos; });
    EXPECT_TRUE(WaitForLog("Message box: Creating the program's main window failed!!!")) << AppLog();
    int exitCode = -1;
    AnswerBoxesUntil(program->Pid(), [&] { return (exitCode = program->WaitForExit(10ms)) != -1; });
    // A failed start exits with 1.
    EXPECT_EQ(exitCode, 1);
}

TEST_F(ProgramTest, MissingOrMalformedSettingsShowBothMessagesAndEnd) {
    // One round with no settings file, then one with a truncated one. Both must show the same two
    // messages and end with code 1.
    for (const bool malformed : {false, true}) {
        SCOPED_TRACE(malformed ? "malformed" : "missing");
        fs::remove(app_ / "Norvalo.settings");
        // Removing the log as well keeps the previous round's lines from satisfying this round's
        // waits.
        fs::remove(app_ / "norvalo.log");
        // An opening tag with no closing tag.
        if (malformed) std::ofstream(app_ / "Norvalo.settings") << "<norvalo><sk2logfile>";
        PutLog("");
        auto program = Start();
        ASSERT_TRUE(WaitForLog("Message box: Ohjelman asetusten lataus ep\xE4onnistui!!!")) << AppLog();
        AnswerBoxesUntil(program->Pid(), [&] { return AppLog().find("Failed to create") != std::string::npos; });
        ASSERT_TRUE(WaitForLog("Failed to create application main window!!!")) << AppLog();
        EXPECT_TRUE(WaitForLog("Message box: Ohjelman p\xE4\xE4ikkunan luonti ep\xE4onnistui!!!"));
        int exitCode = -1;
        AnswerBoxesUntil(program->Pid(), [&] { return (exitCode = program->WaitForExit(10ms)) != -1; });
        EXPECT_EQ(exitCode, 1);
        EXPECT_TRUE(WaitForLog("Application exit"));
    }
}

// The settings are installed but no log is put in the prefix, so the program reports that it
// cannot find the game log.
TEST_F(ProgramTest, WithoutAGameLogItSaysWhereToSetOneAndGoesOn) {
    InstallSettings();
    auto program = Start();
    ASSERT_TRUE(WaitForLog("Message box: Selmikko 2 Logitiedostoa ei l\xF6ydy!")) << AppLog();
    // Boxes are answered until the log shows a parse or the window's sizing.
    AnswerBoxesUntil(program->Pid(), [&] { return AppLog().find("Log parsed") != std::string::npos || AppLog().find("WM_SIZE") != std::string::npos; });
    EXPECT_NE(MainWindow(program->Pid()), 0u);
    EXPECT_TRUE(program->IsRunning());
    // The program keeps running after the message is answered.
    EXPECT_EQ(program->WaitForExit(300ms), -1);
}

}  // namespace
}  // namespace norvalo
