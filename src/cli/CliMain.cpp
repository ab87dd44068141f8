/*
 * Dispatches the command line: the first argument picks a command and the rest go to that
 * command's runner, while help, version and missing or unknown commands are answered here. Usage
 * asked for goes to standard output with exit 0; a wrong command line gets it on the error stream
 * with exit 2. RunWritesApplicationLog answers from the same arguments before any command runs.
 */
#include "cli/CliMain.h"

#include <ostream>

#include "cli/CliArguments.h"
#include "cli/ParseCommand.h"
#include "cli/ScreenShotCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/StandingsCommand.h"
#include "cli/TeamPlayCommand.h"
#include "cli/UploadCommand.h"

namespace norvalo {

namespace {
// The general usage text, printed on standard output when help is asked for and on the error
// stream when the command is missing or unknown.
constexpr const char* kUsage =
    "usage: norvalo-cli COMMAND [OPTIONS] [--] [FILE...]\n"
    "       norvalo-cli COMMAND --help\n"
    "       norvalo-cli --version\n"
    "\n"
    "commands:\n"
    "  parse [--safe] [--json] LOG        read a game log and print its sessions and competitions\n"
    "  screenshot [--settings FILE]       take a screenshot now as the screenshot settings say\n"
    "  settings show [--json] [FILE]      print the settings (never the FTP password itself)\n"
    "  settings rewrite [FILE]            load and save the settings in the current layout\n"
    "  settings set-password [FILE]       store the FTP password read from standard input\n"
    "  standings --settings FILE [--safe] [--first N] [--count K] [--json] LOG\n"
    "                                     count the log's finished network games as a team play\n"
    "  export --settings FILE (--html OUT | --ods OUT) [--safe] [--first N] [--count K] LOG\n"
    "                                     write the team play's results file\n"
    "  teamplay --settings FILE [--safe] [--from-entry N [--count K]] LOG\n"
    "                                     run a team play: follow the log, count each network game,\n"
    "                                     write and upload the results; Ctrl-C stops it\n"
    "  upload [--settings FILE] LOCALFILE\n"
    "                                     upload a file to the team play's FTP server\n"
    "  ftp-test [--settings FILE]         test the connection to the team play's FTP server\n"
    "\n"
    "Without FILE the settings commands use the settings file of the program. Files are always\n"
    "named: '-' does not stand for standard input or output. '--' ends the options.\n";
}  // namespace

bool RunWritesApplicationLog(const std::vector<std::string>& args) {
    // A first argument of help or --version never reaches a command, so such a run does nothing
    // worth logging; the first argument is the command name here, as in RunCli.
    if (args.empty() || args.front() == "help" || args.front() == "--version") return false;
    // Help wins wherever it stands among a command's options.
    for (const std::string& arg : args) {
        // Past '--' every argument is a file name, so a file called -h does not ask for help:
        // {"parse", "--", "-h"} gives true.
        if (arg == "--") break;
        if (arg == "--help" || arg == "-h") return false;
    }
    return true;
}

std::string VersionText() { return std::string("norvalo-cli ") + NORVALO_VERSION + "\n"; }

int RunCli(const std::vector<std::string>& all, std::istream& in, std::ostream& out, std::ostream& err,
           CommandEnd end) {
    if (all.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = all.front();
    const std::vector<std::string> args(all.begin() + 1, all.end());
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "--version") {
        out << VersionText();
        return 0;
    }
    // Only parse takes `end`, as it alone can leave its run to the process exit; settings and
    // teamplay are also given standard input.
    if (command == "parse") return RunParseCommand(args, out, err, end);
    if (command == "screenshot") return RunScreenShotCommand(args, out, err);
    if (command == "settings") return RunSettingsCommand(args, in, out, err);
    if (command == "standings") return RunStandingsCommand(args, out, err);
    if (command == "export") return RunExportCommand(args, out, err);
    if (command == "teamplay") return RunTeamPlayCommand(args, in, out, err);
    // upload and ftp-test share one runner, which is told which of the two was named.
    if (command == "upload" || command == "ftp-test") return RunUploadCommand(command, args, out, err);
    err << "norvalo-cli: unknown command '" << command << "'\n" << kUsage;
    return 2;
}

}  // namespace norvalo
