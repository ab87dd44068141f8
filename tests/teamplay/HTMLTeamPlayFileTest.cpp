/*
 * Checks the HTML standings page that CHTMLTeamPlayFile writes from a CTeamPlay and its settings.
 * Each test sets rules on the fixture's settings, plays games through the CompetitionBuilder into
 * the team play, writes the page into a temporary folder and reads it back as raw bytes. Most
 * expectations are on exact markup, with CRLF line ends, tab indentation, character references and
 * escaped player names. The others cover file handling: a page that cannot be written whole leaves
 * the previous file as it was. Where xmllint or chromium is installed, the page is also parsed as
 * XML and run in a headless browser; otherwise those tests are skipped.
 */
#include "teamplay/HTMLTeamPlayFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/PathText.h"
#include "support/CompetitionBuilder.h"
#include "support/ExternalTools.h"
#include "support/SmallEvening.h"
#include "support/LogCapture.h"
#include "support/SourceTree.h"
#include "support/SmallTmpfs.h"
#include "support/TempFolder.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using test::CompetitionBuilder;
using test::ReadFile;
using test::SourceTreePath;
using test::ProgramAvailable;
using test::RunCommand;
using test::ShellQuoted;
using test::TempFolder;

class HTMLTeamPlayFileTest : public ::testing::Test {
protected:
    // The style sheet file is created before the settings point at it, because WriteResults
    // refuses to write without a readable style sheet (see MissingStyleSheetReplacesNothing).
    HTMLTeamPlayFileTest() {
        folder.Write("style.css", "body { color: black; }\r\n");
        test::SetSmallEveningRules(settings);
        settings.SetStyleSheetFile(PathToText(folder.Path() / "style.css"));
    }

    // Several tests match team names and numbers that come from this evening, so a change to it
    // changes their expected text too.
    void PlayTwoGames() { test::PlaySmallEvening(games, teamPlay); }

    // Each call uses a fresh writer. A failed write only records a failed expectation, and the
    // path is still read afterwards.
    std::string Write() {
        const auto path = folder.Path() / "results.html";
        EXPECT_TRUE(CHTMLTeamPlayFile().WriteResults(path, teamPlay, settings));
        return ReadFile(path);
    }

    TempFolder folder;
    CTeamPlaySettings settings;
    // The team play keeps a pointer to settings. Members are built in declaration order, so
    // settings must stay declared above it.
    CTeamPlay teamPlay{&settings};
    CompetitionBuilder games;
};

// The whole page of a small evening, kept as a reviewed file. NORVALO_UPDATE_GOLDEN=1 rewrites it
// after a deliberate change.
TEST_F(HTMLTeamPlayFileTest, PageMatchesTheReviewedPage) {
    settings.SetSaveAdditionalInfo(true);
    PlayTwoGames();
    const std::string page = Write();
    const auto golden = SourceTreePath("tests/teamplay/golden/results.html");
    // With the variable set, the golden file is overwritten with this page first, so the
    // comparison below passes in that run and the new file has to be checked by eye.
    if (std::getenv("NORVALO_UPDATE_GOLDEN")) std::ofstream(golden, std::ios::binary) << page;
    EXPECT_EQ(page, ReadFile(golden));
}

TEST_F(HTMLTeamPlayFileTest, PageBeforeTheFirstGameHasNoTimesAndAnEmptyTable) {
    const std::string page = Write();
    // Non-ASCII letters come out as hexadecimal character references and spaces inside text as
    // &nbsp;, so this markup stays in ASCII.
    EXPECT_NE(page.find("\t\t<h1 id=\"tp_title\">Kev&#xE4;t&nbsp;cup</h1>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<h1 id=\"tp_count\">Pelej&#xE4;&nbsp;pelattu:&nbsp;0</h1>"), std::string::npos);
    EXPECT_NE(page.find("<h1 id=\"tp_time\">Peliaika:&nbsp;0sek</h1>"), std::string::npos);
    // The header row is followed directly by the table's end. With no game played, no td cell
    // appears anywhere on the page.
    EXPECT_NE(page.find("</th>\r\n\t\t\t</tr>\r\n\t\t</table>\r\n"), std::string::npos);
    EXPECT_EQ(page.find("<td"), std::string::npos);
    EXPECT_TRUE(page.ends_with("</body>\r\n</html>\r\n"));
}

