// The settings file: the shipped template as a golden copy, every reading rule and default, the
// failures and their Finnish messages, files written on Windows, saving through a temporary file,
// listeners, and the comparison the main window makes at exit.
#include "app/AppSettings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>


#include <string>
#include <vector>

#include "base/AppSettingsException.h"
#include "platform/CodePage.h"
#include "platform/ProgramPaths.h"
#include "capture/ImageEncoders.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"

namespace norvalo {
namespace {

using test::AppLogCapture;
using test::ReadFile;
using test::SourceTreePath;
using test::TempFolder;

// A small settings file with the given elements (besides the required catalogs) under the root.
std::string SettingsXml(const std::string& elements, const std::string& root = "norvalo") {
    // Every file built here carries one lake and one fish after the given elements, so the
    // catalogs never make a load fail unless a test means them to. The root parameter lets a test
    // write a root in the wrong case. For example, SettingsXml("<log/>") gives the XML
    // declaration, a newline, then <norvalo><log/><lakes>…</lakes><fishes>…</fishes></norvalo> and
    // a final newline.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + elements +
           "<lakes><lake>Päijänne</lake></lakes><fishes><fish>ahven</fish></fishes></" + root + ">\n";
}

// Each test gets its own temporary folder, which stands as the program folder, and a capture of
// the application log. The lake and fish catalogs live in the fixture, so several loads within one
// test share them.
class AppSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // A portable install: the shipped files' "data/" beside the program.
        std::filesystem::create_directories(folder_.Path() / "data");
        // With the program folder overridden, the template's style sheet path resolves under the
        // temporary folder's data folder, which is what the template and Windows-file tests
        // expect.
        OverrideProgramFolder(folder_.Path());
        // Clears the encoder list so that no test depends on the image encoders of the machine it
        // runs on; the round-trip test registers its own BMP and PNG.
        CImageEncoderList::GetInstance().Set({});
    }
    // An empty path ends the override, so tests outside this fixture see the real program folder
    // again.
    void TearDown() override { OverrideProgramFolder({}); }

    // Every write goes to the same file name. A second Write in a test therefore replaces the file
    // that an existing settings object already points at, and the later-load test relies on that.
    std::filesystem::path Write(const std::string& content) { return folder_.Write("Norvalo.settings", content); }

    // Loads a fresh settings object from the content; the catalogs stay in the fixture.
    CAppSettings& LoadFrom(const std::string& content) {
        // Replacing settings_ destroys the previous object. A reference returned by an earlier
        // LoadFrom must not be used after the next call.
        settings_ = std::make_unique<CAppSettings>(Write(content));
        // Load throws on failure, so content that cannot load ends the calling test with an
        // uncaught exception; expected failures go through LoadFailure instead.
        settings_->Load(lakes_, fishes_);
        return *settings_;
    }

    // The Finnish message of the failed load.
    std::wstring LoadFailure(const std::string& content) {
        CAppSettings settings(Write(content));
        try {
            settings.Load(lakes_, fishes_);
        } catch (const CAppSettingsException& error) {
            return error.Message();
        }
        // If nothing was thrown, the test gets a non-fatal failure and an empty message. The
        // caller's comparison then fails too, showing what was expected.
        ADD_FAILURE() << "the load succeeded";
        return {};
    }

    TempFolder folder_;
    AppLogCapture log_;
    CLakeCollection lakes_;
    CFishCollection fishes_;
    // Members are destroyed in reverse order, so the settings object and the catalogs go before
    // the log capture and the temporary folder.
    std::unique_ptr<CAppSettings> settings_;
};

