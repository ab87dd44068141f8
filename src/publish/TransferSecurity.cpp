/*
 * Sets up a libcurl handle for the transfer that CServerSettings describes, then explains what
 * happened. Apply picks SFTP, where only a host key already in the user's known hosts file is
 * accepted, or FTP, where the security setting asks for TLS, requires it or leaves it off, and an
 * extra certificate file can be trusted. During the transfer, libcurl calls back with the SSH host
 * key, and OnCommandSent and OnReplyRead take the FTP command and reply lines. These fill the
 * fields that Used, FailureReason and FailureLogDetail read afterwards. Apply gives libcurl this
 * object and errorBuffer_, so the object must outlive the transfer.
 */
#include "publish/TransferSecurity.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "base/Translator.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/WideFormat.h"

namespace norvalo {

namespace {

// Returns libcurl's message for a result code, decoded from Windows-1252 into wide text.
std::wstring CurlText(int code) { return DecodeWindows1252(curl_easy_strerror(static_cast<CURLcode>(code))); }

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// libcurl's key callback. The data is the CTransferSecurity that Apply set as CURLOPT_SSH_KEYDATA,
// and its answer decides whether the connection goes on.
int HostKeyCallback(CURL*, const curl_khkey*, const curl_khkey* found, curl_khmatch match, void* data) {
    return static_cast<CTransferSecurity*>(data)->OnHostKey(found, match);
}

// Runs when libcurl prepares the OpenSSL context. A failure to add the certificates aborts the
// handshake with CURLE_SSL_CACERT_BADFILE, which FailureReason turns into the certificate file
// message.
CURLcode SslContextCallback(CURL*, void* sslContext, void* data) {
    return static_cast<const CTransferSecurity*>(data)->AddTrustedCertificates(sslContext)
               ? CURLE_OK
               : CURLE_SSL_CACERT_BADFILE;
}

// libcurl hands an OpenSSL context to the callback only when OpenSSL is its TLS library.
bool CurlUsesOpenSsl() {
    // ssl_version can be null when libcurl has no TLS library, hence the check.
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    return info && info->ssl_version && StartsWith(info->ssl_version, "OpenSSL/");
}

// Key type names in the form ssh-keyscan's -t option takes. An unknown type gives an empty name,
// which leaves -t out of HostKeyAdvice.
const char* SshKeyTypeName(curl_khtype type) {
    switch (type) {
        case CURLKHTYPE_RSA1: return "rsa1";
        case CURLKHTYPE_RSA: return "rsa";
        case CURLKHTYPE_DSS: return "dsa";
        case CURLKHTYPE_ECDSA: return "ecdsa";
        case CURLKHTYPE_ED25519: return "ed25519";
        default: return "";
    }
}

// libcurl passes the key as base64 text when its length is 0. Trailing line breaks are dropped,
// and any other length that is not a multiple of 4 gives an empty result. EVP_DecodeBlock counts
// padding as zero bytes, so each trailing "=" is taken off: one 4-character block ending in one
// "=" decodes to 3 bytes, and 2 are kept.
std::string DecodeBase64(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (text.empty() || text.size() % 4 != 0) return {};
    std::string out(text.size() / 4 * 3, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                       reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (length < 0) return {};
    size_t padding = 0;
    while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
    out.resize(static_cast<size_t>(length) - padding);
    return out;
}

// EVP_EncodeBlock writes 4 characters for every 3 bytes plus a terminating NUL. Example: a 32-byte
// SHA-256 digest needs 45 bytes and keeps 44 characters.
std::string EncodeBase64(const unsigned char* data, size_t size) {
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data, static_cast<int>(size));
    out.resize(static_cast<size_t>(length));
    return out;
}

// Frees the throwaway store in CheckTrustedCertificate when its unique_ptr goes out of scope.
struct X509StoreDeleter {
    void operator()(X509_STORE* store) const { X509_STORE_free(store); }
};

// How many certificates OpenSSL reads from the file into the store (0 when none).
int LoadCertificates(X509_STORE* store, const std::filesystem::path& file) {
    // The store owns the lookup it adds, so the lookup is not freed here.
    X509_LOOKUP* lookup = X509_STORE_add_lookup(store, X509_LOOKUP_file());
    if (!lookup) return 0;
    return X509_load_cert_crl_file(lookup, file.c_str(), X509_FILETYPE_PEM);
}

}  // namespace

// --- helpers -----------------------------------------------------------------------------------

std::string SshFingerprint(std::string_view keyBlob) {
    // Builds the fingerprint in the form ssh prints: "SHA256:" followed by the base64 of the key
    // blob's SHA-256, with the "=" padding removed. The 32 digest bytes give 43 characters, and a
    // failed digest gives an empty string.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!EVP_Digest(keyBlob.data(), keyBlob.size(), digest, &size, EVP_sha256(), nullptr)) return {};
    std::string encoded = EncodeBase64(digest, size);
    while (!encoded.empty() && encoded.back() == '=') encoded.pop_back();
    return "SHA256:" + encoded;
}

// Returns a word a POSIX shell reads back unchanged. Letters, digits and a few marks pass as they
// are. Anything else, including an empty text, goes in single quotes, with each quote written as
// '\'', so it's becomes 'it'\''s'.
std::string ShellWord(const std::string& text) {
    const bool plain = !text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789_-./:@%+=,") == std::string::npos;
    if (plain) return text;
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// PlainFtp, and any value outside the three named ones, falls through to the unencrypted text.
std::wstring UsedProtectionText(UsedProtection used) {
    switch (used) {
        case UsedProtection::FtpOverTls: return TranslateText(L"Salattu yhteys: FTP over TLS");
        case UsedProtection::Sftp: return TranslateText(L"Salattu yhteys: SFTP");
        case UsedProtection::PlainFtp: break;
    }
    return TranslateText(L"Salaamaton FTP — salasana lähetettiin salaamattomana");
}

// --- CTransferSecurity ---------------------------------------------------------------------------

CTransferSecurity::CTransferSecurity(const CServerSettings& settings, std::filesystem::path knownHosts)
    : settings_(settings), knownHosts_(std::move(knownHosts)) {}

// Runs before connecting. An SFTP host or an empty setting has nothing to check. Opening the file
// first tells a missing or unreadable file, with the system's reason, from one that holds no PEM
// certificate. The certificates are only tried in a throwaway store. On failure, reason gets the
// user text and logText the log text; on success, both are left untouched.
bool CTransferSecurity::CheckTrustedCertificate(std::wstring& reason, std::wstring& logText) const {
    const std::wstring& file = settings_.GetTrustedCertificateFile();
    if (settings_.IsSftp() || file.empty()) return true;
    const std::filesystem::path path = PathFromText(file);
    std::string why;
    if (std::ifstream probe(path, std::ios::binary); !probe) {
        why = std::error_code(errno, std::generic_category()).message();
    } else {
        std::unique_ptr<X509_STORE, X509StoreDeleter> store(X509_STORE_new());
        if (!store || LoadCertificates(store.get(), path) <= 0) why = "no PEM certificate in the file";
    }
    if (why.empty()) return true;
    reason = FormatWide(L"%s: %s (%s)", TranslateText(L"Luotettujen varmenteiden tiedostoa ei voi lukea"), file,
                        FromUtf8(why));
    logText = FormatWide(L"Cannot read the trusted certificate file %s: %s", file, FromUtf8(why));
    return false;
}

void CTransferSecurity::Apply(CURL* curl) {
    // The error buffer is set first, so any later failure can leave its detail for ErrorDetail.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer_);
    if (settings_.IsSftp()) {
        // Only the sftp scheme is allowed on this handle.
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "sftp");
        // The user's password only: no key of the user's is offered to a server it was not meant for.
        curl_easy_setopt(curl, CURLOPT_SSH_AUTH_TYPES, static_cast<long>(CURLSSH_AUTH_PASSWORD | CURLSSH_AUTH_KEYBOARD));
        // A path that cannot exist when there is no home folder: every key is then unknown, never accepted.
        const std::string knownHosts = knownHosts_.empty() ? std::string("/nonexistent/known_hosts") : knownHosts_.string();
        // libcurl copies string options, so the local string may end with this block.
        curl_easy_setopt(curl, CURLOPT_SSH_KNOWNHOSTS, knownHosts.c_str());
        curl_easy_setopt(curl, CURLOPT_SSH_KEYFUNCTION, HostKeyCallback);
        // HostKeyCallback gets this object back as its data.
        curl_easy_setopt(curl, CURLOPT_SSH_KEYDATA, this);
        return;
    }
    // Only the plain ftp scheme is allowed; any TLS comes from AUTH below.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    const FtpSecurity security = settings_.GetSecurity();
    if (security == FtpSecurity::Plain) {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_NONE));
        return;
    }
    // TlsRequired makes a refused AUTH fail with CURLE_USE_SSL_FAILED; TlsWhenOffered goes on
    // unencrypted after a refusal.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     static_cast<long>(security == FtpSecurity::TlsRequired ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    // AUTH TLS is sent, and OnCommandSent recognises it by its "AUTH " prefix.
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
    // The certificate must chain to a trusted authority and name the host.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings_.GetTrustedCertificateFile().empty()) return;
    // Beside the system's store, not instead of it: a server with a certificate of a public
    // authority still works after the club's own file is named.
    if (CurlUsesOpenSsl() && curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, SslContextCallback) == CURLE_OK) {
        // SslContextCallback gets this object back as its data.
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
    } else {
        // Another TLS library: the best it offers is the file in place of the system's store.
        const std::string file = PathFromText(settings_.GetTrustedCertificateFile()).string();
        // libcurl copies the path, so the local string may end here.
        curl_easy_setopt(curl, CURLOPT_CAINFO, file.c_str());
    }
}