TEST_F(HTMLTeamPlayFileTest, NamesFromOtherPlayersShowAsText) {
    // In a public competition each player stands alone, so these names without a team tag still
    // reach the page.
    settings.SetPublicCompetition(true);
    auto& game = games.Game();
    games.Result(game, L"<script>alert(1)</script>", 900, 300);
    games.Result(game, L"Tom & \"Jerry\" \U0001F600", 800, 200);
    teamPlay.AddCompetition(&game);
    const std::string page = Write();
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // The emoji outside the Basic Multilingual Plane must be written as one reference, &#x1F600;.
    // The next line checks that it is not split into UTF-16 surrogate references, whose high half
    // would be &#xD83D;.
    EXPECT_NE(page.find("Tom&nbsp;&amp;&nbsp;&quot;Jerry&quot;&nbsp;&#x1F600;"), std::string::npos);
    EXPECT_EQ(page.find("&#xD83D;"), std::string::npos);
}

TEST_F(HTMLTeamPlayFileTest, OnlyTheCountedMeasureIsShownWithoutAdditionalInfo) {
    PlayTwoGames();
    const std::string page = Write();
    // Without additional info the small-evening rules give three columns whose widths add up to
    // 100 percent: the team, the counted measure and the gap column. The weight column's class is
    // absent.
    EXPECT_NE(page.find("<th width=\"34%\" class=\"tp_overallheader\">Joukkue</th>\r\n"
                        "\t\t\t\t<th width=\"33%\" class=\"tp_overallheader\">Pisteet</th>\r\n"
                        "\t\t\t\t<th width=\"33%\" class=\"tp_overallheader\">Ero k&#xE4;rkeen</th>"),
              std::string::npos);
    EXPECT_EQ(page.find("class=\"tp_overallweight\""), std::string::npos);
    // Counting by weight without a cap leaves one measure column, which takes the other 66
    // percent.
    settings.SetCountByPosition(false);
    settings.SetCap(false);
    const std::string byWeight = Write();
    EXPECT_NE(byWeight.find("<th width=\"34%\" class=\"tp_overallheader\">Joukkue</th>\r\n"
                            "\t\t\t\t<th width=\"66%\" class=\"tp_overallheader\">Paino</th>"),
              std::string::npos);
}

TEST_F(HTMLTeamPlayFileTest, SpeciesAverageIsRoundedAndDisqualifiedResultsHaveNoCatch) {
    PlayTwoGames();
    // 1000 g / 7 = 142.86 g, shown as 143g, so the average is rounded to the nearest gram rather
    // than cut.
    const std::string page = Write();
    // 7 perch weighing 1000 g in all.
    EXPECT_NE(page.find("<span class=\"tp_playerresultsaveragetext\">&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;143g</span>"),
              std::string::npos);
    // The disqualified result is marked with its own class. No catch heading is written for that
    // player, while Pekka's catch of 9 is listed.
    EXPECT_NE(page.find("<span class=\"tp_playerresulttextdisq\">Hyl&#xE4;tty</span>"), std::string::npos);
    EXPECT_EQ(page.find("<h2 class=\"tp_playerresultname\">Huijari</h2>"), std::string::npos);
    EXPECT_NE(page.find("<h2 class=\"tp_playerresultname\">Pekka</h2>"), std::string::npos);
    EXPECT_NE(page.find("<span class=\"tp_playerresulttext\">9&nbsp;kpl</span>"), std::string::npos);
}

