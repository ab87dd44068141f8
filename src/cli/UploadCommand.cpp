/*
 * Runs the upload and ftp-test commands. Arguments are parsed against the help text of the given
 * command, the settings are loaded, and the team play's server settings go either to the
 * connection test, whose reports print through a reporter, or to one blocking upload of the local
 * file. The FTP library object is held across either path. Usage errors return 2, and load, test
 * or transfer failures return 1.
 */
#include "cli/UploadCommand.h"

#include <optional>
#include <ostream>

#include "cli/CliArguments.h"
#include "cli/CliSettings.h"
#include "platform/CodePage.h"
#include "platform/FileChecks.h"
#include "platform/TextCase.h"
#include "publish/FtpLibrary.h"
#include "publish/FtpUpload.h"

namespace norvalo {

namespace {

constexpr CommandHelp kUploadHelp = {
    "usage: norvalo-cli upload [--settings FILE] LOCALFILE\n",
    "  --settings FILE  the settings file whose <teamplay><uploadtoserver> names the FTP server\n"
    "                   (without it the program's own settings file)\n"
    "  --help           print this help\n"
    "  The file goes to the server folder under the file name the settings give; it is kept here.\n"
    "  FTP asks the server for TLS as <security> says (see settings set-security); a host written\n"
    "  sftp://host uploads by SFTP, once the server's key is in ~/.ssh/known_hosts.\n",
    "  norvalo-cli upload --settings league.settings results.html\n",
};
constexpr CommandHelp kTestHelp = {
    "usage: norvalo-cli ftp-test [--settings FILE]\n",
    "  --settings FILE  the settings file whose <teamplay><uploadtoserver> names the FTP server\n"
    "                   (without it the program's own settings file)\n"
    "  --help           print this help\n"
    "  Prints what protected the password: FTP over TLS, SFTP, or plain FTP (sent unencrypted).\n",
    "  norvalo-cli ftp-test --settings league.settings\n",
};

struct Arguments {
    std::filesystem::path settingsFile;
    std::filesystem::path localFile;
};

// Both commands share this parser. A second --settings is not taken as a value but reported as an
// unknown option, and ftp-test takes no positional argument, so 'ftp-test x' fails with
// 'unexpected argument'.
std::optional<Arguments> ParseArguments(const std::string& command, const std::vector<std::string>& args,
                                        std::ostream& err) {
    // Any command other than "upload" gets the ftp-test help.
    const CommandHelp& help = command == "upload" ? kUploadHelp : kTestHelp;
    const auto usage = [&](const std::string& message) {
        UsageError(command, message, help, err);
        return std::nullopt;
    };
    Arguments parsed;
    bool settingsGiven = false;
    const auto read = ReadArguments(args);
    for (size_t i = 0; i < read.size(); ++i) {
        const CliArgument& arg = read[i];
        if (arg.isOption && arg.text == "--settings" && !settingsGiven) {
            if (i + 1 == read.size()) return usage("--settings needs a value");
            parsed.settingsFile = read[++i].text;
            settingsGiven = true;
        } else if (arg.isOption) {
            return usage("unknown option '" + arg.text + "'");
        } else if (command == "upload" && parsed.localFile.empty()) {
            parsed.localFile = arg.text;
        } else {
            return usage("unexpected argument '" + arg.text + "'");
        }
    }
    // Checked after the loop, so 'which file?' is reported only when no earlier usage error
    // returned first.
    if (command == "upload" && parsed.localFile.empty()) return usage("which file?");
    if (!CheckNotStandardStream(command, parsed.settingsFile, "settings file", err) ||
        !CheckNotStandardStream(command, parsed.localFile, "file to upload", err))
        return std::nullopt;
    return parsed;
}

// The connection test's reports: errors to the error stream, the rest to the output.
class CPrintingReporter : public IFtpTestReporter {
public:
    CPrintingReporter(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
    void ShowError(const std::wstring& text) override { err_ << ErrorPrefix("ftp-test") << ToUtf8(text) << "\n"; }
    void ShowInformation(const std::wstring& text) override { out_ << ToUtf8(text) << "\n"; }

private:
    std::ostream& out_;
    std::ostream& err_;
};

// Checks that the local file is a readable regular file and that the server has a host and a file
// name, each blank one failing with a translated message. It then starts the transfer and blocks
// until it is idle, returning 0 only when the result code is 0.
int Upload(const CServerSettings& server, const std::filesystem::path& localFile, std::ostream& out,
           std::ostream& err) {
    const std::string prefix = ErrorPrefix("upload");
    if (std::error_code error; !CheckRegularFile(localFile, error)) {
        err << prefix << localFile.string() << ": cannot be read: " << error.message() << "\n";
        return 1;
    }
    // What the connection test checks first, so that an unset server reads as such.
    if (Trim(server.GetHost()).empty()) {
        err << prefix << ToUtf8(TranslateText(L"Palvelimen osoitetta ei ole määritetty")) << "\n";
        return 1;
    }
    if (Trim(server.GetFileName()).empty()) {
        err << prefix << ToUtf8(TranslateText(L"Tiedoston nimeä ei ole määritetty")) << "\n";
        return 1;
    }
    CFtpUpload upload(&server);
    // A refused start returns 1 with no message printed here.
    if (!upload.Upload(localFile, false)) return 1;
    // The result code is read only after the transfer has gone idle.
    upload.WaitUntilIdle();
    if (upload.GetResultCode() != 0) {
        err << prefix << ToUtf8(upload.GetErrorText()) << "\n";
        return 1;
    }
    out << ToUtf8(TranslateText(L"Tiedosto ladattu palvelimelle")) << ": " << ToUtf8(LoggedUrl(server.GetURL()))
        << "\n";
    return 0;
}

}  // namespace

int RunUploadCommand(const std::string& command, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err) {
    if (WantsHelp(args)) {
        PrintHelp(command == "upload" ? kUploadHelp : kTestHelp, out);
        return 0;
    }
    const auto parsed = ParseArguments(command, args, err);
    if (!parsed) return 2;
    const auto loaded = LoadCliSettings(command, parsed->settingsFile, err);
    if (!loaded) return 1;
    const CServerSettings& server = loaded->settings.GetTeamPlaySettings().GetServer();

    // Held until the function returns, so it spans the connection test and the upload alike.
    const CFtpLibrary library;
    // Any other command value is taken as upload.
    if (command == "ftp-test") {
        CPrintingReporter reporter(out, err);
        return TestConnection(server, reporter) ? 0 : 1;
    }
    return Upload(server, parsed->localFile, out, err);
}

}  // namespace norvalo
