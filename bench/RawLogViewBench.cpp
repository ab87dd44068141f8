// Timed use of the raw log view on a large log:
//   norvalo-rawlogview-bench [--size-mb N] [--seed N] [--file PATH] [--png PATH] [--show SECONDS [--screenshot PATH]]
// Without --file it writes a generated log of N MB (100) into a temporary folder. Figures: opening
// the view (index scan and first page) with the file in the page cache and with its pages dropped,
// memory of the index and of the process against the file's size, a refresh after one appended
// competition, painting a page at the top, the middle and the end, and scrolling: wheel steps, page
// steps and jumps of the scroll bar, each step a full paint (slowest and median). --png saves the
// view as drawn after the run; --show keeps the window open for a look (on a real display), and
// --screenshot saves the whole screen meanwhile.
#include <fcntl.h>
#include <time.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "LogGenerator.h"
#include "app/AppLog.h"
#include "ui/log/RawLogView.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
struct Options {
    std::uint64_t sizeMb = 100;
    std::uint64_t seed = 7;
    fs::path file;
    fs::path png;
    int showSeconds = 0;
    fs::path screenshot;
};

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

long RssKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// CPU time of this process (user and system), which other programs on the machine do not inflate
// as much as the time on the clock.
double CpuMs() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long PeakKiB() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Drops the file's pages from the page cache (only this file's), so the next read comes from disk.
void DropFromPageCache(const fs::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// One full paint of the view's lines, as a scroll or a resize causes.
double PaintMs(norvalo::CRawLogView& view) {
    const auto start = Clock::now();
    view.viewport()->repaint();
    return MsSince(start);
}

struct Steps {
    double slowest = 0;
    double p99 = 0;
    double median = 0;
    double cpuSlowest = 0;  // the same steps in this thread's CPU time: without the waits for a core
    double cpuP99 = 0;
};

double ThreadCpuMs() {
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

Steps TimeSteps(norvalo::CRawLogView& view, const std::vector<int>& positions) {
    std::vector<double> times, cpuTimes;
    for (int position : positions) {
        const auto start = Clock::now();
        const double cpuStart = ThreadCpuMs();
        view.verticalScrollBar()->setValue(position);
        view.viewport()->repaint();
        times.push_back(MsSince(start));
        cpuTimes.push_back(ThreadCpuMs() - cpuStart);
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const size_t p99 = times.size() * 99 / 100;
    return {times.back(), times[p99], times[times.size() / 2], cpuTimes.back(), cpuTimes[p99]};
}

bool Parse(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--size-mb" && hasValue)
            options.sizeMb = std::stoull(argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = std::stoull(argv[++i]);
        else if (arg == "--file" && hasValue)
            options.file = argv[++i];
        else if (arg == "--png" && hasValue)
            options.png = argv[++i];
        else if (arg == "--show" && hasValue)
            options.showSeconds = std::atoi(argv[++i]);
        else if (arg == "--screenshot" && hasValue)
            options.screenshot = argv[++i];
        else
            return false;
    }
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: norvalo-rawlogview-bench [--size-mb N] [--seed N] [--file PATH] [--png PATH] [--show SECONDS [--screenshot PATH]]\n");
        return 2;
    }
    if (options.showSeconds == 0 && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    fs::path folder;
    fs::path log = options.file;
    if (log.empty()) {
        folder = fs::temp_directory_path() / ("norvalo-rawlogview-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        log = folder / "playlog.txt";
        norvalo::loggen::LogGenOptions generate;
        generate.seed = options.seed;
        generate.targetBytes = options.sizeMb << 20;
        generate.lastSessionOpen = true;
        std::ofstream(log, std::ios::binary) << norvalo::loggen::GenerateLog(generate);
    }
    const auto fileBytes = fs::file_size(log);
    std::printf("log: %s, %.1f MB\n", log.c_str(), fileBytes / 1048576.0);

    norvalo::CRawLogView view;
    view.resize(1000, 700);
    view.show();
    app.processEvents();
    const long rssBefore = RssKiB();

    // Opening: the index of lines and the first page drawn.
    DropFromPageCache(log);
    auto start = Clock::now();
    double cpuStart = CpuMs();
    view.SetFile(log);
    const double coldOpen = MsSince(start);
    const double coldOpenCpu = CpuMs() - cpuStart;
    const double coldFirstPaint = PaintMs(view);
    view.Clear();
    start = Clock::now();
    cpuStart = CpuMs();
    view.SetFile(log);
    const double warmOpen = MsSince(start);
    const double warmOpenCpu = CpuMs() - cpuStart;
    const double warmFirstPaint = PaintMs(view);
    const long rssAfter = RssKiB();
    std::printf("lines: %d, %.1f bytes a line\n", view.LineCount(), double(fileBytes) / view.LineCount());
    std::printf("open, pages dropped from the cache: %.1f ms index (CPU %.1f ms) + %.1f ms first page\n", coldOpen, coldOpenCpu, coldFirstPaint);
    std::printf("open, file in the page cache:       %.1f ms index (CPU %.1f ms) + %.1f ms first page\n", warmOpen, warmOpenCpu, warmFirstPaint);
    std::printf("memory: view %.1f MB (%.1f%% of the file); process RSS grew %.1f MB (%.1f%%)\n", view.MemoryBytes() / 1048576.0,
                100.0 * view.MemoryBytes() / fileBytes, (rssAfter - rssBefore) / 1024.0, 100.0 * (rssAfter - rssBefore) * 1024 / fileBytes);

    // Pages at the top, the middle and the end, each after a jump there.
    const int last = view.verticalScrollBar()->maximum();
    for (const auto& [name, position] : {std::pair{"top", 0}, std::pair{"middle", last / 2}, std::pair{"end", last}}) {
        start = Clock::now();
        view.verticalScrollBar()->setValue(position);
        view.viewport()->repaint();
        std::printf("page at the %-6s: %.2f ms (first line %d)\n", name, MsSince(start), view.FirstVisibleLine());
    }

    // Scrolling from the middle: wheel steps of 3 lines, pages, and jumps of the scroll bar's thumb.
    std::vector<int> wheel, pages, jumps;
    for (int i = 0; i < 2000; ++i) wheel.push_back(last / 2 + 3 * i);
    for (int i = 0; i < 500; ++i) pages.push_back(last / 3 + view.PageLines() * i);
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) jumps.push_back(static_cast<int>(random() % (last + 1)));
    const Steps wheelSteps = TimeSteps(view, wheel);
    const Steps pageSteps = TimeSteps(view, pages);
    const Steps jumpSteps = TimeSteps(view, jumps);
    for (const auto& [name, steps] : {std::pair{"2000 wheel steps", wheelSteps}, std::pair{"500 page steps", pageSteps},
                                      std::pair{"300 thumb jumps", jumpSteps}})
        std::printf("scroll, %-16s: slowest %.2f ms, 99%% within %.2f ms, median %.3f ms; CPU: slowest %.2f ms, 99%% within %.2f ms\n",
                    name, steps.slowest, steps.p99, steps.median, steps.cpuSlowest, steps.cpuP99);

    // The game appends one competition; the view follows it.
    view.SetFollowing(true);
    {
        std::ofstream(log, std::ios::binary | std::ios::app) << norvalo::loggen::GenerateNetworkCompetition(options.seed + 1);
    }
    const int linesBefore = view.LineCount();
    start = Clock::now();
    view.Refresh();
    const double refresh = MsSince(start);
    const double endPaint = PaintMs(view);
    std::printf("refresh after an append of %d lines: %.2f ms + %.2f ms to draw the end\n", view.LineCount() - linesBefore, refresh, endPaint);
    std::printf("peak RSS of the process: %.1f MB\n", PeakKiB() / 1024.0);

    // The rare big copy: every line to the clipboard.
    view.SelectAll();
    start = Clock::now();
    const qsizetype copied = view.SelectedText().size();
    const double textMs = MsSince(start);
    start = Clock::now();
    view.CopySelection();
    std::printf("select all: the text of %lld characters in %.0f ms; copied to the clipboard in %.0f ms, peak RSS then %.1f MB\n",
                static_cast<long long>(copied), textMs, MsSince(start), PeakKiB() / 1024.0);

    if (!options.png.empty()) {
        view.SelectLine(view.LineCount() - 5);
        view.grab().toImage().save(QString::fromStdString(options.png.string()));
    }
    if (options.showSeconds > 0) {
        view.SelectLine(view.LineCount() / 2);
        if (!options.screenshot.empty()) {
            // The whole screen as the X server has it, once the window has been drawn.
            QTimer::singleShot(1500, &app, [&] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(options.screenshot.string()));
            });
        }
        QTimer::singleShot(options.showSeconds * 1000, &app, &QApplication::quit);
        app.exec();
    }
    if (!folder.empty()) fs::remove_all(folder);
    return 0;
}
