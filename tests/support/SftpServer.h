#pragma once
// A real SFTP server for tests: tests/support/sftp_server.py (Debian's python3-paramiko) on
// 127.0.0.1, on a free port, with a host key of its own, one user and a password, and a home
// folder in a temporary folder that the client sees as its login folder. Never a system account
// or the machine's own SSH server. With `renameOver` false a rename onto an existing name fails,
// as with OpenSSH's sftp-server.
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

class SftpServer {
public:
    explicit SftpServer(bool renameOver = true) {
        std::filesystem::create_directories(Home());
        std::vector<std::string> args = {PythonInterpreter(),
                                         SourceTreePath("tests/support/sftp_server.py").string(),
                                         "--user",
                                         user_,
                                         "--password",
                                         password_,
                                         "--home",
                                         Home().string(),
                                         "--host-key",
                                         (folder_.Path() / "host_key").string()};
        if (!renameOver) args.push_back("--no-rename-over");
        port_ = process_.Launch(std::move(args), folder_.Path() / "server.log");
        if (port_ <= 0)
            throw std::runtime_error("the SFTP test server did not start (needs python3-paramiko): " + Log());
    }

    int Port() const { return port_; }
    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }
    std::filesystem::path Home() const { return folder_.Path() / "home"; }
    std::string Log() const { return ReadFile(folder_.Path() / "server.log"); }

    // The server's host key as a line of an OpenSSH known hosts file ("[127.0.0.1]:port type key").
    std::string KnownHostsLine() const {
        std::string key = ReadFile(folder_.Path() / "host_key.pub");
        while (!key.empty() && key.back() == '\n') key.pop_back();
        return "[127.0.0.1]:" + std::to_string(port_) + " " + key + "\n";
    }

    CServerSettings Settings(const std::wstring& folder = L"", const std::wstring& file = L"results.html") const {
        CServerSettings settings;
        settings.SetHost(L"sftp://127.0.0.1");
        settings.SetPort(static_cast<unsigned>(port_));
        settings.SetUser(FromUtf8(user_));
        settings.SetPassword(FromUtf8(password_));
        settings.SetServerFolder(folder);
        settings.SetFileName(file);
        return settings;
    }

private:
    TempFolder folder_;
    ServerProcess process_;
    std::string user_ = "norvalo";
    std::string password_ = "Pilkki#2011";
    int port_ = 0;
};

}  // namespace norvalo::test
