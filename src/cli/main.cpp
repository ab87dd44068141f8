// norvalo-cli: the core of Norvalo without a display.
#include <iostream>
#include <string>
#include <vector>

#include "base/AppLog.h"
#include "cli/ParseCommand.h"
#include "cli/ScreenShotCommand.h"
#include "cli/SettingsCommand.h"
#include "cli/StandingsCommand.h"
#include "cli/TeamPlayCommand.h"
#include "cli/UploadCommand.h"

namespace {
constexpr const char* kUsage =
    "usage: norvalo-cli COMMAND [OPTIONS]\n"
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
    "  upload [--settings FILE] LOCALFILE upload a file to the team play's FTP server\n"
    "  ftp-test [--settings FILE]         test the connection to the team play's FTP server\n"
    "\n"
    "Without FILE the settings commands use the settings file of the program.\n";
}

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        (args.empty() ? std::cerr : std::cout) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    norvalo::CAppLog::GetInstance();
    int status = 2;
    try {
        if (command == "parse")
            status = norvalo::RunParseCommand(args, std::cout, std::cerr);
        else if (command == "screenshot")
            status = norvalo::RunScreenShotCommand(args, std::cout, std::cerr);
        else if (command == "settings")
            status = norvalo::RunSettingsCommand(args, std::cin, std::cout, std::cerr);
        else if (command == "standings")
            status = norvalo::RunStandingsCommand(args, std::cout, std::cerr);
        else if (command == "export")
            status = norvalo::RunExportCommand(args, std::cout, std::cerr);
        else if (command == "teamplay")
            status = norvalo::RunTeamPlayCommand(args, std::cin, std::cout, std::cerr);
        else if (command == "upload" || command == "ftp-test")
            status = norvalo::RunUploadCommand(command, args, std::cout, std::cerr);
        else
            std::cerr << "norvalo-cli: unknown command '" << command << "'\n" << kUsage;
    } catch (const std::exception& error) {
        std::cerr << "norvalo-cli: " << error.what() << "\n";
        status = 1;
    }
    norvalo::CAppLog::GetInstance().WriteLine(L"Application exit");
    norvalo::CAppLog::DestroyInstance();
    return status;
}
