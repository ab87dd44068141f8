// The team play settings: the reading rules of the `teamplay` element, the layout `Save` writes
// (against a golden file), the style sheet path relative to the program, the title, and the change
// tracking and comparison that include the server and screenshot settings.
#include "teamplay/TeamPlaySettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/AppLog.h"
#include "base/SettingsXml.h"
#include "platform/PathText.h"
#include "platform/ProgramPaths.h"
#include "support/Golden.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

class TeamPlaySettingsTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(program_.Path() / "data");
        OverrideProgramFolder(program_.Path());
        ASSERT_TRUE(CAppLog::GetInstance().OpenAt(logFolder_.Path() / "Norvalo.log"));
        CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP", L"image/bmp"}, {L"PNG", L"*.PNG", L"image/png"}});
    }
    void TearDown() override {
        CAppLog::GetInstance().Close();
        OverrideProgramFolder({});
    }

    std::string Log() const { return logFolder_.Read("Norvalo.log"); }
    std::wstring ProgramText(const std::string& relative) const {
        return PathToText(program_.Path() / relative);
    }

    const XMLElement* Parse(const std::string& body) {
        EXPECT_EQ(document_.Parse(("<teamplay>" + body + "</teamplay>").c_str()), tinyxml2::XML_SUCCESS);
        return document_.RootElement();
    }

    static std::string Saved(CTeamPlaySettings& settings) {
        XMLDocument document;
        settingsxml::AddDeclaration(document);
        settings.Save(settingsxml::AddElement(&document, "teamplay"));
        return settingsxml::PrintDocument(document);
    }

    // Every value away from its default.
    void Fill(CTeamPlaySettings& s) const {
        s.SetTitle(L"Kevätkisa");
        s.SetPublicCompetition(true);
        s.SetInternalCompetition(true);
        s.SetAllPlayers(true);
        s.SetPointCount(6);
        s.SetTeamNames({L"Hauki", L"Ahven"});
        s.SetCountByPosition(false);
        s.SetDeuceLargestFish(true);
        s.SetPlacingPoints({10, 8, 6});
        s.SetFishPoints({3, 1});
        s.SetSaveAdditionalInfo(true);
        s.SetUploadFileType(1);
        s.SetSaveFileType(1);
        s.SetGameResults(false);
        s.SetScoreboard(false);
        s.SetCap(false);
        s.SetIndividualResults(false);
        s.SetKeepInactivePlayers(true);
        s.SetSave(true);
        s.SetSaveFrequent(true);
        s.SetTargetFile(L"/home/kalle/Tulokset/tp.html");
        s.SetStyleSheetFile(ProgramText("data/omat.css"));
        s.SetTakeScreenShot(true);
        s.SetUpload(true);
        s.SetUploadFrequent(true);
        auto& shot = s.GetScreenShot();
        shot.SetFormat(CImageEncoderList::GetInstance().FindByFormat(L"PNG"));
        shot.SetTargetFolder(L"/home/kalle/kuvat");
        shot.SetFilePattern(L"tp_%Y%m%d_%H%M%S.png");
        shot.SetWidth(800);
        shot.SetHeight(600);
        shot.SetColors(1);
        shot.SetCaptureType(2);
        shot.SetDelay(3);
        auto& server = s.GetServer();
        server.SetHost(L"ftp.example.fi");
        server.SetPort(2121);
        server.SetUser(L"kalastaja");
        server.SetPassword(L"Salainen1");
        server.SetServerFolder(L"/tulokset");
        server.SetFileName(L"tp.html");
        server.SetDebugMode(true);
        server.SetTimeout(10);
        auto& live = s.GetLivePage();
        live.SetServe(true);
        live.SetPort(9000);
        live.SetAddress(L"0.0.0.0");
        live.SetStyleSheetFile(ProgramText("data/oma-overlay.css"));
    }

    test::TempFolder program_;
    test::TempFolder logFolder_;
    XMLDocument document_;
};

