#include "cli/TeamPlayCommand.h"

#include <unistd.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>

#include "base/AppLog.h"
#include "cli/CliArguments.h"
#include "cli/CliDesktop.h"
#include "cli/CliFiles.h"
#include "cli/CliSettings.h"
#include "cli/StandingsJson.h"
#include "cli/StopSignals.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/TextCase.h"
#include "serve/LiveStandings.h"
#include "teamplay/FollowedTeamPlay.h"
#include "teamplay/TeamPlayRun.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

namespace {

constexpr const char* kCommand = "teamplay";
constexpr const char* kPrefix = "norvalo-cli teamplay: ";
constexpr CommandHelp kHelp = {
    "usage: norvalo-cli teamplay --settings FILE [--safe] [--from-entry N [--count K] | --continue | --new]\n"
    "                            [--serve[=PORT]] LOG\n",
    "  --settings FILE   the settings file whose <teamplay> element holds the rules, the results file\n"
    "                    (<savetodisk>) and the FTP server (<uploadtoserver>)\n"
    "  --safe            read the log leniently (lines out of place are skipped)\n"
    "  --from-entry N    start from the log's N-th competition (1 = the first) and count its finished\n"
    "                    network games at once\n"
    "  --count K         with --from-entry: count K of them (default and 0: all)\n"
    "  --continue        when the log's last team play was left unfinished (a start marker and no end:\n"
    "                    its program was ended before its stop), go on with it: its games are counted\n"
    "                    from its start marker on; else start a new team play\n"
    "  --new             start a new team play even over an unfinished one; its results file is first\n"
    "                    kept under a dated name. Without either, an unfinished team play is asked\n"
    "                    about on a terminal and refused without one\n"
    "  --serve[=PORT]    serve the live standings for a stream's browser source on PORT (default: the\n"
    "                    settings' <livepage> port, 8479 unless changed; 0 = any free port); the\n"
    "                    settings' <livepage><serve> turns this on too, <address> sets the address\n"
    "  --help            print this help\n"
    "  Ctrl-C or SIGTERM stops the team play: the final results are written and uploaded. Only one team\n"
    "  play follows a log at a time: a second one is refused, naming the process that runs the first.\n",
    "  norvalo-cli teamplay --settings league.settings playlog.txt\n",
};

struct Arguments {
    std::filesystem::path settings;
    std::filesystem::path log;
    bool safe = false;
    std::optional<size_t> fromEntry;  // 1 = the log's first competition
    unsigned count = 0;
    bool countGiven = false;
    bool serve = false;
    std::optional<unsigned> servePort;
    // What to do with a team play the log shows unfinished; none: ask, or refuse without a terminal.
    std::optional<UnfinishedChoice> unfinished;
};

constexpr std::string_view kServeOption = "--serve";

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::ostream& err) {
    const auto usage = [&](const std::string& message) {
        UsageError(kCommand, message, kHelp, err);
        return std::nullopt;
    };
    Arguments parsed;
    const auto read = ReadArguments(args);
    for (size_t i = 0; i < read.size(); ++i) {
        const CliArgument& arg = read[i];
        const bool hasValue = i + 1 < read.size();
        if (!arg.isOption) {
            if (!parsed.log.empty()) return usage("unexpected argument '" + arg.text + "'");
            parsed.log = arg.text;
        } else if (arg.text == "--safe") {
            parsed.safe = true;
        } else if (arg.text == "--continue" || arg.text == "--new") {
            const auto choice = arg.text == "--new" ? UnfinishedChoice::StartNew : UnfinishedChoice::Continue;
            if (parsed.unfinished && *parsed.unfinished != choice)
                return usage("--continue and --new exclude each other");
            parsed.unfinished = choice;
        } else if (arg.text == kServeOption) {
            parsed.serve = true;
        } else if (arg.text.starts_with(std::string(kServeOption) + "=")) {
            const std::string value = arg.text.substr(kServeOption.size() + 1);
            const auto port = ParseWholeNumber<unsigned>(value);
            if (!port || *port > CLivePageSettings::kMaxPort)
                return usage("--serve needs a port from 0 to 65535, not '" + value + "'");
            parsed.serve = true;
            parsed.servePort = *port;
        } else if (arg.text != "--settings" && arg.text != "--from-entry" && arg.text != "--count") {
            return usage("unknown option '" + arg.text + "'");
        } else if (!hasValue) {
            return usage(arg.text + " needs a value");
        } else if (arg.text == "--settings") {
            parsed.settings = read[++i].text;
        } else {
            const auto value = ParseWholeNumber<unsigned>(read[++i].text);
            if (!value || (arg.text == "--from-entry" && *value == 0))
                return usage(arg.text + " needs a whole number" + (arg.text == "--from-entry" ? " from 1" : "") +
                             ", not '" + read[i].text + "'");
            if (arg.text == "--from-entry") {
                parsed.fromEntry = *value;
            } else {
                parsed.count = *value;
                parsed.countGiven = true;
            }
        }
    }
    if (parsed.countGiven && !parsed.fromEntry) return usage("--count goes with --from-entry");
    if (parsed.unfinished && parsed.fromEntry)
        return usage(std::string(*parsed.unfinished == UnfinishedChoice::StartNew ? "--new" : "--continue") +
                     " does not go with --from-entry, which says where to count from");
    if (parsed.settings.empty()) return usage("--settings FILE is needed");
    if (parsed.log.empty()) return usage("which log?");
    if (!CheckNotStandardStream(kCommand, parsed.settings, "settings file", err) ||
        !CheckNotStandardStream(kCommand, parsed.log, "log", err))
        return std::nullopt;
    return parsed;
}

