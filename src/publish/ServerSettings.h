#pragma once
// Where team play results are uploaded: the FTP (or SFTP) server, the folder and file name on it,
// the credentials and how the connection is protected. Read from and written to the team play's
// `uploadtoserver` element.
#include <tinyxml2.h>

#include <string>

#include "base/TrackChangeObject.h"

namespace norvalo {

// How an FTP connection protects the password and the file (`security` in the settings file). An
// SFTP host ("sftp://...") is always encrypted and ignores it.
enum class FtpSecurity : unsigned {
    TlsWhenOffered = 0,  // AUTH TLS; plain FTP only when the server refuses it
    TlsRequired = 1,     // a server without TLS is an error
    Plain = 2,           // never TLS: user name and password cross the network readable
};

class CServerSettings : public CTrackChangeObject {
public:
    static constexpr unsigned kDefaultPort = 21;
    static constexpr unsigned kMaxPort = 65535;
    static constexpr unsigned kDefaultTimeout = 5;
    static constexpr unsigned kMaxTimeout = 30;
    // SSH's own port, used for an SFTP host whose port is left at FTP's 21.
    static constexpr unsigned kSftpPort = 22;

    CServerSettings();

    void Reset();
    // Reads the keys of `uploadtoserver` (null reads as all defaults) and clears the changed mark.
    void Load(const tinyxml2::XMLElement* uploadtoserver);
    // Appends the keys to `uploadtoserver`, each after its comment.
    void Save(tinyxml2::XMLElement* uploadtoserver) const;
    void CopyFrom(const CServerSettings& other);
    bool IsEqual(const CServerSettings& other) const;

    // "ftp://host/folder/file": the scheme added unless the host has it ("ftp://" or "sftp://"),
    // single slashes between parts.
    std::wstring GetURL() const;
    // The host names an SFTP server ("sftp://host", any letter case).
    bool IsSftp() const;
    // The port the transfer connects to: the setting, except that an SFTP host left at FTP's
    // default 21 goes to SSH's 22.
    unsigned GetTransferPort() const;
    // Why the file name cannot name the file in the server folder (translated); empty when it is
    // a plain name. The folder setting holds the folders: a name with a folder in it ("a/b.html",
    // "../x.html", "/x.html", "a\\b.html"), "." or ".." is refused, and so is a control character
    // (a line break would end the command to the server and start another).
    std::wstring FileNameProblem() const;

    const std::wstring& GetHost() const { return host_; }
    unsigned GetPort() const { return port_; }
    const std::wstring& GetServerFolder() const { return serverFolder_; }
    const std::wstring& GetFileName() const { return fileName_; }
    const std::wstring& GetUser() const { return user_; }
    const std::wstring& GetPassword() const { return password_; }
    bool GetDebugMode() const { return debugMode_; }
    unsigned GetTimeout() const { return timeout_; }
    const std::wstring& GetPassPhrase() const { return passPhrase_; }
    FtpSecurity GetSecurity() const { return security_; }
    // A PEM file of certificates trusted beside the system's own (a club's self-signed server); empty for none.
    const std::wstring& GetTrustedCertificateFile() const { return trustedCertificateFile_; }

    // Host names do not care about case; everything the server or the cipher compares does.
    void SetHost(const std::wstring& host) { SetText(host_, host); }
    void SetPort(unsigned port);
    void SetServerFolder(const std::wstring& folder) { SetExactText(serverFolder_, folder); }
    void SetFileName(const std::wstring& fileName) { SetExactText(fileName_, fileName); }
    void SetUser(const std::wstring& user) { SetExactText(user_, user); }
    void SetPassword(const std::wstring& password) { SetExactText(password_, password); }
    void SetDebugMode(bool debugMode) { SetBool(debugMode_, debugMode); }
    void SetTimeout(unsigned seconds);
    // An empty pass phrase means the program's own one (an empty one could not be told from a missing key).
    void SetPassPhrase(const std::wstring& passPhrase);
    void SetSecurity(FtpSecurity security);
    void SetTrustedCertificateFile(const std::wstring& path) { SetExactText(trustedCertificateFile_, path); }

private:
    std::wstring host_;
    unsigned port_ = kDefaultPort;
    std::wstring serverFolder_;
    std::wstring fileName_;
    std::wstring user_;
    std::wstring password_;  // plain in memory, enciphered in the file
    bool debugMode_ = false;
    unsigned timeout_ = kDefaultTimeout;
    std::wstring passPhrase_;
    FtpSecurity security_ = FtpSecurity::TlsWhenOffered;
    std::wstring trustedCertificateFile_;
};

}  // namespace norvalo
