#pragma once
// A real FTP server for tests: pyftpdlib on 127.0.0.1, on a free port, with one user, a password
// and a home folder of its own in a temporary folder, started when the object is made and ended
// when it goes. Variants: uploads throttled to a number of bytes per second (to catch a transfer
// in the middle), and a "silent" server that accepts connections and never answers (time-outs).
// The server program is tests/support/ftp_server.py; Debian's python3-pyftpdlib provides the
// library (scripts/setup-debian.sh installs it). NORVALO_PYTHON names another interpreter.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/CodePage.h"
#include "publish/ServerSettings.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo::test {

class FtpServer {
public:
    struct Options {
        std::string user = "norvalo";
        std::string password = "Kalastaja#2011";
        long readLimit = 0;    // bytes per second the server accepts from clients; 0: no limit
        bool silent = false;   // accept and never answer
        std::string perm = "elradfmwMT";  // pyftpdlib's permissions of the user
    };

    FtpServer() : FtpServer(Options{}) {}
    explicit FtpServer(Options options) : options_(std::move(options)) {
        std::filesystem::create_directories(Home());
        Launch();
    }
    ~FtpServer() { Terminate(); }
    FtpServer(const FtpServer&) = delete;
    FtpServer& operator=(const FtpServer&) = delete;

    int Port() const { return port_; }
    const std::string& User() const { return options_.user; }
    const std::string& Password() const { return options_.password; }
    // The user's home folder: what arrives on the server.
    std::filesystem::path Home() const { return folder_.Path() / "home"; }
    // The server's own log (pyftpdlib writes a line per login, transfer and file command).
    std::string Log() const { return ReadFile(folder_.Path() / "server.log"); }

    // Settings for this server: host 127.0.0.1, its port, user and password, the folder and file.
    CServerSettings Settings(const std::wstring& folder = L"", const std::wstring& file = L"results.html",
                             unsigned timeout = 5) const {
        CServerSettings settings;
        settings.SetHost(L"127.0.0.1");
        settings.SetPort(static_cast<unsigned>(port_));
        settings.SetUser(FromUtf8(options_.user));
        settings.SetPassword(FromUtf8(options_.password));
        settings.SetServerFolder(folder);
        settings.SetFileName(file);
        settings.SetTimeout(timeout);
        return settings;
    }

    // Every file under the home folder, relative to it, in name order.
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Home()))
            if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), Home()).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    // A port on 127.0.0.1 where nothing listens (taken from the system, then let go).
    static int UnusedPort() {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no free port");
        ::close(s);
        return ntohs(address.sin_port);
    }

private:
    static std::string Interpreter() {
        if (const char* chosen = std::getenv("NORVALO_PYTHON"); chosen && *chosen) return chosen;
        // Debian's own interpreter has Debian's python3-pyftpdlib; a python3 earlier on PATH
        // (pyenv and the like) may not.
        if (::access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
        return "python3";
    }

    void Launch() {
        std::vector<std::string> args = {Interpreter(), SourceTreePath("tests/support/ftp_server.py").string()};
        if (options_.silent) {
            args.insert(args.end(), {"--mode", "silent"});
        } else {
            args.insert(args.end(), {"--user", options_.user, "--password", options_.password, "--home",
                                     Home().string(), "--perm", options_.perm});
            if (options_.readLimit > 0) args.insert(args.end(), {"--read-limit", std::to_string(options_.readLimit)});
        }
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        const auto logPath = folder_.Path() / "server.log";
        const int logFile = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            // Ends with the test program, however that ends.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            if (logFile >= 0) ::dup2(logFile, STDERR_FILENO);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        if (logFile >= 0) ::close(logFile);

        // The first line is the port.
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
        port_ = std::atoi(line.c_str());
        if (port_ <= 0) {
            Terminate();
            throw std::runtime_error("the FTP test server did not start (needs python3-pyftpdlib): " + Log());
        }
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

    Options options_;
    TempFolder folder_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace norvalo::test
