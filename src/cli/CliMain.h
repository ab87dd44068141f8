#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// How a command ends. Run from norvalo-cli's main, a command is the last thing the process does:
// the records it read may die with the process, as freeing a large log's records one by one takes
// a tenth of the time spent parsing them. Callers in the same process (tests) get everything freed.
enum class CommandEnd { FreesEverything, ProcessExits };

// The whole program without main's process set-up: the command named first, its arguments after.
// Exit code 0 on success, 1 on failure, 2 on bad usage.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err,
           CommandEnd end = CommandEnd::FreesEverything);

// Whether a run with these arguments does anything worth an application log. Asking for help or
// the version, or naming no command, does not, and leaves the log of the run before untouched.
bool RunWritesApplicationLog(const std::vector<std::string>& args);

// The version line of `norvalo-cli --version`.
std::string VersionText();

}  // namespace norvalo
