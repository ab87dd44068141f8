#pragma once
// A test server program run for the length of a test: started with its arguments, its standard
// error written to a log file, and the port it listens on read from the first line it prints. It
// ends with the test program, however that ends, and is terminated when the object goes.
// NORVALO_PYTHON names another interpreter for the Python servers under tests/support.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace norvalo::test {

// Debian's own interpreter has Debian's python3 packages (pyftpdlib, paramiko); a python3 earlier
// on PATH (pyenv and the like) may not.
inline std::string PythonInterpreter() {
    if (const char* chosen = std::getenv("NORVALO_PYTHON"); chosen && *chosen) return chosen;
    if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
    return "python3";
}

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess() { Terminate(); }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the program and returns the port it printed; 0 when it printed none within 20 seconds.
    int Launch(std::vector<std::string> args, const std::filesystem::path& logPath) {
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        const int logFile = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            if (logFile >= 0) ::dup2(logFile, STDERR_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        if (logFile >= 0) ::close(logFile);

        std::string line;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (line.find('\n') == std::string::npos) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
            pollfd wait{pipeEnds[0], POLLIN, 0};
            if (left <= 0 || ::poll(&wait, 1, static_cast<int>(left)) <= 0) break;
            char buffer[64];
            const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) break;
            line.append(buffer, static_cast<size_t>(got));
        }
        ::close(pipeEnds[0]);
        const int port = std::atoi(line.c_str());
        if (port <= 0) Terminate();
        return port;
    }

    void Terminate() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            ::usleep(10000);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

}  // namespace norvalo::test
