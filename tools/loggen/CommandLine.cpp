/*
 * Parses the loggen arguments into a CommandLine and runs one of four modes: a game log, a chat
 * log, one appended network competition, or a live session that appends until told to stop.
 * ParseCommandLine reads the arguments in a single pass, and the checks that involve more than one
 * option run only after the whole list has been read. RunCommandLine prints the reason and the
 * usage text on bad usage. In live mode it routes SIGINT and SIGTERM to a flag that the live
 * session polls. Otherwise it writes the generated text to OUT in one go.
 */
#include "CommandLine.h"

#include <csignal>
#include <fstream>
#include <limits>

namespace norvalo::loggen {

namespace {

// Printed after the error message whenever parsing fails, before RunCommandLine returns 2.
constexpr const char* kUsage =
    "usage: norvalo-loggen [--seed N] [--size BYTES|NK|NM] [--sessions N] [--faults] [--no-markers]\n"
    "                      [--lf] [--unterminated] [--open] [--append-competition] OUT\n"
    "  --seed N              seed of the generator (default 1)\n"
    "  --size SIZE           generate whole sessions until the log has at least SIZE bytes\n"
    "  --sessions N          number of sessions when no size is given (default 3)\n"
    "  --faults              inject, rarely, lines out of order or with bad content\n"
    "  --no-markers          no team play marker lines\n"
    "  --lf                  lone LF line ends instead of CR LF\n"
    "  --unterminated        no line end after the last line\n"
    "  --open                the last session has no GAME EXIT (the game is still running)\n"
    "  --append-competition  append one finished network competition to OUT\n"
    "  --start YYYY-MM-DD    the log starts on the evening of this day (default: one of 2009 or 2010)\n"
    "  --chat LINES          write a chat log (chatlog.txt) of the log's players instead of a game log\n"
    "  --live                append a game session to OUT as the game plays it: a network game about\n"
    "                        every --interval seconds, each in bursts (start, joins and leaves, results),\n"
    "                        until --games games, the end of process --while-pid, or SIGINT/SIGTERM;\n"
    "                        then the session's GAME EXIT\n"
    "  --interval SECONDS    --live: from one game's start to the next (default 30)\n"
    "  --games N             --live: stop after N games (default: no limit)\n"
    "  --while-pid PID       --live: stop when process PID has ended\n"
    "  --chat-log FILE       --live: append the players' chat lines to FILE\n";

// Accepts decimal digits only: no sign, no spaces and no empty text. Any value that would pass
// 2^64-1 is refused rather than wrapped.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Checks before multiplying, so value*10+digit can never wrap: "18446744073709551615" is
        // accepted, while "18446744073709551616" fails here on its last digit.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// "YYYY-MM-DD": the evening of that day (18:00), as minutes since 1.1.1970.
std::optional<std::int64_t> ParseDay(std::string_view text) {
    // The length and the two dashes are checked first, so each substr below is a fixed two- or
    // four-digit field.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto year = ParseUnsigned(text.substr(0, 4));
    const auto month = ParseUnsigned(text.substr(5, 2));
    const auto day = ParseUnsigned(text.substr(8, 2));
    // Each month is allowed days 1 to 31 here. Years before 1971 are refused.
    if (!year || !month || !day || *year < 1971 || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    // The day's 18:00 becomes LogGenOptions::startMinutes, and the generator adds up to four hours
    // of evening to it.
    return MinutesOf(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), 18, 0);
}

// Written only by the signal handler and reset before each live run. Being volatile sig_atomic_t,
// it is the type a handler may write to.
volatile std::sig_atomic_t g_stopSignal = 0;

// Has C linkage so it can be passed to std::signal. It only sets the flag, and RunLiveSession
// notices the flag on its next poll.
extern "C" void OnStopSignal(int) { g_stopSignal = 1; }

}  // namespace

// The suffix is stripped only when it is k, K, m or M. "64K" gives 64*1024 = 65536 and "100M"
// gives 104857600. A lone "K" leaves empty text, which ParseUnsigned refuses.
std::optional<std::uint64_t> ParseByteSize(std::string_view text) {
    std::uint64_t multiplier = 1;
    if (!text.empty()) {
        const char last = text.back();
        if (last == 'k' || last == 'K') multiplier = 1024;
        if (last == 'm' || last == 'M') multiplier = 1024 * 1024;
        if (multiplier != 1) text.remove_suffix(1);
    }
    const auto value = ParseUnsigned(text);
    if (!value || *value == 0) return std::nullopt;
    // Refuses values whose product with the multiplier would pass 2^64-1, before the
    // multiplication is done.
    if (*value > std::numeric_limits<std::uint64_t>::max() / multiplier) return std::nullopt;
    return *value * multiplier;
}

// Options may come in any order. When an option is repeated, its last value wins. Each
// value-taking option consumes the next argument with ++i.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    bool haveSize = false;
    bool haveSessions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // This list is checked before the dispatch below, so a value-taking option at the very end
        // is reported as missing its value instead of reading past args.
        const bool takesValue = arg == "--seed" || arg == "--size" || arg == "--sessions" || arg == "--start" ||
                                arg == "--chat" || arg == "--interval" || arg == "--games" || arg == "--while-pid" ||
                                arg == "--chat-log";
        // args[++i] in every branch below is only reached after this guard has ensured that a next
        // argument exists.
        if (takesValue && i + 1 >= args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        if (arg == "--seed") {
            const auto seed = ParseUnsigned(args[++i]);
            if (!seed) {
                error = "bad seed: " + args[i];
                return std::nullopt;
            }
            line.options.seed = *seed;
        } else if (arg == "--size") {
            const auto size = ParseByteSize(args[++i]);
            if (!size) {
                error = "bad size: " + args[i];
                return std::nullopt;
            }
            line.options.targetBytes = *size;
            haveSize = true;
        } else if (arg == "--sessions") {
            const auto sessions = ParseUnsigned(args[++i]);
            // The number of sessions must fit in an int. Zero is accepted.
            if (!sessions || *sessions > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                error = "bad number of sessions: " + args[i];
                return std::nullopt;
            }
            line.options.sessions = static_cast<int>(*sessions);
            haveSessions = true;
        } else if (arg == "--faults") {
            line.options.structuralFaults = true;
        } else if (arg == "--no-markers") {
            line.options.teamPlayMarkers = false;
        } else if (arg == "--lf") {
            line.options.crlf = false;
        } else if (arg == "--unterminated") {
            line.options.unterminatedLastLine = true;
        } else if (arg == "--open") {
            line.options.lastSessionOpen = true;
        } else if (arg == "--append-competition") {
            line.appendCompetition = true;
        } else if (arg == "--start") {
            const auto start = ParseDay(args[++i]);
            if (!start) {
                error = "bad start day (YYYY-MM-DD): " + args[i];
                return std::nullopt;
            }
            line.options.startMinutes = *start;
        } else if (arg == "--chat") {
            const auto lines = ParseUnsigned(args[++i]);
            // From one to a million lines. Zero is refused because chatLines > 0 is what selects
            // chat mode.
            if (!lines || *lines == 0 || *lines > 1'000'000) {
                error = "bad number of chat lines: " + args[i];
                return std::nullopt;
            }
            line.chatLines = static_cast<int>(*lines);
        } else if (arg == "--live") {
            line.live = true;
        } else if (arg == "--interval") {
            const auto seconds = ParseUnsigned(args[++i]);
            // Up to one day. Zero is accepted.
            if (!seconds || *seconds > 86400) {
                error = "bad interval: " + args[i];
                return std::nullopt;
            }
            line.liveOptions.intervalSeconds = static_cast<double>(*seconds);
        } else if (arg == "--games") {
            const auto games = ParseUnsigned(args[++i]);
            if (!games || *games == 0 || *games > 1'000'000) {
                error = "bad number of games: " + args[i];
                return std::nullopt;
            }
            line.liveOptions.games = static_cast<int>(*games);
        } else if (arg == "--while-pid") {
            const auto pid = ParseUnsigned(args[++i]);
            // Must be at least 1 and fit in an int. Zero is refused because a whilePid of 0 means
            // "watch nothing".
            if (!pid || *pid == 0 || *pid > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                error = "bad process id: " + args[i];
                return std::nullopt;
            }
            line.liveOptions.whilePid = static_cast<long>(*pid);
        } else if (arg == "--chat-log") {
            line.liveOptions.chatPath = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option: " + arg;
            return std::nullopt;
        } else if (!line.outPath.empty()) {
            error = "more than one output file: " + arg;
            return std::nullopt;
        } else {
            line.outPath = arg;
        }
    }
    if (line.outPath.empty()) {
        error = "no output file";
        return std::nullopt;
    }
    // This only fires when both options are given explicitly, since the defaults alone never set
    // these flags.
    if (haveSize && haveSessions) {
        error = "--size and --sessions exclude each other";
        return std::nullopt;
    }
    // Counts the selected modes as 0/1 integers, so any two or three of them together are refused.
    if (static_cast<int>(line.appendCompetition) + static_cast<int>(line.chatLines > 0) + static_cast<int>(line.live) > 1) {
        error = "--append-competition, --chat and --live exclude each other";
        return std::nullopt;
    }
    // Copied after the loop, so the live session sees the final OUT, --seed and --lf whatever the
    // order of the arguments.
    line.liveOptions.logPath = line.outPath;
    line.liveOptions.seed = line.options.seed;
    line.liveOptions.crlf = line.options.crlf;
    return line;
}

