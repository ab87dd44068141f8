#include "cli/ScreenShotCommand.h"

#include <optional>
#include <ostream>

#include "base/AppLog.h"
#include "cli/CliDesktop.h"
#include "cli/CliSettings.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
constexpr const char* kUsage = "usage: norvalo-cli screenshot [--settings FILE]\n";

std::optional<std::filesystem::path> ParseArguments(const std::vector<std::string>& args, std::ostream& err) {
    std::filesystem::path file;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--settings" && i + 1 < args.size() && file.empty()) {
            file = args[++i];
        } else {
            err << "norvalo-cli screenshot: unexpected argument '" << args[i] << "'\n";
            return std::nullopt;
        }
    }
    return file;
}
}  // namespace

int RunScreenShotCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto settingsFile = ParseArguments(args, err);
    if (!settingsFile) {
        err << kUsage;
        return 2;
    }
    // Before the settings, which look their picture format up among the encoders.
    const CCliDesktop desktop;
    if (!desktop.HasScreenCapture()) {
        err << "norvalo-cli screenshot: " << ToUtf8(desktop.Error()) << "\n";
        return 1;
    }
    const auto loaded = LoadCliSettings(*settingsFile, err);
    if (!loaded) return 1;

    std::wstring written;
    if (!loaded->settings.GetScreenShot().Take(&written)) {
        const auto log = CAppLog::GetInstance().GetPath();
        err << "norvalo-cli screenshot: no screenshot was taken; the application log"
            << (log.empty() ? std::string() : " " + log.string()) << " tells why\n";
        return 1;
    }
    out << ToUtf8(written) << "\n";
    return 0;
}

}  // namespace norvalo
