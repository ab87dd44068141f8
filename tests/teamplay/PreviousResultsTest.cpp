// The previous evening's results file is kept when a new team play starts: what a results file
// says of its team play (read back from what the writers write), the dated name it is kept under,
// and the run that keeps it before its first save, once, and never writes over it unkept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/LocalTime.h"
#include "platform/PathText.h"
#include "teamplay/PreviousResults.h"
#include "teamplay/TeamPlayRunSupport.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using test::GamesOnPage;
using test::ReadFile;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;

constexpr ResultsDay kLastFebruary{2011, 2, 28};
constexpr ResultsDay kFirstMarch{2011, 3, 1};

// "dd.mm.yyyy hh:mm" of today by the computer's clock, as the game writes its lines tonight.
std::string TodayAt(const char* clock) {
    const DateTime now = DateTime::Now();
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %s", now.day, now.month, now.year, clock);
    return text;
}

class PreviousResultsTest : public test::TeamPlayRunFixture {
protected:
    // One finished network game on the last day of February, read by the parse run.
    void PlayLastFebruary() {
        game.SessionStart("28.02.2011 18:00");
        test::NetworkGame(game, "28.02.2011 18:05", "[ICE]Pekka", 900, "[OWL]Matti", 400);
        game.SessionEnd(40, 1, "28.02.2011 18:40");
        FullParse();
    }
    std::vector<CCompetition*> FinishedGames() const {
        std::vector<CCompetition*> out;
        for (const auto& session : parse.run.Games().Games())
            for (CCompetition* c : session->competitions.Items())
                if (IsNetworkGame(c->gameType) && c->status == EndStatus::Normal) out.push_back(c);
        return out;
    }
    // The results file the writer makes of the parsed games (or of none) under `title`.
    std::string Written(unsigned fileType, const std::wstring& title, bool withGames) {
        const std::wstring kept = settings.GetTitle();
        settings.SetTitle(title);
        CTeamPlay counted(&settings);
        if (withGames)
            for (CCompetition* c : FinishedGames()) counted.AddCompetition(c);
        const fs::path file = files.Path() / (fileType == CTeamPlaySettings::kOds ? "written.ods" : "written.html");
        EXPECT_TRUE(CreateTeamPlayWriter(fileType)->WriteResults(file, counted, settings));
        settings.SetTitle(kept);
        const std::string bytes = ReadFile(file);
        fs::remove(file);
        return bytes;
    }
    // The names in the results folder besides the fixture's own files.
    std::vector<std::string> ResultsFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(files.Path())) {
            const std::string name = entry.path().filename().string();
            if (name != "tyyli.css" && name != "playlog.txt" && name != "fresh.html") names.push_back(name);
        }
        return names;
    }
};

