// Command line of norvalo-loggen, kept in the library so that it can be tested without a process.
#pragma once

#include "LiveSession.h"
#include "LogGenerator.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace norvalo::loggen {

struct CommandLine {
    LogGenOptions options;
    bool appendCompetition = false;  // append one network competition to OUT instead of writing a log
    int chatLines = 0;               // when > 0, write a chat log of this many lines instead of a game log
    bool live = false;               // append a live session of network games to OUT (see LiveSession.h)
    LiveSessionOptions liveOptions;  // its options; the log path is OUT, the seed --seed, the line ends --lf
    std::string outPath;
};

// "123" bytes, "64K" (KiB) or "100M" (MiB), the suffix in either case. Empty on anything else,
// including zero and values that do not fit in 64 bits.
std::optional<std::uint64_t> ParseByteSize(std::string_view text);

// Parses the arguments after the program name. Empty, with a reason in `error`, on bad usage.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

// Runs the program: 0 on success, 1 when OUT cannot be written, 2 on bad usage (with the usage text).
int RunCommandLine(const std::vector<std::string>& args, std::ostream& err);

}  // namespace norvalo::loggen