// Exit codes: 2 on bad usage, 1 on write failure, otherwise the live session's result or 0.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& err) {
    std::string error;
    const auto line = ParseCommandLine(args, error);
    if (!line) {
        err << "norvalo-loggen: " << error << "\n" << kUsage;
        return 2;
    }
    if (line->live) {
        // Cleared first, so a signal caught during an earlier run in the same process does not end
        // this one at once.
        g_stopSignal = 0;
        std::signal(SIGINT, OnStopSignal);
        std::signal(SIGTERM, OnStopSignal);
        // The lambda is the live session's stop request. It only reads the flag set by
        // OnStopSignal.
        const int result = RunLiveSession(line->liveOptions, [] { return g_stopSignal != 0; }, err);
        // Default handling is restored once the session has written its GAME EXIT.
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        return result;
    }
    // At most one of these modes can be set after the exclusion check. With neither of the first
    // two, a full game log is generated.
    const std::string text = line->appendCompetition ? GenerateNetworkCompetition(line->options.seed, line->options.crlf)
                             : line->chatLines > 0   ? GenerateChatLog(line->options, line->chatLines)
                                                     : GenerateLog(line->options);
    // Binary mode keeps the generated CR LF or LF bytes unchanged. A competition is appended to
    // OUT, and every other mode replaces it.
    const auto mode = std::ios::binary | (line->appendCompetition ? std::ios::app : std::ios::trunc);
    std::ofstream out(line->outPath, mode);
    // Each step runs only if the stream is still good. close() flushes, so a failing write shows
    // up in the check below.
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (!out) {
        err << "norvalo-loggen: cannot write " << line->outPath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace norvalo::loggen
