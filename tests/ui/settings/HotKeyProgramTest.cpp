// The real program under its own Xvfb: the screenshot hot key stored in the settings is registered
// at start, and pressing it (through XTEST, as a keyboard would) saves a screenshot in the folder
// the settings name, with the name their pattern gives.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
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
using test::RunCommand;

constexpr const char* kStatic = "drive_c/ProgramData/Tervakko/Selmikko2/static";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(100ms);
    }
    return done();
}

// The program installed in a folder of its own with the browser evening's log and settings whose
// screenshot hot key is Ctrl+Alt+K, started on a private Xvfb.
class ProgramWithHotKey {
public:
    ProgramWithHotKey() {
        if (!xvfb_.IsRunning()) return;
        for (const fs::path& made :
             {app_ / "i18n", app_ / "data", home_, prefix_ / kStatic, shots_, folder_.Path() / "tmp"})
            fs::create_directories(made);
        fs::copy_file(fs::path(NORVALO_PROGRAM_DIR) / "norvalo", app_ / "norvalo");
        fs::copy_file(test::SourceTreePath("data/i18n/en_US.lang"), app_ / "i18n/en_US.lang");
        fs::copy_file(test::SourceTreePath("data/data/teamlaystyles.css"), app_ / "data/teamlaystyles.css");
        test::PlaylogBuilder evening;
        test::WriteBrowserEvening(evening);
        std::ofstream(prefix_ / kStatic / "playlog.txt", std::ios::binary) << evening.Text();

        // Ctrl+Alt+K: virtual key 'K' with the Ctrl (2) and Alt (4) flags.
        std::string settings = test::ReadFile(test::SourceTreePath("data/Norvalo.settings"));
        settings = Replaced(settings, "<code/>", "<code>" + std::to_string((6 << 8) | 'K') + "</code>");
        settings = Replaced(settings, "<description/>", "<description>Ctrl+Alt+K</description>");
        settings = Replaced(settings, "<targetdir/>", "<targetdir>" + shots_.string() + "</targetdir>");
        settings = Replaced(settings, "<filepattern/>", "<filepattern>kuva_%H%M%S</filepattern>");
        std::ofstream(app_ / "Norvalo.settings", std::ios::binary) << settings;

        const std::vector<std::string> environment = {"DISPLAY=" + xvfb_.Display(),
                                                      "HOME=" + home_.string(),
                                                      "WINEPREFIX=" + prefix_.string(),
                                                      "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                                                      "XDG_RUNTIME_DIR=" + (folder_.Path() / "tmp").string(),
                                                      "TMPDIR=" + (folder_.Path() / "tmp").string(),
                                                      "LANG=fi_FI.UTF-8",
                                                      "PATH=/usr/bin:/bin"};
        program_ =
            std::make_unique<ChildProcess>(app_ / "norvalo", std::vector<std::string>{(app_ / "norvalo").string()},
                                           environment, -1, folder_.Path() / "out.txt", folder_.Path() / "err.txt");
    }

    const test::XvfbServer& Xvfb() const { return xvfb_; }
    std::string AppLog() const { return test::ReadFile(app_ / "norvalo.log"); }
    bool LogShows(const std::string& text, std::chrono::milliseconds timeout = 10s) const {
        return WaitFor([&] { return AppLog().find(text) != std::string::npos; }, timeout);
    }
    std::vector<fs::path> Pictures() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(shots_)) found.push_back(entry.path());
        return found;
    }
    void ForgetPictures() const {
        for (const fs::path& picture : Pictures()) fs::remove(picture);
    }
    // Keys and clicks through XTEST, as a keyboard and a mouse would give them.
    void Keys(const std::string& keys) const { RunCommand("DISPLAY=" + xvfb_.Display() + " xdotool key " + keys); }
    void Click(int x, int y) const {
        RunCommand("DISPLAY=" + xvfb_.Display() + " xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                   " click 1");
        std::this_thread::sleep_for(300ms);
    }

private:
    test::TempFolder folder_;
    test::XvfbServer xvfb_{1280, 900};
    fs::path app_ = folder_.Path() / "app";
    fs::path home_ = folder_.Path() / "home";
    fs::path prefix_ = folder_.Path() / "prefix";
    fs::path shots_ = folder_.Path() / "kuvat";
    std::unique_ptr<ChildProcess> program_;
};

