/*
 * Implements the standings and export commands, which share argument parsing and the counting of
 * games. Both load the settings and parse the log to the end over a queued event channel. They
 * then pick the log's finished network games by --first and --count and add them to a CTeamPlay
 * built from the team play settings. standings prints the result as text or JSON; export writes an
 * HTML or OpenDocument results file. CCountedTeamPlay owns the settings, channel, parse run and
 * team play together, because the team play points into the run's records and the settings. Export
 * checks its output path against its inputs after the settings load but before the log is read.
 */
#include "cli/StandingsCommand.h"

#include <limits>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/CliArguments.h"
#include "cli/CliFiles.h"
#include "cli/CliSettings.h"
#include "cli/StandingsJson.h"
#include "log/parse/RunToEnd.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"

namespace norvalo {

namespace {

constexpr CommandHelp kStandingsHelp = {
    "usage: norvalo-cli standings --settings FILE [--safe] [--first N] [--count K] [--json] LOG\n",
    "  --settings FILE  the settings file whose <teamplay> element holds the team play rules\n"
    "  --safe           read the log leniently (lines out of place are skipped)\n"
    "  --first N        start from the log's N-th finished network game (0 = the first)\n"
    "  --count K        count at most K games (default: all)\n"
    "  --json           print the standings as one JSON document\n"
    "  --help           print this help\n",
    "  norvalo-cli standings --settings league.settings --first 3 --count 5 playlog.txt\n",
};
constexpr CommandHelp kExportHelp = {
    "usage: norvalo-cli export --settings FILE (--html OUT | --ods OUT) [--safe] [--first N] [--count K] LOG\n",
    "  --settings FILE  the settings file whose <teamplay> element holds the team play rules and style sheet\n"
    "  --html OUT       write the results page (XHTML, the style sheet embedded)\n"
    "  --ods OUT        write the results spreadsheet (OpenDocument)\n"
    "  --safe           read the log leniently (lines out of place are skipped)\n"
    "  --first N        start from the log's N-th finished network game (0 = the first)\n"
    "  --count K        count at most K games (default: all)\n"
    "  --help           print this help\n"
    "  OUT is replaced whole (a link is followed and its file replaced; a read-only file is refused),\n"
    "  and never one of the command's own files (the log, the settings, the style sheet).\n",
    "  norvalo-cli export --settings league.settings --html results.html playlog.txt\n",
};

// count defaults to the largest size_t, which in practice means no limit. fileType and output are
// set together, and only by export.
struct Arguments {
    std::filesystem::path settings;
    std::filesystem::path log;
    bool safe = false;
    bool json = false;
    size_t first = 0;
    size_t count = std::numeric_limits<size_t>::max();
    std::optional<CTeamPlaySettings::FileType> fileType;
    std::filesystem::path output;
};

// Reads the options both commands share; `exportFile` allows --html and --ods, `json` --json.
// Nothing (after saying why) on bad usage.
std::optional<Arguments> ParseArguments(const char* command, const std::vector<std::string>& args, bool exportFile,
                                        std::ostream& err) {
    const CommandHelp& help = exportFile ? kExportHelp : kStandingsHelp;
    // The lambda returns std::nullopt, which converts to an empty optional<Arguments>, so each
    // error is a single `return usage(...)`.
    const auto usage = [&](const std::string& message) {
        UsageError(command, message, help, err);
        return std::nullopt;
    };
    Arguments parsed;
    const auto read = ReadArguments(args);
    for (size_t i = 0; i < read.size(); ++i) {
        const CliArgument& arg = read[i];
        const bool hasValue = i + 1 < read.size();
        // --html and --ods take a value only for export; for standings they fall through to
        // "unknown option", as --json does for export.
        const bool takesValue = arg.text == "--settings" || arg.text == "--first" || arg.text == "--count" ||
                                (exportFile && (arg.text == "--html" || arg.text == "--ods"));
        // The one positional argument is the log; a second one is refused.
        if (!arg.isOption) {
            if (!parsed.log.empty()) return usage("unexpected argument '" + arg.text + "'");
            parsed.log = arg.text;
        } else if (arg.text == "--safe") {
            parsed.safe = true;
        } else if (arg.text == "--json" && !exportFile) {
            parsed.json = true;
        } else if (!takesValue) {
            return usage("unknown option '" + arg.text + "'");
        } else if (!hasValue) {
            return usage(arg.text + " needs a value");
        } else if (arg.text == "--settings") {
            parsed.settings = read[++i].text;
        } else if (arg.text == "--first" || arg.text == "--count") {
            const auto value = ParseWholeNumber<size_t>(read[++i].text);
            // After ++i, read[i] is the rejected text, so the message quotes it: "--first needs a
            // whole number, not 'x'".
            if (!value) return usage(arg.text + " needs a whole number, not '" + read[i].text + "'");
            (arg.text == "--first" ? parsed.first : parsed.count) = *value;
        } else if (parsed.fileType) {
            return usage("one results file at a time: --html or --ods");
        } else {
            parsed.fileType = arg.text == "--html" ? CTeamPlaySettings::kHtml : CTeamPlaySettings::kOds;
            parsed.output = read[++i].text;
        }
    }
    // The checks for required arguments come after the loop, so the options may appear in any
    // order.
    if (parsed.settings.empty()) return usage("--settings FILE is needed");
    if (parsed.log.empty()) return usage("which log?");
    if (exportFile && !parsed.fileType) return usage("--html OUT or --ods OUT is needed");
    if (!CheckNotStandardStream(command, parsed.settings, "settings file", err) ||
        !CheckNotStandardStream(command, parsed.log, "log", err) ||
        (exportFile && !CheckNotStandardStream(command, parsed.output, "results file", err)))
        return std::nullopt;
    return parsed;
}

// A competition counts only when it is a network game and its status is EndStatus::Normal.
bool IsFinishedNetworkGame(const CCompetition& competition) {
    return IsNetworkGame(competition.gameType) && competition.status == EndStatus::Normal;
}

// The log's finished network games in log order, from the `first`-th, at most `count` of them.
std::vector<CCompetition*> SelectGames(const CParseThread& run, size_t first, size_t count) {
    std::vector<CCompetition*> selected;
    size_t index = 0;
    for (const auto& game : run.Games().Games())
        for (CCompetition* competition : game->competitions.Items()) {
            if (!IsFinishedNetworkGame(*competition)) continue;
            // index counts only the games that qualify, so --first skips finished network games,
            // not log entries: with first 3 and count 5, the 4th to 8th such games are taken.
            if (index++ < first) continue;
            // The size check comes before push_back, so count 0 gives an empty list, and the scan
            // stops at the first qualifying game after count are held.
            if (selected.size() == count) return selected;
            selected.push_back(competition);
        }
    return selected;
}

// Everything a counted team play needs to stay alive: the settings, the parse run's records and
// the standings that point into them.
class CCountedTeamPlay {
public:
    // Must succeed before Count, which dereferences settings_ without a check.
    bool LoadSettings(const char* command, const Arguments& args, std::ostream& err) {
        settings_ = LoadCliSettings(command, args.settings, err);
        return settings_ != nullptr;
    }

