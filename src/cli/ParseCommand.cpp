#include "cli/ParseCommand.h"

#include <ostream>

#include "cli/RecordsJson.h"
#include "log/parse/RunToEnd.h"
#include "platform/CodePage.h"

namespace norvalo {

namespace {
constexpr const char* kUsage = "usage: norvalo-cli parse [--safe] [--json] LOG\n";

void PrintSummary(CParseThread& run, bool ok, std::ostream& out, std::ostream& err) {
    if (!ok) {
        err << "Parsing failed: " << ToUtf8(run.ErrorText());
        if (run.ErrorLineNumber() >= 1) err << " (Rivi " << run.ErrorLineNumber() << ")";
        if (!run.ErrorLine().empty()) err << "\n  " << ToUtf8(run.ErrorLine());
        err << "\n";
        return;
    }
    const int minutes = run.TotalMinutes();
    out << "Sessions:     " << run.GameCount() << "\n"
        << "Competitions: " << run.CompetitionCount() << "\n"
        << "Play time:    " << minutes / 60 << " h " << minutes % 60 << " min\n"
        << "Players:      " << run.Players().size() << "\n";
}
}  // namespace

int RunParseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    bool safe = false;
    bool json = false;
    std::string logPath;
    for (const auto& arg : args) {
        if (arg == "--safe") {
            safe = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg.starts_with("--") || !logPath.empty()) {
            err << "norvalo-cli parse: unexpected argument '" << arg << "'\n" << kUsage;
            return 2;
        } else {
            logPath = arg;
        }
    }
    if (logPath.empty()) {
        err << kUsage;
        return 2;
    }
    CQueuedEventChannel channel;
    CParseThread run(channel);
    const bool ok = RunToEnd(run, channel, logPath, safe);
    if (json)
        out << ParseRunToJson(run, !ok).dump() << "\n";
    else
        PrintSummary(run, ok, out, err);
    return ok ? 0 : 1;
}

}  // namespace norvalo
