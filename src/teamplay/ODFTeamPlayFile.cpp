/*
 * Writes the team play's results as an OpenDocument spreadsheet package. WriteResults hands Build
 * to WritePackage, which supplies the outputs for the styles part and the content part. Build
 * writes the styles, declares the content's automatic styles, and then fills the results sheet,
 * the optional scoreboard and one sheet per game before it writes the content. Every Add* helper
 * writes into the table that sheet_ points at, so AddSheet must run first, and columnCount_
 * carries the results sheet's width into WriteScoreboard. CStyleHolder nulls the style and sheet
 * pointers when Build ends, since they point into Build's local document content.
 */
#include "teamplay/ODFTeamPlayFile.h"

#include "base/AppLog.h"
#include "base/Translator.h"
#include "log/model/Units.h"
#include "odf/ODFSheetName.h"
#include "platform/LocalTime.h"
#include "platform/WideFormat.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {
namespace {

// Every cell style below is created with this parent style and sets only its own font size,
// weight, colour, borders and background on top of it.
constexpr const wchar_t* kParentCellStyle = L"Default";
constexpr float kBorderWidthCm = 0.035f;
constexpr int kNoSkip = -1;

// kTitle1 marks the title row that PreviousResults looks for when it reads a saved spreadsheet
// back, so the first cell with this style in document order must stay the results sheet's heading.
constexpr const wchar_t* kTitle1 = L"defTitle1Style";
constexpr const wchar_t* kTitle2 = L"defTitle2Style";
constexpr const wchar_t* kTitleBlue = L"defTitleBlueStyle";
constexpr const wchar_t* kTableTitle = L"defTableTitleStyle";

// Bit flags combined with | in CellLook::borders; BuildCellStyle sets a border on each side whose
// bit is set.
enum Borders : unsigned { kNone = 0, kTop = 1, kLeft = 2, kRight = 4, kBottom = 8 };

// One automatic cell style. Its name is what cells refer to, and hasBackground decides whether
// background is applied at all.
struct CellLook {
    const wchar_t* name;
    std::uint32_t fontSizePt;
    bool bold;
    std::uint32_t fontColor;
    unsigned borders;
    bool hasBackground;
    std::uint32_t background;
};

constexpr std::uint32_t kBlack = ODFRgb(0x00, 0x00, 0x00);
constexpr std::uint32_t kGrey = ODFRgb(0x7F, 0x7F, 0x7F);
constexpr std::uint32_t kWhite = ODFRgb(0xFF, 0xFF, 0xFF);
constexpr std::uint32_t kCellBackground = ODFRgb(0xDD, 0xEC, 0xF0);
constexpr std::uint32_t kTableTitleBackground = ODFRgb(0x3A, 0x8A, 0xA4);

// In the order the content lists them. "defTitle3Style" and "defTitleGreenStyle" are part of the
// file's style set although no sheet uses them yet.
constexpr CellLook kCellStyles[] = {
    {L"tablecell", 11, false, kBlack, kRight | kBottom, true, kCellBackground},
    {L"tablecellgray", 11, false, kGrey, kRight | kBottom, true, kCellBackground},
    {L"tableleftcell", 11, false, kBlack, kLeft | kRight | kBottom, true, kCellBackground},
    {L"tableleftcellgray", 11, false, kGrey, kLeft | kRight | kBottom, true, kCellBackground},
    {L"tablerightcell", 11, false, kBlack, kRight | kBottom, true, kCellBackground},
    {L"tablerightcellgray", 11, false, kGrey, kRight | kBottom, true, kCellBackground},
    {kTitle1, 14, true, kBlack, kNone, false, 0},
    {kTitle2, 12, true, kBlack, kNone, false, 0},
    {L"defTitle3Style", 11, true, kBlack, kNone, false, 0},
    {kTitleBlue, 14, true, ODFRgb(0x00, 0x00, 0x99), kNone, false, 0},
    {L"defTitleGreenStyle", 11, false, ODFRgb(0x67, 0xB2, 0xBB), kNone, false, 0},
    {kTableTitle, 12, true, kWhite, kTop | kLeft | kRight | kBottom, true, kTableTitleBackground},
};

// Column titles: fixed Finnish texts of the file, not translated.
const std::vector<std::wstring> kStandingsTitles = {L"Joukkue", L"Pisteet", L"Paino", L"Ero kärkeen"};
// Index i titles column i of the value rows. AddHeaderRow reads titles.at(i), so a list must be at
// least as long as the column count its sheet passes, which is 5 for the scoreboard with a cap.
const std::vector<std::wstring> kScoreboardTitles = {L"Nimi", L"Tiimi", L"Pisteet", L"Paino", L"Ero kärkeen"};
const std::vector<std::wstring> kGameTitles = {L"Nimi", L"Tiimi", L"Tulos"};
const std::vector<std::wstring> kIndividualTitles = {L"Kala", L"Lukumäärä", L"Yhteispaino", L"Suurin"};

// Bold is set for the Western, Asian and Complex scripts alike. The font colour is always set;
// borders and background are set only as the look asks.
void BuildCellStyle(CODFCellStyle& style, const CellLook& look) {
    CODFCellTextStyleProperties& text = *style.GetTextProperties();
    if (look.bold)
        for (ODFScript script : {ODFScript::Western, ODFScript::Asian, ODFScript::Complex})
            text.SetFontWeight(script, ODFWeight::Bold);
    text.GetFontColor()->SetColor(look.fontColor);

    CODFCellStyleProperties& cell = *style.GetCellProperties();
    const std::pair<unsigned, ODFSide> sides[] = {
        {kTop, ODFSide::Top}, {kLeft, ODFSide::Left}, {kRight, ODFSide::Right}, {kBottom, ODFSide::Bottom}};
    for (const auto& [bit, side] : sides)
        if (look.borders & bit) cell.SetBorder(side, kBorderWidthCm);
    if (look.hasBackground) cell.GetBackgroundColor()->SetColor(look.background);
}

// "%3d": the number right-aligned in three characters (a sheet writes hundreds of thousands).
std::wstring Padded(int number) {
    // Example: 7 gives "  7" and 42 gives " 42"; texts of three or more characters, such as "-12"
    // or "1234", are returned as they are.
    std::wstring text = std::to_wstring(number);
    if (text.size() < 3) text.insert(0, 3 - text.size(), L' ');
    return text;
}

// "%3d. %s": a row number or place before a name.
std::wstring Numbered(int number, const std::wstring& name) { return Padded(number) + L". " + name; }

// The texts of a value row, moved into the cells.
template <typename... Texts>
std::vector<std::wstring> Values(Texts&&... texts) {
    std::vector<std::wstring> values;
    values.reserve(sizeof...(texts));
    (values.emplace_back(std::forward<Texts>(texts)), ...);
    return values;
}

// "%d.%m.%Y %H:%M:%S"
std::wstring FormatTime(long long serialSeconds) {
    // Fields are zero-padded, so 1 March 2011 at 18:05 gives "01.03.2011 18:05:00", the shape that
    // SplitHeading in PreviousResults expects.
    const DateTime time = DateTime::FromSerialSeconds(serialSeconds);
    return FormatWide(L"%02d.%02d.%04d %02d:%02d:%02d", time.day, time.month, time.year, time.hour, time.minute,
                      time.second);
}

// A missing display name gives an empty title row instead of a null string.
std::wstring NameOf(const wchar_t* displayName) { return displayName ? displayName : L""; }

// Without the additional information only the measure the team play counts by is shown.
int SkippedMeasure(const CTeamPlaySettings& settings, int pointsColumn, int weightColumn) {
    // Example: without additional info and counting by position, weightColumn is dropped; counting
    // by weight drops pointsColumn instead; with additional info both stay.
    if (settings.GetSaveAdditionalInfo()) return kNoSkip;
    return settings.GetCountByPosition() ? weightColumn : pointsColumn;
}

template <typename Results>
std::wstring GapToLeader(const CTeamPlaySettings& settings, const Results& leader, const Results& results) {
    // Counting by position, the gap is in points, right-aligned like the points column; otherwise
    // it is the weight difference. It is the leader's total minus this row's, so the leader's own
    // row shows 0.
    if (settings.GetCountByPosition()) return Padded(leader.TotalAllPoints() - results.TotalAllPoints());
    return FormatWeight(leader.TotalWeight() - results.TotalWeight());
}

// A disqualified result shows "Hylätty" whatever it weighed. When the competition type has a unit
// for the results file, the stored weight is written as a plain number followed by a space and
// that unit, not as a weight.
std::wstring ResultText(const CLogResult& result, CompetitionType type) {
    if (result.disqualified) return L"Hylätty";
    const std::wstring unit = QuantityUnit(type, UnitTarget::ResultsFile);
    if (unit.empty()) return FormatWeight(result.weight);
    return std::to_wstring(result.weight) + L" " + unit;
}

}  // namespace