// The golden copy: loading the shipped template and saving it must reproduce it byte for byte. Any
// change to the saved layout, element order or formatting needs the template changed to match.
TEST_F(AppSettingsTest, ShippedTemplateIsWrittenBackByteForByte) {
    const auto shipped = SourceTreePath("data/Norvalo.settings");
    const std::string original = ReadFile(shipped);
    CAppSettings& settings = LoadFrom(original);
    ASSERT_TRUE(settings.Save(lakes_, fishes_));
    EXPECT_EQ(ReadFile(settings.GetSettingsFile()), original);
    EXPECT_TRUE(log_.Contains("Application settings loaded"));
    EXPECT_TRUE(log_.Contains("Application settings saved"));
}

TEST_F(AppSettingsTest, ShippedTemplateCarriesTheCatalogsAndTeamPlayDefaults) {
    LoadFrom(ReadFile(SourceTreePath("data/Norvalo.settings")));
    for (const wchar_t* species : {L"taimen", L"kirjolohi", L"hauki", L"kuha", L"made", L"kiiski", L"ahven"})
        EXPECT_NE(fishes_.Find(species), nullptr) << ToUtf8(species);
    // The carp list ends at an entry whose first character is zero, so the loop checks every
    // species before that entry.
    for (const wchar_t* const* carp = kCarpFamilySpecies; **carp; ++carp)
        EXPECT_NE(fishes_.Find(*carp), nullptr) << ToUtf8(*carp);
    EXPECT_GE(lakes_.Count(), 10u);
    // Empty placing points would leave a team play unable to start, so the template must supply
    // them.
    EXPECT_FALSE(settings_->GetTeamPlaySettings().GetPlacingPoints().empty()) << "a team play could not start";
    EXPECT_EQ(settings_->GetTeamPlaySettings().GetStyleSheetFile(),
              FromUtf8((folder_.Path() / "data/teamlaystyles.css").string()));
}

struct ReadBufferCase {
    std::string log;
    unsigned expected;
};

// 1000 is raised to the floor of 51200 and 9999999 is lowered to the ceiling of 5242880. Text that
// is not a number, an empty log element and a missing element all give 102400. " 65536kb" reads as
// 65536, so leading space is skipped and trailing letters are ignored. Safe parsing stays off by
// default in every case.
TEST_F(AppSettingsTest, ReadBufferSizeIsClampedAndDefaulted) {
    const std::vector<ReadBufferCase> cases = {
        {"<log><readbuffersize>1000</readbuffersize></log>", 51200},
        {"<log><readbuffersize>9999999</readbuffersize></log>", 5242880},
        {"<log><readbuffersize>abc</readbuffersize></log>", 102400},
        {"<log><readbuffersize>204800</readbuffersize></log>", 204800},
        {"<log><readbuffersize> 65536kb</readbuffersize></log>", 65536},
        {"<log/>", 102400},
        {"", 102400},
    };
    for (const auto& c : cases) {
        CAppSettings& settings = LoadFrom(SettingsXml(c.log));
        EXPECT_EQ(settings.GetReadBufferSize(), c.expected) << c.log;
        EXPECT_FALSE(settings.GetSafeParsing()) << c.log;
    }
}

struct BoolCase {
    std::string text;
    bool expected;
};

