// The team play spreadsheet: the results sheet with the standings, the scoreboard (on its own
// sheet in a public competition), one sheet per game with its results and each player's catch;
// columns as the settings ask, grey rows for those who missed the latest game, names as text,
// and sheet names that are valid and unique. One test opens the file in LibreOffice.
#include "teamplay/ODFTeamPlayFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "log/model/Catalogs.h"
#include "support/CompetitionBuilder.h"
#include "support/SmallEvening.h"
#include "support/Golden.h"
#include "support/OdsContent.h"
#include "support/TempFolder.h"
#include "support/ZipReader.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

using test::CompetitionBuilder;
using test::OdsRow;
using test::OdsSheet;
using test::TempFolder;
using Strings = std::vector<std::string>;

// A fixed creation time keeps the saved documents byte for byte the same, so they can be compared
// with the golden copies and with each other.
ODFMetaInfo FixedMeta() {
    ODFMetaInfo info;
    info.created = std::chrono::system_clock::from_time_t(1299002700);
    return info;
}

// The cells of a row after its leading empty cell.
Strings ValueTexts(const OdsRow& row) {
    // Each row starts with an empty cell in column 0. Dropping it leaves the values from column 1,
    // where RowWith(1, ...) looks. An empty row stays empty instead of being sliced past its end.
    Strings texts = row.Texts();
    return Strings(texts.begin() + (texts.empty() ? 0 : 1), texts.end());
}
Strings ValueStyles(const OdsRow& row) {
    Strings styles = row.Styles();
    return Strings(styles.begin() + (styles.empty() ? 0 : 1), styles.end());
}

class ODFTeamPlayFileTest : public ::testing::Test {
protected:
    ODFTeamPlayFileTest() { test::SetSmallEveningRules(settings); }

    void PlayTwoGames() { test::PlaySmallEvening(games, teamPlay); }

    // A game on a lake of its own name.
    CCompetition& GameOn(const std::wstring& lakeName) {
        // The lakes are owned here through unique_ptr, so the pointer stored in game.lake stays
        // valid as the vector grows.
        lakes.push_back(std::make_unique<CLake>(lakeName));
        CCompetition& game = games.Game();
        game.lake = lakes.back().get();
        return game;
    }

    std::filesystem::path Save() {
        const auto path = folder.Path() / "results.ods";
        // Every save uses a fresh writer with the fixed metadata and overwrites results.ods, so
        // each call reflects the settings at that moment.
        EXPECT_TRUE(CODFTeamPlayFile(FixedMeta()).WriteResults(path, teamPlay, settings));
        return path;
    }

    // After a failed read this records the failure and returns an empty string, so the caller goes
    // on to a parse failure rather than stopping here.
    std::string Content() {
        const auto entries = test::ReadZipEntries(Save());
        EXPECT_TRUE(entries.has_value());
        const test::ZipEntry* content = entries ? test::FindEntry(*entries, "content.xml") : nullptr;
        return content ? content->bytes : std::string();
    }

    std::vector<OdsSheet> Sheets() {
        const auto sheets = test::ReadOdsSheets(Content());
        EXPECT_TRUE(sheets.has_value()) << "content.xml does not parse";
        return sheets.value_or(std::vector<OdsSheet>{});
    }

    static Strings Names(const std::vector<OdsSheet>& sheets) {
        Strings names;
        for (const OdsSheet& sheet : sheets) names.push_back(sheet.name);
        return names;
    }

    TempFolder folder;
    CTeamPlaySettings settings;
    // The team play keeps a pointer to settings, which is declared and built before it.
    CTeamPlay teamPlay{&settings};
    CompetitionBuilder games;
    std::vector<std::unique_ptr<CLake>> lakes;
};

