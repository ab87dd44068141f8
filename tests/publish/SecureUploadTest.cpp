// Uploads that keep the password off the network: FTP over TLS against pyftpdlib's TLS handler with
// a certificate made by the test, the same server without TLS for the default and the "required"
// choice, certificates that are not trusted, and SFTP against a paramiko server with its own host
// key (a missing folder, a wrong password, an unknown and a changed host key). A recorder between
// the program and the server shows what anyone on the network would read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/Translator.h"
#include "platform/CodePage.h"
#include "publish/FtpLibrary.h"
#include "publish/FtpUpload.h"
#include "publish/TransferSecurity.h"
#include "support/ExternalTools.h"
#include "support/FtpServer.h"
#include "support/LogCapture.h"
#include "support/SftpServer.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/TlsCertificate.h"
#include "support/WireRecorder.h"

namespace norvalo {
namespace {

using test::FtpServer;
using test::ReadFile;
using test::SftpServer;
using test::TempFolder;
using test::TlsCertificate;
using test::WireRecorder;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

// The body that is uploaded. Tests compare it byte for byte with the file that lands on the
// server, and they search the log for part of it to show that file content is never logged.
constexpr const char* kContent = "<html>Tiimipelin tulokset: Hauki 2.35 kg</html>\n";

// Stands in for the connection test's reporter. Each callback appends one line prefixed with its
// kind ("error: ", "info: " or "warning: "), so a case can compare the whole sequence with
// ElementsAre and check both the kind and the text.
class RecordingReporter : public IFtpTestReporter {
public:
    void ShowError(const std::wstring& text) override { shown.push_back("error: " + ToUtf8(text)); }
    void ShowInformation(const std::wstring& text) override { shown.push_back("info: " + ToUtf8(text)); }
    void ShowWarning(const std::wstring& text) override { shown.push_back("warning: " + ToUtf8(text)); }
    std::vector<std::string> shown;
};

// The user's home folder is one of the test's own: its ~/.ssh/known_hosts is the one SFTP checks.
class SecureUploadTest : public testing::Test {
protected:
    // The FTP library is set up once for the whole suite and released after its last test. Every
    // Upload and TestConnection call in between relies on it.
    static void SetUpTestSuite() { InitializeFtpLibrary(); }
    static void TearDownTestSuite() { ReleaseFtpLibrary(); }

    // Points HOME at the test's own folder before each test and saves the previous value for
    // TearDown. An unset HOME is saved and restored as an empty value. Without this step, the SFTP
    // host-key checks would use the real user's known_hosts.
    void SetUp() override {
        const char* home = std::getenv("HOME");
        previousHome_ = home ? home : "";
        ::setenv("HOME", home_.Path().c_str(), 1);
    }
    void TearDown() override { ::setenv("HOME", previousHome_.c_str(), 1); }

    // The known_hosts file under the temporary home. A fresh home has no .ssh folder, so the
    // unknown-key test can expect this file not to exist until the suggested command creates it.
    std::filesystem::path KnownHosts() const { return home_.Path() / ".ssh" / "known_hosts"; }
    // Creates .ssh before appending, because a fresh temporary home does not have it.
    void TrustHostKey(const std::string& line) const {
        std::filesystem::create_directories(KnownHosts().parent_path());
        home_.Append(".ssh/known_hosts", line);
    }

    // One upload to the end: the error text ("" on success).
    std::string Upload(const CServerSettings& settings) {
        // The upload keeps a pointer to the settings. The settings outlive it here because both
        // live only within this call.
        CFtpUpload upload(&settings);
        const auto file = files_.Write("tulokset.html", kContent);
        // The upload is started and then waited on. Both steps must succeed even when the transfer
        // itself fails, because such a failure comes back through GetErrorText.
        EXPECT_TRUE(upload.Upload(file, false));
        // Waits up to 30 seconds, so the result code and error text read next belong to a finished
        // upload.
        EXPECT_TRUE(upload.WaitUntilIdle(std::chrono::seconds(30)));
        // Kept as a member so a test can check the numeric code (60, 64, 67, kNotAttempted) when
        // Upload returns only the text.
        resultCode_ = upload.GetResultCode();
        return ToUtf8(upload.GetErrorText());
    }

