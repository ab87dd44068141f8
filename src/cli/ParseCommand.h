#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/CliMain.h"

namespace norvalo {

// norvalo-cli parse [--safe] [--json] LOG
// Exit code 0 when the run succeeded, 1 when it failed, 2 on bad usage.
int RunParseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    CommandEnd end = CommandEnd::FreesEverything);

}  // namespace norvalo