// The whole content of a small evening, kept as a reviewed file; the styles are the writer's
// common styles document.
TEST_F(ODFTeamPlayFileTest, DocumentsMatchTheReviewedCopies) {
    settings.SetSaveAdditionalInfo(true);
    PlayTwoGames();
    const auto entries = test::ReadZipEntries(Save());
    ASSERT_TRUE(entries.has_value());
    const test::ZipEntry* content = test::FindEntry(*entries, "content.xml");
    const test::ZipEntry* styles = test::FindEntry(*entries, "styles.xml");
    ASSERT_TRUE(content && styles);
    test::ExpectMatchesGolden("tests/teamplay/golden/results-content.xml", content->bytes);
    // styles.xml is compared with the golden copy kept for the ODF writer, so this writer adds no
    // styles of its own.
    test::ExpectMatchesGolden("tests/odf/golden/styles.xml", styles->bytes);
    // mimetype is plain text rather than XML. Every other part is written out under parts/ with
    // its archive name and must pass xmllint without errors.
    for (const test::ZipEntry& entry : *entries) {
        if (entry.name == "mimetype") continue;
        EXPECT_EQ(test::XmlLintErrors(folder.Write("parts/" + entry.name, entry.bytes)), "") << entry.name;
    }
}

TEST_F(ODFTeamPlayFileTest, ResultsSheetShowsTitleCountsAndStandings) {
    settings.SetSaveAdditionalInfo(true);
    PlayTwoGames();
    const auto sheets = Sheets();
    ASSERT_FALSE(sheets.empty());
    const OdsSheet& results = sheets[0];
    EXPECT_EQ(results.name, "Tulokset");
    // With additional info, the title line carries the times of the first and the last game.
    EXPECT_TRUE(results.Shows("Kevät cup: 01.01.2010 12:00:00 - 01.01.2010 13:30:00"));
    EXPECT_TRUE(results.Shows("Pelejä pelattu: 2"));
    EXPECT_TRUE(results.Shows("Peliaika: 1H 30min"));
    const OdsRow* header = results.RowWith(1, "Joukkue");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(ValueTexts(*header), (Strings{"Joukkue", "Pisteet", "Paino", "Ero kärkeen"}));
    // All four header cells use the table title style.
    EXPECT_EQ(ValueStyles(*header), Strings(4, "defTableTitleStyle"));
    const OdsRow* first = results.RowWith(1, "  1. ICE");
    const OdsRow* third = results.RowWith(1, "  3. Ghost");
    ASSERT_TRUE(first && third);
    // Numbers are right-aligned with leading spaces and weights are split into kg and g. ICE and
    // Äijät tie on 21 points, so both gaps are 0.
    EXPECT_EQ(ValueTexts(*first), (Strings{"  1. ICE", " 21", "  1kg 900g", "  0"}));
    EXPECT_EQ(ValueTexts(*results.RowWith(1, "  2. Äijät")), (Strings{"  2. Äijät", " 21", "  2kg 100g", "  0"}));
    EXPECT_EQ(ValueStyles(*first), (Strings{"tableleftcell", "tablecell", "tablecell", "tablerightcell"}));
    // Ghost's only player missed the latest game.
    EXPECT_EQ(ValueTexts(*third), (Strings{"  3. Ghost", "  6", "      200g", " 15"}));
    // The grey variants of the same four styles mark a team that missed the latest game.
    EXPECT_EQ(ValueStyles(*third), (Strings{"tableleftcellgray", "tablecellgray", "tablecellgray", "tablerightcellgray"}));
}

