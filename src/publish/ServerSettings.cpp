/*
 * Keeps the upload server settings and normalizes each value as it is set: port and time-out are
 * clamped, an empty pass phrase becomes the built-in one, and an unknown security number becomes
 * TlsWhenOffered. Load reads the uploadtoserver keys, the pass phrase before the enciphered
 * password, and clears the changed mark. Save writes them back, and writes the pass phrase only
 * when it is not the built-in one. GetURL, IsSftp and GetTransferPort derive what the transfer
 * connects to, and FileNameProblem checks the file name before use.
 */
#include "publish/ServerSettings.h"

#include <algorithm>

#include "base/CryptString.h"
#include "base/SettingsXml.h"
#include "base/Translator.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"

namespace norvalo {

namespace xml = settingsxml;

namespace {
// Removes at most one leading slash, so "//a" still appends "/a". The part must not be empty
// because front() is read; both callers in GetURL check that first.
void AppendWithoutLeadingSlash(std::wstring& url, const std::wstring& part) {
    url += part.front() == L'/' ? part.substr(1) : part;
}

// An empty url also gets its slash.
void EndWithSlash(std::wstring& url) {
    if (url.empty() || url.back() != L'/') url += L'/';
}

bool StartsWithIgnoreCase(const std::wstring& text, std::wstring_view prefix) {
    return EqualsIgnoreCase(std::wstring_view(text).substr(0, prefix.size()), prefix);
}

// A number the program does not know (a newer program's choice, a typing error) must not weaken
// the connection: it reads as the default, never as the nearest known value.
FtpSecurity ReadSecurity(const tinyxml2::XMLElement* uploadtoserver) {
    // Example: "1" gives TlsRequired and "2" gives Plain. "3", or a value ScanUnsigned cannot
    // read, gives TlsWhenOffered.
    const auto value = xml::ScanUnsigned(xml::ReadText(uploadtoserver, "security"));
    if (!value || *value > static_cast<unsigned>(FtpSecurity::Plain)) return FtpSecurity::TlsWhenOffered;
    return static_cast<FtpSecurity>(*value);
}
}  // namespace

// Reset sets every field through its setter; the mark is then cleared so a new object does not
// count as changed.
CServerSettings::CServerSettings() {
    Reset();
    SetChanged(false);
}

void CServerSettings::Reset() {
    SetHost({});
    SetPort(kDefaultPort);
    SetServerFolder({});
    SetFileName({});
    SetUser({});
    SetPassword({});
    SetDebugMode(false);
    SetTimeout(kDefaultTimeout);
    SetPassPhrase({});
    SetSecurity(FtpSecurity::TlsWhenOffered);
    SetTrustedCertificateFile({});
}

// Port and time-out 0 would mean "none" to the transfer library; the least usable value is 1.
void CServerSettings::SetPort(unsigned port) {
    // Example: 0 becomes 1 and 70000 becomes kMaxPort (65535). The 1u literal gives std::clamp one
    // type for all three arguments.
    SetValue(port_, std::clamp(port, 1u, kMaxPort));
}

void CServerSettings::SetTimeout(unsigned seconds) {
    // Example: 0 becomes 1 second and 60 becomes kMaxTimeout (30).
    SetValue(timeout_, std::clamp(seconds, 1u, kMaxTimeout));
}

void CServerSettings::SetPassPhrase(const std::wstring& passPhrase) {
    // A pass phrase that reads as empty is stored as the default, and Save then leaves it out of
    // the file again.
    SetExactText(passPhrase_, passPhrase.empty() ? std::wstring(kDefaultPasswordPassPhrase) : passPhrase);
}

void CServerSettings::SetSecurity(FtpSecurity security) {
    // A number beyond Plain, which a cast can produce, falls back to TlsWhenOffered; an unchanged
    // value leaves the mark alone.
    const FtpSecurity known = security <= FtpSecurity::Plain ? security : FtpSecurity::TlsWhenOffered;
    if (known == security_) return;
    security_ = known;
    SetChanged(true);
}

// Every field is set from the element, so no Reset is needed first.
void CServerSettings::Load(const tinyxml2::XMLElement* uploadtoserver) {
    SetExactText(host_, xml::ReadText(uploadtoserver, "host"));  // as the file spells it
    SetPort(xml::ReadUnsigned(uploadtoserver, "port", kDefaultPort, kMaxPort));
    SetUser(xml::ReadText(uploadtoserver, "user"));
    // The pass phrase first: the password is enciphered with it.
    SetPassPhrase(xml::ReadText(uploadtoserver, "passphrase"));
    // ReadPasswordElement deciphers with the pass phrase stored on the line above.
    SetPassword(ReadPasswordElement(xml::Child(uploadtoserver, "password"), passPhrase_));
    SetServerFolder(xml::ReadText(uploadtoserver, "serverdir"));
    SetFileName(xml::ReadText(uploadtoserver, "filename"));
    SetDebugMode(xml::ReadBool(uploadtoserver, "debugmode", false));
    SetTimeout(xml::ReadUnsigned(uploadtoserver, "timeout", kDefaultTimeout, kMaxTimeout));
    // Files written before these keys existed ask for TLS when the server offers it.
    SetSecurity(ReadSecurity(uploadtoserver));
    SetTrustedCertificateFile(xml::ReadText(uploadtoserver, "trustedcertificate"));
    SetChanged(false);
}

void CServerSettings::Save(tinyxml2::XMLElement* uploadtoserver) const {
    xml::AddCommentedText(uploadtoserver, " Host name of the FTP-Server ", "host", host_);
    xml::AddCommentedUnsigned(uploadtoserver, " Port (usually 21 for FTP) ", "port", port_);
    xml::AddCommentedText(uploadtoserver, " User name ", "user", user_);
    xml::AddComment(uploadtoserver, " Password ");
    // The password is enciphered with passPhrase_, which is why Load must read the pass phrase
    // before the password.
    WritePasswordElement(xml::AddElement(uploadtoserver, "password"), password_, passPhrase_);
    xml::AddCommentedText(uploadtoserver, " Path on server ", "serverdir", serverFolder_);
    xml::AddCommentedText(uploadtoserver, " File name on server ", "filename", fileName_);
    xml::AddCommentedBool(uploadtoserver, " Whether to debug FTP transfers ", "debugmode", debugMode_);
    xml::AddCommentedUnsigned(uploadtoserver, " FTP connection timeout ", "timeout", timeout_);
    xml::AddCommentedUnsigned(uploadtoserver,
                              " Connection security: 0 = TLS when the server offers it, 1 = TLS required, "
                              "2 = plain FTP (the password is sent unencrypted) ",
                              "security", static_cast<unsigned>(security_));
    xml::AddCommentedText(uploadtoserver, " Certificate file (PEM) trusted beside the system's certificates ",
                          "trustedcertificate", trustedCertificateFile_);
    // Only a pass phrase of the user's own is written, so every other file keeps its layout.
    if (passPhrase_ != kDefaultPasswordPassPhrase) {
        xml::AddCommentedText(uploadtoserver, " Pass phrase of the stored password ", "passphrase", passPhrase_);
    }
}

// Copies every setting through its setter, with the host in its exact letter case as Load does.
// The password is plain in memory, so here its order against the pass phrase does not matter.
void CServerSettings::CopyFrom(const CServerSettings& other) {
    if (this == &other) return;
    SetExactText(host_, other.host_);
    SetPort(other.port_);
    SetServerFolder(other.serverFolder_);
    SetFileName(other.fileName_);
    SetUser(other.user_);
    SetPassword(other.password_);
    SetDebugMode(other.debugMode_);
    SetTimeout(other.timeout_);
    SetPassPhrase(other.passPhrase_);
    SetSecurity(other.security_);
    SetTrustedCertificateFile(other.trustedCertificateFile_);
}

bool CServerSettings::IsEqual(const CServerSettings& other) const {
    // The host is compared without regard to letter case; every other text is compared exactly.
    return EqualsIgnoreCase(host_, other.host_) && port_ == other.port_ && serverFolder_ == other.serverFolder_ &&
           fileName_ == other.fileName_ && user_ == other.user_ && password_ == other.password_ &&
           debugMode_ == other.debugMode_ && timeout_ == other.timeout_ && passPhrase_ == other.passPhrase_ &&
           security_ == other.security_ && trustedCertificateFile_ == other.trustedCertificateFile_;
}

std::wstring CServerSettings::GetURL() const {
    std::wstring url = host_;
    if (!StartsWithIgnoreCase(url, L"ftp://") && !IsSftp()) url.insert(0, L"ftp://");
    EndWithSlash(url);
    if (!serverFolder_.empty()) {
        AppendWithoutLeadingSlash(url, serverFolder_);
        EndWithSlash(url);
    }
    if (!fileName_.empty()) AppendWithoutLeadingSlash(url, fileName_);
    return url;
}

// Control characters are checked first, so a name with both problems gets that message. An empty
// name passes and returns an empty string.
std::wstring CServerSettings::FileNameProblem() const {
    const auto isControl = [](wchar_t c) { return c < 0x20 || c == 0x7F; };
    if (std::any_of(fileName_.begin(), fileName_.end(), isControl))
        return TranslateText(L"Tiedoston nimessä ei voi olla ohjausmerkkejä");
    const bool folder =
        fileName_ == L"." || fileName_ == L".." || fileName_.find_first_of(L"/\\") != std::wstring::npos;
    if (!folder) return {};
    return FormatWide(L"%s: %s. %s", TranslateText(L"Tiedoston nimessä ei voi olla kansiota"), fileName_,
                      TranslateText(L"Kansio annetaan kohdassa Hakemisto palvelimella"));
}

bool CServerSettings::IsSftp() const { return StartsWithIgnoreCase(host_, L"sftp://"); }

unsigned CServerSettings::GetTransferPort() const {
    return IsSftp() && port_ == kDefaultPort ? kSftpPort : port_;
}

}  // namespace norvalo
