#pragma once
// A self-signed server certificate made by the test with the openssl program: its key and its
// certificate as PEM files in a temporary folder, valid for the names given (subjectAltName).
#include <filesystem>
#include <stdexcept>
#include <string>

#include "support/ExternalTools.h"
#include "support/TempFolder.h"

namespace norvalo::test {

class TlsCertificate {
public:
    // `altNames` as openssl writes them: "IP:127.0.0.1", "DNS:localhost,IP:127.0.0.1".
    explicit TlsCertificate(const std::string& altNames = "IP:127.0.0.1") {
        const CommandResult made = RunCommand(
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj "
            "'/CN=Norvalo test server' -addext " + ShellQuoted("subjectAltName=" + altNames) + " -keyout " +
            ShellQuoted(Key().string()) + " -out " + ShellQuoted(Certificate().string()));
        if (made.status != 0) throw std::runtime_error("openssl could not make a certificate: " + made.output);
    }
    std::filesystem::path Certificate() const { return folder_.Path() / "server.crt"; }
    std::filesystem::path Key() const { return folder_.Path() / "server.key"; }

private:
    TempFolder folder_;
};

}  // namespace norvalo::test