TEST_F(ODFTeamPlayFileTest, OnlyTheCountedMeasureIsShownWithoutAdditionalInfo) {
    struct Case {
        bool cap;
        bool byPosition;
        Strings titles;
        Strings iceRow;
        Strings iceStyles;
    };
    // Each case holds the cap and count-by-position flags, the expected header titles, and ICE's
    // row with its cell styles.
    const Case cases[] = {
        // The right-cell style belongs to the last column, here the skipped weight.
        {false, true, {"Joukkue", "Pisteet"}, {"  1. ICE", " 21"}, {"tableleftcell", "tablecell"}},
        {true, true, {"Joukkue", "Pisteet", "Ero kärkeen"}, {"  1. ICE", " 21", "  0"},
         {"tableleftcell", "tablecell", "tablerightcell"}},
        {true, false, {"Joukkue", "Paino", "Ero kärkeen"}, {"  2. ICE", "  1kg 900g", "      200g"},
         {"tableleftcell", "tablecell", "tablerightcell"}},
    };
    // Each rule counts the games afresh: the standings order depends on it.
    for (const Case& c : cases) {
        // Each case works on its own copy of the fixture's settings, with only the two flags
        // changed.
        CTeamPlaySettings rules;
        rules.CopyFrom(settings);
        rules.SetCap(c.cap);
        rules.SetCountByPosition(c.byPosition);
        // By weight ICE has 1500 + 400 = 1900 g and Äijät 1200 + 900 = 2100 g. So in the weight
        // case ICE is second, 2100 - 1900 = 200 g behind.
        CTeamPlay counted(&rules);
        CompetitionBuilder replay;
        auto& first = replay.Game(CompetitionType::Normal, 90);
        replay.Result(first, L"[ICE]Jää Ukko", 1500, {{L"hauki", 1, 1000, 1000}, {L"ahven", 7, 500, 90}});
        replay.Result(first, L"[Äijät]Pekka", 1200, {{L"ahven", 7, 1000, 300}});
        replay.Result(first, L"[Ghost]Haamu", 200, {{L"kiiski", 2, 200, 120}});
        counted.AddCompetition(&first);
        // The second game counts every species by quantity: Pekka 9 fish, Jää Ukko 4.
        auto& second = replay.Game(CompetitionType::AllSpeciesQuantity, 30);
        replay.Result(second, L"[Äijät]Pekka", 9, {{L"ahven", 9, 900, 200}});
        replay.Result(second, L"[ICE]Jää Ukko", 4, {{L"särki", 4, 400, 150}});
        counted.AddCompetition(&second);

        const auto path = folder.Path() / "rules.ods";
        // Only the content is compared, so the default metadata is good enough here.
        ASSERT_TRUE(CODFTeamPlayFile().WriteResults(path, counted, rules));
        const auto entries = test::ReadZipEntries(path);
        ASSERT_TRUE(entries.has_value());
        const auto sheets = test::ReadOdsSheets(test::FindEntry(*entries, "content.xml")->bytes);
        ASSERT_TRUE(sheets && !sheets->empty());
        const OdsSheet& results = sheets->front();
        const OdsRow* header = results.RowWith(1, "Joukkue");
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(ValueTexts(*header), c.titles) << "cap " << c.cap << ", by position " << c.byPosition;
        // Finding ICE's row by its expected first cell also checks its place: first by points,
        // second by weight.
        const OdsRow* ice = results.RowWith(1, c.iceRow.front());
        ASSERT_NE(ice, nullptr) << c.iceRow.front();
        EXPECT_EQ(ValueTexts(*ice), c.iceRow);
        EXPECT_EQ(ValueStyles(*ice), c.iceStyles);
    }
}

