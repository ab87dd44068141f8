#pragma once
// A child process for the length of a test: started with the arguments and environment given, killed
// and reaped at the end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <string>
#include <vector>

extern char** environ;

namespace norvalo::test {

class ChildProcess {
public:
    // `arguments[0]` is what the child sees as its own name; it need not be the program's path.
    // An empty environment keeps this process's own. `inputFd`, when given, becomes the child's
    // standard input; `outputFile` and `errorFile`, when given, receive its standard output and error.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment = {}, int inputFd = -1,
                 const std::filesystem::path& outputFile = {}, const std::filesystem::path& errorFile = {}) {
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const auto& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inputFd >= 0) posix_spawn_file_actions_adddup2(&actions, inputFd, STDIN_FILENO);
        constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
        if (!outputFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), kCreate & ~O_CLOEXEC, 0644);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), kCreate & ~O_CLOEXEC, 0644);
        if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(),
                          environment.empty() ? environ : envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (pid_ > 0 && !arguments.empty()) WaitUntilRunning(arguments.front());
    }
    ~ChildProcess() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool IsRunning() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    bool Signal(int signal) const { return pid_ > 0 && ::kill(pid_, signal) == 0; }

    // The exit code once the child has ended, or -1 when it has not within the time (or was killed
    // by a signal, which gives 128 + the signal's number).
    int WaitForExit(std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
            if (ended == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() >= end) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

private:
    // The spawn can return before /proc shows the new program: wait until its command line does,
    // so that a test looks at the program it started and not at a copy of itself.
    void WaitUntilRunning(const std::string& name) const {
        const std::string path = "/proc/" + std::to_string(pid_) + "/cmdline";
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::ifstream in(path, std::ios::binary);
            std::string first;
            std::getline(in, first, '\0');
            if (first == name) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    pid_t pid_ = -1;
};

}  // namespace norvalo::test
