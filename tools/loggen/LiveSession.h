// A game session played live into a log: what the demonstration of the desktop program runs beside
// it, so that sessions, competitions and chat lines arrive while the program follows the files.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace norvalo::loggen {

struct LiveSessionOptions {
    std::string logPath;       // "playlog.txt": the session and its network games are appended
    std::string chatPath;      // "chatlog.txt": the players' chat lines are appended (none when empty)
    std::uint64_t seed = 1;    // the seed of the log whose players play the games (GenerateLog)
    double intervalSeconds = 30;  // from one game's start to the next; a game's three bursts share it
    int games = 0;             // stop after this many games (0: no limit)
    long whilePid = 0;         // stop when this process has ended (0: no such process to watch)
    bool crlf = true;
};

// Appends a session start, then network games, each in the bursts in which the game writes them
// (start line, joins and leaves with the chat, results), until the number of games is reached, the
// watched process ends or `stopRequested` returns true; then the rest of a game under way and the
// session's "GAME EXIT". Times follow the local wall clock, each game after the one before. Returns
// 0, or 1 when a file cannot be written (with the reason in `err`).
int RunLiveSession(const LiveSessionOptions& options, const std::function<bool()>& stopRequested, std::ostream& err);

// Minutes since 1.1.1970 of the local wall clock now.
std::int64_t LocalMinutesNow();

}  // namespace norvalo::loggen
