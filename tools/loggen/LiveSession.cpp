#include "LiveSession.h"

#include "LogGenerator.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

namespace norvalo::loggen {

namespace {

// The game opens the file, appends and closes it for each burst; so does the session here, so that
// a program following the file sees each burst arrive whole.
bool Append(const std::string& path, const std::string& text, std::ostream& err) {
    if (path.empty() || text.empty()) return true;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.close();
    if (!out) err << "norvalo-loggen: cannot write " << path << "\n";
    return static_cast<bool>(out);
}

class Stopper {
public:
    Stopper(const LiveSessionOptions& options, const std::function<bool()>& stopRequested)
        : whilePid_(options.whilePid), stopRequested_(stopRequested) {}

    bool Stopped() {
        if (!stopped_) {
            stopped_ = (stopRequested_ && stopRequested_()) ||
                       (whilePid_ > 0 && !std::filesystem::exists("/proc/" + std::to_string(whilePid_)));
        }
        return stopped_;
    }

    // Waits, looking every tenth of a second whether to stop; false when stopped.
    bool Pause(double seconds) {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!Stopped()) {
            const Clock::time_point now = Clock::now();
            if (now >= until) return true;
            std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(100)));
        }
        return false;
    }

private:
    long whilePid_;
    const std::function<bool()>& stopRequested_;
    bool stopped_ = false;
};

}  // namespace

std::int64_t LocalMinutesNow() {
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now);
    return MinutesOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
}

int RunLiveSession(const LiveSessionOptions& options, const std::function<bool()>& stopRequested, std::ostream& err) {
    Stopper stopper(options, stopRequested);
    const double burstPause = options.intervalSeconds / 3;
    const std::int64_t sessionStart = LocalMinutesNow();
    if (!Append(options.logPath, SessionStartLine(sessionStart, options.crlf), err)) return 1;

    std::int64_t clock = sessionStart;
    int games = 0;
    while (!stopper.Stopped() && (options.games == 0 || games < options.games)) {
        if (games > 0 && !stopper.Pause(burstPause)) break;
        const NetworkGameBursts game = GenerateNetworkGame(options.seed, static_cast<std::uint64_t>(games), clock, options.crlf);
        // Once begun, a game is written to its end even when asked to stop, so the log stays whole.
        if (!Append(options.logPath, game.start, err)) return 1;
        stopper.Pause(burstPause);
        if (!Append(options.logPath, game.play, err) || !Append(options.chatPath, game.chat, err)) return 1;
        stopper.Pause(burstPause);
        if (!Append(options.logPath, game.results, err)) return 1;
        ++games;
        // The next game begins a few minutes after this one ends, or now, whichever is later.
        clock = std::max(game.endMinutes + 2, LocalMinutesNow());
    }
    return Append(options.logPath, GameExitLine(sessionStart, clock, games, options.crlf), err) ? 0 : 1;
}

}  // namespace norvalo::loggen