TEST_F(HTMLTeamPlayFileTest, NegativeGapKeepsItsKilograms) {
    // Counting by weight with one game per team: A weighs 3000 g in the first game and B 1500 g in
    // the second.
    settings.SetCountByPosition(false);
    settings.SetTeamNames({L"A", L"B"});
    auto& first = games.Game();
    games.Result(first, L"[A]a", 3000, 300);
    teamPlay.AddCompetition(&first);
    auto& second = games.Game();
    games.Result(second, L"[B]b", 1500, 300);
    teamPlay.AddCompetition(&second);
    // The gap is B's weight minus A's, 1500 - 3000 = -1500 g. It is written as -1kg 500g, with the
    // sign on the kilograms only, in A's inactive style.
    const std::string page = Write();
    // B leads (it had somebody in the latest game); A weighs 1.5 kg more.
    EXPECT_NE(page.find("<span class=\"tp_overallcaptextinactive\">&nbsp;-1kg&nbsp;500g</span>"), std::string::npos);
}

// The page is replaced only when it is whole: a style sheet gone leaves the previous page as it was.
TEST_F(HTMLTeamPlayFileTest, MissingStyleSheetReplacesNothing) {
    // Each case pairs a style sheet setting with the text that must appear in the log when the
    // write is refused.
    struct Case {
        std::wstring styleSheet;
        const char* logged;
    };
    const auto previous = folder.Write("previous.html", "<html>previous standings</html>");
    // The first case has no style sheet set at all. The second names a file that was never
    // created.
    for (const Case& c : {Case{L"", "Html header file is not defined"},
                          Case{PathToText(folder.Path() / "gone.css"), "Could not read html header file: "}}) {
        test::AppLogCapture log;
        settings.SetStyleSheetFile(c.styleSheet);
        // Two writes are tried, onto an existing page and onto a new name. The first must keep its
        // old bytes and the second must create no file.
        EXPECT_FALSE(CHTMLTeamPlayFile().WriteResults(previous, teamPlay, settings));
        EXPECT_FALSE(CHTMLTeamPlayFile().WriteResults(folder.Path() / "new.html", teamPlay, settings));
        EXPECT_TRUE(log.Contains(c.logged)) << log.Text();
        EXPECT_EQ(ReadFile(previous), "<html>previous standings</html>");
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "new.html"));
    }
}

TEST_F(HTMLTeamPlayFileTest, FileThatCannotBeCreatedFails) {
    // The parent folder does not exist, so the file cannot be created and WriteResults returns
    // false.
    EXPECT_FALSE(CHTMLTeamPlayFile().WriteResults(folder.Path() / "missing" / "results.html", teamPlay, settings));
}