// The N-th competition of the log in log order (1 = the first), as the log browser lists them.
CCompetition* FindEntry(const CParseThread& run, size_t number) {
    size_t index = 0;
    for (const auto& game : run.Games().Games())
        for (CCompetition* competition : game->competitions.Items())
            if (++index == number) return competition;
    return nullptr;
}

// What the team play window would show, as lines on the terminal.
class CConsoleTeamPlayView : public ITeamPlayView {
public:
    // Without `canAsk` questions are not asked: see AskYesNo. `unfinished` answers the question on
    // an unfinished team play when the command line gave the answer.
    CConsoleTeamPlayView(std::istream& in, bool canAsk, std::ostream& out, std::ostream& err,
                         const CCliSettings& settings, std::optional<UnfinishedChoice> unfinished)
        : in_(in), canAsk_(canAsk), out_(out), err_(err), settings_(settings), unfinished_(unfinished) {}

    void SetTeamPlay(const CTeamPlay* teamPlay) { teamPlay_ = teamPlay; }

    // The desktop opens its team play settings tab here; the command line says where the settings are.
    void ShowSettingsTab() override {
        if (WarnWhenNobodyCounts(kCommand, settings_, err_)) return;
        const std::string file = settings_.settings.GetSettingsFile().string();
        err_ << kPrefix << "the team play settings are the <teamplay> element of " << file << "; 'norvalo-cli settings show "
             << file << "' prints them, and the README shows a minimal team play settings file\n";
    }
    void ShowWarning(const std::wstring& text) override { err_ << kPrefix << ToUtf8(text) << "\n"; }
    void ShowError(const std::wstring& text) override { err_ << kPrefix << ToUtf8(text) << "\n"; }

    bool AskYesNo(const std::wstring& text) override {
        err_ << ToUtf8(text) << " [k/e] " << std::flush;
        if (!canAsk_) {
            // A dedicated host has nobody to ask: the question's warning is shown, and the team
            // play goes on as it was started.
            err_ << "k (no terminal to ask)\n";
            return true;
        }
        std::string answer;
        if (!std::getline(in_, answer)) return false;
        const std::wstring key = ToLower(Trim(FromUtf8(answer)));
        return key == L"k" || key == L"kyllä" || key == L"y" || key == L"yes";
    }

    UnfinishedChoice AskAboutUnfinished(const std::wstring& text) override {
        err_ << kPrefix << ToUtf8(text) << "\n";
        if (unfinished_) {
            err_ << kPrefix
                 << (*unfinished_ == UnfinishedChoice::Continue ? "--continue: it goes on\n"
                                                                : "--new: a new team play starts\n");
            return *unfinished_;
        }
        if (!canAsk_) {
            // Nobody to ask: the results of the evening are not to be decided by a guess.
            err_ << kPrefix
                 << "no team play started: pass --continue to go on with it (its games are counted from its start "
                    "marker on) or --new to start a new one (its results file is kept under a dated name first)\n";
            return UnfinishedChoice::Cancel;
        }
        err_ << "[c]ontinue it, start a [n]ew one, or anything else to stop: " << std::flush;
        std::string answer;
        if (!std::getline(in_, answer)) return UnfinishedChoice::Cancel;
        const std::wstring key = ToLower(Trim(FromUtf8(answer)));
        if (key == L"c" || key == L"continue" || key == L"j" || key == L"jatka") return UnfinishedChoice::Continue;
        if (key == L"n" || key == L"new" || key == L"u" || key == L"uusi") return UnfinishedChoice::StartNew;
        return UnfinishedChoice::Cancel;
    }