// Runs when Build returns, including the early false return after WriteStyles. Build's local
// content is destroyed before this holder, so without this the pointers would be left pointing at
// freed styles and tables.
CODFTeamPlayFile::CStyleHolder::~CStyleHolder() {
    file_.cellStyles_.clear();
    file_.tableStyle_ = nullptr;
    file_.columnStyle_ = nullptr;
    file_.rowStyle_ = nullptr;
    file_.spreadSheet_ = nullptr;
    file_.sheet_ = nullptr;
}

bool CODFTeamPlayFile::WriteResults(const std::filesystem::path& path, const CTeamPlay& teamPlay,
                                    const CTeamPlaySettings& settings) {
    std::wstring error;
    const bool written = WritePackage(
        path, [&](CODFOutput& styles, CODFOutput& content) { return Build(styles, content, teamPlay, settings); },
        meta_, &error);
    // The error is logged only on failure, but it is stored on both outcomes so the stored text
    // belongs to this save.
    if (!written) CAppLog::GetInstance().Print(L"%s\n", error);
    SetErrorText(error);
    return written;
}

bool CODFTeamPlayFile::Build(CODFOutput& stylesOut, CODFOutput& contentOut, const CTeamPlay& teamPlay,
                             const CTeamPlaySettings& settings) {
    CStyleHolder holder(*this);
    if (!WriteStyles(stylesOut)) return false;

    CODFDocumentContent content;
    AddContentStyles(content);
    // Must be set before any sheet is written, because AddSheet adds its tables to this
    // spreadsheet.
    spreadSheet_ = content.GetSpreadSheet();
    WriteResultsSheet(teamPlay, settings);
    // The scoreboard must follow the results sheet, because it reads columnCount_ as that sheet
    // left it.
    if (settings.GetScoreboard()) WriteScoreboard(teamPlay, settings);
    if (settings.GetGameResults()) {
        // Each game's sheet gets its 1-based position among the competitions, which AddSheet uses
        // when the lake name is empty or already taken.
        unsigned number = 0;
        for (const CCompetition* competition : teamPlay.Competitions().Items())
            WriteGameSheet(*competition, ++number, settings);
    }
    return content.Write(contentOut, 0);
}