    // Only the port is replaced and the host stays the server's. Traffic therefore goes to the
    // recorder, which was built with the real server's port and passes the bytes on.
    static CServerSettings ThroughRecorder(CServerSettings settings, const WireRecorder& recorder) {
        settings.SetPort(static_cast<unsigned>(recorder.Port()));
        return settings;
    }

    // Joins the captured entries, each converted to UTF-8 and followed by "\n". Expectations can
    // then match a whole log line, including its end.
    std::string LogText() const {
        std::string text;
        for (const auto& line : log_.Entries()) text += ToUtf8(line) + "\n";
        return text;
    }

    // Builds a server that offers TLS, using the certificate and key that the test made.
    static FtpServer TlsServer(const TlsCertificate& certificate) {
        FtpServer::Options options;
        options.tlsCertificate = certificate.Certificate();
        options.tlsKey = certificate.Key();
        return FtpServer(options);
    }

    // home_ becomes HOME in SetUp. files_ holds the local file to upload and the other inputs the
    // tests write.
    TempFolder home_;
    TempFolder files_;
    test::AppLogCapture log_;
    std::string previousHome_;
    // Stays 0 until an Upload has run in the test.
    int resultCode_ = 0;
};

// --- FTP over TLS --------------------------------------------------------------------------------

TEST_F(SecureUploadTest, UploadsOverTlsIntoAMissingFolderWithTheCertificateTrustedBySetting) {
    // The self-signed certificate is trusted only through the settings' trusted-certificate file.
    // The folder "kausi/2011" does not exist on the server, so the upload must create both levels.
    const TlsCertificate certificate;
    FtpServer::Options options;
    options.tlsCertificate = certificate.Certificate();
    options.tlsKey = certificate.Key();
    const FtpServer server(options);
    CServerSettings settings = server.Settings(L"kausi/2011", L"tp.html");
    settings.SetTrustedCertificateFile(FromUtf8(certificate.Certificate().string()));

    EXPECT_EQ(Upload(settings), "");
    EXPECT_EQ(ReadFile(server.Home() / "kausi" / "2011" / "tp.html"), kContent);
    // TLS was used, so the plain-FTP warning must not appear.
    EXPECT_THAT(LogText(), Not(HasSubstr("unencrypted")));
}

// What crosses the wire, for each choice and server: with TLS neither the password nor the file
// can be read; without it both can (which shows that the recorder does see them).
TEST_F(SecureUploadTest, ThePasswordCrossesTheWireOnlyWhenNoTlsIsUsed) {
    // The same certificate is trusted in every case, even for the plain server. Only the security
    // choice and the server then decide whether TLS is used.
    const TlsCertificate certificate;
    FtpServer::Options tlsOptions;
    tlsOptions.tlsCertificate = certificate.Certificate();
    tlsOptions.tlsKey = certificate.Key();
    const FtpServer tlsServer(tlsOptions);
    const FtpServer plainServer;
    struct Case {
        const char* name;
        const FtpServer& server;
        FtpSecurity security;
        bool readable;
    };
    // readable is true exactly where the password travels in clear: a server without TLS under
    // TlsWhenOffered, or Plain chosen although the server offers TLS.
    const Case cases[] = {
        {"TLS when offered, offered", tlsServer, FtpSecurity::TlsWhenOffered, false},
        {"TLS required, offered", tlsServer, FtpSecurity::TlsRequired, false},
        {"TLS when offered, not offered", plainServer, FtpSecurity::TlsWhenOffered, true},
        {"plain FTP chosen, TLS offered", tlsServer, FtpSecurity::Plain, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recorder for each case, so the bytes of one case never mix with another's.
        const WireRecorder recorder(c.server.Port());
        CServerSettings settings = ThroughRecorder(c.server.Settings(L"", L"tp.html"), recorder);
        settings.SetSecurity(c.security);
        settings.SetTrustedCertificateFile(FromUtf8(certificate.Certificate().string()));
        // ASSERT ends the case on failure, since a failed upload could leave nothing to read and
        // make the unreadable checks pass for the wrong reason.
        ASSERT_EQ(Upload(settings), "");
        const std::string wire = recorder.Bytes();
        // The greeting is sent before any TLS. Finding it proves that the recorder carried this
        // connection.
        ASSERT_THAT(wire, HasSubstr("220 Norvalo test server ready."));
        EXPECT_EQ(wire.find(c.server.Password()) != std::string::npos, c.readable);
        // With TLS, the PASS command travels inside the encrypted stream, so the text "PASS "
        // cannot appear in clear.
        EXPECT_EQ(wire.find("PASS ") != std::string::npos, c.readable);
        if (!c.readable) {
            // The AUTH TLS command and its 234 reply are the last clear text before the handshake.
            // Their presence shows that TLS was actually negotiated.
            EXPECT_THAT(wire, HasSubstr("AUTH TLS\r\n234 "));
        }
    }
}

TEST_F(SecureUploadTest, TheDefaultFallsBackToPlainFtpAndSaysSoInTheLog) {
    // With default settings the upload still succeeds against this server. The log line must match
    // exactly, including the level prefix and the two spaces around "[FTP]".
    const FtpServer server;  // answers "AUTH TLS" with an error, as a server without TLS does
    EXPECT_EQ(Upload(server.Settings(L"", L"tp.html")), "");
    EXPECT_EQ(ReadFile(server.Home() / "tp.html"), kContent);
    EXPECT_THAT(LogText(),
                HasSubstr("WARNING:  [FTP]  The server did not offer TLS: the password was sent unencrypted\n"));
}

TEST_F(SecureUploadTest, TlsRequiredRefusesAServerWithoutItBeforeTheUserNameIsSent) {
    const FtpServer server;
    const WireRecorder recorder(server.Port());
    CServerSettings settings = ThroughRecorder(server.Settings(L"", L"tp.html"), recorder);
    // With TLS required, the client must stop right after AUTH TLS is refused. No USER command, no
    // password and no file may follow, and the error text carries code 64 with the reason.
    settings.SetSecurity(FtpSecurity::TlsRequired);
    EXPECT_EQ(Upload(settings),
              "Lataus palvelimelle epäonnistui. Virhe: 64. Palvelin ei tarjoa salattua yhteyttä (TLS), jota "
              "asetukset vaativat");
    EXPECT_THAT(server.Files(), IsEmpty());
    EXPECT_THAT(recorder.Bytes(), HasSubstr("AUTH TLS"));
    EXPECT_THAT(recorder.Bytes(), Not(HasSubstr("USER ")));
    EXPECT_THAT(recorder.Bytes(), Not(HasSubstr(server.Password())));
    EXPECT_THAT(LogText(), HasSubstr("ERROR:  [FTP]  The server refused TLS, which the settings require\n"));
}

// A certificate the program cannot trust is refused, and the reason is named.
TEST_F(SecureUploadTest, UntrustedCertificatesAreRefusedWithTheReason) {
    const TlsCertificate certificate;
    // Three certificates: one served in most cases, one made for another host name, and one used
    // only as the wrong trust file.
    const TlsCertificate otherName("DNS:ftp.example.fi");
    const TlsCertificate unrelated;
    struct Case {
        const char* name;
        const TlsCertificate& served;
        std::filesystem::path trusted;
        std::string reason;
    };
    const Case cases[] = {
        {"self-signed, not trusted", certificate, {}, "SSL certificate problem: self-signed certificate"},
        {"another certificate trusted", certificate, unrelated.Certificate(),
         "SSL certificate problem: self-signed certificate"},
        {"trusted, for another name", otherName, otherName.Certificate(),
         "SSL: no alternative certificate subject name matches target host name '127.0.0.1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer::Options options;
        options.tlsCertificate = c.served.Certificate();
        options.tlsKey = c.served.Key();
        const FtpServer server(options);
        CServerSettings settings = server.Settings(L"", L"tp.html");
        // An empty path gives an empty setting, which adds no trusted file.
        settings.SetTrustedCertificateFile(FromUtf8(c.trusted.string()));
        // The error text carries code 60, the same code that the SFTP host-key refusals below
        // expect.
        EXPECT_EQ(Upload(settings), "Lataus palvelimelle epäonnistui. Virhe: 60. Palvelimen varmenne ei kelpaa: " + c.reason);
        EXPECT_THAT(server.Files(), IsEmpty());
        EXPECT_THAT(LogText(), HasSubstr("ERROR:  [FTP]  " + c.reason + "\n"));
    }
}

// A missing file and a file without a PEM certificate are both refused before connecting. The
// result code stays kNotAttempted, and the error text ends with the path and, in parentheses, the
// reason.
TEST_F(SecureUploadTest, ATrustedCertificateFileThatCannotBeReadFailsBeforeConnecting) {
    const FtpServer server;
    const auto notCertificate = files_.Write("varmenne.pem", "ei varmenne\n");
    const auto missing = files_.Path() / "poissa.pem";
    struct Case {
        std::filesystem::path file;
        std::string why;
    };
    for (const Case& c : {Case{missing, "No such file or directory"}, Case{notCertificate, "no PEM certificate in the file"}}) {
        SCOPED_TRACE(c.file.string());
        CServerSettings settings = server.Settings(L"", L"tp.html");
        settings.SetTrustedCertificateFile(FromUtf8(c.file.string()));
        EXPECT_EQ(Upload(settings), "Lataus palvelimelle epäonnistui. Luotettujen varmenteiden tiedostoa ei voi lukea: " +
                                        c.file.string() + " (" + c.why + ")");
        EXPECT_EQ(resultCode_, CFtpUpload::kNotAttempted);
    }
    // Checked once after both cases, since the same server served both.
    EXPECT_THAT(server.Log(), Not(HasSubstr("USER"))) << "nothing was sent";
}

TEST_F(SecureUploadTest, DebugModeOverTlsNeverLogsThePassword) {
    const TlsCertificate certificate;
    const FtpServer server = TlsServer(certificate);
    CServerSettings settings = server.Settings(L"", L"tp.html");
    settings.SetTrustedCertificateFile(FromUtf8(certificate.Certificate().string()));
    // Debug mode logs the FTP commands. The first upload uses the right password and must succeed;
    // the second uses a wrong one and is expected to end with code 67.
    settings.SetDebugMode(true);
    ASSERT_EQ(Upload(settings), "");
    settings.SetPassword(L"Väärin#77");
    Upload(settings);
    EXPECT_EQ(resultCode_, 67);
    const std::string text = LogText();
    EXPECT_THAT(text, HasSubstr(" [FTP] AUTH TLS\n"));
    // The PASS command is logged with its argument masked.
    EXPECT_THAT(text, HasSubstr(" [FTP] PASS ****\n"));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(server.Password())));
    // The wrong password contains non-ASCII letters, so it is searched for both as UTF-8 and in
    // its Windows-1252 bytes. Either encoding must stay out of the raw log text.
    EXPECT_THAT(log_.Text(), Not(HasSubstr("Väärin#77")));
    EXPECT_THAT(log_.Text(), Not(HasSubstr(EncodeWindows1252(L"Väärin#77"))));
    // The uploaded content must not reach the log either.
    EXPECT_THAT(log_.Text(), Not(HasSubstr("Hauki 2.35")));
}

// --- the connection test ------------------------------------------------------------------------

TEST_F(SecureUploadTest, TheConnectionTestReportsWhatProtectedThePassword) {
    const TlsCertificate certificate;
    const FtpServer tlsServer = TlsServer(certificate);
    const FtpServer plainServer;
    // The shared text of the two plain-FTP warnings.
    const std::string plain = "Yhteys palvelimeen muodostettu\nSalaamaton FTP — salasana lähetettiin salaamattomana";
    struct Case {
        const char* name;
        const FtpServer& server;
        FtpSecurity security;
        bool trusted;
        std::string shown;
    };
    // Each case expects exactly one message. The "untrusted certificate" case is the TLS server
    // with no trust file set.
    const Case cases[] = {
        {"TLS", tlsServer, FtpSecurity::TlsWhenOffered, true,
         "info: Yhteys palvelimeen muodostettu\nSalattu yhteys: FTP over TLS"},
        {"TLS required", tlsServer, FtpSecurity::TlsRequired, true,
         "info: Yhteys palvelimeen muodostettu\nSalattu yhteys: FTP over TLS"},
        {"plain server", plainServer, FtpSecurity::TlsWhenOffered, false, "warning: " + plain},
        {"plain chosen", tlsServer, FtpSecurity::Plain, false, "warning: " + plain},
        {"refusing server, TLS required", plainServer, FtpSecurity::TlsRequired, false,
         "error: Yhteyden muodostaminen palvelimeen epäonnistui!!!\nPalvelin ei tarjoa salattua yhteyttä (TLS), "
         "jota asetukset vaativat"},
        {"untrusted certificate", tlsServer, FtpSecurity::TlsWhenOffered, false,
         "error: Yhteyden muodostaminen palvelimeen epäonnistui!!!\nPalvelimen varmenne ei kelpaa: SSL certificate "
         "problem: self-signed certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CServerSettings settings = c.server.Settings(L"testi", L"tp.html");
        settings.SetSecurity(c.security);
        if (c.trusted) settings.SetTrustedCertificateFile(FromUtf8(certificate.Certificate().string()));
        RecordingReporter reporter;
        // The connection test must return false exactly when the shown message is an error.
        EXPECT_EQ(TestConnection(settings, reporter), !c.shown.starts_with("error"));
        EXPECT_THAT(reporter.shown, ElementsAre(c.shown));
        // The server must hold no files after any case: the test file is removed after a success,
        // and nothing is put after a failure.
        EXPECT_THAT(c.server.Files(), IsEmpty()) << "the test file is deleted";
    }
}

TEST_F(SecureUploadTest, TheProtectionTextsHaveTheirEnglishTranslations) {
    // Loads the English translation from the source tree and installs it globally. The translator
    // is a local object, so it must be uninstalled before the test ends.
    CTranslator translator(test::SourceTreePath("data/i18n"), {{L"EN_US", L"English (United States)"}});
    ASSERT_TRUE(translator.SelectTranslation(translator.FindTranslation(L"EN_US")));
    SetTranslator(&translator);
    EXPECT_EQ(UsedProtectionText(UsedProtection::FtpOverTls), L"Encrypted connection: FTP over TLS");
    EXPECT_EQ(UsedProtectionText(UsedProtection::Sftp), L"Encrypted connection: SFTP");
    EXPECT_EQ(UsedProtectionText(UsedProtection::PlainFtp), L"plain FTP — the password was sent unencrypted");
    // These texts are checked only for having a translation, meaning TranslateText returns
    // something other than its input. They are the pieces that build the longer error messages
    // checked in the other tests.
    for (const wchar_t* text :
         {L"Palvelin ei tarjoa salattua yhteyttä (TLS), jota asetukset vaativat", L"Palvelimen varmenne ei kelpaa",
          L"Luotettujen varmenteiden tiedostoa ei voi lukea", L"Palvelimen SSH-avain on tuntematon",
          L"Vertaa sormenjälkeä palvelimen ylläpitäjän ilmoittamaan ja hyväksy avain komennolla",
          L"Palvelimen SSH-avain ei vastaa tunnettujen palvelimien tiedostoon tallennettua avainta",
          L"Yhteys voi olla kaapattu. Jos palvelimen avain on todella vaihtunut, poista vanha avain komennolla"})
        EXPECT_NE(translator.TranslateText(text), text) << ToUtf8(text);
    // Clears the global pointer before the translator goes out of scope. Later tests then see the
    // untranslated texts they expect.
    SetTranslator(nullptr);
}

// --- SFTP ----------------------------------------------------------------------------------------

TEST_F(SecureUploadTest, SftpUploadsIntoAMissingFolderOfTheLoginFolder) {
    const SftpServer server;
    // The host key is trusted first. The folder starts with "/", yet the file is expected under
    // the server's home, two missing levels deep, in a name with a space and a non-ASCII letter.
    TrustHostKey(server.KnownHostsLine());
    CServerSettings settings = server.Settings(L"/tulokset/kevät 2011", L"tp.html");
    settings.SetDebugMode(true);
    EXPECT_EQ(Upload(settings), "");
    EXPECT_EQ(ReadFile(server.Home() / "tulokset" / "kevät 2011" / "tp.html"), kContent);
    // Even with debug mode on, the password must not appear in the log.
    EXPECT_THAT(log_.Text(), Not(HasSubstr(server.Password())));
    EXPECT_THAT(LogText(), Not(HasSubstr("unencrypted")));
}

// The new file goes under a temporary name and is renamed over the old one. OpenSSH's SFTP server
// refuses to rename onto an existing name: there the old file steps aside for the new one and is
// removed. Either way the public name is never written to and only the new file is left.
TEST_F(SecureUploadTest, SftpReplacesTheOldFileWholeAlsoWhereTheServerWillNotRenameOverIt) {
    // The first pass uses a server that renames onto an existing name; the second uses one that
    // refuses to.
    for (const bool renameOver : {true, false}) {
        SCOPED_TRACE(renameOver ? "rename over an existing file" : "no rename over an existing file");
        const SftpServer server(renameOver);
        TrustHostKey(server.KnownHostsLine());
        std::filesystem::create_directories(server.Home() / "liiga");
        // An old file is put in place first, so the upload has to replace it.
        std::ofstream(server.Home() / "liiga" / "tp.html", std::ios::binary) << "vanha";
        EXPECT_EQ(Upload(server.Settings(L"liiga", L"tp.html")), "");
        EXPECT_EQ(ReadFile(server.Home() / "liiga" / "tp.html"), kContent);
        std::vector<std::string> names;
        // Only tp.html may remain: neither the temporary file nor the moved-aside old file.
        for (const auto& entry : std::filesystem::directory_iterator(server.Home() / "liiga"))
            names.push_back(entry.path().filename().string());
        EXPECT_THAT(names, ElementsAre("tp.html"));
        EXPECT_THAT(server.Log(), Not(HasSubstr("open /liiga/tp.html"))) << "the public name is never written to";
        // With rename-over, the server logs a rename from the hidden temporary name that begins
        // ".tp.html.". Without it, the server logs the refused rename, and the program logs that
        // it moves the old file aside.
        EXPECT_THAT(server.Log(), HasSubstr(renameOver ? "rename /liiga/.tp.html." : "rename refused /liiga/tp.html"));
        if (!renameOver) {
            EXPECT_THAT(LogText(), HasSubstr("the old file is moved aside first"));
        }
    }
}

TEST_F(SecureUploadTest, SftpWithAWrongPasswordIsDenied) {
    const SftpServer server;
    TrustHostKey(server.KnownHostsLine());
    CServerSettings settings = server.Settings(L"", L"tp.html");
    settings.SetPassword(L"väärä");
    settings.SetDebugMode(true);
    // Code 67 is paired with the server's own "Login denied" text. The server logs the failed
    // login, and no file is left behind.
    EXPECT_EQ(Upload(settings), "Lataus palvelimelle epäonnistui. Virhe: 67. Login denied");
    EXPECT_THAT(server.Log(), HasSubstr("login failed norvalo"));
    EXPECT_FALSE(std::filesystem::exists(server.Home() / "tp.html"));
    // The wrong password must not reach the log in its Windows-1252 form, even with debug mode on.
    EXPECT_THAT(log_.Text(), Not(HasSubstr(EncodeWindows1252(L"väärä"))));
}

// An unknown key is refused before the password is sent; the message shows the key's fingerprint
// and the command that accepts it, which works.
TEST_F(SecureUploadTest, AnUnknownSftpHostKeyIsRefusedAndTheMessageSaysHowToAcceptIt) {
    const SftpServer server;
    const CServerSettings settings = server.Settings(L"", L"tp.html");
    const std::string error = Upload(settings);
    // No known_hosts entry exists, so the upload ends with code 60 before any login reaches the
    // server log.
    EXPECT_EQ(resultCode_, 60);
    EXPECT_THAT(server.Log(), Not(HasSubstr("login")));

    // The fingerprint as OpenSSH's own tool gives it.
    const std::string publicKey = (home_.Path() / "host_key.pub").string();
    // A known_hosts line begins with its host field. Dropping everything up to the first space
    // leaves the key type and key, which ssh-keygen reads as a public key file.
    home_.Write("host_key.pub", server.KnownHostsLine().substr(server.KnownHostsLine().find(' ') + 1));
    const auto listed = test::RunCommand("ssh-keygen -l -E sha256 -f " + test::ShellQuoted(publicKey));
    ASSERT_EQ(listed.status, 0) << listed.output;
    // "SHA256:" has 7 characters and an unpadded base64 SHA-256 digest has 43, so 50 characters
    // hold exactly the fingerprint. When no space follows within them, the cut at the first space
    // below keeps it whole.
    const std::string fingerprint = listed.output.substr(listed.output.find("SHA256:"), 50);
    // The command the program must suggest. It creates .ssh with mode 700, then appends the ecdsa
    // key that ssh-keyscan fetches from the server's port.
    const std::string command = "mkdir -p -m 700 " + KnownHosts().parent_path().string() + " && ssh-keyscan -p " +
                                std::to_string(server.Port()) + " -t ecdsa 127.0.0.1 >> " + KnownHosts().string();
    EXPECT_EQ(error, "Lataus palvelimelle epäonnistui. Virhe: 60. Palvelimen SSH-avain on tuntematon (ecdsa " +
                         fingerprint.substr(0, fingerprint.find(' ')) +
                         "). Vertaa sormenjälkeä palvelimen ylläpitäjän ilmoittamaan ja hyväksy avain komennolla: " +
                         command);
    EXPECT_THAT(LogText(), HasSubstr("ERROR:  [FTP]  Unknown SSH host key ecdsa SHA256:"));
    // The program only advises; the known_hosts file must not exist after the refusal.
    EXPECT_FALSE(std::filesystem::exists(KnownHosts())) << "nothing is written to the user's file";

    // Following the advice lets the next upload through.
    const auto accepted = test::RunCommand(command);
    // The suggested text is run as-is in a shell, so it must be a valid command that makes the
    // next upload succeed.
    ASSERT_EQ(accepted.status, 0) << accepted.output;
    EXPECT_EQ(Upload(settings), "");
    EXPECT_EQ(ReadFile(server.Home() / "tp.html"), kContent);
}

TEST_F(SecureUploadTest, AChangedSftpHostKeyIsRefusedAsAPossibleAttack) {
    const SftpServer server;
    const SftpServer impostor;  // another key; the known line is made to name this server's port
    std::string line = impostor.KnownHostsLine();
    // The replace stops at the first space, so only the host field changes and the key stays.
    line.replace(0, line.find(' '), "[127.0.0.1]:" + std::to_string(server.Port()));
    TrustHostKey(line);
    const std::string error = Upload(server.Settings(L"", L"tp.html"));
    EXPECT_EQ(resultCode_, 60);
    EXPECT_THAT(error, HasSubstr("Palvelimen SSH-avain ei vastaa tunnettujen palvelimien tiedostoon tallennettua "
                                 "avainta (ecdsa SHA256:"));
    EXPECT_THAT(error, HasSubstr("Yhteys voi olla kaapattu."));
    // The entry names the host and its port as ssh writes them for a port other than 22.
    const std::string command =
        "ssh-keygen -R '[127.0.0.1]:" + std::to_string(server.Port()) + "' -f " + KnownHosts().string();
    // The bracketed host is single-quoted in the suggested command, so the shell does not treat
    // the brackets as a pattern.
    EXPECT_THAT(error, HasSubstr(": " + command));
    EXPECT_THAT(server.Log(), Not(HasSubstr("login")));
    EXPECT_EQ(ReadFile(KnownHosts()), line) << "the user's file is left as it was";

    // The suggested command finds the entry and removes it; after that the key is unknown, no longer changed.
    const auto removed = test::RunCommand(error.substr(error.rfind(": ssh-keygen") + 2));
    ASSERT_EQ(removed.status, 0) << removed.output;
    // The key part of the line, from its first space on, must be gone from the file.
    EXPECT_THAT(ReadFile(KnownHosts()), Not(HasSubstr(line.substr(line.find(' ')))));
    // With the entry removed, the same server is now reported as unknown rather than changed.
    EXPECT_THAT(Upload(server.Settings(L"", L"tp.html")), HasSubstr("Palvelimen SSH-avain on tuntematon"));
}

TEST_F(SecureUploadTest, TheConnectionTestOverSftpReportsItAndLeavesNothing) {
    const SftpServer server;
    TrustHostKey(server.KnownHostsLine());
    RecordingReporter reporter;
    // The connection test creates the missing folder with a space in its name, puts a test file
    // and removes it. The server log shows a removal of a name beginning with TMP in that folder.
    EXPECT_TRUE(TestConnection(server.Settings(L"testi kansio", L"tp.html"), reporter));
    EXPECT_THAT(reporter.shown, ElementsAre("info: Yhteys palvelimeen muodostettu\nSalattu yhteys: SFTP"));
    EXPECT_TRUE(std::filesystem::is_directory(server.Home() / "testi kansio"));
    EXPECT_TRUE(std::filesystem::is_empty(server.Home() / "testi kansio")) << "the test file was removed";
    EXPECT_THAT(server.Log(), HasSubstr("remove /testi kansio/TMP"));
}

// --- helpers ---------------------------------------------------------------------------------------

TEST(SshFingerprintTest, MatchesOpenSshForAKnownKey) {
    // SHA-256 of "abc" (the standard's own test vector) in base64 without its padding; real keys
    // are compared with ssh-keygen in the SFTP tests.
    EXPECT_EQ(SshFingerprint("abc"), "SHA256:ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0");
}

// A word without characters the shell treats specially is left as it is. Any other word is wrapped
// in single quotes, and an inner quote is written as '\'' (close, escaped quote, reopen); for
// example, it's becomes 'it'\''s'. "$(rm)" is quoted so that the substitution is never run.
TEST(ShellWordTest, QuotesOnlyWhatTheShellWouldSplit) {
    EXPECT_EQ(ShellWord("/home/pekka/.ssh/known_hosts"), "/home/pekka/.ssh/known_hosts");
    EXPECT_EQ(ShellWord("/home/pekka/oma kansio"), "'/home/pekka/oma kansio'");
    EXPECT_EQ(ShellWord("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellWord("$(rm)"), "'$(rm)'");
}

}  // namespace
}  // namespace norvalo