    void RefreshStandings() override {
        if (!teamPlay_) return;
        out_ << "Game " << teamPlay_->Competitions().size() << " counted\n"
             << StandingsToText(*teamPlay_) << std::flush;
    }
    void OnResultsFileSaved(const std::filesystem::path& target) override {
        lastSaveFailure_.clear();
        out_ << "Results file written: " << target.string() << "\n" << std::flush;
    }
    void OnResultsFileFailed(const std::wstring& text) override {
        lastSaveFailure_ = ToUtf8(text);
        err_ << kPrefix << lastSaveFailure_ << "\n";
    }
    void OnPreviousResultsKept(const std::wstring& text) override { out_ << ToUtf8(text) << "\n" << std::flush; }
    // Why the latest results file did not replace the one on disk; empty when it did.
    const std::string& LastSaveFailure() const { return lastSaveFailure_; }
    void OnUploadFinished(bool success, const std::wstring& errorText) override {
        if (success)
            out_ << "Results file uploaded\n" << std::flush;
        else
            err_ << kPrefix << ToUtf8(errorText) << "\n";
    }

private:
    std::istream& in_;
    bool canAsk_;
    std::ostream& out_;
    std::ostream& err_;
    const CCliSettings& settings_;
    std::optional<UnfinishedChoice> unfinished_;
    const CTeamPlay* teamPlay_ = nullptr;
    std::string lastSaveFailure_;
};

// The whole log, read before the team play starts; false (and why on `err`) when it failed.
bool ReadLog(CFollowedTeamPlay& followed, const std::filesystem::path& log, std::ostream& err) {
    if (followed.ReadLog()) return true;
    PrintLogFailure(kCommand, log, followed.Run(), err);
    return false;
}

// The results file the team play writes to disk must not be one of its own files, which it would
// replace after the first game, nor a file that cannot be replaced.
bool CheckResultsTarget(const Arguments& args, const CCliSettings& settings, std::ostream& err) {
    const CTeamPlaySettings& rules = settings.settings.GetTeamPlaySettings();
    if (!rules.GetSave() || rules.GetTargetFile().empty()) return true;
    const auto target = CTeamPlayRun::ResultsTarget(rules.GetTargetFile(), rules.GetSaveFileType());
    return CheckOutputFile(kCommand, target, "results file",
                           {{args.log, "log"},
                            {settings.settings.GetSettingsFile(), "settings file"},
                            {PathFromText(rules.GetStyleSheetFile()), "style sheet"}},
                           err);
}

// Serves the live standings when the command line or the settings ask for it; false (after saying
// why) when the page cannot be served.
bool StartLiveStandings(CLiveStandings& live, const Arguments& args, const CTeamPlaySettings& settings,
                        std::ostream& out, std::ostream& err) {
    const CLivePageSettings& page = settings.GetLivePage();
    if (!args.serve && !page.GetServe()) return true;
    std::string error;
    if (!live.Start(page, args.servePort, error)) {
        err << kPrefix << "the live standings cannot be served: " << error << "\n";
        return false;
    }
    out << "Live standings: " << live.OverlayAddress() << "\n"
        << "  results page: " << live.PageAddress("/results") << "\n"
        << "  JSON: " << live.PageAddress("/standings.json") << "\n";
    if (!live.Token().empty())
        out << "  every address needs the token above; it changes when the program starts again\n";
    out << std::flush;
    return true;
}

