// Generator of realistic game logs ("playlog.txt") for tests, benchmarks and fuzzer seeds.
//
// The output is a byte string in Windows-1252, the game's code page. The same options always
// give the same bytes: the generator draws from std::mt19937_64 through its own helpers and
// uses no standard distribution, so results do not depend on the standard library.
#pragma once

#include <cstdint>
#include <string>

namespace norvalo::loggen {

struct LogGenOptions {
    std::uint64_t seed = 1;
    std::uint64_t targetBytes = 0;   // generate whole sessions until at least this many bytes (when > 0)
    int sessions = 3;                // number of sessions when targetBytes == 0
    bool structuralFaults = false;   // inject, rarely (about one session in fifty), lines out of order
                                     // or with bad content
    bool teamPlayMarkers = true;     // sometimes surround runs of network games with the program's
                                     // team play marker lines
    bool crlf = true;                // line ends CR LF (the game's) or lone LF
    bool unterminatedLastLine = false; // the last line has no line end (the game is in the middle of writing it)
    bool lastSessionOpen = false;    // the last session has no "GAME EXIT" yet and ends after a complete
                                     // competition, so that GenerateNetworkCompetition can be appended
                                     // as if the game were still running
};

// A whole log: sessions from "NEW GAME STARTS" to "GAME EXIT" (some crashed, without the exit line)
// with competitions of every game type.
std::string GenerateLog(const LogGenOptions& options);

// One complete finished network competition (start line, join/leave lines, results header, results
// list, individual results, biggest fish), for appending to an existing log in continue-run benchmarks.
// It has no session lines of its own: append it to a log made with lastSessionOpen. Its timestamps lie
// decades after those of GenerateLog, so they still increase after a very large log.
std::string GenerateNetworkCompetition(std::uint64_t seed, bool crlf = true);

}  // namespace norvalo::loggen
