// Timed runs of the log parser on a large generated log:
//   norvalo-parse-bench [--size-mb N] [--seed N] [--folder DIR]
// Each measurement runs in a child process of its own, so its peak memory is its own. Figures:
// full runs in strict and lenient mode (MB/s, ratio to `wc -l`, peak memory / file size) and the
// time of a continue run after one more competition is appended, on this log and on one a tenth of
// its size (a continue run must not grow with the log), and the start-up of a parse run: compiling
// the line patterns and reading a log of one session, in a fresh process.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "LogGenerator.h"
#include "base/AppLog.h"
#include "log/parse/RunToEnd.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
struct Measurement {
    double seconds = 0;
    long peakKiB = 0;
    bool ok = false;
};

// Runs `work` in a child process; `work` returns its own timing in seconds (or < 0 on failure).
Measurement InChild(const std::function<double()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const double seconds = work();
        (void)!::write(pipeFds[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    double seconds = -1;
    (void)!::read(pipeFds[0], &seconds, sizeof seconds);
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    return {seconds, usage.ru_maxrss, seconds >= 0 && WIFEXITED(status)};
}

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double TimeFullRun(const fs::path& log, bool lenient) {
    norvalo::CQueuedEventChannel channel;
    norvalo::CParseThread run(channel);
    const auto start = Clock::now();
    const bool ok = norvalo::RunToEnd(run, channel, log, lenient);
    const double seconds = Since(start);
    return ok ? seconds : -1;
}

double TimeContinueRun(const fs::path& log, const std::string& appended) {
    norvalo::CQueuedEventChannel channel;
    norvalo::CParseThread run(channel);
    if (!norvalo::RunToEnd(run, channel, log, true)) return -1;
    std::ofstream(log, std::ios::binary | std::ios::app) << appended;
    const int before = run.CompetitionCount();
    const auto start = Clock::now();
    const bool ok = run.Continue();
    const double seconds = Since(start);
    return ok && run.CompetitionCount() == before + 1 ? seconds : -1;
}

double TimeStartUp(const fs::path& log) {
    const auto start = Clock::now();
    norvalo::CQueuedEventChannel channel;
    norvalo::CParseThread run(channel);
    const bool ok = norvalo::RunToEnd(run, channel, log, false);
    const double seconds = Since(start);
    return ok ? seconds : -1;
}

double TimeWcL(const fs::path& log) {
    const auto start = Clock::now();
    const std::string command = "wc -l < '" + log.string() + "' > /dev/null";
    if (std::system(command.c_str()) != 0) return -1;
    return Since(start);
}

void WriteLog(const fs::path& path, std::uint64_t bytes, std::uint64_t seed) {
    norvalo::loggen::LogGenOptions options;
    options.seed = seed;
    options.targetBytes = bytes;
    options.lastSessionOpen = true;
    const std::string text = norvalo::loggen::GenerateLog(options);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
}  // namespace

int main(int argc, char** argv) {
    std::uint64_t sizeMb = 100;
    std::uint64_t seed = 2026;
    fs::path folder = fs::temp_directory_path() / "norvalo-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--size-mb") sizeMb = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--seed") seed = std::strtoull(argv[i + 1], nullptr, 10);
        else if (option == "--folder") folder = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: norvalo-parse-bench [--size-mb N] [--seed N] [--folder DIR]\n");
            return 2;
        }
    }
    fs::create_directories(folder);
    norvalo::CAppLog::GetInstance().OpenAt(folder / "bench.log");
    const fs::path big = folder / "playlog-big.txt";
    const fs::path small = folder / "playlog-small.txt";
    WriteLog(big, sizeMb << 20, seed);
    WriteLog(small, (sizeMb << 20) / 10, seed);
    const double mb = static_cast<double>(fs::file_size(big)) / (1 << 20);
    const std::string competition = norvalo::loggen::GenerateNetworkCompetition(seed + 1);

    const double wc = TimeWcL(big);
    std::printf("log: %.1f MB (%s)\nwc -l: %.3f s\n\n", mb, big.c_str(), wc);
    std::printf("%-22s %9s %9s %10s %12s\n", "run", "seconds", "MB/s", "x wc -l", "peak/file");
    // Best of three: other work on the machine only ever makes a run slower.
    auto bestOfThree = [](const std::function<double()>& work) {
        Measurement best = InChild(work);
        for (int i = 0; i < 2; ++i) {
            const Measurement m = InChild(work);
            if (m.ok && (!best.ok || m.seconds < best.seconds)) best.seconds = m.seconds;
            best.peakKiB = std::max(best.peakKiB, m.peakKiB);
            best.ok = best.ok && m.ok;
        }
        return best;
    };
    for (const bool lenient : {false, true}) {
        const Measurement m = bestOfThree([&] { return TimeFullRun(big, lenient); });
        const double peakRatio = static_cast<double>(m.peakKiB) / 1024.0 / mb;
        std::printf("%-22s %9.3f %9.1f %10.1f %12.2f%s\n", lenient ? "full, lenient" : "full, strict", m.seconds,
                    mb / m.seconds, m.seconds / wc, peakRatio, m.ok ? "" : "  FAILED");
    }
    for (const auto& [name, path] : {std::pair{"continue, big log", big}, std::pair{"continue, log / 10", small}}) {
        const fs::path copy = folder / ("continue-" + path.filename().string());
        fs::copy_file(path, copy, fs::copy_options::overwrite_existing);
        const Measurement m = InChild([&] { return TimeContinueRun(copy, competition); });
        std::printf("%-22s %9.6f %s\n", name, m.seconds, m.ok ? "" : "  FAILED");
        fs::remove(copy);
    }
    const fs::path tiny = folder / "playlog-one-session.txt";
    {
        norvalo::loggen::LogGenOptions options;
        options.seed = seed;
        options.sessions = 1;
        std::ofstream(tiny, std::ios::binary | std::ios::trunc) << norvalo::loggen::GenerateLog(options);
    }
    const Measurement startUp = InChild([&] { return TimeStartUp(tiny); });
    std::printf("%-22s %9.6f %s\n", "start-up", startUp.seconds, startUp.ok ? "" : "  FAILED");
    return 0;
}