// Lets the last upload and a screenshot still waiting for its delay finish before the program ends.
void FinishStop(CFollowedTeamPlay& followed, const CTeamPlaySettings& settings, const CConsoleTeamPlayView& view,
                std::ostream& out, std::ostream& err) {
    CTeamPlayRun& teamPlay = followed.TeamPlay();
    const auto uploadLimit = std::chrono::seconds(2 * settings.GetServer().GetTimeout() + 5);
    const auto until = std::chrono::steady_clock::now() + uploadLimit;
    while ((teamPlay.Uploader().IsBusy() || teamPlay.ScreenShots().Pending() > 0) &&
           std::chrono::steady_clock::now() < until)
        followed.Channel().WaitAndPump(std::chrono::milliseconds(50));
    followed.Channel().Pump();
    // The transfers that end after the stop are no longer reported on the way: say how the last went.
    if (settings.GetUpload()) {
        if (teamPlay.Uploader().IsBusy())
            err << kPrefix << "the final upload did not finish in time\n";
        else if (teamPlay.Uploader().GetResultCode() == 0)
            out << "Results file uploaded\n";
        else
            err << kPrefix << ToUtf8(teamPlay.Uploader().GetErrorText()) << "\n";
    }
    // The same for the file on disk: a save that failed after the last game left an older one there.
    if (settings.GetSave() && !view.LastSaveFailure().empty())
        err << kPrefix << "the results file on disk is not up to date: " << view.LastSaveFailure() << "\n";
}

}  // namespace

int RunTeamPlayCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (WantsHelp(args)) {
        PrintHelp(kHelp, out);
        return 0;
    }
    const auto parsed = ParseArguments(args, err);
    if (!parsed) return 2;
    CQueuedEventChannel channel;
    enum class Stop { None, Signal, Dropped } stop = Stop::None;
    // Before any other thread starts (the parse worker, the poll thread, the uploader): none of them
    // may take the signals.
    const CStopSignals stopSignals(channel, [&stop](int) { stop = Stop::Signal; });

    // Screenshots after each game need the desktop layer and an X display; without them the team
    // play goes on without screenshots. The picture formats are looked up before the settings load,
    // which name one of them.
    const CCliDesktop screenCapture;
    const auto settings = LoadCliSettings(kCommand, parsed->settings, err);
    if (!settings) return 1;
    CTeamPlaySettings& teamPlaySettings = settings->settings.GetTeamPlaySettings();
    if (!CheckResultsTarget(*parsed, *settings, err)) return 1;
    if (teamPlaySettings.GetTakeScreenShot() && !screenCapture.HasScreenCapture())
        err << kPrefix << "no screenshots will be taken: " << ToUtf8(screenCapture.Error()) << "\n";

    // The terminal's input, or whatever input a caller gives in its place.
    const bool canAsk = &in != &std::cin || ::isatty(STDIN_FILENO);
    CConsoleTeamPlayView view(in, canAsk, out, err, *settings, parsed->unfinished);
    const auto followed = std::make_unique<CFollowedTeamPlay>(channel, settings->lakes, settings->fishes,
                                                              teamPlaySettings, parsed->log, parsed->safe, view);
    if (!ReadLog(*followed, parsed->log, err)) return 1;
    CTeamPlayRun& teamPlay = followed->TeamPlay();
    view.SetTeamPlay(&teamPlay.TeamPlay());
    // Served before the team play starts: a port that is taken stops the command before it marks
    // the log.
    CLiveStandings live(teamPlay.TeamPlay(), channel);
    if (!StartLiveStandings(live, *parsed, teamPlaySettings, out, err)) return 1;

    bool started = false;
    if (parsed->fromEntry) {
        CCompetition* entry = FindEntry(followed->Run(), *parsed->fromEntry);
        if (!entry) {
            err << kPrefix << "the log has no competition number " << *parsed->fromEntry << "\n";
            return 1;
        }
        started = teamPlay.StartFromEntry(entry, parsed->count);
    } else {
        if (parsed->unfinished == UnfinishedChoice::Continue && !followed->Run().Unfinished())
            out << "The log has no unfinished team play: a new one starts\n";
        started = teamPlay.StartTeamPlay();
    }
    if (!started) return 1;
    out << "Team play started: " << ToUtf8(teamPlay.TeamPlay().GetTitle()) << "\n" << std::flush;

    followed->Follow();
    while (stop == Stop::None) {
        channel.WaitAndPump(std::chrono::seconds(1));
        if (stop == Stop::None && !teamPlay.IsRunning()) stop = Stop::Dropped;
    }
    if (stop == Stop::Dropped) {
        channel.Pump();  // the run's own word on it
        err << kPrefix
            << "the log was replaced or cut short; the team play ended, and its results file and the server's page "
               "were left as they were\n";
        return 1;
    }
    teamPlay.StopTeamPlay();
    FinishStop(*followed, teamPlaySettings, view, out, err);
    live.Stop();
    out << "Team play stopped\n" << StandingsToText(teamPlay.TeamPlay()) << std::flush;
    return 0;
}

}  // namespace norvalo
