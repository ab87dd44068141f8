#pragma once
// A private X server for the length of a test: Xvfb on a display number it picks itself among the
// free ones (-displayfd), with a black root window and one screen of the size asked for. DISPLAY
// points at it while it runs; the one before is put back at the end, when the server is stopped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace norvalo::test {

class XvfbServer {
public:
    explicit XvfbServer(int width = 320, int height = 240) {
        if (const char* display = std::getenv("DISPLAY")) previousDisplay_ = display;
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            error_ = "no pipe for Xvfb";
            return;
        }
        Start(width, height, pipeFds[1]);
        ::close(pipeFds[1]);
        if (pid_ > 0) ReadDisplayNumber(pipeFds[0]);
        ::close(pipeFds[0]);
        if (!display_.empty()) ::setenv("DISPLAY", display_.c_str(), 1);
    }

    ~XvfbServer() {
        if (previousDisplay_)
            ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
        else
            ::unsetenv("DISPLAY");
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }

    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool IsRunning() const { return !display_.empty(); }
    // ":N"
    const std::string& Display() const { return display_; }
    // Why the server is not running.
    const std::string& Error() const { return error_; }

private:
    void Start(int width, int height, int readyFd) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(readyFd);
        std::vector<std::string> arguments = {"Xvfb", "-displayfd", fd, "-screen", "0", screen,
                                              "-nolisten", "tcp", "-noreset", "-br"};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Xvfb talks about fonts and keymaps on start; the test output stays clean.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            error_ = "Xvfb cannot be started (is the xvfb package installed?)";
        }
        posix_spawn_file_actions_destroy(&actions);
    }

    // Xvfb writes its display number when it accepts connections.
    void ReadDisplayNumber(int fd) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        std::string number;
        while (Clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
            char c = 0;
            if (::read(fd, &c, 1) != 1) break;  // Xvfb ended
            if (c == '\n') {
                display_ = ":" + number;
                return;
            }
            number += c;
        }
        error_ = "Xvfb did not start";
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    std::optional<std::string> previousDisplay_;
};

}  // namespace norvalo::test
