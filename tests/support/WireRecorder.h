#pragma once
// A man in the middle for tests, on 127.0.0.1: tests/support/ftp_server.py in its record mode.
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "support/ServerProcess.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"

namespace norvalo::test {

// Passes TCP connections on to a server on 127.0.0.1 and keeps every byte of both directions: what
// anyone on the network between the two would read.
class WireRecorder {
public:
    explicit WireRecorder(int targetPort) {
        port_ = process_.Launch({PythonInterpreter(), SourceTreePath("tests/support/ftp_server.py").string(), "--mode",
                                 "record", "--target-port", std::to_string(targetPort), "--record",
                                 (folder_.Path() / "wire").string()},
                                folder_.Path() / "recorder.log");
        if (port_ <= 0) throw std::runtime_error("the recorder did not start");
    }
    int Port() const { return port_; }
    std::string Bytes() const {
        std::error_code error;
        if (!std::filesystem::exists(folder_.Path() / "wire", error)) return {};
        return ReadFile(folder_.Path() / "wire");
    }

private:
    TempFolder folder_;
    ServerProcess process_;
    int port_ = 0;
};

}  // namespace norvalo::test