// Adds to the store the context already has, so the system's authorities stay. Returns false when
// the context has no store or the file yields no certificate.
bool CTransferSecurity::AddTrustedCertificates(void* sslContext) const {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    return store && LoadCertificates(store, PathFromText(settings_.GetTrustedCertificateFile())) > 0;
}

void CTransferSecurity::OnCommandSent(std::string_view line) {
    // Marks that the next complete reply answers AUTH.
    if (StartsWith(line, "AUTH ")) authSent_ = true;
}

void CTransferSecurity::OnReplyRead(std::string_view line) {
    if (!authSent_ || line.size() < 4 || line[3] == '-') return;  // a continued reply: wait for its last line
    // Only the last line of the reply to AUTH counts, and a 234 code means TLS was accepted.
    // Example: "234 ..." sets tlsAccepted_, "500 ..." leaves it as it was, and once set it stays
    // set.
    tlsAccepted_ = tlsAccepted_ || StartsWith(line, "234");
    authSent_ = false;
}

UsedProtection CTransferSecurity::Used() const {
    // SFTP always counts as encrypted; FTP counts as TLS only after a 234 answer to AUTH.
    if (settings_.IsSftp()) return UsedProtection::Sftp;
    return tlsAccepted_ ? UsedProtection::FtpOverTls : UsedProtection::PlainFtp;
}

