// The FTP server settings: reading rules of the `uploadtoserver` keys, the transfer URL, the stored
// password with its pass phrase, and the comparison behind the unsaved-changes question.
#include "publish/ServerSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/CryptString.h"
#include "base/SettingsXml.h"
#include "platform/CodePage.h"

namespace norvalo {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Parses `<uploadtoserver>` + body + `</uploadtoserver>`.
const XMLElement* Parse(XMLDocument& document, const std::string& body) {
    // A parse failure is recorded through EXPECT. The document owns the returned element, so the
    // caller's document must outlive its use.
    EXPECT_EQ(document.Parse(("<uploadtoserver>" + body + "</uploadtoserver>").c_str()), tinyxml2::XML_SUCCESS);
    return document.RootElement();
}

// Saves into a fresh document and prints it, so a test can compare the exact file text, including
// the comments and CRLF line ends.
std::string Saved(const CServerSettings& settings) {
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "uploadtoserver");
    settings.Save(element);
    return settingsxml::PrintDocument(document);
}

// The parsed document lives only during this call; the loaded settings are returned by value.
CServerSettings Loaded(const std::string& body) {
    XMLDocument document;
    CServerSettings settings;
    settings.Load(Parse(document, body));
    return settings;
}

// A fresh object has an empty host, port 21, timeout 5, debug mode off, the program's own pass
// phrase, and is not marked changed.
TEST(ServerSettingsTest, DefaultsAreUnchanged) {
    CServerSettings settings;
    EXPECT_EQ(settings.GetHost(), L"");
    EXPECT_EQ(settings.GetPort(), 21u);
    EXPECT_EQ(settings.GetTimeout(), 5u);
    EXPECT_FALSE(settings.GetDebugMode());
    EXPECT_EQ(settings.GetPassPhrase(), kDefaultPasswordPassPhrase);
    EXPECT_FALSE(settings.IsChanged());
}

