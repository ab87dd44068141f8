// The live standings page as a stream sees it: norvalo-cli teamplay --serve follows a real log file
// (its usual polling), 50 event-stream clients are connected, and
//   - the time from a game's last line reaching the log to the event with the new standings arriving
//     at a client is measured over many games (median, 90th percentile, max);
//   - the program's CPU time (user + system, from /proc) is measured over a quiet spell between games
//     with the 50 clients connected, as a share of one core.
//   norvalo-live-page-bench [--games N] [--clients C] [--quiet-seconds S] [--folder DIR]
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchGames.h"
#include "BenchLiveTeamPlay.h"
#include "support/ChildProcess.h"
#include "support/HttpClient.h"
#include "support/PlaylogBuilder.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace norvalo;
using namespace norvalo::bench;

namespace {

// User and system time of a process in seconds.
double CpuSeconds(pid_t pid) {
    const std::string stat = ReadText("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoull(field);
        if (index == 15) {
            stime = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    int games = 30;
    int clients = 50;
    int quietSeconds = 10;
    fs::path folder = fs::temp_directory_path() / "norvalo-live-page-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--games") games = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--clients") clients = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--quiet-seconds") quietSeconds = std::max(1, std::atoi(argv[i + 1]));
        if (option == "--folder") folder = argv[i + 1];
    }
    auto served = bench::StartServedTeamPlay(folder);
    if (served.port == 0) return 1;
    test::ChildProcess& cli = *served.program;
    const unsigned port = served.port;

    // Every client reads its stream; the first one's events are timed.
    std::vector<std::unique_ptr<test::EventStreamClient>> streams;
    for (int i = 0; i < clients; ++i) streams.push_back(std::make_unique<test::EventStreamClient>(port));
    for (auto& stream : streams)
        if (!stream->NextEvent(std::chrono::seconds(5))) {
            std::fprintf(stderr, "a client got no standings\n");
            return 1;
        }
    std::atomic<bool> draining{true};
    std::thread drain([&] {
        while (draining)
            for (size_t i = 1; i < streams.size(); ++i) streams[i]->NextEvent(std::chrono::milliseconds(1));
    });

    std::this_thread::sleep_for(std::chrono::seconds(2));
    const double cpuBefore = CpuSeconds(cli.Pid());
    const auto quietStart = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(quietSeconds));
    const double cpuShare = (CpuSeconds(cli.Pid()) - cpuBefore) /
                            std::chrono::duration<double>(Clock::now() - quietStart).count();

    std::mt19937 random(11);
    std::vector<double> latencies;
    for (int number = 1; number <= games; ++number) {
        const std::string text = bench::TwelvePlayerGame(number);
        const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
        Append(folder / "playlog.txt", text.substr(0, lastLine));
        // The last line comes at any moment of the program's polling.
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 200));
        Append(folder / "playlog.txt", text.substr(lastLine));
        const auto written = Clock::now();
        for (;;) {
            const auto event = streams.front()->NextEvent(std::chrono::seconds(10));
            if (!event) {
                std::fprintf(stderr, "no event for game %d\n", number);
                return 1;
            }
            if (GamesOf(*event) == number) break;
        }
        latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - written).count());
    }
    draining = false;
    drain.join();
    cli.Signal(SIGINT);
    cli.WaitForExit(std::chrono::seconds(20));

    std::printf("%d clients connected; %d games of 12 players\n", clients, games);
    std::printf("last line in the log -> event at a client: min %.1f  median %.1f  p90 %.1f  max %.1f ms\n",
                Quantile(latencies, 0), Quantile(latencies, 0.5), Quantile(latencies, 0.9), Quantile(latencies, 1));
    std::printf("program's CPU between games (%d s, %d clients): %.2f %% of one core\n", quietSeconds, clients,
                cpuShare * 100.0);
    return 0;
}