TEST_F(ODFTeamPlayFileTest, GameSheetListsResultsAndEachCatchButNotADisqualifiedOne) {
    PlayTwoGames();
    const auto sheets = Sheets();
    // Both games were on the same lake. The second sheet takes the name with " (2)" added, because
    // sheet names must be unique.
    ASSERT_EQ(Names(sheets), (Strings{"Tulokset", "Iso järvi", "Iso järvi (2)"}));
    const OdsSheet& second = sheets[2];
    for (const char* title : {"Iso järvi", "Talvi", "Päivä", "30min", "Kaikki lajit, kpl"})
        EXPECT_TRUE(second.Shows(title)) << title;
    EXPECT_EQ(ValueTexts(*second.RowWith(1, "Nimi")), (Strings{"Nimi", "Tiimi", "Tulos"}));
    const OdsRow* pekka = second.RowWith(1, "  1. Pekka");
    const OdsRow* cheat = second.RowWith(1, "  3. Huijari");
    ASSERT_TRUE(pekka && cheat);
    // The quantity game shows its result as a count with "kpl".
    EXPECT_EQ(ValueTexts(*pekka), (Strings{"  1. Pekka", "Äijät", "9 kpl"}));
    EXPECT_EQ(ValueStyles(*pekka), (Strings{"tableleftcell", "tablecell", "tablerightcell"}));
    EXPECT_EQ(ValueTexts(*cheat), (Strings{"  3. Huijari", "ICE", "Hylätty"}));
    // The disqualified player is still listed, with a result text instead of a catch and in grey
    // styles.
    EXPECT_EQ(ValueStyles(*cheat), (Strings{"tableleftcellgray", "tablecellgray", "tablerightcellgray"}));

    // Each counted catch: the player's name as a table title, then the species lines.
    const OdsRow* pekkaTitle = second.RowWith(1, "Pekka");
    ASSERT_NE(pekkaTitle, nullptr);
    // The player's name takes one cell in the table title style.
    EXPECT_EQ(ValueStyles(*pekkaTitle), Strings{"defTableTitleStyle"});
    EXPECT_EQ(ValueTexts(*second.RowWith(1, "Kala")), (Strings{"Kala", "Lukumäärä", "Yhteispaino", "Suurin"}));
    // Pekka's perch: 9 fish weighing 900 g in all, the largest 200 g, padded like the standings.
    EXPECT_EQ(ValueTexts(*second.RowWith(1, "ahven")), (Strings{"ahven", "  9", "      900g", "      200g"}));
    EXPECT_NE(second.RowWith(1, "Jää Ukko"), nullptr);
    // The disqualified player has a row in the results but no catch table. A species not caught in
    // this game has no line either.
    EXPECT_EQ(second.RowWith(1, "Huijari"), nullptr) << "a disqualified catch is not listed";
    EXPECT_EQ(second.RowWith(1, "hauki"), nullptr);

    // Each Sheets() call saves again with the current settings. Without individual results the
    // game sheets stay but lose their catch tables; without game results only the results sheet is
    // left.
    settings.SetIndividualResults(false);
    EXPECT_EQ(Sheets()[2].RowWith(1, "Kala"), nullptr);
    settings.SetGameResults(false);
    EXPECT_EQ(Names(Sheets()), Strings{"Tulokset"});
}

TEST_F(ODFTeamPlayFileTest, ScoreboardHasASheetOfItsOwnOnlyInAPublicCompetition) {
    PlayTwoGames();
    std::vector<OdsSheet> sheets = Sheets();
    ASSERT_EQ(sheets.size(), 3u);
    // In a team competition it follows the standings after one empty row.
    const auto& rows = sheets[0].rows;
    // This searches for the scoreboard title in column 1, where the title cell sits after the
    // leading empty cell.
    size_t title = 0;
    while (title < rows.size() && !(rows[title].cells.size() > 1 && rows[title].cells[1].text == "Pistepörssi")) ++title;
    ASSERT_LT(title, rows.size());
    // The row just above is a single empty row: one cell repeated 4 times, the row itself not
    // repeated. Above it is the last standings row.
    EXPECT_EQ(rows[title - 1].repeat, 1u);
    EXPECT_EQ(rows[title - 1].cells.size(), 1u);
    EXPECT_EQ(rows[title - 1].cells[0].repeat, 4u);
    EXPECT_EQ(rows[title - 2].cells[1].text, "  3. Ghost");
    EXPECT_EQ(ValueTexts(*sheets[0].RowWith(1, "Nimi")), (Strings{"Nimi", "Tiimi", "Pisteet", "Ero kärkeen"}));
    // In a team competition the scoreboard lists each player with their team. Haamu plays for
    // Ghost and has the same points and gap as the team.
    EXPECT_EQ(ValueTexts(*sheets[0].RowWith(1, "  3. Haamu")), (Strings{"  3. Haamu", "Ghost", "  6", " 15"}));

    // Clear empties the team play, so the evening is counted again under the public setting.
    teamPlay.Clear();
    settings.SetPublicCompetition(true);
    PlayTwoGames();
    sheets = Sheets();
    // In a public competition the scoreboard moves to a sheet of its own, second after the
    // results.
    EXPECT_EQ(Names(sheets), (Strings{"Tulokset", "Pistepörssi", "Iso järvi", "Iso järvi (2)"}));
    EXPECT_FALSE(sheets[0].Shows("Pistepörssi"));
    EXPECT_TRUE(sheets[1].Shows("Pistepörssi"));
    EXPECT_NE(sheets[1].RowWith(1, "  1. Pekka"), nullptr);

    settings.SetScoreboard(false);
    EXPECT_EQ(Names(Sheets()), (Strings{"Tulokset", "Iso järvi", "Iso järvi (2)"}));
}