int CTransferSecurity::OnHostKey(const curl_khkey* found, curl_khmatch match) {
    // Records the check for FailureReason and FailureLogDetail. With a null found, the key type
    // and fingerprint stay as they were.
    hostKeyChecked_ = true;
    hostKeyMatch_ = match;
    if (found) {
        hostKeyType_ = SshKeyTypeName(found->keytype);
        // A len of 0 means key holds base64 text; otherwise it holds len raw bytes.
        const std::string blob = found->len == 0 ? DecodeBase64(found->key) : std::string(found->key, found->len);
        hostKeyFingerprint_ = SshFingerprint(blob);
    }
    // Only a key the user's file already holds is accepted; nothing is ever written to that file.
    return match == CURLKHMATCH_OK ? CURLKHSTAT_FINE : CURLKHSTAT_REJECT;
}

std::string CTransferSecurity::ErrorDetail() const {
    // strnlen keeps the read inside the buffer even when it holds no terminator; trailing line
    // breaks are then cut.
    std::string detail(errorBuffer_, ::strnlen(errorBuffer_, sizeof errorBuffer_));
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    return detail;
}

// The host as ssh-keyscan takes it: no scheme, user, port or path.
std::string CTransferSecurity::HostName() const {
    std::string url = ToUtf8(settings_.GetURL());
    if (const size_t scheme = url.find("://"); scheme != std::string::npos) url.erase(0, scheme + 3);
    url = url.substr(0, url.find('/'));
    if (const size_t at = url.rfind('@'); at != std::string::npos) url.erase(0, at + 1);
    if (!url.empty() && url.front() == '[') return url.substr(1, url.find(']') - 1);
    return url.substr(0, url.find(':'));
}

// The host as the known hosts file names it: bare on SSH's own port, "[host]:port" on any other
// (how ssh and ssh-keyscan write it, and what ssh-keygen -R must be given to find the entry).
std::string CTransferSecurity::KnownHostsName() const {
    // Example: port 2222 gives "[srv]:2222" and port 22 gives "srv".
    const unsigned port = settings_.GetTransferPort();
    if (port == CServerSettings::kSftpPort) return HostName();
    return "[" + HostName() + "]:" + std::to_string(port);
}