// The page replaces its file whole: the file keeps its permissions, a link is followed.
TEST_F(HTMLTeamPlayFileTest, ThePageReplacesItsFileWholeKeepingPermissionsAndLinks) {
    PlayTwoGames();
    const auto page = folder.Write("public/results.html", "old");
    // The permissions are set to a mode the test can recognise afterwards, so the check below
    // shows that they survived the replacement.
    std::filesystem::permissions(page, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    // The write goes through the link: afterwards the link is still a link, and the file it points
    // to holds the new page.
    std::filesystem::create_symlink(page, folder.Path() / "link.html");
    ASSERT_TRUE(CHTMLTeamPlayFile().WriteResults(folder.Path() / "link.html", teamPlay, settings));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.html"));
    EXPECT_TRUE(ReadFile(page).ends_with("</html>\r\n"));
    EXPECT_EQ(std::filesystem::status(page).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read);
}

TEST_F(HTMLTeamPlayFileTest, FullDiskLeavesThePreviousPageWhole) {
    // The small tmpfs cannot be mounted everywhere. When it is not mounted the test is skipped and
    // reports the reason.
    test::SmallTmpfs disk(64);
    if (!disk.IsMounted()) GTEST_SKIP() << disk.WhyNot();
    PlayTwoGames();
    const auto page = disk.Path() / "results.html";
    ASSERT_TRUE(CHTMLTeamPlayFile().WriteResults(page, teamPlay, settings));
    const std::string previous = ReadFile(page);
    // One whole page was written before the disk is filled, so the second write runs out of space
    // and must keep that page.
    disk.Fill();
    test::AppLogCapture log;
    EXPECT_FALSE(CHTMLTeamPlayFile().WriteResults(page, teamPlay, settings));
    EXPECT_TRUE(log.Contains("Unable to write file: No space left on device")) << log.Text();
    EXPECT_EQ(ReadFile(page), previous);
    // The entry count shows that the failed attempt left no extra or partial file behind in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.Path()), std::filesystem::directory_iterator()), 2);
}

TEST_F(HTMLTeamPlayFileTest, PageIsWellFormedXml) {
    if (!ProgramAvailable("xmllint")) GTEST_SKIP() << "xmllint is not installed";
    settings.SetSaveAdditionalInfo(true);
    PlayTwoGames();
    Write();
    // The path is quoted because the command string is run by a shell.
    const auto check = RunCommand("xmllint --noout " + ShellQuoted((folder.Path() / "results.html").string()));
    EXPECT_EQ(check.status, 0) << check.output;
    // "&nbsp;" comes from the XHTML DTD, which xmllint does not fetch; anything else is a fault.
    std::istringstream lines(check.output);
    for (std::string line; std::getline(lines, line);) {
        // Only lines that mention an error are checked, and each of them must be the undefined
        // nbsp entity.
        if (line.find("error") == std::string::npos) continue;
        EXPECT_NE(line.find("Entity 'nbsp' not defined"), std::string::npos) << line;
    }
}

// A real browser reads the page as XHTML, shows the standings, and the plus sign opens a game.
TEST_F(HTMLTeamPlayFileTest, BrowserShowsTheStandingsAndOpensAGame) {
    if (!ProgramAvailable("chromium")) GTEST_SKIP() << "chromium is not installed";
    PlayTwoGames();
    std::string page = Write();
    // On load the script reads the first game wrapper's display, clicks the first plus/minus sign
    // and reads it again. It then puts those values, the sign's text and the number of team name
    // cells into the title, so that --dump-dom shows them.
    const std::string probe =
        "<script type=\"text/javascript\">\r\n"
        "window.addEventListener('load', function () {\r\n"
        "var sign = document.querySelector('span.plusminus');\r\n"
        "var before = getComputedStyle(document.querySelector('div.gamewrapper')).display;\r\n"
        "sign.click();\r\n"
        "document.title = ['probe', before, getComputedStyle(document.querySelector('div.gamewrapper')).display,\r\n"
        "  getComputedStyle(document.querySelector('div.resultwrapper')).display, sign.textContent,\r\n"
        "  document.querySelectorAll('td.tp_overallteamname').length].join('|');\r\n"
        "});\r\n"
        "</script>\r\n";
    // The script goes in just before the last </body>, so it sits inside the body after the page's
    // own elements.
    page.insert(page.rfind("</body>"), probe);
    // The .xhtml extension makes the browser parse the file as XML, as it would the XHTML page.
    const auto xhtml = folder.Path() / "page.xhtml";
    std::ofstream(xhtml, std::ios::binary) << page;
    // timeout stops a browser that hangs after 60 seconds. The profile lives in the temporary
    // folder, and the disabled background services keep the run to the local file.
    const auto result = RunCommand(
        "timeout 60 chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run "
        "--disable-background-networking --disable-component-update --disable-sync --user-data-dir=" +
        ShellQuoted((folder.Path() / "profile").string()) + " --dump-dom " + ShellQuoted("file://" + xhtml.string()));
    // The title must show the wrapper hidden before the click, the game and result wrappers shown
    // after it, the sign turned into "-", and three team rows.
    EXPECT_NE(result.output.find("<title>probe|none|block|block|-|3</title>"), std::string::npos) << result.output.substr(0, 2000);
    EXPECT_NE(result.output.find("J\xC3\xA4\xC3\xA4\xC2\xA0Ukko"), std::string::npos);  // "Jää Ukko" with a no-break space
}

}  // namespace
}  // namespace norvalo