TEST_F(ODFTeamPlayFileTest, BeforeTheFirstGameTheSheetHasNoTimesAndNoGames) {
    const auto sheets = Sheets();
    ASSERT_EQ(Names(sheets), Strings{"Tulokset"});
    EXPECT_TRUE(sheets[0].Shows("Kevät cup"));
    EXPECT_TRUE(sheets[0].Shows("Pelejä pelattu: 0"));
    EXPECT_TRUE(sheets[0].Shows("Peliaika: 0sek"));
    EXPECT_NE(sheets[0].RowWith(1, "Joukkue"), nullptr);
    // With no games played, the results sheet ends with the scoreboard's header row, whose first
    // value is "Nimi".
    EXPECT_EQ(sheets[0].rows.back().cells[1].text, "Nimi") << "nothing after the empty scoreboard's header";
}

// A second game on a lake, a lake named like another sheet, and names spreadsheet programs refuse.
TEST_F(ODFTeamPlayFileTest, SheetNamesAreValidAndUnique) {
    settings.SetPublicCompetition(true);
    // Traced through the expected names: a case-only duplicate and the names of the fixed sheets
    // get " (n)", where n is the game's number. ":", "/", "[" and "]" become "_". A long name is
    // cut to 31 characters, with the suffix kept inside that limit. A name of only quotes becomes
    // the bare game number, 8.
    const std::wstring lakeNames[] = {L"Iso lampi", L"ISO LAMPI", L"Tulokset", L"Pistepörssi",
                                      L"Järvi: pohjoinen/etelä [talvi]", L"Hyvin pitkä järven nimi joka ei mahdu",
                                      L"Hyvin pitkä järven nimi joka ei mahdu", L"''"};
    for (const std::wstring& lake : lakeNames) {
        CCompetition& game = GameOn(lake);
        games.Result(game, L"Pekka", 100, 50);
        teamPlay.AddCompetition(&game);
    }
    const auto sheets = Sheets();
    EXPECT_EQ(Names(sheets), (Strings{"Tulokset", "Pistepörssi", "Iso lampi", "ISO LAMPI (2)", "Tulokset (3)",
                                       "Pistepörssi (4)", "Järvi_ pohjoinen_etelä _talvi_",
                                       "Hyvin pitkä järven nimi joka ei", "Hyvin pitkä järven nimi jok (7)", "8"}));
    // The sheet keeps the lake's own name in its title.
    EXPECT_TRUE(sheets[6].Shows("Järvi: pohjoinen/etelä [talvi]"));
}