bool CODFTeamPlayFile::WriteStyles(CODFOutput& out) {
    CODFDocumentStyles styles;
    styles.GetFontFaceDeclarations()->AddFontFace();
    // One page layout and a master page that names it; AddContentStyles creates the content's
    // table style with the master page's name.
    const auto* layout = styles.GetAutomaticStyles()->NewChild<CODFPageLayoutStyle>();
    styles.GetMasterStyles()->NewChild<CODFMasterPage>(layout->GetStyleName());
    return styles.Write(out, 0);
}

void CODFTeamPlayFile::AddContentStyles(CODFDocumentContent& content) {
    content.GetFontFaceDeclarations()->AddFontFace();
    CODFAutomaticStyles& automatic = *content.GetAutomaticStyles();
    tableStyle_ = automatic.NewChild<CODFTableStyle>(CODFMasterPage::kName);
    columnStyle_ = automatic.NewChild<CODFColumnStyle>();
    rowStyle_ = automatic.NewChild<CODFRowStyle>();
    // Each look is built into an automatic style and kept by name. Cells refer only to these
    // names, so any style a cell uses must appear in kCellStyles.
    for (const CellLook& look : kCellStyles) {
        auto* style = automatic.NewChild<CODFCellStyle>(look.name, kParentCellStyle, look.fontSizePt);
        BuildCellStyle(*style, look);
        cellStyles_.emplace(look.name, style);
    }
}

