// How fast the log browser follows a large game log, with the whole main window built (offscreen
// unless QT_QPA_PLATFORM says otherwise):
//   - the full parse run on its worker;
//   - from the worker's end of the parse to the filled tree (the posted events of the run drained,
//     the tree rebuilt and the filter lists filled, the window painted);
//   - applying a filter (length 30 min; a player's name part) and clearing them;
//   - a continue run that adds one network competition, with the tree updated;
//   - the process's memory against the log's size.
//
//   norvalo-logbrowser-bench [--size MB] [--seed N] [--file LOG]
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTreeView>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogGenerator.h"
#include "log/parse/LogListener.h"
#include "log/parse/LogMessageSync.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogDlg.h"
#include "ui/log/LogSearchWnd.h"
#include "ui/log/LogTreeModel.h"
#include "ui/main/CommandIds.h"
#include "ui/main/MainFrame.h"
#include "ui/main/QtEventChannel.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

long RssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// Notes when the worker ends the run (raised on the worker, before its events reach the window).
class CWorkerEnd : public norvalo::ILogListener {
public:
    void OnParseFinished(bool, bool) override { end = Clock::now(); }
    Clock::time_point end;
};

// Notes when the window thread has taken the run's end (called after the log page).
class CWindowEnd : public norvalo::ILogListener {
public:
    void OnParseFinished(bool failed, bool) override {
        end = Clock::now();
        done = true;
        this->failed = failed;
    }
    Clock::time_point end;
    bool done = false;
    bool failed = false;
};

void Settle() {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t sizeMb = 100;
    std::uint64_t seed = 7;
    fs::path log;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size")) sizeMb = std::stoull(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed")) seed = std::stoull(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--file")) log = argv[i + 1];
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const fs::path folder = fs::temp_directory_path() / ("norvalo-logbrowser-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    if (log.empty()) {
        log = folder / "playlog.txt";
        norvalo::loggen::LogGenOptions generate;
        generate.seed = seed;
        generate.targetBytes = sizeMb << 20;
        generate.lastSessionOpen = true;
        std::ofstream(log, std::ios::binary) << norvalo::loggen::GenerateLog(generate);
    }
    const double fileMb = fs::file_size(log) / 1048576.0;
    std::string settings;
    {
        std::ifstream in(fs::path(NORVALO_SOURCE_DIR) / "data/Norvalo.settings");
        settings.assign(std::istreambuf_iterator<char>(in), {});
        settings.replace(settings.find("<sk2logfile/>"), 13, "<sk2logfile>" + log.string() + "</sk2logfile>");
        std::ofstream(folder / "Norvalo.settings") << settings;
    }
    const long rssStart = RssKb();
    std::printf("log: %s, %.1f MB; memory before the window %.1f MB\n", log.c_str(), fileMb, rssStart / 1024.0);

    norvalo::CQtEventChannel channel;
    int status = 0;
    {
        norvalo::CMainFrame frame(channel, folder / "Norvalo.settings");
        if (!frame.Create()) return 1;
        frame.resize(1100, 760);
        frame.show();
        frame.BuildLanguageMenu();
        frame.ApplyUiTexts();
        Settle();
        CWorkerEnd workerEnd;
        CWindowEnd windowEnd;
        frame.Run().AddListener(&workerEnd);
        frame.Sync().AddListener(&windowEnd);
        norvalo::CLogDlg* page = frame.LogPage();
        QTreeView* tree = page->TreePane()->Tree();

        const auto parseStart = Clock::now();
        frame.StartFirstParse();
        while (!windowEnd.done) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        tree->viewport()->repaint();
        Settle();
        const auto painted = Clock::now();
        if (windowEnd.failed) {
            std::printf("the parse failed\n");
            return 1;
        }
        std::printf("full parse on the worker: %.0f ms (%d sessions, %d competitions)\n", Ms(workerEnd.end - parseStart),
                    frame.Run().GameCount(), frame.Run().CompetitionCount());
        std::printf("end of the parse to the filled tree: %.0f ms (events drained and tree filled %.0f ms, painted %.0f ms)\n",
                    Ms(painted - workerEnd.end), Ms(windowEnd.end - workerEnd.end), Ms(painted - windowEnd.end));
        {
            const auto t0 = Clock::now();
            page->Rebuild();
            const auto t1 = Clock::now();
            page->Search()->Fill(&frame.Run());
            const auto t2 = Clock::now();
            std::printf("  of which: tree rebuilt %.0f ms (%zu items), filter lists filled %.0f ms\n", Ms(t1 - t0),
                        page->Model()->Tree().Size(), Ms(t2 - t1));
        }
        const long rssFilled = RssKb();

        auto timeFilter = [&](const char* name, auto choose) {
            choose();
            const auto t0 = Clock::now();
            page->ApplyFilters();
            tree->viewport()->repaint();
            const auto t1 = Clock::now();
            std::printf("filter %s: %.0f ms (%d top-level items)\n", name, Ms(t1 - t0), page->Model()->rowCount());
        };
        QComboBox* length = page->Search()->List(5);
        timeFilter("length 30 min", [&] { length->setCurrentIndex(3); });
        timeFilter("player name part \"ma\"", [&] {
            length->setCurrentIndex(0);
            page->Search()->List(0)->setEditText(QStringLiteral("ma"));
        });
        timeFilter("cleared", [&] { page->Search()->ClearFilters(); });

        // One network competition appended inside the open session, read by a continue run.
        std::ofstream(log, std::ios::binary | std::ios::app) << norvalo::loggen::GenerateNetworkCompetition(seed + 1);
        const size_t itemsBefore = page->Model()->Tree().Size();
        const auto c0 = Clock::now();
        frame.Run().Continue();
        const auto c1 = Clock::now();
        tree->viewport()->repaint();
        Settle();
        const auto c2 = Clock::now();
        std::printf("continue run adding one competition: %.1f ms (run with its tree updates %.1f ms, painted %.1f ms; %zu items added)\n",
                    Ms(c2 - c0), Ms(c1 - c0), Ms(c2 - c1), page->Model()->Tree().Size() - itemsBefore);
        const long rssEnd = RssKb();
        std::printf("memory: %.1f MB after the tree was filled, %.1f MB at the end: %.2f times the log's size\n",
                    rssFilled / 1024.0, rssEnd / 1024.0, rssEnd / 1024.0 / fileMb);
        frame.Run().RemoveListener(&workerEnd);
        frame.Sync().RemoveListener(&windowEnd);
    }
    fs::remove_all(folder);
    return status;
}