// The port is capped at 65535 and the timeout at 30, and a zero becomes 1. For example, 70000 and
// 45 load as 65535 and 30. Text that is not a number keeps the default, while "-1" ends at the
// caps rather than the defaults. Loading never marks the settings changed.
TEST(ServerSettingsTest, NumbersAreCappedAndZeroBecomesOne) {
    struct Case {
        std::string body;
        unsigned port;
        unsigned timeout;
    };
    const Case cases[] = {
        {"", 21, 5},
        {"<port>0</port><timeout>0</timeout>", 1, 1},
        {"<port>2121</port><timeout>30</timeout>", 2121, 30},
        {"<port>70000</port><timeout>45</timeout>", 65535, 30},
        {"<port>abc</port><timeout>x</timeout>", 21, 5},
        {"<port>-1</port><timeout>-1</timeout>", 65535, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto settings = Loaded(c.body);
        EXPECT_EQ(settings.GetPort(), c.port);
        EXPECT_EQ(settings.GetTimeout(), c.timeout);
        EXPECT_FALSE(settings.IsChanged());
    }
}

TEST(ServerSettingsTest, LoadReadsTextsAndDebugMode) {
    const auto settings = Loaded(
        "<host>Ftp.Example.fi</host><user>Kalastaja</user><serverdir>/Tulokset</serverdir>"
        "<filename>Tiimi.html</filename><debugmode>yes</debugmode>");
    EXPECT_EQ(settings.GetHost(), L"Ftp.Example.fi");
    EXPECT_EQ(settings.GetUser(), L"Kalastaja");
    EXPECT_EQ(settings.GetServerFolder(), L"/Tulokset");
    EXPECT_EQ(settings.GetFileName(), L"Tiimi.html");
    EXPECT_TRUE(settings.GetDebugMode());
}

// Load replaces a host that differs only in case. A later test shows that SetHost keeps the old
// spelling in that situation.
TEST(ServerSettingsTest, LoadTakesTheFilesSpellingOfTheHost) {
    XMLDocument document;
    CServerSettings settings;
    settings.SetHost(L"ftp.example.fi");
    settings.Load(Parse(document, "<host>FTP.EXAMPLE.FI</host>"));
    EXPECT_EQ(settings.GetHost(), L"FTP.EXAMPLE.FI");
}

TEST(ServerSettingsTest, Url) {
    struct Case {
        std::wstring host, folder, file, url;
    };
    const Case cases[] = {
        {L"ftp.example.fi", L"/results", L"tp.html", L"ftp://ftp.example.fi/results/tp.html"},
        {L"FTP://ftp.example.fi", L"", L"", L"FTP://ftp.example.fi/"},
        {L"Ftp://ftp.example.fi/", L"a", L"b.html", L"Ftp://ftp.example.fi/a/b.html"},
        {L"ftp.example.fi", L"/a/", L"/b.html", L"ftp://ftp.example.fi/a/b.html"},
        {L"ftp.example.fi", L"//a", L"//b.html", L"ftp://ftp.example.fi//a//b.html"},  // only one slash goes
        {L"ftp.example.fi", L"\\a\\", L"b.html", L"ftp://ftp.example.fi/\\a\\/b.html"},
        {L"ftpserver.fi", L"", L"tp.html", L"ftp://ftpserver.fi/tp.html"},
        {L"", L"", L"", L"ftp://"},
        {L"sftp://ssh.example.fi", L"/results", L"tp.html", L"sftp://ssh.example.fi/results/tp.html"},
        {L"SFTP://ssh.example.fi/", L"", L"tp.html", L"SFTP://ssh.example.fi/tp.html"},
        {L"sftpserver.fi", L"", L"tp.html", L"ftp://sftpserver.fi/tp.html"},
    };
    for (const auto& c : cases) {
        CServerSettings settings;
        settings.SetHost(c.host);
        settings.SetServerFolder(c.folder);
        settings.SetFileName(c.file);
        EXPECT_EQ(settings.GetURL(), c.url);
    }
}

// Every key is written in a fixed order, each with its comment above it. An empty password and an
// empty certificate path become self-closing elements, and debug mode is written as "true". The
// passphrase element is missing while the phrase is the default, and otherwise comes last.
TEST(ServerSettingsTest, SaveWritesTheKeysInOrderWithTheirComments) {
    CServerSettings settings;
    settings.SetHost(L"ftp.example.fi");
    settings.SetPort(2121);
    settings.SetUser(L"kalastaja");
    settings.SetServerFolder(L"/tulokset");
    settings.SetFileName(L"tp.html");
    settings.SetDebugMode(true);
    settings.SetTimeout(10);
    const std::string expected =
        "<uploadtoserver>\r\n"
        "    <!-- Host name of the FTP-Server -->\r\n"
        "    <host>ftp.example.fi</host>\r\n"
        "    <!-- Port (usually 21 for FTP) -->\r\n"
        "    <port>2121</port>\r\n"
        "    <!-- User name -->\r\n"
        "    <user>kalastaja</user>\r\n"
        "    <!-- Password -->\r\n"
        "    <password/>\r\n"
        "    <!-- Path on server -->\r\n"
        "    <serverdir>/tulokset</serverdir>\r\n"
        "    <!-- File name on server -->\r\n"
        "    <filename>tp.html</filename>\r\n"
        "    <!-- Whether to debug FTP transfers -->\r\n"
        "    <debugmode>true</debugmode>\r\n"
        "    <!-- FTP connection timeout -->\r\n"
        "    <timeout>10</timeout>\r\n"
        "    <!-- Connection security: 0 = TLS when the server offers it, 1 = TLS required, 2 = plain FTP (the "
        "password is sent unencrypted) -->\r\n"
        "    <security>0</security>\r\n"
        "    <!-- Certificate file (PEM) trusted beside the system's certificates -->\r\n"
        "    <trustedcertificate/>\r\n"
        "</uploadtoserver>\r\n";
    EXPECT_EQ(Saved(settings), expected);

    settings.SetPassPhrase(L"Ahven77");
    const std::string withPhrase = Saved(settings);
    const std::string tail =
        "    <trustedcertificate/>\r\n"
        "    <!-- Pass phrase of the stored password -->\r\n"
        "    <passphrase>Ahven77</passphrase>\r\n"
        "</uploadtoserver>\r\n";
    // Guards substr against output shorter than the expected tail.
    ASSERT_GE(withPhrase.size(), tail.size());
    EXPECT_EQ(withPhrase.substr(withPhrase.size() - tail.size()), tail);
}

TEST(ServerSettingsTest, EverySettingSurvivesSaveAndLoad) {
    // The round trip is run with both the default and a custom phrase. IsEqual must cover every
    // field, and Load leaves IsChanged false although the object was filled.
    for (const std::wstring& phrase : {std::wstring(kDefaultPasswordPassPhrase), std::wstring(L"Ahven77")}) {
        CServerSettings settings;
        settings.SetHost(L"ftp.järvi.fi");
        settings.SetPort(990);
        settings.SetUser(L"Kalastaja");
        settings.SetPassword(L"Salainen1");
        settings.SetServerFolder(L"/Tulokset/2024");
        settings.SetFileName(L"Tiimi.html");
        settings.SetDebugMode(true);
        settings.SetTimeout(30);
        settings.SetPassPhrase(phrase);
        settings.SetSecurity(FtpSecurity::TlsRequired);
        settings.SetTrustedCertificateFile(L"/home/kalle/seura ry/palvelin.pem");

        XMLDocument document;
        auto* element = settingsxml::AddElement(&document, "uploadtoserver");
        settings.Save(element);
        CServerSettings loaded;
        loaded.Load(element);
        EXPECT_TRUE(loaded.IsEqual(settings));
        EXPECT_EQ(loaded.GetPassword(), L"Salainen1");
        EXPECT_EQ(loaded.GetPassPhrase(), phrase);
        EXPECT_EQ(loaded.GetSecurity(), FtpSecurity::TlsRequired);
        EXPECT_EQ(loaded.GetTrustedCertificateFile(), L"/home/kalle/seura ry/palvelin.pem");
        EXPECT_FALSE(loaded.IsChanged());
    }
}

TEST(ServerSettingsTest, PasswordIsStoredEncipheredWithThePassPhrase) {
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "uploadtoserver");
    CServerSettings settings;
    settings.SetPassword(L"Salainen1");
    settings.SetPassPhrase(L"Ahven77");
    settings.Save(element);
    const std::string printed = settingsxml::PrintDocument(document);
    // The printed file must not hold the password in clear.
    EXPECT_EQ(printed.find("Salainen1"), std::string::npos);

    // Without its pass phrase the same element gives another password.
    element->DeleteChild(element->FirstChildElement("passphrase"));
    CServerSettings withoutPhrase;
    withoutPhrase.Load(element);
    EXPECT_NE(withoutPhrase.GetPassword(), L"Salainen1");
}