    // Reads the log and counts its games; false (and why on `err`) when the log does not read.
    bool Count(const char* command, const Arguments& args, std::ostream& err) {
        WarnWhenNobodyCounts(command, *settings_, err);
        // The run is built on channel_ and seeded from the settings before RunToEnd reads the log;
        // on failure the run is passed to PrintLogFailure.
        run_ = std::make_unique<CParseThread>(channel_);
        SeedCatalogs(*run_, *settings_);
        if (!RunToEnd(*run_, channel_, args.log, args.safe)) {
            PrintLogFailure(command, args.log, *run_, err);
            return false;
        }
        // The team play is given the settings' team play settings and the run's competitions,
        // which is why settings_ and run_ must outlive teamPlay_.
        teamPlay_ = std::make_unique<CTeamPlay>(&settings_->settings.GetTeamPlaySettings());
        for (CCompetition* competition : SelectGames(*run_, args.first, args.count)) teamPlay_->AddCompetition(competition);
        return true;
    }
    // Valid only after Count returned true; before that teamPlay_ is null.
    const CTeamPlay& TeamPlay() const { return *teamPlay_; }
    const CTeamPlaySettings& Settings() const { return settings_->settings.GetTeamPlaySettings(); }
    const std::filesystem::path& SettingsFile() const { return settings_->settings.GetSettingsFile(); }

private:
    // Members are destroyed in reverse order, so teamPlay_ goes first, then run_, and only then
    // channel_ and settings_, which they use.
    std::unique_ptr<CCliSettings> settings_;
    CQueuedEventChannel channel_;
    std::unique_ptr<CParseThread> run_;
    std::unique_ptr<CTeamPlay> teamPlay_;
};

}  // namespace

int RunStandingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    constexpr const char* kCommand = "standings";
    if (WantsHelp(args)) {
        PrintHelp(kStandingsHelp, out);
        return 0;
    }
    const auto parsed = ParseArguments(kCommand, args, false, err);
    if (!parsed) return 2;
    CCountedTeamPlay counted;
    // Count runs only when the settings loaded, thanks to the short-circuit ||.
    if (!counted.LoadSettings(kCommand, *parsed, err) || !counted.Count(kCommand, *parsed, err)) return 1;
    if (parsed->json)
        out << StandingsJsonText(counted.TeamPlay());
    else
        out << StandingsToText(counted.TeamPlay());
    return 0;
}

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    constexpr const char* kCommand = "export";
    if (WantsHelp(args)) {
        PrintHelp(kExportHelp, out);
        return 0;
    }
    const auto parsed = ParseArguments(kCommand, args, true, err);
    if (!parsed) return 2;
    CCountedTeamPlay counted;
    // The settings are loaded first because the output check below needs the settings file path
    // and the style sheet.
    if (!counted.LoadSettings(kCommand, *parsed, err)) return 1;
    // Before the work: an output that would destroy an input, or that cannot be replaced, is refused.
    std::vector<NamedFile> inputs = {{parsed->log, "log"}, {counted.SettingsFile(), "settings file"}};
    // The style sheet is an input only for HTML, whose page embeds it.
    if (*parsed->fileType == CTeamPlaySettings::kHtml)
        inputs.push_back({PathFromText(counted.Settings().GetStyleSheetFile()), "style sheet"});
    if (!CheckOutputFile(kCommand, parsed->output, "results file", inputs, err)) return 1;
    if (!counted.Count(kCommand, *parsed, err)) return 1;
    // A missing writer and a failed WriteResults produce one shared message; "unknown file type"
    // stands in for ErrorText when there is no writer.
    const auto writer = CreateTeamPlayWriter(*parsed->fileType);
    if (!writer || !writer->WriteResults(parsed->output, counted.TeamPlay(), counted.Settings())) {
        err << ErrorPrefix(kCommand) << "the results file " << parsed->output.string() << " was not written: "
            << (writer ? ToUtf8(writer->ErrorText()) : std::string("unknown file type")) << "\n";
        return 1;
    }
    // On success only the output path goes to out, one line, for scripts to pick up.
    out << parsed->output.string() << "\n";
    return 0;
}

}  // namespace norvalo
