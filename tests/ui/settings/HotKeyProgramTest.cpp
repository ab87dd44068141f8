// The real program under its own Xvfb: the screenshot hot key stored in the settings is registered
// at start, and pressing it (through XTEST, as a keyboard would) saves a screenshot in the folder
// the settings name, with the name their pattern gives.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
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

TEST(HotKeyProgramTest, TheScreenshotHotKeyPressedThroughXTestSavesAPicture) {
    if (!test::ProgramAvailable("xdotool") || !test::ProgramAvailable("Xvfb")) GTEST_SKIP() << "needs Xvfb and xdotool";
    test::TempFolder folder;
    test::XvfbServer xvfb(1280, 900);
    ASSERT_TRUE(xvfb.IsRunning()) << xvfb.Error();
    const fs::path app = folder.Path() / "app";
    const fs::path home = folder.Path() / "home";
    const fs::path prefix = folder.Path() / "prefix";
    const fs::path shots = folder.Path() / "kuvat";
    for (const fs::path& made : {app / "i18n", app / "data", home, prefix / kStatic, shots, folder.Path() / "tmp"})
        fs::create_directories(made);
    fs::copy_file(fs::path(NORVALO_PROGRAM_DIR) / "norvalo", app / "norvalo");
    fs::copy_file(test::SourceTreePath("data/i18n/en_US.lang"), app / "i18n/en_US.lang");
    fs::copy_file(test::SourceTreePath("data/data/teamlaystyles.css"), app / "data/teamlaystyles.css");
    test::PlaylogBuilder evening;
    test::WriteBrowserEvening(evening);
    std::ofstream(prefix / kStatic / "playlog.txt", std::ios::binary) << evening.Text();

    // Ctrl+Alt+K: virtual key 'K' with the Ctrl (2) and Alt (4) flags.
    std::string settings = test::ReadFile(test::SourceTreePath("data/Norvalo.settings"));
    settings = Replaced(settings, "<code/>", "<code>" + std::to_string((6 << 8) | 'K') + "</code>");
    settings = Replaced(settings, "<description/>", "<description>Ctrl+Alt+K</description>");
    settings = Replaced(settings, "<targetdir/>", "<targetdir>" + shots.string() + "</targetdir>");
    settings = Replaced(settings, "<filepattern/>", "<filepattern>kuva_%H%M%S</filepattern>");
    std::ofstream(app / "Norvalo.settings", std::ios::binary) << settings;

    const std::vector<std::string> environment = {
        "DISPLAY=" + xvfb.Display(), "HOME=" + home.string(), "WINEPREFIX=" + prefix.string(),
        "XDG_CONFIG_HOME=" + (home / ".config").string(), "XDG_RUNTIME_DIR=" + (folder.Path() / "tmp").string(),
        "TMPDIR=" + (folder.Path() / "tmp").string(), "LANG=fi_FI.UTF-8", "PATH=/usr/bin:/bin"};
    ChildProcess program(app / "norvalo", {(app / "norvalo").string()}, environment, -1, folder.Path() / "out.txt",
                         folder.Path() / "err.txt");
    auto appLog = [&] { return test::ReadFile(app / "norvalo.log"); };
    ASSERT_TRUE(WaitFor([&] { return appLog().find("Hotkey successfully registered") != std::string::npos; }, 15s))
        << appLog();
    ASSERT_TRUE(WaitFor([&] { return appLog().find("Log parsed") != std::string::npos; }, 15s)) << appLog();

    auto pictures = [&] {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(shots)) found.push_back(entry.path());
        return found;
    };
    ASSERT_TRUE(pictures().empty());
    RunCommand("DISPLAY=" + xvfb.Display() + " xdotool key ctrl+alt+k");
    ASSERT_TRUE(WaitFor([&] { return !pictures().empty(); }, 10s)) << appLog();
    const fs::path picture = pictures().front();
    EXPECT_TRUE(picture.filename().string().starts_with("kuva_")) << picture;
    EXPECT_TRUE(WaitFor([&] { return fs::file_size(picture) > 1000; }, 5s));
}

}  // namespace
}  // namespace norvalo
