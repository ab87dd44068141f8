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
    std::int64_t startMinutes = 0;   // when > 0, the log starts on this day (minutes since 1.1.1970 on the
                                     // local wall clock, see MinutesOf) instead of an evening of 2009 or 2010
};

// A whole log: sessions from "NEW GAME STARTS" to "GAME EXIT" (some crashed, without the exit line)
// with competitions of every game type.
std::string GenerateLog(const LogGenOptions& options);

// One complete finished network competition (start line, join/leave lines, results header, results
// list, individual results, biggest fish), for appending to an existing log in continue-run benchmarks.
// It has no session lines of its own: append it to a log made with lastSessionOpen. Its timestamps lie
// decades after those of GenerateLog, so they still increase after a very large log.
std::string GenerateNetworkCompetition(std::uint64_t seed, bool crlf = true);

// One finished network game as the game writes it while it is played, in bursts: the start line
// when the game begins, the join and leave lines while it is played, the results when it ends; and
// what its players write in the chat log meanwhile. Its players are those of the log that GenerateLog
// makes with `logSeed` (the same local player); `gameNumber` tells the games apart. Its first line
// is stamped `startMinutes`.
struct NetworkGameBursts {
    std::string start;    // "New LAN ... competition started: ..."
    std::string play;     // "<-- ... joined the game" and "<-- ... left the game"
    std::string results;  // from "Competition finished. Results:" to the biggest fish
    std::string chat;     // "[dd.mm.yyyy hh:mm] Name: text" lines of "chatlog.txt"
    std::int64_t endMinutes = 0;  // when the game ends, never before its last stamp
};
NetworkGameBursts GenerateNetworkGame(std::uint64_t logSeed, std::uint64_t gameNumber, std::int64_t startMinutes,
                                      bool crlf = true);

// The lines that open and close a session around games appended live.
std::string SessionStartLine(std::int64_t minutes, bool crlf = true);
std::string GameExitLine(std::int64_t startMinutes, std::int64_t endMinutes, int competitions, bool crlf = true);

// A chat log ("chatlog.txt", shown by the program but not parsed) of `lines` lines written by the
// players of the game log that the same options make, from the time that log starts.
std::string GenerateChatLog(const LogGenOptions& options, int lines);

// Minutes since 1.1.1970 of a wall-clock time, as the times of the generated logs are counted.
std::int64_t MinutesOf(int year, int month, int day, int hour, int minute);

}  // namespace norvalo::loggen