void CODFTeamPlayFile::WriteResultsSheet(const CTeamPlay& teamPlay, const CTeamPlaySettings& settings) {
    // With a cap there are four columns (place and name, points, weight, gap to the leader);
    // without one there are three, which leaves the gap out. One of points and weight may also be
    // skipped.
    columnCount_ = settings.GetCap() ? 4 : 3;
    const auto k = static_cast<std::uint32_t>(columnCount_);
    const int skip = SkippedMeasure(settings, 1, 2);
    AddSheet(L"Tulokset", k + 1, 1);
    AddEmptyRows(k, 2);

    std::wstring title = settings.GetTitle();
    // The times are added only when both exist. PreviousResults parses this "title: start - end"
    // heading for the first game's day, so its shape must not change.
    if (teamPlay.StartTime() && teamPlay.EndTime())
        title = FormatWide(L"%s: %s - %s", title, FormatTime(*teamPlay.StartTime()), FormatTime(*teamPlay.EndTime()));
    AddTitleRow(kTitle1, title, k, 1);
    AddTitleRow(kTitle2, FormatWide(L"%s %u", std::wstring(L"Pelejä pelattu:"),
                                    static_cast<unsigned>(teamPlay.Competitions().size())),
                k, 1);
    AddTitleRow(kTitle2, FormatWide(L"%s %s", std::wstring(L"Peliaika:"), FormatSeconds(teamPlay.DurationSeconds())),
                k, 1);
    AddTitleRow(kTitleBlue, L"Tilanne:", k, 0);
    AddHeaderRow(kStandingsTitles, columnCount_, skip);

    const auto& teams = teamPlay.Teams().Items();
    int number = 0;
    // teams.front() is the leader the gap is measured from, so the gap relies on Items() listing
    // the leading team first. A team with nobody in the latest game is shown grey.
    for (const auto& team : teams) {
        const auto& results = team->results;
        AddValueRow(Values(Numbered(++number, team->name), Padded(results.TotalAllPoints()),
                           FormatWeight(results.TotalWeight()), GapToLeader(settings, teams.front()->results, results)),
                    columnCount_, team->HasPlayerInLatestGame(), skip);
    }
}

void CODFTeamPlayFile::WriteScoreboard(const CTeamPlay& teamPlay, const CTeamPlaySettings& settings) {
    // k is still the results sheet's column count here: 4 with a cap, 3 without.
    const auto k = static_cast<std::uint32_t>(columnCount_);
    // In a public competition the scoreboard gets sheet number 2 of its own; otherwise it
    // continues the results sheet after one spacer row.
    if (settings.IsPublicCompetition()) {
        AddSheet(L"Pistepörssi", k + 1, 2);
        AddEmptyRows(k, 2);
    } else {
        AddEmptyRows(k, 1);
    }
    AddTitleRow(kTitleBlue, L"Pistepörssi", k, 0);

    // The clan tag column makes this one column wider than the results sheet, so the measure
    // indexes move up by one (points 2, weight 3).
    columnCount_ = settings.GetCap() ? 5 : 4;
    const int skip = SkippedMeasure(settings, 2, 3);
    AddHeaderRow(kScoreboardTitles, columnCount_, skip);
    const auto& players = teamPlay.Players().Items();
    int number = 0;
    // A player who missed any game is shown grey; the gap is measured from players.front().
    for (const CTeamPlayer* player : players) {
        const auto& results = player->results;
        AddValueRow(Values(Numbered(++number, player->Name()), player->clanTag,
                           Padded(results.TotalAllPoints()), FormatWeight(results.TotalWeight()),
                           GapToLeader(settings, players.front()->results, results)),
                    columnCount_, player->missedGames == 0, skip);
    }
}

void CODFTeamPlayFile::WriteGameSheet(const CCompetition& competition, unsigned number,
                                      const CTeamPlaySettings& settings) {
    columnCount_ = 3;
    // Without a lake the title is empty, and AddSheet then names the sheet by the game number.
    const std::wstring lake = competition.lake ? competition.lake->name : std::wstring();
    AddSheet(lake, 4, number);
    AddEmptyRows(3, 2);
    AddTitleRow(kTitle1, lake, 3, 0);
    AddTitleRow(kTitle2, NameOf(DisplayName(competition.season)), 3, 0);
    AddTitleRow(kTitle2, NameOf(DisplayName(competition.timeOfDay)), 3, 0);
    AddTitleRow(kTitle2, FormatMinutes(competition.minutes), 3, 0);
    AddTitleRow(kTitle2, NameOf(DisplayName(competition.competitionType)), 3, 1);
    AddHeaderRow(kGameTitles, columnCount_, kNoSkip);

    const auto& results = competition.results.Results();
    for (const auto& result : results)
        AddValueRow(Values(Numbered(result->place, result->player->name), result->ClanTag(),
                           ResultText(*result, competition.competitionType)),
                    columnCount_, !result->disqualified, kNoSkip);

    if (!settings.GetIndividualResults()) return;
    columnCount_ = 4;
    // Each player who was not disqualified gets a four-column block: a spacer row, the player's
    // name as a table title, the column titles, and one row per catch item.
    for (const auto& result : results) {
        // A disqualified catch does not count, so it is not listed.
        if (result->disqualified) continue;
        AddEmptyRows(4, 1);
        AddTitleRow(kTableTitle, result->player->name, 4, 0);
        AddHeaderRow(kIndividualTitles, columnCount_, kNoSkip);
        for (const auto& item : result->items.Items())
            AddValueRow(Values(item->fish ? item->fish->title : std::wstring(), Padded(item->count),
                               FormatWeight(item->totalWeight), FormatWeight(item->biggest)),
                        columnCount_, true, kNoSkip);
    }
}

