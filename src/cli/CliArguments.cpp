/*
 * Shared pieces of the command-line commands. They split arguments into options and operands at
 * the first "--", detect help requests, and print help, usage errors and the refusal of "-" as a
 * file name, all under one message prefix.
 */
#include "cli/CliArguments.h"

#include <algorithm>
#include <ostream>

namespace norvalo {

std::string ErrorPrefix(std::string_view command) {
    return "norvalo-cli " + std::string(command) + ": ";
}

std::vector<CliArgument> ReadArguments(const std::vector<std::string>& args) {
    std::vector<CliArgument> read;
    bool optionsEnded = false;
    for (const auto& arg : args) {
        // Only the first "--" ends the options and is dropped; a later one is an operand. Example:
        // -v -- -x -- gives the option -v and the operands -x and --.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        read.push_back({arg, !optionsEnded && arg.size() > 1 && arg.front() == '-'});
    }
    return read;
}

void PrintHelp(const CommandHelp& help, std::ostream& out) {
    out << help.usage << "\noptions:\n" << help.options << "\nexample:\n" << help.example;
}

bool WantsHelp(const std::vector<std::string>& args) {
    // A help flag after "--" is an operand, not a request.
    const auto end = std::find(args.begin(), args.end(), "--");
    return std::any_of(args.begin(), end, [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
}

int UsageError(std::string_view command, const std::string& message, const CommandHelp& help, std::ostream& err) {
    // An empty message prints only the usage lines and the pointer to the help.
    if (!message.empty()) err << ErrorPrefix(command) << message << "\n";
    err << help.usage << "Try 'norvalo-cli " << command << " --help' for more.\n";
    return 2;
}

bool CheckNotStandardStream(std::string_view command, const std::filesystem::path& file, std::string_view role,
                            std::ostream& err) {
    if (file != "-") return true;
    err << ErrorPrefix(command) << "'-' cannot stand for standard input or output: give the " << role
        << " as a file name (a file called '-' is './-')\n";
    return false;
}

}  // namespace norvalo