// The words yes, true and 1 in any case read true, and 0, no and false read false. Anything else,
// such as "2", empty text or " false" with a leading space, keeps the default, which for tool tips
// is true. Safe parsing is read by the same rules.
TEST_F(AppSettingsTest, BooleansReadTheWordsAndDigitsElseTheDefault) {
    const std::vector<BoolCase> cases = {
        {"<showtooltips>YES</showtooltips>", true},    {"<showtooltips>1</showtooltips>", true},
        {"<showtooltips>True</showtooltips>", true},   {"<showtooltips>0</showtooltips>", false},
        {"<showtooltips>No</showtooltips>", false},    {"<showtooltips>FALSE</showtooltips>", false},
        {"<showtooltips>2</showtooltips>", true},      {"<showtooltips></showtooltips>", true},
        {"<showtooltips> false</showtooltips>", true}, {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadFrom(SettingsXml(c.text)).GetShowToolTips(), c.expected) << c.text;
    EXPECT_TRUE(LoadFrom(SettingsXml("<log><safeparsing>yes</safeparsing></log>")).GetSafeParsing());
}

// The game log path is kept only if the file exists. The chat log is looked for as chatlog.txt in
// the same folder and is empty when that file is absent. Once the game log is removed, both paths
// are empty even though chatlog.txt still exists.
TEST_F(AppSettingsTest, GameLogMustExistAndTheChatLogIsFoundBesideIt) {
    const auto playlog = folder_.Write("game/playlog.txt", "");
    const std::string element = "<sk2logfile>" + playlog.string() + "</sk2logfile>";
    EXPECT_EQ(LoadFrom(SettingsXml(element)).GetChatLogFile(), L"");
    EXPECT_EQ(settings_->GetGameLogFile(), FromUtf8(playlog.string()));

    const auto chatlog = folder_.Write("game/chatlog.txt", "");
    EXPECT_EQ(LoadFrom(SettingsXml(element)).GetChatLogFile(), FromUtf8(chatlog.string()));

    std::filesystem::remove(playlog);
    EXPECT_EQ(LoadFrom(SettingsXml(element)).GetGameLogFile(), L"");
    EXPECT_EQ(settings_->GetChatLogFile(), L"");
}

TEST_F(AppSettingsTest, FailuresGiveTheirMessagesAndLogLines) {
    // The root name is compared with its case, so "Norvalo" is refused as an unknown file.
    EXPECT_EQ(LoadFailure(SettingsXml("", "Norvalo")), L"Tuntematon tai virheellinen asetustiedosto");
    EXPECT_TRUE(log_.Contains("ERROR: Unknown or invalid settings file!!!"));

    // Each catalog fails in two ways, each with its own Finnish message and English log line: the
    // element is missing, or it holds no usable entry. A lake written only as a space counts as no
    // lake.
    EXPECT_EQ(LoadFailure("<norvalo><fishes><fish>ahven</fish></fishes></norvalo>"),
              L"SK2 Järvien parsinta epäonnistui: osiota ei löydy");
    EXPECT_TRUE(log_.Contains("Could not load lake names!!! Required element not found: <lakes>"));
    EXPECT_EQ(LoadFailure("<norvalo><lakes><lake> </lake></lakes><fishes><fish>ahven</fish></fishes></norvalo>"),
              L"Yhtään järven nimeä ei löytynyt");
    EXPECT_TRUE(log_.Contains("No lake names found!!!"));
    EXPECT_EQ(LoadFailure("<norvalo><lakes><lake>Saimaa</lake></lakes></norvalo>"),
              L"SK2 kalojen parsinta epäonnistui: osiota ei löydy");
    EXPECT_TRUE(log_.Contains("Could not load species!!! Required element not found: <fishes>"));
    EXPECT_EQ(LoadFailure("<norvalo><lakes><lake>Saimaa</lake></lakes><fishes/></norvalo>"),
              L"Yhtään kalanlajia ei löytynyt");
    EXPECT_TRUE(log_.Contains("No species found!!!"));
}

// The user is told in a sentence: the file, the line and what is wrong. The application log keeps
// the XML reader's own wording.
TEST_F(AppSettingsTest, MalformedFilesAreToldAsTheFileTheLineAndWhatIsWrong) {
    const std::string file = (folder_.Path() / "Norvalo.settings").string();
    const struct {
        std::string content;
        std::string sentence;
    } cases[] = {
        {"<norvalo>\n<teamplay>\n<teams>\n<teamnames/>\n</teamplay>\n</norvalo>\n",
         ": line 3: the element `teams` is not closed"},
        {"<norvalo>\n<sk2logfile></norvalo>", ": line 2: the element `sk2logfile` is not closed"},
        {"<norvalo>\n\n<log safeparsing=true/>\n</norvalo>", ": line 3: an attribute of the element `log` is not written right"},
        {"<norvalo>\n<!-- kommentti\n</norvalo>", ": line 2: a comment is not closed"},
        {"", ": the file is empty"},
        {"<norvalo>\n<teams>\n", ": line 2: the file ends before its elements are closed, or is not XML"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUtf8(LoadFailure(c.content)), file + c.sentence) << c.content;
        // Whatever the sentence, the log keeps the reader's own error id after the general error
        // line.
        EXPECT_TRUE(log_.Contains("ERROR: Could not load application settings file!!!\nXMLDocument error: id="));
    }
}

TEST_F(AppSettingsTest, AFileThatCannotBeReadIsToldApartFromAMissingOne) {
    const auto folder = folder_.Path();
    // Opening a named pipe for reading would wait for a writer. The loader must refuse it as not a
    // regular file before opening, or this test would hang.
    ASSERT_EQ(::mkfifo((folder / "putki.settings").c_str(), 0644), 0);
    const struct {
        std::filesystem::path file;
        std::string sentence;
    } cases[] = {
        {folder / "nowhere" / "Norvalo.settings", ": the file does not exist"},
        {folder, ": cannot be read: Is a directory"},
        {folder / "putki.settings", ": cannot be read: Is a named pipe, not a regular file"},  // and no wait on it
    };
    // A missing folder on the path counts as "does not exist". A directory and a pipe both exist
    // but "cannot be read", each with its reason after the colon.
    for (const auto& c : cases) {
        CAppSettings settings(c.file);
        try {
            settings.Load(lakes_, fishes_);
            ADD_FAILURE() << "the load succeeded";
        } catch (const CAppSettingsException& error) {
            EXPECT_EQ(ToUtf8(error.Message()), c.file.string() + c.sentence);
        }
    }
    // The log line for a missing file keeps the reader's error name and the system's own wording.
    EXPECT_TRUE(log_.Contains("XMLDocument error: id=3, str1=XML_ERROR_FILE_NOT_FOUND, str2=" +
                              (folder / "nowhere" / "Norvalo.settings").string() + ": No such file or directory"));
}

// Root reads past permissions: the file is read as an ordinary user.
TEST_F(AppSettingsTest, AFileWithoutReadPermissionCannotBeReadRatherThanIsMissing) {
    // The folder must stay searchable for the ordinary user to reach the file. Mode 0 then takes
    // away read permission from everyone.
    ASSERT_EQ(::chmod(folder_.Path().c_str(), 0755), 0);
    const auto file = Write("<norvalo/>");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    // A user other than root who can still read the file would make this test meaningless, so the
    // test is skipped.
    if (::geteuid() != 0 && ::access(file.c_str(), R_OK) == 0) GTEST_SKIP() << "this user reads past permissions";
    // The child's exit code tells the outcome: 0 is the expected message, 1 is another message,
    // and 2 is a load that succeeded.
    const auto result = test::RunUnprivileged([&] {
        CAppSettings settings(file);
        try {
            settings.Load(lakes_, fishes_);
        } catch (const CAppSettingsException& error) {
            return ToUtf8(error.Message()) == file.string() + ": cannot be read: Permission denied" ? 0 : 1;
        }
        return 2;
    });
    // No result means the child could not be started as an ordinary user, which is not the same as
    // a wrong message.
    ASSERT_TRUE(result) << "could not run as an ordinary user";
    EXPECT_EQ(*result, 0);
}

// A load that throws tells no listener and leaves the file's bytes unchanged.
TEST_F(AppSettingsTest, FailedLoadLeavesTheFileUntouchedAndTellsNoListener) {
    struct Listener : IAppSettingsListener {
        int loads = 0;
        void OnAppSettingsLoaded(bool) override { ++loads; }
    } listener;
    const std::string content = SettingsXml("", "Norvalo");
    const auto path = Write(content);
    CAppSettings settings(path);
    settings.AddListener(&listener);
    EXPECT_THROW(settings.Load(lakes_, fishes_), CAppSettingsException);
    EXPECT_EQ(listener.loads, 0);
    EXPECT_EQ(ReadFile(path), content);
}

// A file written by the Windows program: byte order mark, CR LF, tabs, another element order, an
// unknown element, a style sheet path with backslashes and an enciphered password.
TEST_F(AppSettingsTest, ReadsAFileWrittenOnWindows) {
    const std::string original = ReadFile(SourceTreePath("tests/app/fixtures/windows.settings"));
    CAppSettings& settings = LoadFrom(original);
    EXPECT_TRUE(settings.GetSafeParsing());
    EXPECT_EQ(settings.GetReadBufferSize(), 262144u);
    EXPECT_FALSE(settings.GetShowToolTips());
    EXPECT_EQ(settings.GetLanguage(), L"en_US");

    ASSERT_EQ(lakes_.Count(), 2u);  // sorted by key; "PÄIJÄNNE" is the same lake
    EXPECT_EQ(lakes_.Entries()[0]->name, L"Iso järvi");
    EXPECT_EQ(lakes_.Entries()[1]->name, L"Päijänne");
    ASSERT_EQ(fishes_.Count(), 3u);
    EXPECT_EQ(fishes_.Find(L"ahven")->title, L"ahven");  // a title differing only in case is none
    EXPECT_EQ(fishes_.Find(L"taimen")->title, L"Järvitaimen");
    EXPECT_EQ(fishes_.Find(L"hauki")->logName, L"HAUKI");

    const auto& teamPlay = settings.GetTeamPlaySettings();
    EXPECT_EQ(teamPlay.GetTitle(), L"Talviliiga");
    EXPECT_EQ(teamPlay.GetTeamNames(), (std::vector<std::wstring>{L"[KALA]", L"[HAUKI]"}));
    // The backslash path from Windows is resolved to the data folder beside the program.
    EXPECT_EQ(teamPlay.GetStyleSheetFile(), FromUtf8((folder_.Path() / "data/teamlaystyles.css").string()));
    EXPECT_EQ(teamPlay.GetServer().GetPassword(), L"salasana");
    EXPECT_EQ(teamPlay.GetServer().GetURL(), L"ftp://ftp.example.org/tulokset/tp.html");

    // Rewritten in the current layout, the file keeps every value and the password's old form.
    ASSERT_TRUE(settings.Save(lakes_, fishes_));
    const std::string rewritten = ReadFile(settings.GetSettingsFile());
    EXPECT_EQ(rewritten.find("unknownelement"), std::string::npos);
    // On save the unknown element is dropped, the style sheet path is written relative to the
    // program folder, and a fish title is kept as an attribute.
    EXPECT_NE(rewritten.find("<teamplaycss>./data/teamlaystyles.css</teamplaycss>"), std::string::npos);
    EXPECT_NE(rewritten.find("<fish title=\"Järvitaimen\">taimen</fish>"), std::string::npos);
    // The enciphered password from the fixture must be written back unchanged rather than
    // enciphered again, and it must still reload as the same plain text.
    const std::wstring windowsCipher = {0xEE8B, 0x4745, 0xFFD2, 0x8727, 0x0886, 0xC059, 0x021F, 0x133E};
    EXPECT_NE(rewritten.find("<password>" + ToUtf8(windowsCipher) + "</password>"), std::string::npos);
    CAppSettings reloaded(settings.GetSettingsFile());
    CLakeCollection lakes;
    CFishCollection fishes;
    reloaded.Load(lakes, fishes);
    // DiffersFrom being false shows that every compared value survived the rewrite.
    EXPECT_FALSE(reloaded.DiffersFrom(settings));
    EXPECT_EQ(reloaded.GetTeamPlaySettings().GetServer().GetPassword(), L"salasana");
}

TEST_F(AppSettingsTest, EveryValueSurvivesASaveAndAReload) {
    // With encoders registered, a lowercase format lookup finds the PNG entry, as the reloaded
    // format's description confirms.
    CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP", L"image/bmp"}, {L"PNG", L"*.PNG", L"image/png"}});
    const auto playlog = folder_.Write("game/playlog.txt", "");
    folder_.Write("game/chatlog.txt", "");
    CAppSettings& settings = LoadFrom(ReadFile(SourceTreePath("data/Norvalo.settings")));
    settings.SetGameLogFile(FromUtf8(playlog.string()));
    settings.SetSafeParsing(true);
    settings.SetReadBufferSize(409600);
    settings.SetLanguage(L"en_US");
    settings.SetShowToolTips(false);
    settings.SetShowLogToolTips(false);
    auto& screenShot = settings.GetScreenShot();
    screenShot.SetHotKey(0x0244, L"Ctrl + D");
    screenShot.SetFormat(CImageEncoderList::GetInstance().FindByFormat(L"png"));
    screenShot.SetTargetFolder(L"/home/pilkki/Kuvat");
    screenShot.SetFilePattern(L"shot_%Y%m%d_%H%M%S.png");
    screenShot.SetWidth(1024);
    screenShot.SetHeight(768);
    screenShot.SetColors(2);
    screenShot.SetCaptureType(1);
    auto& teamPlay = settings.GetTeamPlaySettings();
    // The title and password contain XML's special characters, a quote, non-ASCII letters and a
    // trailing space, so both escaping and whitespace must survive the round trip.
    teamPlay.SetTitle(L"Hämeen <talvi> & liiga");
    teamPlay.SetTeamNames({L"[ÄÄ]", L"[ÖÖ]"});
    teamPlay.SetPlacingPoints({25, 18, 15});
    teamPlay.SetFishPoints({5, 3});
    teamPlay.SetCountByPosition(false);
    teamPlay.GetScreenShot().SetDelay(7);
    auto& server = teamPlay.GetServer();
    server.SetHost(L"ftp://127.0.0.1");
    server.SetPort(2121);
    server.SetUser(L"liiga");
    server.SetPassword(L"Sala\"sana<&>ÄÖ ");
    server.SetTimeout(12);
    // A lake learned during play is appended after the sorted ones and saved there. Only the next
    // load sorts it to the front.
    lakes_.FindOrAdd(L"Aakkosjärvi", true);  // learned from the log: appended, not sorted

    ASSERT_TRUE(settings.Save(lakes_, fishes_));
    const std::string saved = ReadFile(settings.GetSettingsFile());
    EXPECT_LT(saved.find("<lake>Ähtärinjärvi</lake>"), saved.find("<lake>Aakkosjärvi</lake>"));
    // The password, which contains a quote, must not appear as plain text anywhere in the saved
    // file.
    EXPECT_EQ(saved.find("Sala\"sana"), std::string::npos) << "the password is stored enciphered";

    CAppSettings reloaded(settings.GetSettingsFile());
    CLakeCollection lakes;
    CFishCollection fishes;
    reloaded.Load(lakes, fishes);
    EXPECT_FALSE(reloaded.DiffersFrom(settings));
    EXPECT_EQ(reloaded.GetReadBufferSize(), 409600u);
    EXPECT_EQ(reloaded.GetChatLogFile(), settings.GetChatLogFile());
    EXPECT_EQ(reloaded.GetScreenShot().GetHotKey()->GetCode(), 0x0244);
    EXPECT_EQ(reloaded.GetScreenShot().GetFormat()->formatDescription, L"PNG");
    EXPECT_EQ(reloaded.GetTeamPlaySettings().GetTitle(), L"Hämeen <talvi> & liiga");
    EXPECT_EQ(reloaded.GetTeamPlaySettings().GetServer().GetPassword(), L"Sala\"sana<&>ÄÖ ");
    EXPECT_EQ(reloaded.GetTeamPlaySettings().GetScreenShot().GetDelay(), 7u);
    EXPECT_EQ(lakes.Entries().front()->name, L"Aakkosjärvi") << "sorted into place on the next load";

    // Saving a reloaded file and saving it again after another load gives identical bytes, so the
    // layout is stable after one round trip.
    ASSERT_TRUE(reloaded.Save(lakes, fishes));
    CAppSettings third(settings.GetSettingsFile());
    CLakeCollection lakes3;
    CFishCollection fishes3;
    third.Load(lakes3, fishes3);
    ASSERT_TRUE(third.Save(lakes3, fishes3));
    EXPECT_EQ(ReadFile(third.GetSettingsFile()), ReadFile(reloaded.GetSettingsFile()));
}

// Without <teamplay> the load only warns and leaves the points empty. The next save writes the
// element.
TEST_F(AppSettingsTest, MissingTeamPlayIsWarnedAndWrittenAtTheNextSave) {
    CAppSettings& settings = LoadFrom(SettingsXml(""));
    EXPECT_TRUE(log_.Contains("WARNING: Team play settings element not found: <teamplay>"));
    EXPECT_TRUE(settings.GetTeamPlaySettings().GetPlacingPoints().empty());
    ASSERT_TRUE(settings.Save(lakes_, fishes_));
    EXPECT_NE(ReadFile(settings.GetSettingsFile()).find("<teamplay>"), std::string::npos);
}

TEST_F(AppSettingsTest, SaveReplacesTheFileWholeOrNotAtAll) {
    // The file is set to 0640 before the save. Saving goes through a temporary file, and the
    // replacement must keep that mode.
    CAppSettings& settings = LoadFrom(SettingsXml("<log><safeparsing>true</safeparsing></log>"));
    ::chmod(settings.GetSettingsFile().c_str(), 0640);
    ASSERT_TRUE(settings.Save(lakes_, fishes_));
    struct stat status {};
    ASSERT_EQ(::stat(settings.GetSettingsFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u) << "the file keeps its permissions";

    // A target that cannot be replaced (a folder of that name): false, and nothing left behind.
    std::filesystem::create_directory(folder_.Path() / "blocked.settings");
    // A folder of that name cannot be replaced. Save returns false, and a failed save is not
    // reported to listeners at all.
    CAppSettings blocked(folder_.Path() / "blocked.settings");
    struct Listener : IAppSettingsListener {
        int saves = 0;
        void OnAppSettingsSaved(bool) override { ++saves; }
    } listener;
    blocked.AddListener(&listener);
    EXPECT_FALSE(blocked.Save(lakes_, fishes_));
    EXPECT_EQ(listener.saves, 0);
    // Temporary files are named with a leading dot, the target's name and a suffix. None may
    // remain after the failure.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
        EXPECT_EQ(entry.path().filename().string().find(".blocked.settings."), std::string::npos) << entry.path();
}

// Adding the same listener twice registers it once. Listeners hear events in the order they were
// added, all of them for the load before any of them for the save.
TEST_F(AppSettingsTest, ListenersHearLoadsAndSavesInOrder) {
    std::vector<std::string> heard;
    struct Listener : IAppSettingsListener {
        Listener(std::vector<std::string>& out, std::string name) : out(out), name(std::move(name)) {}
        void OnAppSettingsLoaded(bool loaded) override { out.push_back(name + (loaded ? " loaded" : " not loaded")); }
        void OnAppSettingsSaved(bool saved) override { out.push_back(name + (saved ? " saved" : " not saved")); }
        std::vector<std::string>& out;
        std::string name;
    } first(heard, "first"), second(heard, "second");
    CAppSettings settings(Write(SettingsXml("")));
    settings.AddListener(&first);
    settings.AddListener(&second);
    settings.AddListener(&first);
    settings.Load(lakes_, fishes_);
    settings.Save(lakes_, fishes_);
    EXPECT_EQ(heard, (std::vector<std::string>{"first loaded", "second loaded", "first saved", "second saved"}));
}

// A second load resets every value, so safe parsing returns to its default off because the new
// file lacks it. The catalogs are read only once, so a file without them does not fail. The two
// lakes that remain are Päijänne and the learned one.
TEST_F(AppSettingsTest, LaterLoadResetsValuesAndKeepsTheCatalogs) {
    CAppSettings settings(Write(SettingsXml("<log><safeparsing>true</safeparsing></log>")));
    settings.Load(lakes_, fishes_);
    EXPECT_TRUE(settings.GetSafeParsing());
    lakes_.FindOrAdd(L"Opittu", true);
    Write("<norvalo><showtooltips>false</showtooltips></norvalo>");  // no catalogs: not read again
    settings.Load(lakes_, fishes_);
    EXPECT_FALSE(settings.GetSafeParsing());
    EXPECT_FALSE(settings.GetShowToolTips());
    EXPECT_EQ(lakes_.Count(), 2u);
}

// LoadLanguage reads only the language. It returns false if the element is missing, if the root is
// in the wrong case, or if the file is malformed.
TEST_F(AppSettingsTest, LoadLanguageReadsOnlyTheLanguage) {
    CAppSettings settings(Write("<norvalo><userinterface><language>fi_FI</language></userinterface></norvalo>"));
    EXPECT_TRUE(settings.LoadLanguage());
    EXPECT_EQ(settings.GetLanguage(), L"fi_FI");
    EXPECT_FALSE(CAppSettings(Write("<norvalo><userinterface/></norvalo>")).LoadLanguage());
    EXPECT_FALSE(CAppSettings(Write("<Norvalo><userinterface><language>x</language></userinterface></Norvalo>")).LoadLanguage());
    EXPECT_FALSE(CAppSettings(Write("<norvalo>")).LoadLanguage());
}

// Languages are compared without case, so a change in case alone keeps the stored spelling and
// marks nothing as changed.
TEST_F(AppSettingsTest, LanguageInOtherCaseIsNoChange) {
    CAppSettings& settings = LoadFrom(SettingsXml("<userinterface><language>en_US</language></userinterface>"));
    settings.SetLanguage(L"EN_US");
    EXPECT_FALSE(settings.IsChanged());
    EXPECT_EQ(settings.GetLanguage(), L"en_US");
    settings.SetLanguage(L"fi_FI");
    EXPECT_TRUE(settings.IsChanged());
}

// DecideExitSettingsAction compares the working settings with the snapshot and checks the
// catalogs. With no change it does nothing, and the read buffer size is never asked about. A new
// lake alone is saved without asking, while a change to the team play or screenshot settings asks
// the user.
TEST_F(AppSettingsTest, ExitAsksOnlyAboutRealChanges) {
    CAppSettings& working = LoadFrom(SettingsXml("<userinterface><language>en_US</language></userinterface>"));
    CAppSettings snapshot(working.GetSettingsFile());
    snapshot.CopyFrom(working);
    EXPECT_EQ(DecideExitSettingsAction(working, snapshot, lakes_, fishes_), ExitSettingsAction::kNothing);

    working.SetReadBufferSize(409600);  // not a setting the user is asked about
    EXPECT_EQ(DecideExitSettingsAction(working, snapshot, lakes_, fishes_), ExitSettingsAction::kNothing);

    lakes_.FindOrAdd(L"Uusi järvi", true);
    EXPECT_EQ(DecideExitSettingsAction(working, snapshot, lakes_, fishes_), ExitSettingsAction::kSaveSilently);

    working.GetTeamPlaySettings().SetPointCount(6);
    EXPECT_EQ(DecideExitSettingsAction(working, snapshot, lakes_, fishes_), ExitSettingsAction::kAskToSave);
    snapshot.CopyFrom(working);
    working.GetScreenShot().SetWidth(800);
    EXPECT_EQ(DecideExitSettingsAction(working, snapshot, lakes_, fishes_), ExitSettingsAction::kAskToSave);
}

}  // namespace
}  // namespace norvalo
