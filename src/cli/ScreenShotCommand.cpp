/*
 * Runs the screenshot command. It reads an optional --settings path, checks that an X display
 * opens, detects the image encoders, loads the settings and asks their screenshot settings to take
 * one picture, then prints the name of the file written. The order matters: the display is checked
 * before any settings work, and the encoders are detected before the settings load because the
 * settings look their format up among the encoders. The X11 capture is installed through a scoped
 * object that lives for the rest of the function, so it covers the call to Take. Bad usage gives
 * 2; a missing display, settings that do not load or a failed capture give 1.
 */
#include "cli/ScreenShotCommand.h"

#include <optional>
#include <ostream>

#include "cli/CliArguments.h"
#include "cli/CliSettings.h"
#include "platform/CodePage.h"
#include "ui/platform/QtImageEncoders.h"
#include "ui/platform/X11Connection.h"
#include "ui/platform/X11ScreenCapture.h"

namespace norvalo {

namespace {
constexpr const char* kCommand = "screenshot";
constexpr CommandHelp kHelp = {
    "usage: norvalo-cli screenshot [--settings FILE]\n",
    "  --settings FILE  the settings file whose <screenshot> element says what to take and where to\n"
    "                   save it (without it the program's own settings file)\n"
    "  --help           print this help\n"
    "  Needs an X11 display (DISPLAY).\n",
    "  norvalo-cli screenshot --settings league.settings   (on the X display that DISPLAY names)\n",
};

// Accepts only one --settings followed by a value; anything else is a usage error, including a
// --settings with nothing after it. `file` stays empty without --settings, which the help text
// describes as the program's own settings file.
std::optional<std::filesystem::path> ParseArguments(const std::vector<std::string>& args, std::ostream& err) {
    std::filesystem::path file;
    const auto read = ReadArguments(args);
    for (size_t i = 0; i < read.size(); ++i) {
        // The file.empty() test makes a second --settings a usage error instead of letting the
        // later one win.
        if (read[i].isOption && read[i].text == "--settings" && i + 1 < read.size() && file.empty()) {
            file = read[++i].text;
        } else {
            UsageError(kCommand, "unexpected argument '" + read[i].text + "'", kHelp, err);
            return std::nullopt;
        }
    }
    if (!CheckNotStandardStream(kCommand, file, "settings file", err)) return std::nullopt;
    return file;
}
}  // namespace

int RunScreenShotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        PrintHelp(kHelp, out);
        return 0;
    }
    const auto settingsFile = ParseArguments(args, err);
    if (!settingsFile) return 2;
    // The connection exists only for this check; its error text is converted with ToUtf8 before it
    // goes to err.
    if (const CX11Connection display; !display.IsOpen()) {
        err << ErrorPrefix(kCommand) << ToUtf8(display.Error()) << "\n";
        return 1;
    }
    DetectEncoders();  // before the settings, which look their format up among them
    const auto loaded = LoadCliSettings(kCommand, *settingsFile, err);
    if (!loaded) return 1;

    CX11ScreenCapture capture;
    // Held until the function returns, so the Take call below runs while the X11 capture is
    // installed.
    const CScopedScreenCapture installed(capture);
    std::wstring written;
    std::wstring failure;
    // Take fills `written` with the saved file's name on success and `failure` with the reason
    // otherwise; only one of them is printed.
    if (!loaded->settings.GetScreenShot().Take(&written, &failure)) {
        err << ErrorPrefix(kCommand) << "no screenshot was taken: " << ToUtf8(failure) << "\n";
        return 1;
    }
    out << ToUtf8(written) << "\n";
    return 0;
}

}  // namespace norvalo