TEST_F(TeamPlaySettingsTest, DefaultsAndAnEmptyElement) {
    CTeamPlaySettings settings;
    EXPECT_EQ(settings.GetPointCount(), 4u);
    EXPECT_TRUE(settings.GetCountByPosition());
    EXPECT_TRUE(settings.GetGameResults());
    EXPECT_TRUE(settings.GetScoreboard());
    EXPECT_TRUE(settings.GetCap());
    EXPECT_TRUE(settings.GetIndividualResults());
    EXPECT_TRUE(settings.GetPlacingPoints().empty());
    EXPECT_EQ(settings.GetStyleSheetFile(), ProgramText("data/teamlaystyles.css"));
    EXPECT_EQ(settings.GetServer().GetPort(), 21u);
    EXPECT_FALSE(settings.IsChanged());

    CTeamPlaySettings loaded;
    loaded.Load(Parse("<teams><teamnames/></teams>"));
    EXPECT_TRUE(loaded.IsEqual(settings));
    EXPECT_FALSE(loaded.IsChanged());
}

TEST_F(TeamPlaySettingsTest, PointCountAndFileTypesAreCapped) {
    struct Case {
        std::string pointcount, filetype;
        unsigned count, type;
    };
    const Case cases[] = {{"40", "2", 31, 1}, {"abc", "x", 4, 0}, {"7", "1", 7, 1}, {"0", "0", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointcount);
        CTeamPlaySettings settings;
        settings.Load(Parse("<teams><pointcount>" + c.pointcount + "</pointcount><teamnames/></teams>" +
                            "<savetodisk><savefiletype>" + c.filetype + "</savefiletype></savetodisk>" +
                            "<uploadtoserver><uploadfiletype>" + c.filetype + "</uploadfiletype></uploadtoserver>"));
        EXPECT_EQ(settings.GetPointCount(), c.count);
        EXPECT_EQ(settings.GetSaveFileType(), c.type);
        EXPECT_EQ(settings.GetUploadFileType(), c.type);
    }
}

TEST_F(TeamPlaySettingsTest, TeamNamesAreTrimmedAndTakenOnce) {
    CTeamPlaySettings settings;
    settings.Load(Parse("<teams><teamnames><teamname> Hauki </teamname><teamname>Hauki</teamname>"
                        "<teamname></teamname><teamname>  </teamname><teamname>hauki</teamname>"
                        "<teamname>\tAhven\r\n</teamname></teamnames></teams>"));
    EXPECT_EQ(settings.GetTeamNames(), (std::vector<std::wstring>{L"Hauki", L"hauki", L"Ahven"}));
}

TEST_F(TeamPlaySettingsTest, MissingTeamElementsLeaveTheTeamsAsTheyWere) {
    CTeamPlaySettings settings;
    settings.SetTeamNames({L"Hauki"});
    settings.SetPointCount(9);
    settings.SetAllPlayers(true);
    settings.Load(Parse(""));
    EXPECT_EQ(settings.GetTeamNames(), std::vector<std::wstring>{L"Hauki"});
    EXPECT_EQ(settings.GetPointCount(), 9u);
    EXPECT_TRUE(settings.GetAllPlayers());
    EXPECT_NE(Log().find("WARNING: Could not team settings!!! Required element not found: <teams>"), std::string::npos)
        << Log();

    settings.Load(Parse("<teams><pointcount>5</pointcount></teams>"));
    EXPECT_EQ(settings.GetTeamNames(), std::vector<std::wstring>{L"Hauki"});
    EXPECT_EQ(settings.GetPointCount(), 5u);
    EXPECT_FALSE(settings.GetAllPlayers());
    EXPECT_NE(Log().find("WARNING: Could not teams!!! Required element not found: <teamnames>"), std::string::npos);
}