TEST(ServerSettingsTest, PassPhraseIsReadBeforeThePasswordWhereverItStands) {
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "uploadtoserver");
    // The password element comes before the passphrase element here. Load must still find the
    // phrase first, or it could not recover the password.
    WritePasswordElement(settingsxml::AddElement(element, "password"), L"Salainen1", L"Ahven77");
    settingsxml::AddText(element, "passphrase", L"Ahven77");
    CServerSettings settings;
    settings.Load(element);
    EXPECT_EQ(settings.GetPassword(), L"Salainen1");
}

TEST(ServerSettingsTest, EmptyPassPhraseMeansTheProgramsOwn) {
    CServerSettings settings;
    settings.SetPassPhrase(L"Ahven77");
    // Setting an empty phrase brings back the program's own phrase, and an empty passphrase
    // element loads the same way.
    settings.SetPassPhrase(L"");
    EXPECT_EQ(settings.GetPassPhrase(), kDefaultPasswordPassPhrase);
    EXPECT_EQ(Loaded("<passphrase></passphrase>").GetPassPhrase(), kDefaultPasswordPassPhrase);
}

TEST(ServerSettingsTest, CaseMattersForEverythingButTheHost) {
    CServerSettings settings;
    settings.SetHost(L"ftp.example.fi");
    settings.SetPassword(L"salainen");
    settings.SetUser(L"kalle");
    settings.SetServerFolder(L"/tulokset");
    settings.SetFileName(L"tp.html");
    settings.SetChanged(false);

    // A case-only change of the host keeps the old spelling and does not mark the settings
    // changed. The password, user, folder and file name take a case-only change as given, and the
    // password change shown here marks them changed.
    settings.SetHost(L"FTP.EXAMPLE.FI");
    EXPECT_EQ(settings.GetHost(), L"ftp.example.fi");
    EXPECT_FALSE(settings.IsChanged());

    settings.SetPassword(L"Salainen");
    EXPECT_EQ(settings.GetPassword(), L"Salainen");
    EXPECT_TRUE(settings.IsChanged());

    settings.SetUser(L"Kalle");
    settings.SetServerFolder(L"/Tulokset");
    settings.SetFileName(L"TP.html");
    EXPECT_EQ(settings.GetUser(), L"Kalle");
    EXPECT_EQ(settings.GetServerFolder(), L"/Tulokset");
    EXPECT_EQ(settings.GetFileName(), L"TP.html");
}

