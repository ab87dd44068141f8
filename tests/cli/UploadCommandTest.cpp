// The upload and ftp-test commands against a real FTP server: the team play's server settings
// from the settings file (enciphered password and all), the result and error texts as printed,
// the exit codes, and the program's own settings file when none is named.
#include "cli/UploadCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "app/AppSettings.h"
#include "app/SettingsLocation.h"
#include "platform/ProgramPaths.h"
#include "publish/FtpUpload.h"
#include "support/FtpServer.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/TlsCertificate.h"

namespace norvalo {
namespace {

using test::FtpServer;
using test::ReadFile;
using test::SourceTreePath;
using test::TempFolder;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Runs the command in-process with string streams in place of the console, so the test can compare
// exactly what was printed; the status is RunUploadCommand's return value unchanged.
CommandResult RunCommand(const std::string& command, const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunUploadCommand(command, args, out, err);
    return {status, out.str(), err.str()};
}

class UploadCommandTest : public testing::Test {
protected:
    // Points the program folder at folder_ so that language files, the style sheet and a default
    // settings file are looked up there. TMPDIR goes to temp_ so that any temporary file the
    // command makes lands where TearDown can inspect it.
    void SetUp() override {
        OverrideProgramFolder(folder_.Path());
        ::setenv("TMPDIR", temp_.Path().c_str(), 1);
    }
    void TearDown() override {
        // Clears the override so that a later test does not see this test's folder. The emptiness
        // check catches any temporary file the command created and left behind.
        OverrideProgramFolder({});
        ::unsetenv("TMPDIR");
        EXPECT_TRUE(std::filesystem::is_empty(temp_.Path())) << "temporary files left behind";
    }

    // A settings file whose team play uploads to `server`, with the password stored as the
    // program stores it.
    // `extra` goes inside `uploadtoserver` as it is.
    std::filesystem::path SettingsFor(const FtpServer& server, const std::string& name = "ftp.settings",
                                      const std::string& language = "", const std::string& password = "",
                                      const std::string& extra = "") {
        // Port and user come from the running server. A timeout of 3 keeps a failing connection
        // from stalling the test. An empty language gives the Finnish texts that most tests
        // expect.
        const auto file = folder_.Write(
            name, "<norvalo>\n"
                  "  <userinterface><language>" + language + "</language></userinterface>\n"
                  "  <teamplay><uploadtoserver><host>127.0.0.1</host><port>" + std::to_string(server.Port()) +
                  "</port><serverdir>/tulokset</serverdir><filename>tp.html</filename><user>" + server.User() +
                  "</user><timeout>3</timeout>" + extra + "</uploadtoserver></teamplay>\n"
                  "  <lakes><lake>Iso lampi</lake></lakes>\n"
                  "  <fishes><fish>ahven</fish></fishes>\n"
                  "</norvalo>\n");
        // The password is not written into the XML. Instead the file is loaded, given the password
        // through the settings object and saved again, so it is stored in the same form as a file
        // the program writes itself.
        CAppSettings settings(file);
        CLakeCollection lakes;
        CFishCollection fishes;
        settings.Load(lakes, fishes);
        // An empty password argument means the server's real password; any other value, such as
        // "väärä", makes the login fail.
        settings.GetTeamPlaySettings().GetServer().SetPassword(
            FromUtf8(password.empty() ? server.Password() : password));
        EXPECT_TRUE(settings.Save(lakes, fishes));
        EXPECT_THAT(ReadFile(file), Not(HasSubstr(server.Password()))) << "stored enciphered";
        return file;
    }