TEST_F(TeamPlaySettingsTest, PointListsReadingRules) {
    struct Case {
        std::string items;
        std::vector<unsigned> points;
    };
    const Case cases[] = {
        // Two places may earn the same points: a repeated value stays in its place.
        {"<point>10</point><point>8</point><point>8</point><point>x</point><point>5</point>", {10, 8, 8, 4, 5}},
        {"<point>5</point><point>5</point><point>5</point>", {5, 5, 5}},
        {"<point>4294967295</point><point>-1</point><point>3</point>", {3}},
        // The empty first child stands for its number, 1, the same as the second's value.
        {"<point></point><point>1</point><point>0</point>", {1, 1, 0}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        CTeamPlaySettings settings;
        std::string fishItems = c.items;
        for (size_t at = 0; (at = fishItems.find("point", at)) != std::string::npos; at += 9) fishItems.replace(at, 5, "fishpoint");
        settings.Load(Parse("<points>" + c.items + "</points><fishpoints>" + fishItems + "</fishpoints>"));
        EXPECT_EQ(settings.GetPlacingPoints(), c.points);
        EXPECT_EQ(settings.GetFishPoints(), c.points);
    }

    CTeamPlaySettings kept;
    kept.SetPlacingPoints({5, 3});
    kept.SetFishPoints({2});
    kept.Load(Parse(""));
    EXPECT_EQ(kept.GetPlacingPoints(), (std::vector<unsigned>{5, 3}));
    EXPECT_EQ(kept.GetFishPoints(), std::vector<unsigned>{2});
}

TEST_F(TeamPlaySettingsTest, RepeatedPointsAreKeptWhenSetAndThroughTheFile) {
    const std::vector<std::vector<unsigned>> tables = {{10, 8, 8, 6}, {5, 5}, {3, 1, 3}, {0, 0, 7}};
    for (const auto& table : tables) {
        SCOPED_TRACE(testing::PrintToString(table));
        CTeamPlaySettings original;
        original.SetPlacingPoints(table);
        original.SetFishPoints(table);
        EXPECT_EQ(original.GetPlacingPoints(), table);
        EXPECT_EQ(original.GetFishPoints(), table);

        XMLDocument document;
        auto* element = settingsxml::AddElement(&document, "teamplay");
        original.Save(element);
        CTeamPlaySettings loaded;
        loaded.Load(element);
        EXPECT_EQ(loaded.GetPlacingPoints(), table);
        EXPECT_EQ(loaded.GetFishPoints(), table);
        EXPECT_TRUE(loaded.IsEqual(original));
    }
}

// An installed program's shipped files are in share/norvalo, not beside the executable in bin/: the
// template's "./data/teamlaystyles.css" is the installed style sheet, and stays relative when saved.
TEST_F(TeamPlaySettingsTest, StyleSheetPathIsRelativeToTheInstalledShippedFiles) {
    test::TempFolder tree;
    std::filesystem::create_directories(tree.Path() / "bin");
    std::filesystem::create_directories(tree.Path() / "share/norvalo/data");
    OverrideProgramFolder(tree.Path() / "bin");
    CTeamPlaySettings settings;
    XMLDocument document;
    ASSERT_EQ(document.Parse("<teamplay><savetodisk><teamplaycss>./data/teamlaystyles.css</teamplaycss>"
                             "</savetodisk></teamplay>"),
              tinyxml2::XML_SUCCESS);
    settings.Load(document.RootElement());
    EXPECT_EQ(settings.GetStyleSheetFile(), PathToText(tree.Path() / "share/norvalo/data/teamlaystyles.css"));
    EXPECT_EQ(CTeamPlaySettings::DefaultStyleSheetFile(), settings.GetStyleSheetFile());

    XMLDocument saved;
    auto* element = settingsxml::AddElement(&saved, "teamplay");
    settings.Save(element);
    EXPECT_EQ(settingsxml::ReadText(element->FirstChildElement("savetodisk"), "teamplaycss"),
              L"./data/teamlaystyles.css");
}

TEST_F(TeamPlaySettingsTest, StyleSheetPathIsKeptRelativeToTheProgram) {
    struct Case {
        std::string stored;
        std::wstring loaded;
        std::string saved;
    };
    const Case cases[] = {
        {".\\data\\teamlaystyles.css", ProgramText("data/teamlaystyles.css"), "./data/teamlaystyles.css"},
        {"./data/omat.css", ProgramText("data/omat.css"), "./data/omat.css"},
        {"data/omat.css", ProgramText("data/omat.css"), "./data/omat.css"},
        {"", L"", ""},
        // A backslash in an absolute path is part of a name: the path is written back in full, as a
        // relative form would be read with the backslash as a separator.
        {"/pelit\\omat.css", L"/pelit\\omat.css", "/pelit\\omat.css"},
        // A sheet outside the program's folder stays where it is when the program moves: full path.
        {"/home/kalle/omat.css", L"/home/kalle/omat.css", "/home/kalle/omat.css"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(CAppLog::GetInstance().OpenAt(logFolder_.Path() / "Norvalo.log"));
        CTeamPlaySettings settings;
        settings.Load(Parse("<savetodisk><teamplaycss>" + c.stored + "</teamplaycss></savetodisk>"));
        EXPECT_EQ(settings.GetStyleSheetFile(), c.loaded);
        EXPECT_NE(Log().find("Teamplay HTML-header file: " + std::filesystem::path(c.loaded).string() + "\n"),
                  std::string::npos);
        XMLDocument document;
        auto* element = settingsxml::AddElement(&document, "teamplay");
        settings.Save(element);
        EXPECT_EQ(settingsxml::ReadText(element->FirstChildElement("savetodisk"), "teamplaycss"),
                  PathToText(std::filesystem::path(c.saved)));
    }

    CTeamPlaySettings missing;
    missing.SetStyleSheetFile(L"/elsewhere.css");
    missing.Load(Parse("<savetodisk/>"));
    EXPECT_EQ(missing.GetStyleSheetFile(), ProgramText("data/teamlaystyles.css"));

    CTeamPlaySettings absolute;
    absolute.Load(Parse("<savetodisk><teamplaycss>/usr/share/omat.css</teamplaycss></savetodisk>"));
    EXPECT_EQ(absolute.GetStyleSheetFile(), L"/usr/share/omat.css");

    // A sheet beside the program's folder, chosen in the window: stored in full, not as "../".
    const std::wstring beside = (program_.Path().parent_path() / "omat.css").wstring();
    CTeamPlaySettings chosen;
    chosen.SetStyleSheetFile(beside);
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "teamplay");
    chosen.Save(element);
    EXPECT_EQ(settingsxml::ReadText(element->FirstChildElement("savetodisk"), "teamplaycss"), beside);
}

TEST_F(TeamPlaySettingsTest, TargetFileIsLogged) {
    CTeamPlaySettings settings;
    settings.Load(Parse("<savetodisk><targetfile>/home/kalle/tp.html</targetfile></savetodisk>"));
    EXPECT_EQ(settings.GetTargetFile(), L"/home/kalle/tp.html");
    EXPECT_NE(Log().find("] Teamplay save file: /home/kalle/tp.html\n"), std::string::npos);
}

TEST_F(TeamPlaySettingsTest, DelayOfTheScreenshot) {
    CTeamPlaySettings settings;
    settings.Load(Parse("<tpscreenshot><delay>25</delay></tpscreenshot>"));
    EXPECT_EQ(settings.GetScreenShot().GetDelay(), 10u);
    settings.Load(Parse(""));
    EXPECT_EQ(settings.GetScreenShot().GetDelay(), 0u);
}

TEST_F(TeamPlaySettingsTest, Title) {
    struct Case {
        std::wstring title;
        bool publicCompetition, internal;
        std::vector<std::wstring> teams;
        std::wstring expected;
    };
    const Case cases[] = {
        {L"  Kevätkisa ", true, true, {L"A", L"B"}, L"Kevätkisa"},
        {L"  ", true, true, {L"A", L"B"}, L"Julkinen kilpailu"},
        {L"", false, true, {}, L"Tiimin sisäinen kilpailu"},
        {L"", false, true, {L"Hauki", L"Ahven"}, L"Tiimin sisäinen kilpailu: [Hauki]"},
        {L"", false, false, {L"Hauki", L"Ahven"}, L"Tiimipeli: Hauki - Ahven"},
        {L"", false, false, {L"Hauki"}, L"Tiimipeli"},
        {L"", false, false, {L"A", L"B", L"C"}, L"Tiimipeli"},
    };
    for (const auto& c : cases) {
        CTeamPlaySettings settings;
        settings.SetTitle(c.title);
        settings.SetPublicCompetition(c.publicCompetition);
        settings.SetInternalCompetition(c.internal);
        settings.SetTeamNames(c.teams);
        EXPECT_EQ(settings.GetTitle(), c.expected);
    }
}

TEST_F(TeamPlaySettingsTest, SaveWritesTheGoldenLayout) {
    CTeamPlaySettings settings;
    settings.SetTitle(L"Kevätkisa");
    settings.SetPointCount(3);
    settings.SetTeamNames({L"Hauki", L"Ahven"});
    settings.SetPlacingPoints({10, 8, 6});
    settings.SetFishPoints({3, 1});
    settings.SetSave(true);
    settings.SetTargetFile(L"/home/kalle/tp.html");
    settings.SetStyleSheetFile(ProgramText("data/teamlaystyles.css"));
    settings.SetTakeScreenShot(true);
    auto& shot = settings.GetScreenShot();
    shot.SetFormat(CImageEncoderList::GetInstance().FindByFormat(L"PNG"));
    shot.SetTargetFolder(L"/home/kalle/kuvat");
    shot.SetFilePattern(L"tp_%Y%m%d_%H%M%S.png");
    shot.SetDelay(3);
    settings.SetUpload(true);
    settings.SetUploadFileType(1);
    settings.GetServer().SetHost(L"ftp.example.fi");
    settings.GetServer().SetUser(L"kalastaja");
    settings.GetServer().SetServerFolder(L"/tulokset");
    settings.GetServer().SetFileName(L"tp.html");

    test::ExpectMatchesGolden("tests/teamplay/golden/teamplay.xml", Saved(settings));
}

TEST_F(TeamPlaySettingsTest, EveryValueSurvivesSaveAndLoad) {
    CTeamPlaySettings original;
    Fill(original);
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "teamplay");
    original.Save(element);
    CTeamPlaySettings loaded;
    loaded.Load(element);
    EXPECT_TRUE(loaded.IsEqual(original));
    EXPECT_FALSE(loaded.IsChanged());
    EXPECT_EQ(loaded.GetTitle(), L"Kevätkisa");
    EXPECT_EQ(loaded.GetStyleSheetFile(), ProgramText("data/omat.css"));
    EXPECT_EQ(loaded.GetServer().GetPassword(), L"Salainen1");
    EXPECT_EQ(loaded.GetScreenShot().GetDelay(), 3u);
    EXPECT_EQ(loaded.GetFishPoints(), (std::vector<unsigned>{3, 1}));
    EXPECT_EQ(loaded.GetLivePage().GetPort(), 9000u);
    EXPECT_EQ(loaded.GetLivePage().GetStyleSheetFile(), ProgramText("data/oma-overlay.css"));

    // Saving again into the same element gives the same text.
    const std::string first = settingsxml::PrintDocument(document);
    loaded.Save(element);
    EXPECT_EQ(settingsxml::PrintDocument(document), first);
}

