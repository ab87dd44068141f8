#pragma once
// A real FTP server for tests: pyftpdlib on 127.0.0.1, on a free port, with one user, a password
// and a home folder of its own in a temporary folder, started when the object is made and ended
// when it goes. Variants: uploads throttled to a number of bytes per second (to catch a transfer
// in the middle), a "silent" server that accepts connections and never answers (time-outs), and
// servers that fail in the middle of every upload: one stops reading, one cuts the connections.
// With a certificate it offers FTP over TLS (pyftpdlib's TLS handler).
// The server program is tests/support/ftp_server.py; Debian's python3-pyftpdlib and python3-openssl
// provide the libraries (scripts/setup-debian.sh installs them).
#include <netinet/in.h>
#include <sys/socket.h>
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
#include "support/ServerProcess.h"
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
        long stallAfter = 0;   // every upload stops being read after this many bytes; 0: never
        long dropAfter = 0;    // every upload's connections are cut after this many bytes; 0: never
        std::string perm = "elradfmwMT";  // pyftpdlib's permissions of the user
        // A certificate and its key (PEM): the server offers TLS ("AUTH TLS"); without them it
        // refuses the command, as a server without TLS does.
        std::filesystem::path tlsCertificate;
        std::filesystem::path tlsKey;
    };

    FtpServer() : FtpServer(Options{}) {}
    explicit FtpServer(Options options) : options_(std::move(options)) {
        std::filesystem::create_directories(Home());
        Launch();
    }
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
    void Launch() {
        std::vector<std::string> args = {PythonInterpreter(), SourceTreePath("tests/support/ftp_server.py").string()};
        if (options_.silent) {
            args.insert(args.end(), {"--mode", "silent"});
        } else {
            args.insert(args.end(), {"--user", options_.user, "--password", options_.password, "--home",
                                     Home().string(), "--perm", options_.perm});
            if (options_.readLimit > 0) args.insert(args.end(), {"--read-limit", std::to_string(options_.readLimit)});
            if (options_.stallAfter > 0)
                args.insert(args.end(), {"--stall-after", std::to_string(options_.stallAfter)});
            if (options_.dropAfter > 0) args.insert(args.end(), {"--drop-after", std::to_string(options_.dropAfter)});
            if (!options_.tlsCertificate.empty())
                args.insert(args.end(), {"--tls-cert", options_.tlsCertificate.string(), "--tls-key",
                                         options_.tlsKey.string()});
        }
        port_ = process_.Launch(std::move(args), folder_.Path() / "server.log");
        if (port_ <= 0)
            throw std::runtime_error("the FTP test server did not start (needs python3-pyftpdlib and python3-openssl): " +
                                     Log());
    }

    Options options_;
    TempFolder folder_;
    ServerProcess process_;
    int port_ = 0;
};

}  // namespace norvalo::test