// How to accept an unknown key: the command that fetches it into the user's file, to be run once the
// fingerprint has been compared with the one the server's keeper gives.
std::wstring CTransferSecurity::HostKeyAdvice() const {
    std::string command;
    // When the known hosts folder is missing, the command first creates it with mode 700; the
    // error_code form of exists does not throw.
    const std::filesystem::path folder = knownHosts_.parent_path();
    if (std::error_code error; !folder.empty() && !std::filesystem::exists(folder, error))
        command += "mkdir -p -m 700 " + ShellWord(folder.string()) + " && ";
    command += "ssh-keyscan";
    // Example: port 2222 and type ed25519 give "ssh-keyscan -p 2222 -t ed25519 srv >> file", and
    // ">>" keeps the entries already in the file.
    if (const unsigned port = settings_.GetTransferPort(); port != CServerSettings::kSftpPort)
        command += " -p " + std::to_string(port);
    if (!hostKeyType_.empty()) command += " -t " + hostKeyType_;
    command += " " + ShellWord(HostName()) + " >> " + ShellWord(knownHosts_.string());
    return FromUtf8(command);
}

std::wstring CTransferSecurity::FailureReason(int code) const {
    // A failed host key check explains more than libcurl's code, so it comes first. A mismatch
    // gets the text with the ssh-keygen -R command; any other result that is not OK means the key
    // is unknown and gets HostKeyAdvice.
    if (settings_.IsSftp() && hostKeyChecked_ && hostKeyMatch_ != CURLKHMATCH_OK) {
        const std::wstring key = FromUtf8(hostKeyType_ + " " + hostKeyFingerprint_);
        if (hostKeyMatch_ == CURLKHMATCH_MISMATCH)
            return FormatWide(L"%s (%s, %s). %s: ssh-keygen -R %s -f %s",
                              TranslateText(L"Palvelimen SSH-avain ei vastaa tunnettujen palvelimien tiedostoon "
                                            L"tallennettua avainta"),
                              key, PathToText(knownHosts_),
                              TranslateText(L"Yhteys voi olla kaapattu. Jos palvelimen avain on todella vaihtunut, "
                                            L"poista vanha avain komennolla"),
                              FromUtf8(ShellWord(KnownHostsName())), FromUtf8(ShellWord(knownHosts_.string())));
        return FormatWide(L"%s (%s). %s: %s", TranslateText(L"Palvelimen SSH-avain on tuntematon"), key,
                          TranslateText(L"Vertaa sormenjälkeä palvelimen ylläpitäjän ilmoittamaan ja hyväksy avain "
                                        L"komennolla"),
                          HostKeyAdvice());
    }
    // Other SFTP failures use libcurl's own text.
    if (settings_.IsSftp()) return CurlText(code);
    const std::wstring detail = FromUtf8(ErrorDetail());
    // FTP codes from the TLS setup get a translated lead, plus the detail libcurl left in the
    // error buffer when there is one.
    switch (code) {
        case CURLE_USE_SSL_FAILED:
            return TranslateText(L"Palvelin ei tarjoa salattua yhteyttä (TLS), jota asetukset vaativat");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
            return FormatWide(L"%s: %s", TranslateText(L"Palvelimen varmenne ei kelpaa"),
                              detail.empty() ? CurlText(code) : detail);
        case CURLE_SSL_CACERT_BADFILE:
            return FormatWide(L"%s: %s", TranslateText(L"Luotettujen varmenteiden tiedostoa ei voi lukea"),
                              settings_.GetTrustedCertificateFile());
        case CURLE_SSL_CONNECT_ERROR:
            return detail.empty() ? CurlText(code) : FormatWide(L"%s: %s", CurlText(code), detail);
        default:
            return CurlText(code);
    }
}

std::wstring CTransferSecurity::FailureLogDetail(int code) const {
    // Returns the English text for the log; the host key cases mirror FailureReason, and codes
    // libcurl's own text already covers give an empty string.
    if (settings_.IsSftp() && hostKeyChecked_ && hostKeyMatch_ != CURLKHMATCH_OK) {
        const std::wstring key = FromUtf8(hostKeyType_ + " " + hostKeyFingerprint_);
        if (hostKeyMatch_ == CURLKHMATCH_MISMATCH)
            return FormatWide(L"The SSH host key %s of %s does not match the one in %s", key, FromUtf8(HostName()),
                              PathToText(knownHosts_));
        return FormatWide(L"Unknown SSH host key %s of %s (not in %s)", key, FromUtf8(HostName()),
                          PathToText(knownHosts_));
    }
    if (code == CURLE_USE_SSL_FAILED) return L"The server refused TLS, which the settings require";
    switch (code) {
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            return FromUtf8(ErrorDetail());
        default:
            return {};
    }
}

}  // namespace norvalo
