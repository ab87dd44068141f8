#include "cli/StandingsCommand.h"

#include <limits>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/CliArguments.h"
#include "cli/CliSettings.h"
#include "cli/StandingsJson.h"
#include "log/parse/RunToEnd.h"
#include "platform/CodePage.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"

namespace norvalo {

namespace {

constexpr const char* kStandingsUsage =
    "usage: norvalo-cli standings --settings FILE [--safe] [--first N] [--count K] [--json] LOG\n";
constexpr const char* kExportUsage =
    "usage: norvalo-cli export --settings FILE (--html OUT | --ods OUT) [--safe] [--first N] [--count K] LOG\n";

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
std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, bool exportFile, std::ostream& err) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--safe") {
            parsed.safe = true;
        } else if (arg == "--json" && !exportFile) {
            parsed.json = true;
        } else if (arg == "--settings" && hasValue) {
            parsed.settings = args[++i];
        } else if ((arg == "--first" || arg == "--count") && hasValue) {
            const auto value = ParseWholeNumber<size_t>(args[++i]);
            if (!value) {
                err << "norvalo-cli: " << arg << " needs a whole number, not '" << args[i] << "'\n";
                return std::nullopt;
            }
            (arg == "--first" ? parsed.first : parsed.count) = *value;
        } else if ((arg == "--html" || arg == "--ods") && exportFile && hasValue && !parsed.fileType) {
            parsed.fileType = arg == "--html" ? CTeamPlaySettings::kHtml : CTeamPlaySettings::kOds;
            parsed.output = args[++i];
        } else if (arg.starts_with("--") || !parsed.log.empty()) {
            err << "norvalo-cli: unexpected argument '" << arg << "'\n";
            return std::nullopt;
        } else {
            parsed.log = arg;
        }
    }
    if (parsed.settings.empty() || parsed.log.empty() || (exportFile && !parsed.fileType)) return std::nullopt;
    return parsed;
}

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
            if (index++ < first) continue;
            if (selected.size() == count) return selected;
            selected.push_back(competition);
        }
    return selected;
}

// Everything a counted team play needs to stay alive: the settings, the parse run's records and
// the standings that point into them.
class CCountedTeamPlay {
public:
    bool Count(const Arguments& args, std::ostream& err) {
        settings_ = LoadCliSettings(args.settings, err);
        if (!settings_) return false;
        run_ = std::make_unique<CParseThread>(channel_);
        SeedCatalogs(*run_, *settings_);
        if (!RunToEnd(*run_, channel_, args.log, args.safe)) {
            err << "Parsing failed: " << ToUtf8(run_->ErrorText());
            if (run_->ErrorLineNumber() >= 1) err << " (Rivi " << run_->ErrorLineNumber() << ")";
            err << "\n";
            return false;
        }
        teamPlay_ = std::make_unique<CTeamPlay>(&settings_->settings.GetTeamPlaySettings());
        for (CCompetition* competition : SelectGames(*run_, args.first, args.count)) teamPlay_->AddCompetition(competition);
        return true;
    }
    const CTeamPlay& TeamPlay() const { return *teamPlay_; }
    const CTeamPlaySettings& Settings() const { return settings_->settings.GetTeamPlaySettings(); }

private:
    std::unique_ptr<CCliSettings> settings_;
    CQueuedEventChannel channel_;
    std::unique_ptr<CParseThread> run_;
    std::unique_ptr<CTeamPlay> teamPlay_;
};

}  // namespace

int RunStandingsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseArguments(args, false, err);
    if (!parsed) {
        err << kStandingsUsage;
        return 2;
    }
    CCountedTeamPlay counted;
    if (!counted.Count(*parsed, err)) return 1;
    if (parsed->json)
        out << StandingsToJson(counted.TeamPlay()).dump() << "\n";
    else
        out << StandingsToText(counted.TeamPlay());
    return 0;
}

int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseArguments(args, true, err);
    if (!parsed) {
        err << kExportUsage;
        return 2;
    }
    CCountedTeamPlay counted;
    if (!counted.Count(*parsed, err)) return 1;
    const auto writer = CreateTeamPlayWriter(*parsed->fileType);
    if (!writer || !writer->WriteResults(parsed->output, counted.TeamPlay(), counted.Settings())) {
        err << "norvalo-cli export: the results file " << parsed->output.string()
            << " could not be written (the application log tells why)\n";
        return 1;
    }
    out << parsed->output.string() << "\n";
    return 0;
}

}  // namespace norvalo
