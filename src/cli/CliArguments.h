#pragma once
// Small pieces of command-line parsing the commands share: one reading of options and operands,
// help, and one prefix for every message the program prints itself.
#include <charconv>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norvalo {

// The whole text as a whole number of the unsigned type T; none for anything else ("", "-1", "3x").
template <typename T>
std::optional<T> ParseWholeNumber(const std::string& text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "norvalo-cli COMMAND: ", the start of every message a command prints itself.
std::string ErrorPrefix(std::string_view command);

// One argument as the command reads it. An option starts with "-" (but is not "-" itself) and
// comes before "--"; everything after "--" is an operand, whatever it looks like.
struct CliArgument {
    std::string text;
    bool isOption = false;
};
std::vector<CliArgument> ReadArguments(const std::vector<std::string>& args);

// What `COMMAND --help` prints: the usage lines, the options and an example.
struct CommandHelp {
    const char* usage;    // "usage: norvalo-cli ..." lines
    const char* options;  // one option a line, with what it does
    const char* example;  // one or more example command lines
};
void PrintHelp(const CommandHelp& help, std::ostream& out);

// True when "--help" or "-h" stands among the options (before any "--").
bool WantsHelp(const std::vector<std::string>& args);

// The usage error every command prints the same way: the message, then the usage lines and where
// the help is. Returns the exit code of bad usage, 2.
int UsageError(std::string_view command, const std::string& message, const CommandHelp& help, std::ostream& err);

// Files are named, never "-": the log and the settings are read again and written back by name, so
// standard input and output cannot stand in for them (a file called "-" is "./-"). Prints why and
// returns false for "-".
bool CheckNotStandardStream(std::string_view command, const std::filesystem::path& file, std::string_view role,
                            std::ostream& err);

}  // namespace norvalo