void CODFTeamPlayFile::AddSheet(std::wstring_view title, std::uint32_t valueColumns, unsigned number) {
    // Sheet names must be valid and unique: a second game on the same lake, or a lake named like
    // another sheet, takes the number of its game (or the sheet's place) after its name.
    std::wstring name = ValidSheetName(TranslateText(title));
    if (name.empty()) name = std::to_wstring(number);
    sheet_ = spreadSheet_->AddTable(name, CODFTableStyle::kName);
    // AddTable gives no table when it refuses the name, so the loop retries until a name is
    // accepted. Example: game 3 on an already used lake X becomes "X (3)", and if that is taken
    // too, "X (3-2)", then "X (3-3)".
    for (int attempt = 1; !sheet_; ++attempt) {
        const std::wstring suffix =
            attempt == 1 ? FormatWide(L" (%u)", number) : FormatWide(L" (%u-%d)", number, attempt);
        sheet_ = spreadSheet_->AddTable(ValidSheetName(name, suffix), CODFTableStyle::kName);
    }
    sheet_->AddColumn(CODFColumnStyle::kName, 0);
    sheet_->AddColumn(CODFColumnStyle::kName, valueColumns);
}

void CODFTeamPlayFile::AddEmptyRows(std::uint32_t columns, std::uint32_t rows) {
    sheet_->AddRow(CODFRowStyle::kName, rows)->AddCell({}, columns);
}

void CODFTeamPlayFile::AddTitleRow(std::wstring_view style, std::wstring_view text, std::uint32_t columns,
                                   std::uint32_t emptyRows) {
    CODFRow* row = sheet_->AddRow(CODFRowStyle::kName, 0);
    // The empty first cell keeps the title in the same column as each table's first value.
    row->AddCell();
    row->AddCell(style)->SetValue(text);
    if (emptyRows > 0) AddEmptyRows(columns, emptyRows);
}

void CODFTeamPlayFile::AddHeaderRow(const std::vector<std::wstring>& titles, int count, int skip) {
    CODFRow* row = sheet_->AddRow(CODFRowStyle::kName, 0);
    row->AddCell();
    // A skipped index adds no cell, so later titles move one column left, matching AddValueRow's
    // skipping of the same index.
    for (int i = 0; i < count; ++i)
        if (i != skip) row->AddCell(kTableTitle)->SetValue(titles.at(static_cast<size_t>(i)));
}

void CODFTeamPlayFile::AddValueRow(std::vector<std::wstring> values, int count, bool normal, int skip) {
    CODFRow* row = sheet_->AddRow(CODFRowStyle::kName, 0);
    row->AddCell();
    for (int i = 0; i < count; ++i) {
        if (i == skip) continue;
        // Position decides the style: column 0 gets the left-border variant, index count-1 the
        // right one, and the others the middle one. Each has a grey variant for rows where normal
        // is false.
        const wchar_t* style = i == 0           ? (normal ? L"tableleftcell" : L"tableleftcellgray")
                               : i == count - 1 ? (normal ? L"tablerightcell" : L"tablerightcellgray")
                                                : (normal ? L"tablecell" : L"tablecellgray");
        // Values are indexed by column, not by written cell, so a skipped column's text is simply
        // left unused.
        row->AddCell(style)->SetValue(std::move(values.at(static_cast<size_t>(i))));
    }
}

}  // namespace norvalo
