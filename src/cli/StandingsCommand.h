#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace norvalo {

// norvalo-cli standings --settings FILE [--safe] [--first N] [--count K] [--json] LOG
// Counts the log's finished network games (from the N-th, K of them) under the team play rules of
// the settings file and prints the standings. Exit code 0, 1 when the log or the settings fail to
// load, 2 on bad usage.
int RunStandingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// norvalo-cli export --settings FILE (--html OUT | --ods OUT) [--safe] [--first N] [--count K] LOG
// The same counting, then the results file. Exit code 1 also when the file could not be written.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace norvalo
