#pragma once
// How one transfer protects the user name, the password and the file: FTP asks for TLS ("AUTH
// TLS") as the settings choose and verifies the server's certificate against the system's store
// plus an optional certificate file of the user's; SFTP checks the server's host key against the
// user's OpenSSH known hosts file and never accepts a key it does not find there. Afterwards it
// tells which protection was used, and turns a failure of the protection into a reason the user
// can act on. Used by the uploader and the connection test; libcurl stays inside the publish folder.
#include <curl/curl.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "publish/ServerSettings.h"

namespace norvalo {

// What protected a finished connection.
enum class UsedProtection { PlainFtp, FtpOverTls, Sftp };

class CTransferSecurity {
public:
    // `knownHosts` is the OpenSSH known hosts file SFTP host keys are checked against.
    CTransferSecurity(const CServerSettings& settings, std::filesystem::path knownHosts);
    CTransferSecurity(const CTransferSecurity&) = delete;
    CTransferSecurity& operator=(const CTransferSecurity&) = delete;

    // Before any connection: the trusted certificate file, when one is set, must hold at least one
    // readable certificate. False with the user's reason (translated) and an English log text.
    bool CheckTrustedCertificate(std::wstring& reason, std::wstring& logText) const;

    // Sets the protocol, TLS, certificate and host key options and libcurl's error buffer.
    void Apply(CURL* curl);

    // Every command sent and every reply read on an FTP control connection (the debug callback's
    // header lines), which is how the TLS upgrade is seen.
    void OnCommandSent(std::string_view line);
    void OnReplyRead(std::string_view line);

    // After a successful transfer: what protected it.
    UsedProtection Used() const;

    // The user's reason for a failed transfer (translated): libcurl's text, or a clearer one where
    // the protection failed (TLS refused, a certificate not trusted, an unknown or changed host key).
    std::wstring FailureReason(int code) const;
    // English detail for the application log of such a failure; empty when there is none to add.
    std::wstring FailureLogDetail(int code) const;

    // libcurl's SSH host key callback (public for the C callback).
    int OnHostKey(const curl_khkey* found, curl_khmatch match);
    // Adds the trusted certificates to a TLS context of OpenSSL (public for the C callback).
    bool AddTrustedCertificates(void* sslContext) const;

private:
    std::string ErrorDetail() const;
    std::wstring HostKeyAdvice() const;
    std::string HostName() const;
    std::string KnownHostsName() const;

    const CServerSettings& settings_;
    const std::filesystem::path knownHosts_;
    char errorBuffer_[CURL_ERROR_SIZE] = {};
    bool authSent_ = false;
    bool tlsAccepted_ = false;
    // The host key check of an SFTP connection: what matched, and the server's key.
    bool hostKeyChecked_ = false;
    curl_khmatch hostKeyMatch_ = CURLKHMATCH_OK;
    std::string hostKeyType_;         // as ssh-keyscan names it: "ecdsa", "ed25519", "rsa", ...
    std::string hostKeyFingerprint_;  // "SHA256:..." as OpenSSH shows it
};

// The text the connection test adds for the protection it used (translated).
std::wstring UsedProtectionText(UsedProtection used);

// OpenSSH's fingerprint of a public key blob: "SHA256:" and the digest in base64 without padding.
std::string SshFingerprint(std::string_view keyBlob);

// A word for the shell: as it is when it needs no quoting, otherwise in single quotes.
std::string ShellWord(const std::string& text);

}  // namespace norvalo
