// The settings commands as players and scripts use them: what show prints (never the password),
// rewrite bringing a hand-edited file into the current layout, set-password storing the cipher,
// the settings file the program itself uses, and failures that leave the file untouched.
#include "cli/SettingsCommand.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <sstream>

#include "app/AppSettings.h"
#include "app/SettingsLocation.h"
#include "base/Translator.h"
#include "capture/ImageEncoders.h"
#include "platform/ProgramPaths.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using test::ReadFile;
using test::SourceTreePath;
using test::TempFolder;

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// input becomes the command's stdin. Only set-password reads it here.
CommandResult RunSettings(const std::vector<std::string>& args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunSettingsCommand(args, in, out, err);
    return {status, out.str(), err.str()};
}

// No XML declaration, LF line ends, a readbuffersize of 1000, no password, lakes out of order and
// a fish with a title attribute: everything a rewrite must bring into the program's own layout.
const char* const kHandEdited =
    "<norvalo>\n"
    "  <teamplay><teamplaytitle>Kevätkisa</teamplaytitle>\n"
    "    <uploadtoserver><host>127.0.0.1</host><port>2121</port><user>liiga</user></uploadtoserver>\n"
    "  </teamplay>\n"
    "  <log><readbuffersize>1000</readbuffersize></log>\n"
    "  <lakes><lake>Saimaa</lake><lake>Iso järvi</lake></lakes>\n"
    "  <fishes><fish title=\"Hauki\">hauki</fish><fish>ahven</fish></fishes>\n"
    "</norvalo>\n";

// The program folder is pointed at the temporary folder for each test and reset with an empty path
// afterwards, so default paths and shipped files resolve there.
class SettingsCommandTest : public testing::Test {
protected:
    void SetUp() override { OverrideProgramFolder(folder_.Path()); }
    void TearDown() override { OverrideProgramFolder({}); }

    TempFolder folder_;
    test::AppLogCapture log_;
};