TEST_F(TeamPlaySettingsTest, EqualityFindsEveryDifference) {
    using Change = void (*)(CTeamPlaySettings&);
    const std::vector<Change> changes = {
        [](CTeamPlaySettings& s) { s.SetTitle(L"Syyskisa"); },
        [](CTeamPlaySettings& s) { s.SetPublicCompetition(false); },
        [](CTeamPlaySettings& s) { s.SetInternalCompetition(false); },
        [](CTeamPlaySettings& s) { s.SetAllPlayers(false); },
        [](CTeamPlaySettings& s) { s.SetPointCount(5); },
        [](CTeamPlaySettings& s) { s.SetTeamNames({L"Hauki", L"ahven"}); },
        [](CTeamPlaySettings& s) { s.SetCountByPosition(true); },
        [](CTeamPlaySettings& s) { s.SetDeuceLargestFish(false); },
        [](CTeamPlaySettings& s) { s.SetPlacingPoints({10, 8}); },
        [](CTeamPlaySettings& s) { s.SetFishPoints({1, 3}); },
        [](CTeamPlaySettings& s) { s.SetSaveAdditionalInfo(false); },
        [](CTeamPlaySettings& s) { s.SetUploadFileType(0); },
        [](CTeamPlaySettings& s) { s.SetSaveFileType(0); },
        [](CTeamPlaySettings& s) { s.SetGameResults(true); },
        [](CTeamPlaySettings& s) { s.SetScoreboard(true); },
        [](CTeamPlaySettings& s) { s.SetCap(true); },
        [](CTeamPlaySettings& s) { s.SetIndividualResults(true); },
        [](CTeamPlaySettings& s) { s.SetKeepInactivePlayers(false); },
        [](CTeamPlaySettings& s) { s.SetSave(false); },
        [](CTeamPlaySettings& s) { s.SetSaveFrequent(false); },
        [](CTeamPlaySettings& s) { s.SetTargetFile(L"/home/kalle/Tulokset/TP.html"); },
        [](CTeamPlaySettings& s) { s.SetStyleSheetFile(L"/other.css"); },
        [](CTeamPlaySettings& s) { s.SetTakeScreenShot(false); },
        [](CTeamPlaySettings& s) { s.SetUpload(false); },
        [](CTeamPlaySettings& s) { s.SetUploadFrequent(false); },
        [](CTeamPlaySettings& s) { s.GetScreenShot().SetDelay(4); },
        [](CTeamPlaySettings& s) { s.GetScreenShot().SetWidth(801); },
        [](CTeamPlaySettings& s) { s.GetServer().SetPassword(L"salainen1"); },
        [](CTeamPlaySettings& s) { s.GetServer().SetTimeout(11); },
        [](CTeamPlaySettings& s) { s.GetLivePage().SetServe(false); },
        [](CTeamPlaySettings& s) { s.GetLivePage().SetPort(9001); },
        [](CTeamPlaySettings& s) { s.GetLivePage().SetAddress(L"192.168.1.2"); },
        [](CTeamPlaySettings& s) { s.GetLivePage().SetStyleSheetFile(L"/other.css"); },
    };
    CTeamPlaySettings original;
    Fill(original);
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        CTeamPlaySettings copy;
        copy.CopyFrom(original);
        EXPECT_TRUE(copy.IsEqual(original));
        copy.SetChanged(false);
        copy.GetServer().SetChanged(false);
        copy.GetScreenShot().SetChanged(false);
        copy.GetLivePage().SetChanged(false);
        changes[i](copy);
        EXPECT_FALSE(copy.IsEqual(original));
        EXPECT_TRUE(copy.IsChanged());
    }
}

