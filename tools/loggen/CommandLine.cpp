#include "CommandLine.h"

#include <fstream>
#include <limits>

namespace norvalo::loggen {

namespace {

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
    "  --append-competition  append one finished network competition to OUT\n";

std::optional<std::uint64_t> ParseUnsigned(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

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
    if (*value > std::numeric_limits<std::uint64_t>::max() / multiplier) return std::nullopt;
    return *value * multiplier;
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
    CommandLine line;
    bool haveSize = false;
    bool haveSessions = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--seed" || arg == "--size" || arg == "--sessions";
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
    if (haveSize && haveSessions) {
        error = "--size and --sessions exclude each other";
        return std::nullopt;
    }
    return line;
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& err) {
    std::string error;
    const auto line = ParseCommandLine(args, error);
    if (!line) {
        err << "norvalo-loggen: " << error << "\n" << kUsage;
        return 2;
    }
    const std::string text = line->appendCompetition
                                 ? GenerateNetworkCompetition(line->options.seed, line->options.crlf)
                                 : GenerateLog(line->options);
    const auto mode = std::ios::binary | (line->appendCompetition ? std::ios::app : std::ios::trunc);
    std::ofstream out(line->outPath, mode);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (!out) {
        err << "norvalo-loggen: cannot write " << line->outPath << "\n";
        return 1;
    }
    return 0;
}

}  // namespace norvalo::loggen
