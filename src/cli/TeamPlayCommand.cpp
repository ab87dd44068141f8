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
#include "cli/CliSettings.h"
#include "cli/StandingsJson.h"
#include "cli/StopSignals.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "platform/TextCase.h"
#include "teamplay/FollowedTeamPlay.h"
#include "teamplay/TeamPlayRun.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

namespace {

constexpr const char* kUsage =
    "usage: norvalo-cli teamplay --settings FILE [--safe] [--from-entry N [--count K]] LOG\n";
constexpr const char* kPrefix = "norvalo-cli teamplay: ";

struct Arguments {
    std::filesystem::path settings;
    std::filesystem::path log;
    bool safe = false;
    std::optional<size_t> fromEntry;  // 1 = the log's first competition
    unsigned count = 0;
    bool countGiven = false;
};

std::optional<Arguments> ParseArguments(const std::vector<std::string>& args, std::ostream& err) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == "--safe") {
            parsed.safe = true;
        } else if (arg == "--settings" && hasValue) {
            parsed.settings = args[++i];
        } else if ((arg == "--from-entry" || arg == "--count") && hasValue) {
            const auto value = ParseWholeNumber<unsigned>(args[++i]);
            if (!value || (arg == "--from-entry" && *value == 0)) {
                err << kPrefix << arg << " needs a whole number" << (arg == "--from-entry" ? " from 1" : "")
                    << ", not '" << args[i] << "'\n";
                return std::nullopt;
            }
            if (arg == "--from-entry") {
                parsed.fromEntry = *value;
            } else {
                parsed.count = *value;
                parsed.countGiven = true;
            }
        } else if (arg.starts_with("--") || !parsed.log.empty()) {
            err << kPrefix << "unexpected argument '" << arg << "'\n";
            return std::nullopt;
        } else {
            parsed.log = arg;
        }
    }
    if (parsed.countGiven && !parsed.fromEntry) {
        err << kPrefix << "--count goes with --from-entry\n";
        return std::nullopt;
    }
    if (parsed.settings.empty() || parsed.log.empty()) return std::nullopt;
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
    // Without `canAsk` questions are not asked: see AskYesNo.
    CConsoleTeamPlayView(std::istream& in, bool canAsk, std::ostream& out, std::ostream& err)
        : in_(in), canAsk_(canAsk), out_(out), err_(err) {}

    void SetTeamPlay(const CTeamPlay* teamPlay) { teamPlay_ = teamPlay; }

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

    void RefreshStandings() override {
        if (!teamPlay_) return;
        out_ << "Game " << teamPlay_->Competitions().size() << " counted\n"
             << StandingsToText(*teamPlay_) << std::flush;
    }
    void OnResultsFileSaved(const std::filesystem::path& target) override {
        out_ << "Results file written: " << target.string() << "\n" << std::flush;
    }
    void OnResultsFileFailed(const std::wstring& text) override { err_ << kPrefix << ToUtf8(text) << "\n"; }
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
    const CTeamPlay* teamPlay_ = nullptr;
};

// The whole log, read before the team play starts; false (and why on `err`) when it failed.
bool ReadLog(CFollowedTeamPlay& followed, std::ostream& err) {
    if (followed.ReadLog()) return true;
    const CParseThread& run = followed.Run();
    err << kPrefix << "parsing failed: " << ToUtf8(run.ErrorText());
    if (run.ErrorLineNumber() >= 1) err << " (Rivi " << run.ErrorLineNumber() << ")";
    err << "\n";
    return false;
}

// Lets the last upload and a screenshot still waiting for its delay finish before the program ends.
void FinishStop(CFollowedTeamPlay& followed, const CTeamPlaySettings& settings, std::ostream& out, std::ostream& err) {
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
}

}  // namespace

int RunTeamPlayCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    const auto parsed = ParseArguments(args, err);
    if (!parsed) {
        err << kUsage;
        return 2;
    }
    CQueuedEventChannel channel;
    enum class Stop { None, Signal, Dropped } stop = Stop::None;
    // Before any other thread starts (the parse worker, the poll thread, the uploader): none of them
    // may take the signals.
    const CStopSignals stopSignals(channel, [&stop](int) { stop = Stop::Signal; });

    // Screenshots after each game need the desktop layer and an X display; without them the team
    // play goes on without screenshots. The picture formats are looked up before the settings load,
    // which name one of them.
    const CCliDesktop screenCapture;
    const auto settings = LoadCliSettings(parsed->settings, err);
    if (!settings) return 1;
    CTeamPlaySettings& teamPlaySettings = settings->settings.GetTeamPlaySettings();
    if (teamPlaySettings.GetTakeScreenShot() && !screenCapture.HasScreenCapture())
        err << kPrefix << "no screenshots will be taken: " << ToUtf8(screenCapture.Error()) << "\n";

    // The terminal's input, or whatever input a caller gives in its place.
    const bool canAsk = &in != &std::cin || ::isatty(STDIN_FILENO);
    CConsoleTeamPlayView view(in, canAsk, out, err);
    const auto followed = std::make_unique<CFollowedTeamPlay>(channel, settings->lakes, settings->fishes,
                                                              teamPlaySettings, parsed->log, parsed->safe, view);
    if (!ReadLog(*followed, err)) return 1;
    CTeamPlayRun& teamPlay = followed->TeamPlay();
    view.SetTeamPlay(&teamPlay.TeamPlay());

    bool started = false;
    if (parsed->fromEntry) {
        CCompetition* entry = FindEntry(followed->Run(), *parsed->fromEntry);
        if (!entry) {
            err << kPrefix << "the log has no competition number " << *parsed->fromEntry << "\n";
            return 1;
        }
        started = teamPlay.StartFromEntry(entry, parsed->count);
    } else {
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
        err << kPrefix << "the log was replaced or cut short; the team play ended without results\n";
        return 1;
    }
    teamPlay.StopTeamPlay();
    FinishStop(*followed, teamPlaySettings, out, err);
    out << "Team play stopped\n" << StandingsToText(teamPlay.TeamPlay()) << std::flush;
    return 0;
}

}  // namespace norvalo