TEST_F(TeamPlaySettingsTest, ChangesOfTheServerAndScreenshotCount) {
    CTeamPlaySettings settings;
    settings.GetServer().SetHost(L"ftp.example.fi");
    EXPECT_TRUE(settings.IsChanged());
    settings.Reset();
    EXPECT_FALSE(settings.IsChanged());
    settings.GetScreenShot().SetWidth(800);
    EXPECT_TRUE(settings.IsChanged());
    settings.Load(Parse(""));
    EXPECT_FALSE(settings.IsChanged());
}

// The live page is off and on the loopback address unless the file says otherwise; a port past the
// last one is capped, an empty address is the loopback one, and the shipped overlay style sheet is
// stored relative to the program.
TEST_F(TeamPlaySettingsTest, LivePageReadingRules) {
    struct Case {
        const char* element;
        bool serve;
        unsigned port;
        const wchar_t* address;
    };
    const Case cases[] = {
        {"", false, CLivePageSettings::kDefaultPort, L"127.0.0.1"},
        {"<livepage/>", false, CLivePageSettings::kDefaultPort, L"127.0.0.1"},
        {"<livepage><serve>true</serve><port>0</port><address> 0.0.0.0 </address></livepage>", true, 0, L"0.0.0.0"},
        {"<livepage><serve>1</serve><port>70000</port><address></address></livepage>", true, 65535, L"127.0.0.1"},
        {"<livepage><serve>kyll\xC3\xA4</serve><port>x</port></livepage>", false, CLivePageSettings::kDefaultPort,
         L"127.0.0.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        CTeamPlaySettings settings;
        settings.Load(Parse(c.element));
        const CLivePageSettings& live = settings.GetLivePage();
        EXPECT_EQ(live.GetServe(), c.serve);
        EXPECT_EQ(live.GetPort(), c.port);
        EXPECT_EQ(live.GetAddress(), c.address);
        EXPECT_EQ(live.GetStyleSheetFile(), ProgramText("data/liveoverlay.css"));
        EXPECT_FALSE(settings.IsChanged());
    }
    CTeamPlaySettings settings;
    settings.GetLivePage().SetServe(true);
    EXPECT_TRUE(settings.IsChanged());
    EXPECT_NE(Saved(settings).find("<overlaycss>./data/liveoverlay.css</overlaycss>"), std::string::npos);
}

TEST_F(TeamPlaySettingsTest, CaseOfTheTitleAloneChangesNothing) {
    CTeamPlaySettings settings;
    settings.SetTitle(L"Kevätkisa");
    settings.SetChanged(false);
    settings.SetTitle(L"KEVÄTKISA");
    EXPECT_EQ(settings.GetTitle(), L"Kevätkisa");
    EXPECT_FALSE(settings.IsChanged());
    // ...but a file that spells it otherwise is read as it is.
    settings.Load(Parse("<teamplaytitle>KEVÄTKISA</teamplaytitle>"));
    EXPECT_EQ(settings.GetTitle(), L"KEVÄTKISA");
}

}  // namespace
}  // namespace norvalo