TEST_F(PreviousResultsTest, TheTitleAndTheFirstGamesDayAreReadBackFromWhatTheWritersWrite) {
    PlayLastFebruary();
    const struct {
        const char* name;
        unsigned fileType;
        std::wstring title;
        bool withGames;
    } cases[] = {
        {"page with games", CTeamPlaySettings::kHtml, L"Talviliiga", true},
        {"page without games", CTeamPlaySettings::kHtml, L"Talviliiga", false},
        {"page, a title of marks, blanks and letters", CTeamPlaySettings::kHtml, L"Kevät  & <liiga>: 01.03.2011", true},
        {"spreadsheet with games", CTeamPlaySettings::kOds, L"Talviliiga", true},
        {"spreadsheet without games", CTeamPlaySettings::kOds, L"Talviliiga", false},
        {"spreadsheet, a title of marks, blanks and letters", CTeamPlaySettings::kOds, L"Kevät  & <liiga>: 01.03.2011",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto identity = ReadResultsIdentity(Written(c.fileType, c.title, c.withGames));
        ASSERT_TRUE(identity.has_value());
        EXPECT_EQ(identity->title, c.title);
        EXPECT_EQ(identity->firstGameDay, c.withGames ? std::optional(kLastFebruary) : std::nullopt);
    }
    EXPECT_FALSE(ReadResultsIdentity("<html><body>Kalastuskerho</body></html>").has_value());
    EXPECT_FALSE(ReadResultsIdentity(std::string("PK\x03\x04 not an archive")).has_value());
    EXPECT_FALSE(ReadResultsIdentity("").has_value());
}

TEST_F(PreviousResultsTest, DatedNamesPutTheDayBeforeTheExtension) {
    EXPECT_EQ(DatedResultsName(L"tulokset.html", kLastFebruary), L"tulokset-2011-02-28.html");
    EXPECT_EQ(DatedResultsName(L"tulokset.html", kLastFebruary, 2), L"tulokset-2011-02-28-2.html");
    EXPECT_EQ(DatedResultsName(L"liiga.ilta.ods", kFirstMarch), L"liiga.ilta-2011-03-01.ods");
    EXPECT_EQ(DatedResultsName(L"tulokset", kFirstMarch), L"tulokset-2011-03-01");
}

TEST_F(PreviousResultsTest, AFileOfAnotherTeamPlayIsKeptUnderItsDatedNameOnce) {
    PlayLastFebruary();
    const fs::path target = files.Path() / "tulokset.html";
    const std::string autumn = Written(CTeamPlaySettings::kHtml, L"Syysliiga", true);
    const std::string winter = Written(CTeamPlaySettings::kHtml, L"Talviliiga", true);
    using Outcome = KeptResults::Outcome;
    const struct {
        const char* name;
        std::optional<std::string> previous;                      // the file on disk; none: no file
        ResultsDay day;                                           // of the new team play, "Talviliiga"
        std::vector<std::pair<std::string, std::string>> before;  // other files there already
        Outcome outcome;
        std::string keptAs;
        KeepRule rule = KeepRule::AnotherTeamPlay;
    } cases[] = {
        {"no file yet", std::nullopt, kLastFebruary, {}, Outcome::NothingToKeep, ""},
        {"another title", autumn, kLastFebruary, {}, Outcome::Kept, "tulokset-2011-02-28.html"},
        {"another day", winter, kFirstMarch, {}, Outcome::Kept, "tulokset-2011-02-28.html"},
        {"the same evening started again", winter, kLastFebruary, {}, Outcome::NothingToKeep, ""},
        // A new team play over the one the log shows unfinished keeps its file of the same evening.
        {"the same evening left unfinished, a new one started",
         winter,
         kLastFebruary,
         {},
         Outcome::Kept,
         "tulokset-2011-02-28.html",
         KeepRule::AnyGames},
        {"a file with no game in it, a new one started",
         Written(CTeamPlaySettings::kHtml, L"Talviliiga", false),
         kLastFebruary,
         {},
         Outcome::NothingToKeep,
         "",
         KeepRule::AnyGames},
        {"no game in it",
         Written(CTeamPlaySettings::kHtml, L"Syysliiga", false),
         kLastFebruary,
         {},
         Outcome::NothingToKeep,
         ""},
        {"not a results file",
         "<html><body>Kalastuskerho</body></html>",
         kLastFebruary,
         {},
         Outcome::NothingToKeep,
         ""},
        {"kept before",
         autumn,
         kLastFebruary,
         {{"tulokset-2011-02-28.html", autumn}},
         Outcome::KeptBefore,
         "tulokset-2011-02-28.html"},
        {"the dated name taken by another file",
         autumn,
         kLastFebruary,
         {{"tulokset-2011-02-28.html", "muuta"}},
         Outcome::Kept,
         "tulokset-2011-02-28-2.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& name : ResultsFiles()) fs::remove(files.Path() / name);
        if (c.previous) files.Write("tulokset.html", *c.previous);
        std::vector<std::string> expectedFiles;
        if (c.previous) expectedFiles.push_back("tulokset.html");
        for (const auto& [name, bytes] : c.before) {
            files.Write(name, bytes);
            expectedFiles.push_back(name);
        }
        if (c.outcome == Outcome::Kept) expectedFiles.push_back(c.keptAs);

        const KeptResults kept = KeepPreviousResultsFile(target, L"Talviliiga", c.day, c.rule);
        EXPECT_EQ(kept.outcome, c.outcome) << ToUtf8(kept.error);
        EXPECT_THAT(ResultsFiles(), UnorderedElementsAreArray(expectedFiles));
        if (c.previous) {
            EXPECT_EQ(ReadFile(target), *c.previous) << "the target is the caller's to replace";
        }
        if (!c.keptAs.empty()) {
            EXPECT_EQ(kept.keptAs, files.Path() / c.keptAs);
            EXPECT_EQ(ReadFile(files.Path() / c.keptAs), *c.previous);
        }
    }
}

// The evening as the organiser has it: last week's league results are on disk when tonight's team
// play starts; they are kept, tonight's page takes the name, and starting tonight's team play again
// (from the tool bar or from a log entry) keeps no copies of tonight's own file.
TEST_F(PreviousResultsTest, ANewTeamPlayKeepsThePreviousEveningAndARestartKeepsNothing) {
    settings.SetSave(true);
    settings.SetSaveFrequent(true);
    PlayLastFebruary();
    const std::string autumn = Written(CTeamPlaySettings::kHtml, L"Syysliiga", true);
    files.Write("tulokset.html", autumn);
    game.SessionStart(TodayAt("00:01"));
    FullParse();

    ASSERT_TRUE(run.StartTeamPlay());
    EXPECT_THAT(ResultsFiles(), UnorderedElementsAreArray({"tulokset.html", "tulokset-2011-02-28.html"}));
    EXPECT_EQ(ReadFile(files.Path() / "tulokset-2011-02-28.html"), autumn);
    EXPECT_EQ(GamesOnPage(ReadFile(Target())), 0);
    EXPECT_THAT(view.failed, IsEmpty());
    EXPECT_THAT(view.kept, ElementsAre("Edellisen tiimipelin tulokset säilytettiin: " +
                                       (files.Path() / "tulokset-2011-02-28.html").string()));
    EXPECT_THAT(appLog.Text(), HasSubstr("Previous teamplay results file " + Target().string() + " kept as " +
                                         (files.Path() / "tulokset-2011-02-28.html").string()));

    test::NetworkGame(game, TodayAt("00:05"), "[ICE]Pekka", 700, "[OWL]Matti", 600);
    game.SessionEnd(40, 1, TodayAt("00:40"));
    ContinueParse();
    ASSERT_EQ(GamesOnPage(ReadFile(Target())), 1);
    run.StopTeamPlay();
    ASSERT_TRUE(run.StartTeamPlay());
    run.StopTeamPlay();
    ASSERT_TRUE(run.StartFromEntry(FinishedGames().back(), 0));
    EXPECT_EQ(GamesOnPage(ReadFile(Target())), 1);
    EXPECT_THAT(ResultsFiles(), UnorderedElementsAreArray({"tulokset.html", "tulokset-2011-02-28.html"}));
    EXPECT_EQ(ReadFile(files.Path() / "tulokset-2011-02-28.html"), autumn);
    EXPECT_EQ(view.kept.size(), 1u);
}

// The previous evening's file cannot be kept (every dated name is taken): it is not written over
// either. The failure shows as a failed save, and the next game's save tries again.
TEST_F(PreviousResultsTest, AFileThatCannotBeKeptIsNotWrittenOver) {
    settings.SetSave(true);
    settings.SetSaveFrequent(true);
    PlayLastFebruary();
    const std::string autumn = Written(CTeamPlaySettings::kHtml, L"Syysliiga", true);
    files.Write("tulokset.html", autumn);
    for (unsigned number = 1; number <= kMostDatedNames; ++number)
        fs::create_directory(files.Path() / PathFromText(DatedResultsName(L"tulokset.html", kLastFebruary, number)));
    game.SessionStart(TodayAt("00:01"));
    FullParse();

    ASSERT_TRUE(run.StartTeamPlay());
    EXPECT_EQ(ReadFile(Target()), autumn);
    EXPECT_THAT(view.saved, IsEmpty());
    ASSERT_EQ(view.failed.size(), 1u);
    EXPECT_EQ(view.failed[0], "Edellisen tiimipelin tulostiedostoa ei voitu säilyttää: " + Target().string() +
                                  " (Every dated name beside " + Target().string() + " is taken)");

    fs::remove(files.Path() / "tulokset-2011-02-28-7.html");
    test::NetworkGame(game, TodayAt("00:05"), "[ICE]Pekka", 700, "[OWL]Matti", 600);
    game.SessionEnd(40, 1, TodayAt("00:40"));
    ContinueParse();
    EXPECT_EQ(ReadFile(files.Path() / "tulokset-2011-02-28-7.html"), autumn);
    EXPECT_EQ(GamesOnPage(ReadFile(Target())), 1);
    EXPECT_THAT(view.saved, ElementsAre(Target()));
}

}  // namespace
}  // namespace norvalo
