#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// norvalo-cli settings show [--json] [FILE] | rewrite [FILE] | set-password [FILE]
// Without FILE, the settings file the program itself uses (seeded from the shipped template when
// it does not exist yet). Exit code 0 on success, 1 when loading or saving fails, 2 on bad usage.
int RunSettingsCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err);

}  // namespace norvalo