TEST_F(SettingsCommandTest, ShowPrintsTheValuesAsJson) {
    const auto file = folder_.Write("my.settings", kHandEdited);
    const auto result = RunSettings({"show", "--json", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    // The file holds 1000 but show prints 51200, so show gives the value the loader keeps, not the
    // file's text.
    EXPECT_EQ(json["readbuffersize"], 51200);
    EXPECT_EQ(json["teamplay"]["title"], "Kevätkisa");
    // The URL is built from the host alone; the port is shown as a separate key.
    EXPECT_EQ(json["teamplay"]["server"]["url"], "ftp://127.0.0.1/");
    EXPECT_EQ(json["teamplay"]["server"]["port"], 2121);
    EXPECT_EQ(json["teamplay"]["server"]["passwordset"], false);
    // Lakes are shown sorted, "Iso järvi" before "Saimaa".
    EXPECT_EQ(json["lakes"], (nlohmann::json{"Iso järvi", "Saimaa"}));
    // Ahven sorts first, so hauki is index 1. Its shown title is "hauki", not the attribute's
    // "Hauki".
    EXPECT_EQ(json["fishes"][1], (nlohmann::json{{"name", "hauki"}, {"title", "hauki"}}));
    EXPECT_EQ(ReadFile(file), kHandEdited) << "show never writes";

    const auto text = RunSettings({"show", file.string()});
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("readbuffersize: 51200"), std::string::npos) << text.out;
}

#ifdef NORVALO_WITH_DESKTOP
// The screenshot formats are those this build can write; a command that never takes a picture still
// shows the one the file names, and keeps it when it writes the file.
TEST_F(SettingsCommandTest, TheScreenshotFormatIsShownAndKept) {
    // Empties the encoder list, as at the start of a process, so the format shown comes from the
    // file and not from encoders registered by earlier tests.
    CImageEncoderList::GetInstance().Set({});  // as a fresh process starts
    const auto file =
        folder_.Write("my.settings",
                      "<norvalo><screenshot><format>png</format><colors>2</colors></screenshot>"
                      "<teamplay><tpscreenshot><format>JPEG</format></tpscreenshot></teamplay>"
                      "<lakes><lake>Saimaa</lake></lakes><fishes><fish>ahven</fish></fishes></norvalo>\n");
    const auto result = RunSettings({"show", "--json", file.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    const auto json = nlohmann::json::parse(result.out);
    // The file's "png" is shown as "PNG".
    EXPECT_EQ(json["screenshot"]["format"], "PNG");
    EXPECT_EQ(json["screenshot"]["colors"], 2);
    EXPECT_EQ(json["teamplay"]["tpscreenshot"]["format"], "JPEG");

    const auto text = RunSettings({"show", file.string()});
    EXPECT_NE(text.out.find("format: PNG"), std::string::npos) << text.out;
    // The text output must never print the format as null.
    EXPECT_EQ(text.out.find("format: null"), std::string::npos) << text.out;

    ASSERT_EQ(RunSettings({"rewrite", file.string()}).status, 0);
    const std::string rewritten = ReadFile(file);
    EXPECT_NE(rewritten.find("<format>PNG</format>"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find("<format>JPEG</format>"), std::string::npos) << rewritten;
}
#endif

TEST_F(SettingsCommandTest, RewriteBringsTheFileIntoTheCurrentLayout) {
    const auto file = folder_.Write("my.settings", kHandEdited);
    ASSERT_EQ(RunSettings({"rewrite", file.string()}).status, 0);
    const std::string rewritten = ReadFile(file);
    // An rfind at position 0 is a starts-with check: the declaration and root element, each ended
    // by CRLF.
    EXPECT_EQ(rewritten.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<norvalo>\r\n", 0), 0u);
    // The 1000 from the file is written back as 51200, indented eight spaces.
    EXPECT_NE(rewritten.find("        <readbuffersize>51200</readbuffersize>\r\n"), std::string::npos);
    EXPECT_NE(rewritten.find("<teamplaytitle>Kevätkisa</teamplaytitle>"), std::string::npos);

    // A second rewrite changes nothing.
    ASSERT_EQ(RunSettings({"rewrite", file.string()}).status, 0);
    // Rewriting an already rewritten file must give the same bytes.
    EXPECT_EQ(ReadFile(file), rewritten);
}

TEST_F(SettingsCommandTest, SetPasswordStoresTheCipherAndShowOnlyTellsItIsSet) {
    const auto file = folder_.Write("my.settings", kHandEdited);
    // The trailing CR LF is not part of the password. The reload below expects "Pilkki#2024" with
    // no CR.
    ASSERT_EQ(RunSettings({"set-password", file.string()}, "Pilkki#2024\r\n").status, 0);
    const std::string saved = ReadFile(file);
    EXPECT_EQ(saved.find("Pilkki"), std::string::npos);

    // Loading the file back is the only way to see the stored password, since the file itself must
    // not contain it in plain text.
    CAppSettings settings(file);
    CLakeCollection lakes;
    CFishCollection fishes;
    settings.Load(lakes, fishes);
    EXPECT_EQ(settings.GetTeamPlaySettings().GetServer().GetPassword(), L"Pilkki#2024");

    // Neither the JSON nor the text output may reveal the password; the JSON only says that one is
    // set.
    const auto shown = RunSettings({"show", "--json", file.string()});
    EXPECT_EQ(nlohmann::json::parse(shown.out)["teamplay"]["server"]["passwordset"], true);
    EXPECT_EQ(shown.out.find("Pilkki"), std::string::npos);
    EXPECT_EQ(RunSettings({"show", file.string()}).out.find("Pilkki"), std::string::npos);

    // An empty line removes the password.
    ASSERT_EQ(RunSettings({"set-password", file.string()}, "\n").status, 0);
    CAppSettings cleared(file);
    cleared.Load(lakes, fishes);
    EXPECT_EQ(cleared.GetTeamPlaySettings().GetServer().GetPassword(), L"");

    // No input at all is a mistake, not a request to clear the password.
    ASSERT_EQ(RunSettings({"set-password", file.string()}, "Pilkki#2024\n").status, 0);
    const std::string withPassword = ReadFile(file);
    // Empty stdin, with not even a newline, exits with 1 and leaves the file as it was.
    EXPECT_EQ(RunSettings({"set-password", file.string()}, "").status, 1);
    EXPECT_EQ(ReadFile(file), withPassword);
}

// Three files that fail to load: an unclosed element, a root element in the wrong case, and an
// empty lake list.
TEST_F(SettingsCommandTest, FailuresGiveTheFinnishMessageAndLeaveTheFileUntouched) {
    const struct {
        std::string content;
        std::string message;
    } cases[] = {
        {"<norvalo><lakes>", "broken.settings: line 1: the element `lakes` is not closed"},
        {"<Norvalo/>", "Tuntematon tai virheellinen asetustiedosto"},
        {"<norvalo><lakes/><fishes><fish>ahven</fish></fishes></norvalo>", "Yhtään järven nimeä ei löytynyt"},
    };
    for (const auto& c : cases) {
        const auto file = folder_.Write("broken.settings", c.content);
        for (const char* action : {"show", "rewrite", "set-password"}) {
            // Stdin holds a password, so set-password fails only because the file does not load.
            const auto result = RunSettings({action, file.string()}, "salasana\n");
            EXPECT_EQ(result.status, 1) << action << " " << c.content;
            // Every failure starts with the Finnish load-failure heading, and the detail follows
            // on its own line.
            EXPECT_EQ(result.err.rfind("norvalo-cli settings: Ohjelman asetusten lataus epäonnistui!!!\n", 0), 0u)
                << result.err;
            EXPECT_NE(result.err.find(c.message + "\n"), std::string::npos) << result.err;
            // Even rewrite and set-password leave a file that fails to load exactly as it was.
            EXPECT_EQ(ReadFile(file), c.content) << action;
        }
    }
    const auto missing = RunSettings({"show", (folder_.Path() / "missing.settings").string()});
    EXPECT_EQ(missing.status, 1);
}

// A player who chose English reads the messages in English.
TEST_F(SettingsCommandTest, MessagesFollowTheLanguageOfTheSettings) {
    // As in the portable-install tests below, the data file and the en_US translation are put in
    // the program folder, so the language named in the settings can be loaded from there.
    folder_.Write("data/teamlaystyles.css", "body {}\n");
    folder_.Write("i18n/en_US.lang", ReadFile(SourceTreePath("data/i18n/en_US.lang")));
    const auto file = folder_.Write(
        "my.settings", "<norvalo><userinterface><language>en_US</language></userinterface><lakes/></norvalo>");
    const auto result = RunSettings({"show", file.string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "norvalo-cli settings: Loading the program settings failed!!!\nNo lake names were found\n");
    // The global translator still returns the Finnish text, so the English came from a translator
    // the command made for itself.
    EXPECT_EQ(TranslateText(L"Yhtään järven nimeä ei löytynyt"), L"Yhtään järven nimeä ei löytynyt")
        << "the translator is the command's own";

    // A file that names no language gives the Finnish messages.
    const auto finnish = folder_.Write("fi.settings", "<norvalo><lakes/></norvalo>");
    EXPECT_EQ(RunSettings({"show", finnish.string()}).err,
              "norvalo-cli settings: Ohjelman asetusten lataus epäonnistui!!!\nYhtään järven nimeä ei löytynyt\n");
}

// A title the game's log would get twice at every team play is refused where the settings are
// handled, whatever the action, and the file stays as it was; in the language of the settings.
TEST_F(SettingsCommandTest, ATitleLongerThanTheLimitIsRefusedAndTheFileKept) {
    // A portable install with its translation, for the English case.
    folder_.Write("data/teamlaystyles.css", "body {}\n");
    folder_.Write("i18n/en_US.lang", ReadFile(SourceTreePath("data/i18n/en_US.lang")));
    // A title of exactly kMaxTitleLength characters; the messages below give that limit as 200.
    const std::string longest(CTeamPlaySettings::kMaxTitleLength, 'x');
    auto withTitle = [](const std::string& title, const std::string& language) {
        std::string text = kHandEdited;
        // "Kevätkisa" is nine letters but ten bytes in UTF-8, because "ä" takes two. A count of 0
        // makes the second replace an insert before "<log>".
        text.replace(text.find("Kevätkisa"), 10, title);
        return text.replace(text.find("<log>"), 0,
                            "<userinterface><language>" + language + "</language></userinterface>");
    };
    const struct {
        const char* name;
        std::string content;
        std::string message;  // empty: accepted
    } cases[] = {
        {"at the limit", withTitle(longest, "fi_FI"), ""},
        {"one past it", withTitle(longest + "x", "fi_FI"),
         "norvalo-cli settings: Tiimipelin nimi on liian pitkä!!!\nNimen suurin sallittu pituus merkkeinä: 200.\n"},
        {"in English", withTitle(std::string(10'000, 'y'), "en_US"),
         "norvalo-cli settings: The team play name is too long!!!\nThe longest name allowed, in characters: 200.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = folder_.Write("pitka.settings", c.content);
        for (const char* action : {"show", "rewrite", "set-password"}) {
            const auto result = RunSettings({action, file.string()}, "salasana\n");
            // An accepted title only needs each action to succeed.
            if (c.message.empty()) {
                EXPECT_EQ(result.status, 0) << action << result.err;
                continue;
            }
            EXPECT_EQ(result.status, 1) << action;
            // A refused title ends stderr with the file path and the element name, stdout stays
            // empty, and the file is unchanged whatever the action.
            EXPECT_EQ(result.err, c.message + file.string() + ": <teamplaytitle>\n") << action;
            EXPECT_EQ(result.out, "") << action;
            EXPECT_EQ(ReadFile(file), c.content) << action;
        }
    }
}

TEST_F(SettingsCommandTest, BadUsageIsReported) {
    // No action, an unknown action, an unknown show flag, --json given to rewrite, and two files.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"list"}, {"show", "--xml"}, {"rewrite", "--json"}, {"show", "a", "b"}})
        EXPECT_EQ(RunSettings(args).status, 2);
}

// A portable install: the shipped files beside the program, the settings file with them.
TEST_F(SettingsCommandTest, WithoutFileTheProgramsOwnSettingsAreUsed) {
    folder_.Write("data/teamlaystyles.css", "body {}\n");
    // The shipped settings are copied from the source tree to sit beside the program, so the
    // default path resolves to this copy.
    const auto file = folder_.Write("Norvalo.settings", ReadFile(SourceTreePath("data/Norvalo.settings")));
    ASSERT_EQ(DefaultSettingsFilePath(), file);
    // With no file named, set-password and show both use the default file, and show reports its
    // path.
    ASSERT_EQ(RunSettings({"set-password"}, "salasana\n").status, 0);
    const auto shown = RunSettings({"show", "--json"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(nlohmann::json::parse(shown.out)["file"], file.string());
    EXPECT_EQ(nlohmann::json::parse(shown.out)["teamplay"]["server"]["passwordset"], true);
}

// An installed program: the settings file lives in the user's configuration folder and is made
// from the shipped template on first use.
TEST_F(SettingsCommandTest, SetSecurityAndTheTrustedCertificateAreStoredAndShown) {
    const auto file = folder_.Write("liiga.settings", kHandEdited);
    const auto shownBefore = nlohmann::json::parse(RunSettings({"show", "--json", file.string()}).out);
    // A file without a security key is shown as "tls-when-offered".
    EXPECT_EQ(shownBefore["teamplay"]["server"]["security"], "tls-when-offered") << "a file without the key";
    EXPECT_EQ(shownBefore["teamplay"]["server"]["trustedcertificate"], "");

    struct Case {
        std::string choice;
        std::string stored;
    };
    // Each choice is stored as a number (plain 2, tls-required 1, tls-when-offered 0), and show
    // turns it back into the word.
    for (const Case& c : {Case{"plain", "2"}, Case{"tls-required", "1"}, Case{"tls-when-offered", "0"}}) {
        SCOPED_TRACE(c.choice);
        const auto set = RunSettings({"set-security", c.choice, file.string()});
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_NE(ReadFile(file).find("<security>" + c.stored + "</security>"), std::string::npos);
        EXPECT_EQ(nlohmann::json::parse(RunSettings({"show", "--json", file.string()}).out)["teamplay"]["server"]
                                       ["security"],
                  c.choice);
    }
    // A path with a space is stored as given, and the text output indents it four spaces under the
    // server.
    EXPECT_EQ(RunSettings({"set-trusted-certificate", "/etc/seura ry.pem", file.string()}).status, 0);
    EXPECT_NE(ReadFile(file).find("<trustedcertificate>/etc/seura ry.pem</trustedcertificate>"), std::string::npos);
    EXPECT_NE(RunSettings({"show", file.string()}).out.find("    trustedcertificate: /etc/seura ry.pem\n"),
              std::string::npos);
    // An empty path is stored as an empty element.
    EXPECT_EQ(RunSettings({"set-trusted-certificate", "", file.string()}).status, 0);
    EXPECT_NE(ReadFile(file).find("<trustedcertificate/>"), std::string::npos);

    const std::string before = ReadFile(file);
    // An unknown security word, a missing choice, and a missing certificate path are usage errors
    // that exit with 2.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"set-security", "tls", file.string()}, {"set-security"}, {"set-trusted-certificate"}}) {
        const auto bad = RunSettings(args);
        EXPECT_EQ(bad.status, 2) << args.size();
        EXPECT_NE(bad.err.find("usage: norvalo-cli settings"), std::string::npos);
    }
    EXPECT_EQ(ReadFile(file), before) << "bad usage leaves the file as it was";
}

// Unlike the portable-install tests, the program folder here has no data file, and the default
// path falls under XDG_CONFIG_HOME in a "norvalo" folder.
TEST(SettingsLocationTest, InstalledProgramSeedsTheUsersFileFromTheTemplate) {
    TempFolder program, config, shipped;
    OverrideProgramFolder(program.Path());
    ::setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    const auto file = DefaultSettingsFilePath();
    EXPECT_EQ(file, config.Path() / "norvalo" / "Norvalo.settings");

    const auto shippedTemplate = shipped.Write("Norvalo.settings", "<norvalo/>\n");
    // Seeding creates the missing "norvalo" folder and copies the template.
    ASSERT_TRUE(SeedSettingsFile(file, shippedTemplate));
    EXPECT_EQ(ReadFile(file), "<norvalo/>\n");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    // Masking with 0777 keeps only the permission bits, which must give access to the owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << "the file will hold the FTP password";

    shipped.Write("Norvalo.settings", "<norvalo>newer</norvalo>\n");
    // A file that already exists is kept and seeding still reports success, even when the template
    // has changed.
    ASSERT_TRUE(SeedSettingsFile(file, shippedTemplate));
    EXPECT_EQ(ReadFile(file), "<norvalo/>\n") << "the user's file is never replaced by the template";

    // A missing template makes seeding fail.
    EXPECT_FALSE(SeedSettingsFile(config.Path() / "other" / "Norvalo.settings", shipped.Path() / "missing"));
    ::unsetenv("XDG_CONFIG_HOME");
    // The environment and program folder are reset so later tests see the real ones.
    OverrideProgramFolder({});
}

}  // namespace
}  // namespace norvalo