TEST(HotKeyProgramTest, TheScreenshotHotKeyPressedThroughXTestSavesAPicture) {
    if (!test::ProgramAvailable("xdotool") || !test::ProgramAvailable("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const ProgramWithHotKey program;
    ASSERT_TRUE(program.Xvfb().IsRunning()) << program.Xvfb().Error();
    ASSERT_TRUE(program.LogShows("Hotkey successfully registered", 15s)) << program.AppLog();
    ASSERT_TRUE(program.LogShows("Log parsed", 15s)) << program.AppLog();

    ASSERT_TRUE(program.Pictures().empty());
    program.Keys("ctrl+alt+k");
    ASSERT_TRUE(WaitFor([&] { return !program.Pictures().empty(); }, 10s)) << program.AppLog();
    const fs::path picture = program.Pictures().front();
    EXPECT_TRUE(picture.filename().string().starts_with("kuva_")) << picture;
    EXPECT_EQ(picture.extension(), ".bmp") << "the format's extension";
    EXPECT_TRUE(WaitFor([&] { return fs::file_size(picture) > 1000; }, 5s));
}

// The hot key field on the settings tab's screenshot page, typed into as a user does: a key that
// cannot be stored, Esc and a letter alone leave Ctrl+Alt+K grabbed; F5 takes its place; Backspace
// gives the grab up, so that F5 and Backspace in other fields are keys again.
TEST(HotKeyProgramTest, TheHotKeyFieldTakesRefusesAndClearsKeysAsTyped) {
    if (!test::ProgramAvailable("xdotool") || !test::ProgramAvailable("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
    const ProgramWithHotKey program;
    ASSERT_TRUE(program.Xvfb().IsRunning()) << program.Xvfb().Error();
    ASSERT_TRUE(program.LogShows("Log parsed", 15s)) << program.AppLog();
    const auto pictureTaken = [&](const std::string& keys) {
        program.ForgetPictures();
        program.Keys(keys);
        return WaitFor([&] { return !program.Pictures().empty(); }, 3s);
    };

    // The settings tab, its screenshot page, the hot key field (where the program lays them out).
    program.Click(223, 62);
    program.Click(60, 195);
    program.Click(622, 150);

    program.Keys("ctrl+period Escape a");
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(program.AppLog().find("Registering hotkey: Ctrl+."), std::string::npos) << program.AppLog();
    EXPECT_EQ(program.AppLog().find("Unregistering hotkey"), std::string::npos) << program.AppLog();
    EXPECT_TRUE(pictureTaken("ctrl+alt+k")) << "the key before stays grabbed";

    program.Keys("F5");
    ASSERT_TRUE(program.LogShows("Registering hotkey: F5")) << program.AppLog();
    ASSERT_TRUE(program.LogShows("Unregistering hotkey: Ctrl+Alt+K")) << program.AppLog();
    EXPECT_TRUE(pictureTaken("F5"));
    EXPECT_FALSE(pictureTaken("ctrl+alt+k"));

    program.Keys("BackSpace");
    ASSERT_TRUE(program.LogShows("Unregistering hotkey: F5")) << program.AppLog();
    EXPECT_EQ(program.AppLog().find("Registering hotkey: Backspace"), std::string::npos) << program.AppLog();
    program.Click(622, 256);  // the file name pattern
    EXPECT_FALSE(pictureTaken("End BackSpace F5"));
}

}  // namespace
}  // namespace norvalo
