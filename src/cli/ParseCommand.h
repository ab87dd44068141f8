#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// norvalo-cli parse [--safe] [--json] LOG
// Exit code 0 when the run succeeded, 1 when it failed, 2 on bad usage.
int RunParseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace norvalo
