// norvalo-cli screenshot on a private X server (Xvfb): the settings file's screenshot settings decide
// what is captured and where it goes, the file written is printed, and what cannot be done (no
// display, settings that do not load, a capture that fails, bad arguments) ends with its exit code.
#include "cli/ScreenShotCommand.h"

#include <gtest/gtest.h>

#include <QImage>

#include <sstream>

#include "app/AppLog.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestDesktop.h"
#include "support/Xvfb.h"

namespace norvalo {
namespace {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the command with string streams so its output, errors and exit status can be checked apart.
CommandResult RunScreenShot(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunScreenShotCommand(args, out, err);
    return {status, out.str(), err.str()};
}

// Each test gets its own folder, a capture of the application log, and a 200×100 X server. SetUp
// stops the test with the server's error when the server did not start.
class ScreenShotCommandTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.IsRunning()) << server_.Error(); }

    // Wraps the given screenshot XML in a settings document that also has a lake and a fish, so
    // only the screenshot part differs between tests. Returns the written file's path.
    std::string SettingsFile(const std::string& screenshot, const std::string& name = "my.settings") {
        return folder_
            .Write(name, "<norvalo>\n  <screenshot>" + screenshot +
                                      "</screenshot>\n  <lakes><lake>Saimaa</lake></lakes>\n"
                                      "  <fishes><fish>hauki</fish></fishes>\n</norvalo>\n")
            .string();
    }
    // The test never creates this folder. The command makes it when it writes a file.
    std::string Shots() const { return (folder_.Path() / "shots").string(); }

    test::TempFolder folder_;
    test::AppLogCapture log_;
    test::XvfbServer server_{200, 100};
};

// A red 100×100 window fills the left half of the 200×100 screen. The 50×20 picture shrinks the
// whole screen, so the window covers x 0 to 24: x 10 is red and x 40 is black.
TEST_F(ScreenShotCommandTest, TakesTheScreenshotTheSettingsDescribeAndPrintsTheFile) {
    test::TestDesktop desktop;
    const xcb_window_t window = desktop.TopLevel(0, 0, 100, 100, 0xFF0000);
    desktop.SetActiveWindow(window);
    // Sync makes the X server draw the window and set it active before the capture.
    desktop.Sync();
    const auto file = SettingsFile("<format>png</format><targetdir>" + Shots() +
                                   "</targetdir><filepattern>kisa_%Y.png</filepattern>"
                                   "<width>50</width><height>20</height><colors>1</colors><type>0</type>");
    const auto result = RunScreenShot({"--settings", file});
    ASSERT_EQ(result.status, 0) << result.err;

    const std::string written = result.out.substr(0, result.out.find('\n'));
    // Stdout must be exactly the written file's path and one newline.
    EXPECT_EQ(result.out, written + "\n");
    // "%Y" expands to the year, so the name starts "kisa_20".
    EXPECT_TRUE(written.starts_with(Shots() + "/kisa_20")) << written;
    const QImage image(QString::fromStdString(written));
    ASSERT_EQ(image.size(), QSize(50, 20));
    // The mask drops the alpha byte of the ARGB pixel.
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0xFF0000u);  // the window on the left half
    EXPECT_EQ(image.pixel(40, 10) & 0xFFFFFF, 0u);         // the black screen on the right
    EXPECT_TRUE(log_.Contains("Screenshot successfully taken"));
}

TEST_F(ScreenShotCommandTest, FailuresEndWithTheirExitCodes) {
    const auto good = SettingsFile("<format>png</format><targetdir>" + Shots() + "</targetdir><filepattern>x.png</filepattern>");
    folder_.Write("broken.settings", "<norvalo><screenshot>");
    const auto broken = (folder_.Path() / "broken.settings").string();
    // Type 1 needs an active window, and this test sets none, so the capture fails.
    const auto activeWindow =
        SettingsFile("<type>1</type><targetdir>" + Shots() + "</targetdir><filepattern>x.png</filepattern>", "active.settings");
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // The active-window failure is listed twice so each part of its two-part message is checked on
    // its own.
    const Case cases[] = {
        {{"--settings"}, 2, "usage: norvalo-cli screenshot"},
        {{"--settings", good, "extra"}, 2, "unexpected argument 'extra'"},
        {{"--now"}, 2, "unexpected argument '--now'"},
        {{"--settings", broken}, 1, "Ohjelman asetusten lataus epäonnistui!!!"},
        {{"--settings", activeWindow}, 1, "norvalo-cli screenshot: no screenshot was taken: the capture failed: "},
        {{"--settings", activeWindow}, 1, "There is no active window\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const auto result = RunScreenShot(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    // The failure's cause is also written to the application log, indented by a tab.
    EXPECT_TRUE(log_.Contains("\tThere is no active window"));

    // Removing the folder lets the last check show that a run with no display creates nothing.
    std::filesystem::remove_all(folder_.Path() / "shots");  // made by the try above
    ::unsetenv("DISPLAY");
    const auto noDisplay = RunScreenShot({"--settings", good});
    EXPECT_EQ(noDisplay.status, 1);
    // The display is checked before the target folder is made, so the message is the whole of
    // stderr.
    EXPECT_EQ(noDisplay.err, "norvalo-cli screenshot: No X11 display: DISPLAY is not set\n");
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "shots"));
}

}  // namespace
}  // namespace norvalo
