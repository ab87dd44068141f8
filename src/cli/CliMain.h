#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// The whole program without main's process set-up: the command named first, its arguments after.
// Exit code 0 on success, 1 on failure, 2 on bad usage.
int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The version line of `norvalo-cli --version`.
std::string VersionText();

}  // namespace norvalo