TEST_F(ODFTeamPlayFileTest, NamesFromOtherPlayersShowAsText) {
    settings.SetPublicCompetition(true);
    auto& game = games.Game();
    games.Result(game, L"<script>alert(1)</script>", 900, 300);
    games.Result(game, L"Tom & \"Jerry\" \U0001F41F", 800, 200);
    teamPlay.AddCompetition(&game);
    const std::string content = Content();
    EXPECT_EQ(content.find("<script>"), std::string::npos);
    // A UTF-8 sequence starting with ED A0 would be an encoded high surrogate. The fish emoji must
    // instead appear as one four-byte sequence.
    EXPECT_EQ(content.find("\xED\xA0"), std::string::npos) << "no surrogate halves";
    EXPECT_EQ(test::XmlLintErrors(folder.Write("content.xml", content)), "");
    const auto sheets = test::ReadOdsSheets(content);
    ASSERT_TRUE(sheets && sheets->size() == 3u);
    // After parsing, the markup comes back as literal cell text, so it was written as text and not
    // as elements.
    EXPECT_TRUE((*sheets)[0].Shows("  1. <script>alert(1)</script>"));
    EXPECT_TRUE((*sheets)[0].Shows("  2. Tom & \"Jerry\" \xF0\x9F\x90\x9F"));
    // Sheet 2 is the game sheet, after the results and scoreboard sheets. The catch table's title
    // carries the player's name.
    EXPECT_TRUE((*sheets)[2].Shows("<script>alert(1)</script>")) << "the catch's title";
}

TEST_F(ODFTeamPlayFileTest, OneWriterServesManySaves) {
    PlayTwoGames();
    CODFTeamPlayFile writer(FixedMeta());
    const auto first = folder.Path() / "first.ods";
    const auto second = folder.Path() / "second.ods";
    ASSERT_TRUE(writer.WriteResults(first, teamPlay, settings));
    ASSERT_TRUE(writer.WriteResults(second, teamPlay, settings));
    const auto a = test::ReadZipEntries(first);
    const auto b = test::ReadZipEntries(second);
    ASSERT_TRUE(a && b);
    // Equal content from two saves by the same writer shows that the first save leaves nothing
    // behind that alters the second.
    EXPECT_EQ(test::FindEntry(*a, "content.xml")->bytes, test::FindEntry(*b, "content.xml")->bytes);
}

