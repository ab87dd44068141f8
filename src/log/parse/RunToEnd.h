#pragma once
// A full run that the caller waits for: for the command line, tests and benchmarks, which have no
// event loop of their own. The channel's tasks are pumped before returning.
#include <filesystem>

#include "log/parse/ParseThread.h"

namespace norvalo {

// Returns true when the run succeeded (its records are then in `run`).
bool RunToEnd(CParseThread& run, CQueuedEventChannel& channel, const std::filesystem::path& path, bool safeParsing);

}  // namespace norvalo
