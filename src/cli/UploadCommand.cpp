#include "cli/UploadCommand.h"

#include <optional>
#include <ostream>

#include "cli/CliSettings.h"
#include "platform/CodePage.h"
#include "platform/TextCase.h"
#include "publish/FtpLibrary.h"
#include "publish/FtpUpload.h"

namespace norvalo {

namespace {

constexpr const char* kUsage =
    "usage: norvalo-cli upload [--settings FILE] LOCALFILE\n"
    "       norvalo-cli ftp-test [--settings FILE]\n";

struct Arguments {
    std::filesystem::path settingsFile;
    std::filesystem::path localFile;
};

std::optional<Arguments> ParseArguments(const std::string& command, const std::vector<std::string>& args,
                                        std::ostream& err) {
    Arguments parsed;
    bool settingsGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--settings" && i + 1 < args.size() && !settingsGiven) {
            parsed.settingsFile = args[++i];
            settingsGiven = true;
        } else if (command == "upload" && !args[i].starts_with("--") && parsed.localFile.empty()) {
            parsed.localFile = args[i];
        } else {
            err << "norvalo-cli " << command << ": unexpected argument '" << args[i] << "'\n";
            return std::nullopt;
        }
    }
    if (command == "upload" && parsed.localFile.empty()) {
        err << "norvalo-cli upload: which file?\n";
        return std::nullopt;
    }
    return parsed;
}

// The connection test's reports: errors to the error stream, the rest to the output.
class CPrintingReporter : public IFtpTestReporter {
public:
    CPrintingReporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    void ShowError(const std::wstring& text) override { err_ << ToUtf8(text) << "\n"; }
    void ShowInformation(const std::wstring& text) override { out_ << ToUtf8(text) << "\n"; }

private:
    std::ostream& out_;
    std::ostream& err_;
};

int Upload(const CServerSettings& server, const std::filesystem::path& localFile, std::ostream& out,
           std::ostream& err) {
    // What the connection test checks first, so that an unset server reads as such.
    if (Trim(server.GetHost()).empty()) {
        err << ToUtf8(TranslateText(L"Palvelimen osoitetta ei ole määritetty")) << "\n";
        return 1;
    }
    if (Trim(server.GetFileName()).empty()) {
        err << ToUtf8(TranslateText(L"Tiedoston nimeä ei ole määritetty")) << "\n";
        return 1;
    }
    CFtpUpload upload(&server);
    if (!upload.Upload(localFile, false)) return 1;
    upload.WaitUntilIdle();
    if (upload.GetResultCode() != 0) {
        err << ToUtf8(upload.GetErrorText()) << "\n";
        return 1;
    }
    out << ToUtf8(TranslateText(L"Tiedosto ladattu palvelimelle")) << ": " << ToUtf8(LoggedUrl(server.GetURL()))
        << "\n";
    return 0;
}

}  // namespace

int RunUploadCommand(const std::string& command, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err) {
    const auto parsed = ParseArguments(command, args, err);
    if (!parsed) {
        err << kUsage;
        return 2;
    }
    const auto loaded = LoadCliSettings(parsed->settingsFile, err);
    if (!loaded) return 1;
    const CServerSettings& server = loaded->settings.GetTeamPlaySettings().GetServer();

    const CFtpLibrary library;
    if (command == "ftp-test") {
        CPrintingReporter reporter(out, err);
        return TestConnection(server, reporter) ? 0 : 1;
    }
    return Upload(server, parsed->localFile, out, err);
}

}  // namespace norvalo
