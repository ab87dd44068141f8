// How soon the standings are on disk after the game writes a result: a team play follows a real log
// file (poll thread, continue runs, the run writing its HTML file after each game) while another
// thread appends a finished network game of 12 players at a random moment, and the time from the
// game's last line reaching the file to the results file being replaced is measured.
//   norvalo-teamplay-latency-bench [--games N] [--poll-ms MS] [--folder DIR]
// Prints the latency's distribution at the start and at the end of the evening (the page grows with
// every game), and the share of it that is the program's own work (parse, count, write, rename).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/AppLog.h"
#include "log/parse/LogMessageSync.h"
#include "log/parse/ParseThread.h"
#include "log/watch/FileWatcher.h"
#include "log/watch/LogTracker.h"
#include "platform/EventChannel.h"
#include "platform/PathText.h"
#include "BenchGames.h"
#include "support/PlaylogBuilder.h"
#include "teamplay/TeamPlayRun.h"
#include "teamplay/TeamPlaySettings.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace norvalo;

namespace {

class CTimingView : public ITeamPlayView {
public:
    void OnResultsFileSaved(const fs::path&) override { saved = Clock::now(); }
    Clock::time_point saved;
};

// Hears the log's change on the UI thread just before the tracker does: the program's own work
// (continue run, counting, writing, renaming) starts then.
class CChangeClock : public IFileWatcherListener {
public:
    void OnFileSizeChanged(const FileInfo&) override { Seen(); }
    void OnFileModified(const FileInfo&) override { Seen(); }
    void Arm() { armed_ = true; }
    Clock::time_point seen;

private:
    void Seen() {
        if (armed_) seen = Clock::now();
        armed_ = false;
    }
    bool armed_ = false;
};

struct Sample {
    double totalMs;
    double workMs;
};

void Report(const char* label, std::vector<Sample> samples) {
    if (samples.empty()) return;
    const auto quantile = [&](auto member, double q) {
        std::vector<double> values;
        for (const auto& s : samples) values.push_back(s.*member);
        std::sort(values.begin(), values.end());
        return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
    };
    std::printf(
        "%-22s last line -> file replaced: min %6.1f  median %6.1f  max %6.1f ms;"
        "  own work: median %5.1f  max %5.1f ms\n",
        label, quantile(&Sample::totalMs, 0), quantile(&Sample::totalMs, 0.5), quantile(&Sample::totalMs, 1),
        quantile(&Sample::workMs, 0.5), quantile(&Sample::workMs, 1));
}

}  // namespace

int main(int argc, char** argv) {
    int gameCount = 60;
    int pollMs = 100;
    fs::path folder = fs::temp_directory_path() / "norvalo-teamplay-latency-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--games")
            gameCount = std::max(2, std::atoi(argv[i + 1]));
        else if (option == "--poll-ms")
            pollMs = std::max(1, std::atoi(argv[i + 1]));
        else if (option == "--folder")
            folder = argv[i + 1];
    }
    fs::remove_all(folder);
    fs::create_directories(folder);
    CAppLog::GetInstance().OpenAt(folder / "bench.log");
    const fs::path log = folder / "playlog.txt";
    {
        test::PlaylogBuilder start;
        start.SessionStart();
        std::FILE* file = std::fopen(log.c_str(), "wb");
        std::fwrite(start.Text().data(), 1, start.Text().size(), file);
        std::fclose(file);
    }
    std::FILE* css = std::fopen((folder / "style.css").c_str(), "w");
    std::fputs("body { font-family: sans-serif; }\n", css);
    std::fclose(css);

    CTeamPlaySettings settings;
    settings.SetTeamNames({L"ICE", L"OWL", L"HAUKI", L"MADE"});
    settings.SetPlacingPoints({10, 8, 6, 5, 4, 3, 2, 1});
    settings.SetFishPoints({3, 2, 1});
    settings.SetStyleSheetFile(PathToText(folder / "style.css"));
    settings.SetSave(true);
    settings.SetSaveFrequent(true);
    settings.SetTargetFile(PathToText(folder / "tilanne.html"));

    CQueuedEventChannel channel;
    CParseThread run(channel);
    CSK2LogMessageSync parseEvents(run, channel);
    CParseThreadRunner runner(run);
    CLogTracker tracker(runner, log, false);
    parseEvents.AddListener(&tracker);
    CFileWatcher watcher;
    CFileWatcherMessageSync fileEvents(watcher, channel);
    CChangeClock changeClock;
    fileEvents.AddListener(&changeClock);
    fileEvents.AddListener(&tracker);
    watcher.SetInterval(std::chrono::milliseconds(pollMs));
    watcher.AddFile(log);
    tracker.RequestFullRun();
    while (tracker.IsFullRunBusy()) channel.WaitAndPump(std::chrono::milliseconds(10));
    channel.Pump();

    CTimingView view;
    CTeamPlayRun teamPlay(run, settings, channel, view);
    parseEvents.AddListener(&teamPlay);
    if (!teamPlay.StartTeamPlay()) {
        std::fprintf(stderr, "the team play did not start\n");
        return 1;
    }
    watcher.Start();

    std::mt19937 random(7);
    std::vector<Sample> early;
    std::vector<Sample> late;
    for (int number = 0; number < gameCount; ++number) {
        const std::string text = bench::TwelvePlayerGame(number);
        std::this_thread::sleep_for(std::chrono::milliseconds(random() % static_cast<unsigned>(pollMs + 50)));
        const size_t countedBefore = teamPlay.TeamPlay().Competitions().size();
        changeClock.Arm();
        std::FILE* file = std::fopen(log.c_str(), "ab");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
        const auto written = Clock::now();
        while (teamPlay.TeamPlay().Competitions().size() == countedBefore)
            channel.WaitAndPump(std::chrono::milliseconds(500));
        const Sample sample{std::chrono::duration<double, std::milli>(view.saved - written).count(),
                            std::chrono::duration<double, std::milli>(view.saved - changeClock.seen).count()};
        (number < gameCount / 2 ? early : late).push_back(sample);
    }
    teamPlay.StopTeamPlay();
    watcher.Stop();

    std::printf("%d games of 12 players, poll every %d ms, results page %.0f KB at the end\n", gameCount, pollMs,
                static_cast<double>(fs::file_size(folder / "tilanne.html")) / 1024.0);
    Report("first half of the games", early);
    Report("second half", late);
    return 0;
}
