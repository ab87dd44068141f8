/*
 * Runs the parse command: reads its options and its one log, runs the parser over the whole log
 * and prints either a short summary or every record as JSON. A failed run still prints its JSON,
 * marked as failed, and its error on the error stream. When the process is about to exit, the run
 * is parked rather than freed.
 */
#include "cli/ParseCommand.h"

#include <memory>
#include <ostream>
#include <vector>

#include "cli/CliArguments.h"
#include "cli/CliFiles.h"
#include "cli/RecordsJson.h"
#include "log/parse/RunToEnd.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
constexpr const char* kCommand = "parse";
constexpr CommandHelp kHelp = {
    "usage: norvalo-cli parse [--safe] [--json] LOG\n",
    "  --safe     lenient: lines out of place are logged and skipped instead of failing the run\n"
    "  --json     print every record as one JSON document instead of a summary\n"
    "  --help     print this help\n",
    "  norvalo-cli parse --json playlog.txt > records.json\n",
};

void PrintSummary(CParseThread& run, std::ostream& out) {
    // The total minutes are split into hours and minutes: 135 prints as 2 h 15 min.
    const int minutes = run.TotalMinutes();
    out << "Sessions:     " << run.GameCount() << "\n"
        << "Competitions: " << run.CompetitionCount() << "\n"
        << "Play time:    " << minutes / 60 << " h " << minutes % 60 << " min\n"
        << "Players:      " << run.Players().size() << "\n";
}

// Keeps a finished run, its records and what it needs alive to the end of the process: never
// destroyed, yet reachable, so that a leak checker sees no leak.
void LeaveToProcessExit(std::unique_ptr<CQueuedEventChannel> channel, std::unique_ptr<CParseThread> run) {
    struct Left {
        std::unique_ptr<CQueuedEventChannel> channel;
        std::unique_ptr<CParseThread> run;
    };
    // The vector lives on the heap behind a static pointer, so it is never destroyed at exit yet
    // stays reachable; each call adds one run to it.
    static auto* const left = new std::vector<Left>;
    left->push_back({std::move(channel), std::move(run)});
}
}  // namespace

int RunParseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, CommandEnd end) {
    // Help is handled before any option is read, and exits 0.
    if (WantsHelp(args)) {
        PrintHelp(kHelp, out);
        return 0;
    }
    bool safe = false;
    bool json = false;
    std::string logPath;
    for (const auto& arg : ReadArguments(args)) {
        if (arg.isOption && arg.text == "--safe") {
            safe = true;
        } else if (arg.isOption && arg.text == "--json") {
            json = true;
        } else if (arg.isOption) {
            return UsageError(kCommand, "unknown option '" + arg.text + "'", kHelp, err);
        } else if (!logPath.empty()) {
            return UsageError(kCommand, "unexpected argument '" + arg.text + "'", kHelp, err);
        } else {
            logPath = arg.text;
        }
    }
    if (logPath.empty()) return UsageError(kCommand, "which log?", kHelp, err);
    if (!CheckNotStandardStream(kCommand, logPath, "log", err)) return 2;

    auto channel = std::make_unique<CQueuedEventChannel>();
    auto run = std::make_unique<CParseThread>(*channel);
    const bool ok = RunToEnd(*run, *channel, logPath, safe);
    // The JSON is written even when the run failed, with ok false and whatever records the run
    // holds; its writer has flushed before the newline goes out.
    if (json) {
        WriteParseRunJson(*run, !ok, out);
        out << "\n";
    }
    if (!ok)
        PrintLogFailure(kCommand, logPath, *run, err);
    else if (!json)
        PrintSummary(*run, out);
    if (end == CommandEnd::ProcessExits) LeaveToProcessExit(std::move(channel), std::move(run));
    return ok ? 0 : 1;
}

}  // namespace norvalo