    // folder_ serves both as the program folder and as the place for settings and local files;
    // temp_ should only ever receive temporary files; log_ captures the application log for the
    // whole test.
    TempFolder folder_;
    TempFolder temp_;
    test::AppLogCapture log_;
};

TEST_F(UploadCommandTest, UploadSendsTheFileAndKeepsIt) {
    FtpServer server;
    const auto settings = SettingsFor(server);
    const auto local = folder_.Write("omat tulokset.html", "<html>tulokset</html>");
    // The local name contains a space and differs from the remote one: the remote path
    // /tulokset/tp.html comes only from the settings.
    const auto result = RunCommand("upload", {"--settings", settings.string(), local.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Tiedosto ladattu palvelimelle: ftp://127.0.0.1/tulokset/tp.html\n");
    EXPECT_EQ(result.err, "");
    // server.Home() is the server's root on disk, so the upload is checked by reading the file
    // where it landed.
    EXPECT_EQ(ReadFile(server.Home() / "tulokset" / "tp.html"), "<html>tulokset</html>");
    EXPECT_TRUE(std::filesystem::exists(local)) << "the user's own file is kept";
    EXPECT_TRUE(log_.Contains(" [FTP]  File successfully uploaded\r\n"));
    // The log carries the FTP transcript, but the password must not appear in it.
    EXPECT_FALSE(log_.Contains(server.Password()));
}

TEST_F(UploadCommandTest, AFailedUploadPrintsTheErrorText) {
    FtpServer server;
    const auto settings = SettingsFor(server, "ftp.settings", "", "väärä");
    const auto local = folder_.Write("a.html", "a");
    // The options may follow the positional file; the argument order does not matter.
    const auto result = RunCommand("upload", {local.string(), "--settings", settings.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    // The error line starts with the program and command name, followed by the localized failure
    // text and the error number and text of the failed login.
    EXPECT_EQ(result.err, "norvalo-cli upload: Lataus palvelimelle epäonnistui. Virhe: 67. Login denied\n");
    // A rejected login leaves no file on the server.
    EXPECT_THAT(server.Files(), IsEmpty());

    // A local file that does not exist also gives status 1; the message names the path and the
    // system's error text.
    const auto missing = RunCommand("upload", {"--settings", settings.string(), (folder_.Path() / "poissa.html").string()});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "norvalo-cli upload: " + (folder_.Path() / "poissa.html").string() +
                               ": cannot be read: No such file or directory\n");
}

TEST_F(UploadCommandTest, MessagesFollowTheLanguageOfTheSettings) {
    // Both files are written into the program folder set in SetUp. The English language file is
    // copied from the source tree so that the en_US setting finds its texts.
    folder_.Write("data/teamlaystyles.css", "body {}\n");
    folder_.Write("i18n/en_US.lang", ReadFile(SourceTreePath("data/i18n/en_US.lang")));
    FtpServer server;
    const auto settings = SettingsFor(server, "en.settings", "en_US");
    const auto local = folder_.Write("a.html", "a");
    const auto result = RunCommand("upload", {"--settings", settings.string(), local.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "File uploaded to the server: ftp://127.0.0.1/tulokset/tp.html\n");
    // ftp-test with the same settings also prints in English; against a plain server it warns that
    // the password went unencrypted.
    const auto test = RunCommand("ftp-test", {"--settings", settings.string()});
    EXPECT_EQ(test.out, "Connected to the server\nplain FTP — the password was sent unencrypted\n");
}

TEST_F(UploadCommandTest, FtpTestReportsASuccessAndLeavesNothingBehind) {
    FtpServer server;
    const auto result = RunCommand("ftp-test", {"--settings", SettingsFor(server).string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "Yhteys palvelimeen muodostettu\nSalaamaton FTP — salasana lähetettiin salaamattomana\n");
    EXPECT_EQ(result.err, "");
    // ftp-test only connects and logs in: the server stays empty, so no probe file is written or
    // left behind.
    EXPECT_THAT(server.Files(), IsEmpty());
}

// The same command against a server with TLS, one without it, and one without it when TLS is
// required: the output says what protected the password.
TEST_F(UploadCommandTest, FtpTestSaysWhatProtectedThePassword) {
    // One server uses a freshly made self-signed certificate and the other has no TLS; each case
    // below writes its settings against one of them.
    const test::TlsCertificate certificate;
    FtpServer::Options options;
    options.tlsCertificate = certificate.Certificate();
    options.tlsKey = certificate.Key();
    const FtpServer tlsServer(options);
    const FtpServer plainServer;
    // Naming the certificate file in the settings lets the self-signed certificate pass
    // verification; the last case leaves it out and the check fails.
    const std::string trusted = "<trustedcertificate>" + certificate.Certificate().string() + "</trustedcertificate>";
    struct Case {
        const FtpServer& server;
        std::string extra;
        int status;
        std::string out;
        std::string err;
    };
    // Trusted TLS connects encrypted, with or without security 1. A plain server passes without
    // security but fails when security 1 demands TLS. TLS without the trusted certificate fails
    // verification.
    const Case cases[] = {
        {tlsServer, trusted, 0, "Yhteys palvelimeen muodostettu\nSalattu yhteys: FTP over TLS\n", ""},
        {tlsServer, trusted + "<security>1</security>", 0,
         "Yhteys palvelimeen muodostettu\nSalattu yhteys: FTP over TLS\n", ""},
        {plainServer, "", 0, "Yhteys palvelimeen muodostettu\nSalaamaton FTP — salasana lähetettiin salaamattomana\n",
         ""},
        {plainServer, "<security>1</security>", 1, "",
         "norvalo-cli ftp-test: Yhteyden muodostaminen palvelimeen epäonnistui!!!\nPalvelin ei tarjoa salattua "
         "yhteyttä (TLS), jota asetukset vaativat\n"},
        {tlsServer, "", 1, "",
         "norvalo-cli ftp-test: Yhteyden muodostaminen palvelimeen epäonnistui!!!\nPalvelimen varmenne ei kelpaa: "
         "SSL certificate problem: self-signed certificate\n"},
    };
    for (const Case& c : cases) {
        // Labels each failure with the case's extra XML.
        SCOPED_TRACE(c.extra);
        // Each case rewrites the same ftp.settings file, so nothing carries over from the previous
        // case.
        const auto settings = SettingsFor(c.server, "ftp.settings", "", "", c.extra);
        const auto result = RunCommand("ftp-test", {"--settings", settings.string()});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

TEST_F(UploadCommandTest, FtpTestReportsAServerThatIsNotThere) {
    FtpServer server;
    const auto settings = SettingsFor(server);
    const int port = server.Port();
    // The same settings against a port where nothing listens.
    std::string text = ReadFile(settings);
    // Only the port element is swapped in the saved text, which keeps the password in its stored
    // form. This relies on the saved file holding the element exactly as built here.
    const std::string from = "<port>" + std::to_string(port) + "</port>";
    // UnusedPort gives a port where nothing listens; the second error line is the connection
    // library's own message.
    text.replace(text.find(from), from.size(), "<port>" + std::to_string(FtpServer::UnusedPort()) + "</port>");
    const auto elsewhere = folder_.Write("elsewhere.settings", text);
    const auto result = RunCommand("ftp-test", {"--settings", elsewhere.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "norvalo-cli ftp-test: Yhteyden muodostaminen palvelimeen epäonnistui!!!\nCouldn't connect to server\n");
}

// Settings with a lake and a fish but no teamplay section still load; both commands then stop with
// status 1 because no server address is set.
TEST_F(UploadCommandTest, AnUnsetServerIsSaidSo) {
    const auto file = folder_.Write("empty.settings",
                                    "<norvalo><lakes><lake>Iso lampi</lake></lakes><fishes><fish>ahven</fish></fishes>"
                                    "</norvalo>");
    const auto local = folder_.Write("a.html", "a");
    const auto upload = RunCommand("upload", {"--settings", file.string(), local.string()});
    EXPECT_EQ(upload.status, 1);
    EXPECT_EQ(upload.err, "norvalo-cli upload: Palvelimen osoitetta ei ole määritetty\n");
    const auto test = RunCommand("ftp-test", {"--settings", file.string()});
    EXPECT_EQ(test.status, 1);
    EXPECT_EQ(test.err, "norvalo-cli ftp-test: Palvelimen osoitetta ei ole määritetty\n");
}

TEST_F(UploadCommandTest, SettingsThatDoNotLoadAreReported) {
    // A lakes element with no lake makes the load fail; the error prints the general load failure
    // first and the reason on the next line.
    const auto broken = folder_.Write("broken.settings", "<norvalo><lakes/></norvalo>");
    const auto result = RunCommand("ftp-test", {"--settings", broken.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "norvalo-cli ftp-test: Ohjelman asetusten lataus epäonnistui!!!\nYhtään järven nimeä ei löytynyt\n");
}

TEST_F(UploadCommandTest, BadUsageExitsWithTwo) {
    // The cases are: no file, --settings without a value, two files, an unknown option, and
    // --settings given twice. Status 2 keeps misuse apart from a failed run, which gives 1.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"--settings"}, {"a.html", "b.html"}, {"--json", "a.html"}, {"--settings", "x", "--settings", "y", "a"}}) {
        const auto result = RunCommand("upload", args);
        EXPECT_EQ(result.status, 2) << args.size();
        EXPECT_THAT(result.err, HasSubstr("usage: norvalo-cli upload [--settings FILE] LOCALFILE"));
    }
    // ftp-test takes no positional file, and its --settings also needs a value.
    EXPECT_EQ(RunCommand("ftp-test", {"a.html"}).status, 2);
    EXPECT_EQ(RunCommand("ftp-test", {"--settings"}).status, 2);
}

// A portable install: the settings file beside the program.
TEST_F(UploadCommandTest, WithoutSettingsTheProgramsOwnFileIsUsed) {
    // Without --settings, the program's own Norvalo.settings in the program folder is used. The
    // ASSERT stops the test early if the default path resolves elsewhere, since the commands would
    // then read another file.
    folder_.Write("data/teamlaystyles.css", "body {}\n");
    FtpServer server;
    const auto own = SettingsFor(server, "Norvalo.settings");
    ASSERT_EQ(DefaultSettingsFilePath(), own);
    const auto local = folder_.Write("a.html", "oma");
    const auto result = RunCommand("upload", {local.string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(server.Home() / "tulokset" / "tp.html"), "oma");
    EXPECT_EQ(RunCommand("ftp-test", {}).status, 0);
}

}  // namespace
}  // namespace norvalo