TEST_F(ODFTeamPlayFileTest, UnwritableTargetFailsAndKeepsNothing) {
    PlayTwoGames();
    const auto target = folder.Path() / "missing" / "results.ods";
    EXPECT_FALSE(CODFTeamPlayFile().WriteResults(target, teamPlay, settings));
    // The target's folder does not exist. The write fails and leaves nothing in the temporary
    // folder, not even a partial or temporary file.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// --- LibreOffice ------------------------------------------------------------------------------

// One CSV record: fields separated by commas, quoted fields with doubled quotes.
Strings CsvFields(const std::string& line) {
    // Starting with one empty field means an empty line gives one empty field and a trailing comma
    // gives a trailing empty one. For example, a,"b""c", gives a, b"c and an empty field.
    Strings fields(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character and does not end the
            // field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

std::vector<Strings> CsvRows(const std::string& text) {
    std::vector<Strings> rows;
    size_t start = 0;
    while (start < text.size()) {
        // Lines are split on \n and a \r before it is dropped. Text ending in \n adds no empty
        // last row, because the loop stops when start reaches the end.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        rows.push_back(CsvFields(line));
        start = end + 1;
    }
    return rows;
}

bool HasRow(const std::vector<Strings>& rows, const Strings& wanted) {
    // The row is taken by value so its trailing empty fields can be trimmed. Rows padded out to
    // the sheet's width still match a shorter expected row.
    for (Strings row : rows) {
        while (!row.empty() && row.back().empty()) row.pop_back();
        if (row == wanted) return true;
    }
    return false;
}

// LibreOffice opens the file and finds every sheet and the standings in their cells.
TEST_F(ODFTeamPlayFileTest, LibreOfficeReadsEverySheetAndTheStandings) {
    if (!test::ProgramAvailable("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    settings.SetPublicCompetition(true);
    settings.SetSaveAdditionalInfo(true);
    PlayTwoGames();
    // A third game on a lake named like the results sheet checks that the renamed sheet "Tulokset
    // (3)" also opens correctly in LibreOffice.
    auto& third = GameOn(L"Tulokset");
    games.Result(third, L"[Äijät]Pekka", 900, 300);
    games.Result(third, L"<script>alert(1)</script>", 800, 200);
    games.Result(third, L"Kalle \U0001F41F", 700, 100);
    games.Result(third, L"[ICE]Jää Ukko", 600, 50);
    teamPlay.AddCompetition(&third);
    const auto ods = Save();

    const auto profile = folder.Path() / "profile";
    const auto out = folder.Path() / "csv";
    // One CSV file per sheet (the last option, -1), UTF-8 (76), comma-separated, quoted with '"'.
    // The files are named after the sheets: a UTF-8 locale keeps "ä" in those names as it is.
    const std::string command =
        "HOME=" + test::ShellQuoted(folder.Path().string()) +
        " LC_ALL=C.UTF-8 LANG=C.UTF-8 timeout 180 soffice -env:UserInstallation=file://" +
        profile.string() + " --headless --norestore --convert-to " +
        test::ShellQuoted("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1") +
        " --outdir " + test::ShellQuoted(out.string()) + " " + test::ShellQuoted(ods.string()) + " </dev/null";
    const auto result = test::RunCommand(command);
    ASSERT_EQ(result.status, 0) << result.output;

    // Each sheet is exported as results-<sheet name>.csv, named after the .ods file.
    const Strings sheetNames = {"Tulokset", "Pistepörssi", "Iso järvi", "Iso järvi (2)", "Tulokset (3)"};
    for (const std::string& name : sheetNames)
        EXPECT_TRUE(std::filesystem::exists(out / ("results-" + name + ".csv"))) << name << "\n" << result.output;
    size_t csvFiles = 0;
    // Counting every .csv file shows that no extra sheet was exported.
    for (const auto& entry : std::filesystem::directory_iterator(out)) csvFiles += entry.path().extension() == ".csv";
    EXPECT_EQ(csvFiles, sheetNames.size());

    // In a public competition every player is a team of one: Pekka 8+10+3 and 10+3 in the third
    // game, Jää Ukko 10+3+8 and nothing in the third; Haamu missed the last two games.
    const auto standings = CsvRows(test::ReadFile(out / "results-Tulokset.csv"));
    EXPECT_TRUE(HasRow(standings, {"", "Joukkue", "Pisteet", "Paino", "Ero kärkeen"}));
    // Each gap is the leader's 34 points minus the team's own: 34 - 21 = 13, 34 - 8 = 26, 34 - 6 =
    // 28. A whole-kilogram weight is shown without grams.
    EXPECT_TRUE(HasRow(standings, {"", "  1. Pekka", " 34", "  3kg", "  0"}));
    EXPECT_TRUE(HasRow(standings, {"", "  2. Jää Ukko", " 21", "  2kg 500g", " 13"}));
    EXPECT_TRUE(HasRow(standings, {"", "  3. <script>alert(1)</script>", "  8", "      800g", " 26"}));
    EXPECT_TRUE(HasRow(standings, {"", "  4. Kalle \xF0\x9F\x90\x9F", "  6", "      700g", " 28"}));
    EXPECT_TRUE(HasRow(standings, {"", "  5. Haamu", "  6", "      200g", " 28"}));
    // The count line comes out as a single cell, so the row has only the leading empty field and
    // that text.
    EXPECT_TRUE(HasRow(standings, {"", "Pelejä pelattu: 3"}));

    const auto game = CsvRows(test::ReadFile(out / "results-Iso järvi (2).csv"));
    // On the second game's sheet the disqualified player is still listed with the disqualified
    // text, and Pekka's perch line keeps its padded numbers.
    EXPECT_TRUE(HasRow(game, {"", "  3. Huijari", "ICE", "Hylätty"}));
    EXPECT_TRUE(HasRow(game, {"", "ahven", "  9", "      900g", "      200g"}));
}

}  // namespace
}  // namespace norvalo
