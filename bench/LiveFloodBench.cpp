// The live standings page under a flood: norvalo-cli teamplay --serve follows a real log while
//   - 100 event streams are open and never read, and
//   - 300 connections trickle their headers a line a second and never end them (slow-loris); the
//     ones the server closes are opened again at once, as an attack that goes on does;
// and the bench reports
//   - how long /standings.json and /overlay take for a fresh client (median and max of the probes),
//   - the time from a game's last line reaching the log to its event arriving at a reading client,
//   - the program's memory (resident set) before the flood, during it and at its highest.
//   norvalo-live-flood-bench [--trickling 300] [--streams 100] [--probes 40] [--games 5] [--folder DIR]
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchGames.h"
#include "BenchLiveTeamPlay.h"
#include "support/ChildProcess.h"
#include "support/HttpClient.h"
#include "support/HttpFlood.h"
#include "support/PlaylogBuilder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace norvalo;
using namespace norvalo::bench;

namespace {

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM").
long StatusKilobytes(pid_t pid, const std::string& field) {
    std::istringstream status(ReadText("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// The bench's own sockets (one per connection of the flood) must not run out first.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

}  // namespace

int main(int argc, char** argv) {
    size_t trickling = 300;
    int streamCount = 100;
    int probes = 40;
    int games = 5;
    fs::path folder = fs::temp_directory_path() / "norvalo-live-flood-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--trickling") trickling = static_cast<size_t>(std::max(0, std::atoi(argv[i + 1])));
        if (option == "--streams") streamCount = std::max(0, std::atoi(argv[i + 1]));
        if (option == "--probes") probes = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--games") games = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--folder") folder = argv[i + 1];
    }
    RaiseDescriptorLimit();
    auto served = bench::StartServedTeamPlay(folder);
    if (served.port == 0) return 1;
    test::ChildProcess& cli = *served.program;
    const unsigned port = served.port;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long rssBefore = StatusKilobytes(cli.Pid(), "VmRSS");

    // The flood: idle streams first, then the trickling connections, kept up by a thread of their own.
    std::vector<std::unique_ptr<test::EventStreamClient>> idle;
    for (int i = 0; i < streamCount; ++i) idle.push_back(std::make_unique<test::EventStreamClient>(port));
    test::TricklingClients loris(port, trickling);
    std::atomic<bool> flooding{true};
    std::atomic<size_t> reopened{0};
    std::thread flood([&] {
        while (flooding) {
            loris.Trickle();
            reopened += loris.Reopen();
            for (int tick = 0; tick < 10 && flooding; ++tick)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::vector<double> json, overlay;
    int failed = 0;
    for (int probe = 0; probe < probes; ++probe) {
        for (const char* path : {"/standings.json", "/overlay"}) {
            const auto asked = Clock::now();
            const auto response = test::HttpGet(port, path);
            const double took = Milliseconds(Clock::now() - asked);
            if (response.status != 200) ++failed;
            (std::string(path) == "/overlay" ? overlay : json).push_back(took);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // A reading client and games appended to the log while the flood goes on.
    test::EventStreamClient reader(port);
    if (!reader.NextEvent(std::chrono::seconds(5))) {
        std::fprintf(stderr, "the reading client got no standings\n");
        return 1;
    }
    std::vector<double> events;
    for (int number = 1; number <= games; ++number) {
        const std::string text = bench::TwelvePlayerGame(number);
        Append(folder / "playlog.txt", text);
        const auto written = Clock::now();
        for (;;) {
            const auto event = reader.NextEvent(std::chrono::seconds(10));
            if (!event) {
                std::fprintf(stderr, "no event for game %d\n", number);
                return 1;
            }
            if (GamesOf(*event) == number) break;
        }
        events.push_back(Milliseconds(Clock::now() - written));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const long rssDuring = StatusKilobytes(cli.Pid(), "VmRSS");
    flooding = false;
    flood.join();
    const size_t stillTrickling = loris.OpenCount();
    const long rssPeak = StatusKilobytes(cli.Pid(), "VmHWM");
    cli.Signal(SIGINT);
    cli.WaitForExit(std::chrono::seconds(20));

    std::printf(
        "flood: %d idle streams, %zu trickling connections (%zu still open at the end, %zu opened again "
        "after the server closed them)\n",
        streamCount, trickling, stillTrickling, reopened.load());
    std::printf(
        "fresh client, /standings.json: median %.1f  max %.1f ms; /overlay: median %.1f  max %.1f ms; "
        "%d of %d probes failed\n",
        Quantile(json, 0.5), Quantile(json, 1), Quantile(overlay, 0.5), Quantile(overlay, 1), failed, probes * 2);
    std::printf("last line in the log -> event at a reading client: median %.1f  max %.1f ms over %d games\n",
                Quantile(events, 0.5), Quantile(events, 1), games);
    std::printf("program's memory (RSS): %ld kB before, %ld kB during the flood, %ld kB at its highest\n", rssBefore,
                rssDuring, rssPeak);
    return failed == 0 ? 0 : 1;
}