TEST(ServerSettingsTest, CopyIsExactAndEqualityFindsEveryDifference) {
    CServerSettings original;
    original.SetHost(L"Ftp.Example.fi");
    original.SetPort(2121);
    original.SetUser(L"kalle");
    original.SetPassword(L"salainen");
    original.SetServerFolder(L"/tulokset");
    original.SetFileName(L"tp.html");
    original.SetDebugMode(true);
    original.SetTimeout(9);
    original.SetPassPhrase(L"Ahven77");
    original.SetSecurity(FtpSecurity::Plain);
    original.SetTrustedCertificateFile(L"/etc/seura.pem");

    CServerSettings copy;
    copy.SetHost(L"ftp.example.fi");
    copy.SetChanged(false);
    // CopyFrom takes the host exactly as written and marks the copy changed.
    copy.CopyFrom(original);
    EXPECT_EQ(copy.GetHost(), L"Ftp.Example.fi");  // not kept in the old spelling
    EXPECT_TRUE(copy.IsEqual(original));
    EXPECT_TRUE(copy.IsChanged());

    // Captureless lambdas convert to plain function pointers. Each one changes a single field from
    // the original, several by case only, and every such change must make IsEqual false.
    const std::vector<void (*)(CServerSettings&)> changes = {
        [](CServerSettings& s) { s.SetHost(L"other.fi"); },
        [](CServerSettings& s) { s.SetPort(21); },
        [](CServerSettings& s) { s.SetUser(L"Kalle"); },
        [](CServerSettings& s) { s.SetPassword(L"Salainen"); },
        [](CServerSettings& s) { s.SetServerFolder(L"/Tulokset"); },
        [](CServerSettings& s) { s.SetFileName(L"TP.html"); },
        [](CServerSettings& s) { s.SetDebugMode(false); },
        [](CServerSettings& s) { s.SetTimeout(8); },
        [](CServerSettings& s) { s.SetPassPhrase(L"Hauki"); },
        [](CServerSettings& s) { s.SetSecurity(FtpSecurity::TlsRequired); },
        [](CServerSettings& s) { s.SetTrustedCertificateFile(L"/etc/Seura.pem"); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        CServerSettings changed;
        changed.CopyFrom(original);
        changes[i](changed);
        EXPECT_FALSE(changed.IsEqual(original));
    }
}

TEST(ServerSettingsTest, ResetMarksOnlyWhenSomethingChanges) {
    CServerSettings settings;
    // Reset on the defaults changes nothing and does not mark the settings changed. After the port
    // is moved, Reset restores 21 and does mark them.
    settings.Reset();
    EXPECT_FALSE(settings.IsChanged());
    settings.SetPort(2121);
    settings.SetChanged(false);
    settings.Reset();
    EXPECT_TRUE(settings.IsChanged());
    EXPECT_EQ(settings.GetPort(), 21u);
}

// Older files have no `security`: they ask for TLS when the server offers it. A number the program
// does not know never weakens the connection.
TEST(ServerSettingsTest, SecurityReadsKnownChoicesAndFallsBackToTlsWhenOffered) {
    struct Case {
        std::string body;
        FtpSecurity security;
    };
    // Only 0, 1 and 2 select a choice. A missing, empty, negative, larger or non-numeric value
    // gives TlsWhenOffered, and reading it never marks the settings changed.
    const Case cases[] = {
        {"", FtpSecurity::TlsWhenOffered},
        {"<security>0</security>", FtpSecurity::TlsWhenOffered},
        {"<security>1</security>", FtpSecurity::TlsRequired},
        {"<security>2</security>", FtpSecurity::Plain},
        {"<security>3</security>", FtpSecurity::TlsWhenOffered},
        {"<security>-1</security>", FtpSecurity::TlsWhenOffered},
        {"<security>plain</security>", FtpSecurity::TlsWhenOffered},
        {"<security/>", FtpSecurity::TlsWhenOffered},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        const auto settings = Loaded(c.body);
        EXPECT_EQ(settings.GetSecurity(), c.security);
        EXPECT_FALSE(settings.IsChanged());
    }
    // The trusted-certificate path is read as written.
    EXPECT_EQ(Loaded("<trustedcertificate>/etc/seura.pem</trustedcertificate>").GetTrustedCertificateFile(),
              L"/etc/seura.pem");
}

// The file name is a name in the server folder: a folder in it, in any spelling, is refused with the
// reason, and so is a control character (a line break would start another command to the server).
TEST(ServerSettingsTest, TheFileNameIsAPlainName) {
    // A slash or backslash anywhere, or a name that is just "." or "..", gives the folder message,
    // while names that merely start with dots are accepted. The message puts a "." after the
    // quoted name, so ".." shows as "...". CR, LF and tab give the control-character message. An
    // empty name reports no problem here.
    const struct {
        const wchar_t* name;
        const wchar_t* problem;
    } cases[] = {
        {L"tulokset.html", L""},
        {L"", L""},  // unset: the upload and the test say so in their own words
        {L"kevät 2011 #1.html", L""},
        {L".htaccess-vanha", L""},
        {L"..tulokset", L""},
        {L"../../x.html",
         L"Tiedoston nimessä ei voi olla kansiota: ../../x.html. Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L"a/b.html",
         L"Tiedoston nimessä ei voi olla kansiota: a/b.html. Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L"/x.html",
         L"Tiedoston nimessä ei voi olla kansiota: /x.html. Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L"..\\x.html",
         L"Tiedoston nimessä ei voi olla kansiota: ..\\x.html. Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L"C:\\x.html",
         L"Tiedoston nimessä ei voi olla kansiota: C:\\x.html. Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L"..", L"Tiedoston nimessä ei voi olla kansiota: ... Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L".", L"Tiedoston nimessä ei voi olla kansiota: .. Kansio annetaan kohdassa Hakemisto palvelimella"},
        {L"x.html\r\nDELE index.html", L"Tiedoston nimessä ei voi olla ohjausmerkkejä"},
        {L"x\tx.html", L"Tiedoston nimessä ei voi olla ohjausmerkkejä"},
    };
    for (const auto& c : cases) {
        CServerSettings settings;
        settings.SetFileName(c.name);
        EXPECT_EQ(settings.FileNameProblem(), c.problem) << ToUtf8(c.name);
    }
}

TEST(ServerSettingsTest, AnSftpHostLeftAtFtpsPortGoesToSshsPort) {
    struct Case {
        std::wstring host;
        unsigned port;
        bool sftp;
        unsigned transferPort;
    };
    const Case cases[] = {
        {L"ftp.example.fi", 21, false, 21},   {L"ftp.example.fi", 2121, false, 2121},
        {L"sftp://ssh.example.fi", 21, true, 22}, {L"Sftp://ssh.example.fi", 2222, true, 2222},
        {L"sftp.example.fi", 21, false, 21},
    };
    for (const auto& c : cases) {
        CServerSettings settings;
        settings.SetHost(c.host);
        settings.SetPort(c.port);
        EXPECT_EQ(settings.IsSftp(), c.sftp);
        EXPECT_EQ(settings.GetTransferPort(), c.transferPort);
    }
}

}  // namespace
}  // namespace norvalo
