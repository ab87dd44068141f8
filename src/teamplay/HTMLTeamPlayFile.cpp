/*
 * Builds the results page as UTF-8 bytes in memory, and only then replaces the file with it.
 * CResultsPage writes the parts in a fixed order: the head with its scripts and an open style
 * element, the style sheet, the headings and the standings, then the scoreboard and the games when
 * the settings ask for them. Each line goes through CPageWriter, which gathers the text and holds
 * a reference to the caller's error string. Each step returns false on failure and the chain stops
 * at the first one, so BuildResultsPage yields nothing and WriteResults leaves the old file in
 * place.
 */
#include "teamplay/HTMLTeamPlayFile.h"

#include <optional>
#include <vector>

#include "base/AppLog.h"
#include "base/XmlText.h"
#include "log/model/Units.h"
#include "platform/CodePage.h"
#include "platform/FileDescriptor.h"
#include "platform/FileReplace.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/LocalTime.h"
#include "platform/WideFormat.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

// XmlEscaped is asked for ASCII output, so widening each byte to one wchar_t keeps every
// character, including the character references that stand for letters past ASCII.
std::wstring EscapeHtmlText(std::wstring_view text) {
    // The escaped text is ASCII: each byte is its character.
    const std::string escaped = XmlEscaped(text, XmlContext::Text, XmlCharacters::kAscii);
    return std::wstring(escaped.begin(), escaped.end());
}

namespace {

// Line adds this ending to a line only when the text does not already end with it.
constexpr const wchar_t* kCrLf = L"\r\n";

// The handful of jQuery calls the page's script makes, so that the page runs no script from
// another site and works offline. Written without "<" and "&" so the XHTML stays well-formed.
constexpr const wchar_t* kScriptSupport =
    L"<script type=\"text/javascript\">\r\n"
    L"var jQuery = (function () {\r\n"
    L"function Wrapped(elements) { this.elements = elements; }\r\n"
    L"function wrap(elements) { return new Wrapped(elements); }\r\n"
    L"Wrapped.prototype.parent = function () { var found = []; this.elements.forEach(function (e) { if (e.parentElement) found.push(e.parentElement); }); return wrap(found); };\r\n"
    L"Wrapped.prototype.next = function (selector) { var found = []; this.elements.forEach(function (e) { var n = e.nextElementSibling; if (n) { if (n.matches(selector)) found.push(n); } }); return wrap(found); };\r\n"
    L"Wrapped.prototype.nextAll = function (selector) { var firstOnly = /:first$/.test(selector); var plain = selector.replace(/:first$/, ''); var found = []; this.elements.forEach(function (e) { for (var s = e.nextElementSibling; s; s = s.nextElementSibling) { if (s.matches(plain)) found.push(s); } }); return wrap(firstOnly ? found.slice(0, 1) : found); };\r\n"
    L"Wrapped.prototype.css = function (name, value) { if (value === undefined) return this.elements.length ? getComputedStyle(this.elements[0])[name] : undefined; this.elements.forEach(function (e) { e.style[name] = value; }); return this; };\r\n"
    L"Wrapped.prototype.html = function (text) { this.elements.forEach(function (e) { e.textContent = text; }); return this; };\r\n"
    L"Wrapped.prototype.click = function (handler) { this.elements.forEach(function (e) { e.addEventListener('click', function (event) { handler.call(e, event); }); }); return this; };\r\n"
    L"Wrapped.prototype.ready = function (handler) { if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', function () { handler(jQuery); }); else handler(jQuery); return this; };\r\n"
    L"function jQuery(subject) { if (typeof subject === 'string') return wrap(Array.prototype.slice.call(document.querySelectorAll(subject))); if (typeof subject === 'function') return wrap([document]).ready(subject); return wrap([subject]); }\r\n"
    L"jQuery.noConflict = function () { return jQuery; };\r\n"
    L"return jQuery;\r\n"
    L"})();\r\n"
    L"</script>";

constexpr const wchar_t* kToggleScript =
    L"<script type=\"text/javascript\">\r\n"
    L"jQuery.noConflict();\r\n"
    L"jQuery(document).ready(function($) {\r\n"
    L"$(\"span.plusminus\").click(function(event) {\r\n"
    L"// Search for next divs with \"gamewrapper\" and \"resultwrapper\" classes\r\n"
    L"var gwrapper = $(this).parent().next('div.gamewrapper');\r\n"
    L"var rwrapper = $(this).parent().nextAll('div.resultwrapper:first');\r\n"
    L"if ( gwrapper != undefined ) {\r\n"
    L"if ( gwrapper.css('display') == 'none' ) {\r\n"
    L"gwrapper.css('display', 'block');\r\n"
    L"if ( rwrapper != undefined )\r\n"
    L"rwrapper.css('display', 'block');\r\n"
    L"else alert('rwrapper is undefined!!!!');\r\n"
    L"$(this).html('-');\r\n"
    L"} else {\r\n"
    L"gwrapper.css('display', 'none');\r\n"
    L"if ( rwrapper != undefined )\r\n"
    L"rwrapper.css('display', 'none');\r\n"
    L"else alert('rwrapper is undefined!!!!');\r\n"
    L"$(this).html('+');\r\n"
    L"}\r\n"
    L"}\r\n"
    L"event.preventDefault();\r\n"
    L"});\r\n"
    L"});\r\n"
    L"</script>\r\n"
    L"<style type=\"text/css\">\r\n";

// Written only when BuildResultsPage is asked for it, because the badge's picture is loaded from
// the validator's site.
constexpr const wchar_t* kValidatorBadge =
    L"<p>\r\n\t<a href=\"https://validator.w3.org/check?uri=referer\">\r\n"
    L"<img src=\"https://www.w3.org/Icons/valid-xhtml10\" alt=\"Valid XHTML 1.0 Transitional\" height=\"31\" "
    L"width=\"88\" />\r\n</a>\r\n</p>";

// Turns each space into &nbsp; so that a cell or heading does not wrap, for example "Big Lake"
// becomes "Big&nbsp;Lake". Callers apply it to text that is already escaped, so the entity it adds
// is not escaped again by EscapeHtmlText.
std::wstring ReplaceBlanks(std::wstring_view text) {
    std::wstring replaced;
    for (const wchar_t c : text) {
        if (c == L' ')
            replaced += L"&nbsp;";
        else
            replaced += c;
    }
    return replaced;
}

// Day, month, year, then hours, minutes and seconds, each zero-padded to two digits and the year
// to four.
std::wstring FormatTime(long long serialSeconds) {
    const DateTime time = DateTime::FromSerialSeconds(serialSeconds);
    return FormatWide(L"%02d.%02d.%04d %02d:%02d:%02d", time.day, time.month, time.year, time.hour, time.minute,
                      time.second);
}

struct Column {
    std::wstring text;
    std::wstring cellClass;
    std::wstring spanClass;
};

// Builds the page line by line in memory; the file is replaced with it only once it is whole.
class CPageWriter {
public:
    // A failure's cause goes to `error`.
    explicit CPageWriter(std::wstring& error) : error_(error) {}

    // With `end`, a missing CRLF is added. Escaped text goes through AsciiMarkup and other text
    // through ToUtf8; Head and the style sheet pass escape=false, so their markup stays as
    // written.
    bool Line(std::wstring text, bool end = true, bool escape = true) {
        if (end && !text.ends_with(kCrLf)) text += kCrLf;
        page_ += escape ? AsciiMarkup(text) : ToUtf8(text);
        return true;
    }

    const std::string& Page() const { return page_; }

    // Columns of a table; `skipped` names a column left out, the first keeps its width and the
    // others share the rest evenly.
    bool TableHeader(const std::vector<std::wstring>& texts, const std::wstring& headerClass, int firstWidth,
                     std::optional<size_t> skipped) {
        if (!Line(L"\t\t<table width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">") || !Line(L"\t\t\t<tr>"))
            return false;
        // The columns that share the rest are all but the first one and a skipped one. With the
        // standings' four columns (cap on), one skipped and firstWidth 34, shared is 2 and each
        // other column gets (100 - 34) / 2 = 33 percent; the integer division drops the remainder.
        const int shared = static_cast<int>(texts.size()) - 1 - (skipped ? 1 : 0);
        // With no other column left, the width is 0 and nothing is divided by zero.
        const int otherWidth = shared > 0 ? (100 - firstWidth) / shared : 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            // An empty optional never equals an index, so nullopt skips nothing.
            if (skipped == i) continue;
            if (!Line(FormatWide(L"\t\t\t\t<th width=\"%d%%\" class=\"%s\">%s</th>", i == 0 ? firstWidth : otherWidth,
                                 headerClass, texts[i])))
                return false;
        }
        return Line(L"\t\t\t</tr>");
    }

    bool TableRow(const std::vector<Column>& cells, std::optional<size_t> skipped) {
        if (!Line(L"\t\t\t<tr>")) return false;
        for (size_t i = 0; i < cells.size(); ++i) {
            // The row skips the same index as the header, so each cell stays under its heading.
            if (skipped == i) continue;
            if (!Line(FormatWide(L"\t\t\t\t<td class=\"%s\"><span class=\"%s\">%s</span></td>", cells[i].cellClass,
                                 cells[i].spanClass, cells[i].text)))
                return false;
        }
        return Line(L"\t\t\t</tr>");
    }

    bool TableEnd() { return Line(L"\t\t</table>"); }
    // CResultsPage hands this to ReadStyleSheet, so a style sheet failure lands in the caller's
    // error string.
    std::wstring& Error() { return error_; }

private:
    // The page's UTF-8 bytes so far; BuildResultsPage copies them out only after Write has
    // succeeded.
    std::string page_;
    std::wstring& error_;
};

// The whole style sheet as text; an empty optional after logging why it could not be read.
std::optional<std::wstring> ReadStyleSheet(const std::wstring& path, std::wstring& error) {
    CAppLog& log = CAppLog::GetInstance();
    // An empty path is a failure of its own: it is logged and reported, and nothing is read.
    if (path.empty()) {
        log.Print(L"Html header file is not defined");
        error = L"Html header file is not defined";
        return std::nullopt;
    }
    std::string bytes;
    std::error_code failure;
    // On failure the system's reason is logged, and the error passed back also names the path.
    if (!ReadFileShownToOthers(PathFromText(path), bytes, failure)) {
        const std::wstring reason = SystemErrorText(failure);
        log.Print(L"Could not read html header file: %s\n", reason);
        error = FormatWide(L"Could not read html header file %s: %s", path, reason);
        return std::nullopt;
    }
    // The bytes are decoded as UTF-8, and Write inserts the result unescaped into the style
    // element.
    return FromUtf8(bytes);
}

// Writes one results page through a CPageWriter; it only reads the team play and the settings.
class CResultsPage {
public:
    CResultsPage(CPageWriter& out, const CTeamPlay& teamPlay, const CTeamPlaySettings& settings,
                 bool withValidatorBadge)
        : out_(out), teamPlay_(teamPlay), settings_(settings), withValidatorBadge_(withValidatorBadge) {}

    bool Write() {
        // The title is escaped, then its spaces are made non-breaking; it serves both the title
        // element and the first heading.
        const std::wstring title = ReplaceBlanks(EscapeHtmlText(settings_.GetTitle()));
        if (!Head(title)) return false;
        // Read only after Head, whose text ends by opening the style element. The sheet is
        // inserted raw and the element closed in the next line, so a sheet that cannot be read
        // stops the page with the error already set.
        const auto styleSheet = ReadStyleSheet(settings_.GetStyleSheetFile(), out_.Error());
        if (!styleSheet) return false;
        if (!out_.Line(*styleSheet + L"</style>\r\n</head>\r\n<body>\r\n<div id=\"tp_container\">\r\n\t<div id=\"tp_content\">",
                       true, false))
            return false;
        // The standings are always written; the scoreboard and the games come only when the
        // settings ask for them.
        if (!Headings(title) || !Standings()) return false;
        if (settings_.GetScoreboard() && !Scoreboard()) return false;
        if (settings_.GetGameResults() && !Games()) return false;
        return out_.Line(L"\t</div>\r\n</div>\r\n") && (!withValidatorBadge_ || out_.Line(kValidatorBadge, false)) &&
               out_.Line(L"</body>\r\n</html>\r\n");
    }

private:
    CPageWriter& out_;
    const CTeamPlay& teamPlay_;
    const CTeamPlaySettings& settings_;
    bool withValidatorBadge_;

    // Doctype, namespace, UTF-8 meta, title, the small jQuery-like script and the toggle script,
    // written as one unescaped block with no line ending added, because it ends with the open
    // style tag.
    bool Head(const std::wstring& title) {
        std::wstring head =
            L"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
            L"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\r\n"
            L"<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
            L"<head>\r\n"
            L"<meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\" />\r\n";
        head += L"<title>" + title + L"</title>\r\n";
        head += kScriptSupport;
        head += kToggleScript;
        return out_.Line(head, false, false);
    }

    bool Headings(const std::wstring& title) {
        const auto& start = teamPlay_.StartTime();
        const auto& end = teamPlay_.EndTime();
        // With both a start and an end time, the heading shows the title and the span between
        // them; if either is missing, the title alone.
        const std::wstring heading =
            start && end ? FormatWide(L"\t\t<h1 id=\"tp_title\">%s:&nbsp;%s&nbsp;-&nbsp;%s</h1>", title, FormatTime(*start),
                                      FormatTime(*end))
                         : FormatWide(L"\t\t<h1 id=\"tp_title\">%s</h1>", title);
        // Then the number of counted competitions, the play time from DurationSeconds and the
        // standings' heading.
        return out_.Line(heading) &&
               out_.Line(FormatWide(L"\t\t<h1 id=\"tp_count\">%s&nbsp;%u</h1>", ReplaceBlanks(L"Pelejä pelattu:"),
                                    static_cast<unsigned>(teamPlay_.Competitions().size()))) &&
               out_.Line(FormatWide(L"\t\t<h1 id=\"tp_time\">%s&nbsp;%s</h1>", std::wstring(L"Peliaika:"),
                                    FormatSeconds(teamPlay_.DurationSeconds()))) &&
               out_.Line(FormatWide(L"\t\t<h2 id=\"tp_resultstitle\">%s</h2>", std::wstring(L"Tilanne:")));
    }

    // Without the additional information only the measure the team play counts by is shown.
    std::optional<size_t> SkippedMeasure(size_t pointsColumn, size_t weightColumn) const {
        // With the additional information every measure is shown. Otherwise counting by position
        // hides the weight column and counting by weight hides the points column; the standings
        // pass 1 and 2 and the scoreboard 2 and 3, as their columns lie.
        if (settings_.GetSaveAdditionalInfo()) return std::nullopt;
        return settings_.GetCountByPosition() ? weightColumn : pointsColumn;
    }

    // The gap to the list's first entry, in the measure the play counts by: counting by position,
    // 35 points behind a leader with 42 gives "  7"; counting by weight, the weight difference
    // goes through FormatWeight.
    std::wstring Gap(int leaderPoints, int points, int leaderWeight, int weight) const {
        if (settings_.GetCountByPosition()) return FormatWide(L"%3d", leaderPoints - points);
        return FormatWeight(leaderWeight - weight);
    }

    // Adds the gap column's heading only when the cap is on, so the header has as many columns as
    // the rows that Standings and Scoreboard build.
    static std::vector<std::wstring> WithCap(std::vector<std::wstring> texts, bool cap) {
        if (cap) texts.push_back(L"Ero kärkeen");
        return texts;
    }

    // An inactive entry gets "inactive" appended to the class, for example
    // tp_overallpointstextinactive, so the style sheet can style it apart.
    static std::wstring SpanClass(const wchar_t* name, bool active) {
        return std::wstring(name) + (active ? L"" : L"inactive");
    }

    bool Standings() {
        const bool cap = settings_.GetCap();
        const auto skipped = SkippedMeasure(1, 2);
        if (!out_.TableHeader(WithCap({L"Joukkue", L"Pisteet", L"Paino"}, cap), L"tp_overallheader", 34, skipped))
            return false;
        const auto& teams = teamPlay_.Teams().Items();
        int row = 0;
        for (const auto& team : teams) {
            // The gap is measured to the list's first team. The loop body runs only when the list
            // has an entry, so front() is never taken on an empty list.
            const CTeam& leader = *teams.front();
            const bool active = team->HasPlayerInLatestGame();
            std::vector<Column> cells = {
                {FormatWide(L"%3d.&nbsp;%s", ++row, EscapeHtmlText(team->name)), L"tp_overallteamname",
                 SpanClass(L"tp_overallteamnametext", active)},
                {FormatWide(L"%3d", team->results.TotalAllPoints()), L"tp_overallpoints",
                 SpanClass(L"tp_overallpointstext", active)},
                {FormatWeight(team->results.TotalWeight()), L"tp_overallweight", SpanClass(L"tp_overallweighttext", active)},
            };
            if (cap)
                cells.push_back({Gap(leader.results.TotalAllPoints(), team->results.TotalAllPoints(),
                                     leader.results.TotalWeight(), team->results.TotalWeight()),
                                 L"tp_overallcap", SpanClass(L"tp_overallcaptext", active)});
            // Spaces become non-breaking only once every cell is built, so names and padded
            // numbers stay on one line.
            for (auto& cell : cells) cell.text = ReplaceBlanks(cell.text);
            if (!out_.TableRow(cells, skipped)) return false;
        }
        return out_.TableEnd();
    }

    bool Scoreboard() {
        const bool cap = settings_.GetCap();
        if (!out_.Line(FormatWide(L"\t\t<h2 id=\"tp_scoreboardtitle\">%s</h2>", std::wstring(L"Pistepörssi"))))
            return false;
        const auto skipped = SkippedMeasure(2, 3);
        if (!out_.TableHeader(WithCap({L"Nimi", L"Tiimi", L"Pisteet", L"Paino"}, cap), L"tp_scoreboardheader", 34,
                              skipped))
            return false;
        const auto& players = teamPlay_.Players().Items();
        int row = 0;
        for (const CTeamPlayer* player : players) {
            const CTeamPlayer& leader = *players.front();
            // A player shows as active only while he has no missed games.
            const bool active = player->missedGames == 0;
            std::vector<Column> cells = {
                {FormatWide(L"%3d.&nbsp;%s", ++row, EscapeHtmlText(player->Name())), L"tp_scoreboardplayername",
                 SpanClass(L"tp_scoreboardplayernametext", active)},
                {EscapeHtmlText(player->clanTag), L"tp_scoreboardteamname",
                 SpanClass(L"tp_scoreboardteamnametext", active)},
                {FormatWide(L"%3d", player->results.TotalAllPoints()), L"tp_scoreboardpoints",
                 SpanClass(L"tp_scoreboardpointstext", active)},
                {FormatWeight(player->results.TotalWeight()), L"tp_scoreboardweight",
                 SpanClass(L"tp_scoreboardweighttext", active)},
            };
            if (cap)
                cells.push_back({Gap(leader.results.TotalAllPoints(), player->results.TotalAllPoints(),
                                     leader.results.TotalWeight(), player->results.TotalWeight()),
                                 L"tp_scoreboardcap", SpanClass(L"tp_scoreboardcaptext", active)});
            for (auto& cell : cells) cell.text = ReplaceBlanks(cell.text);
            if (!out_.TableRow(cells, skipped)) return false;
        }
        return out_.TableEnd();
    }

    bool Games() {
        if (!out_.Line(FormatWide(L"\t\t<h2 id=\"tp_gamestitle\">%s:</h2>\r\n\t\t<hr />", std::wstring(L"Pelit"))))
            return false;
        // Competitions are written in the collection's order; the first failure stops the rest.
        for (const CCompetition* competition : teamPlay_.Competitions().Items())
            if (!Game(*competition)) return false;
        return true;
    }

    // A null display name becomes an empty part instead of a null pointer in the format.
    static std::wstring NameOf(const wchar_t* displayName) { return displayName ? displayName : L""; }

    // A disqualified result shows only the fixed text. When the competition type has a unit for
    // results files, the weight field is shown as a number with that unit; otherwise it is
    // formatted as a weight.
    static std::wstring ResultText(const CLogResult& result) {
        if (result.disqualified) return L"Hylätty";
        const std::wstring unit = QuantityUnit(result.competition->competitionType, UnitTarget::ResultsFile);
        if (!unit.empty()) return FormatWide(L"%d&nbsp;%s", result.weight, unit);
        return FormatWeight(result.weight);
    }

    bool Game(const CCompetition& competition) {
        // Lake name (empty without a lake), season, time of day, length and competition type,
        // escaped as a whole.
        const std::wstring heading = FormatWide(
            L"%s: %s, %s, %s, %s", competition.lake ? competition.lake->name : std::wstring{},
            NameOf(DisplayName(competition.season)), NameOf(DisplayName(competition.timeOfDay)),
            FormatMinutes(competition.minutes), NameOf(DisplayName(competition.competitionType)));
        // The game's table goes into a hidden div.gamewrapper right after the heading, where the
        // toggle script's next() looks for it.
        if (!out_.Line(FormatWide(L"\t\t<h2 class=\"tp_lakename\"><span class=\"plusminus\">+</span><span>%s</span></h2>",
                                  EscapeHtmlText(heading))) ||
            !out_.Line(L"<div class=\"gamewrapper\" style=\"display:none\">") ||
            !out_.TableHeader({L"Nimi", L"Tiimi", L"Tulos"}, L"tp_lakeheader", 40, std::nullopt))
            return false;
        for (const auto& result : competition.results.Results()) {
            // A disqualified result switches each cell's span to the class ending in disq.
            const bool disqualified = result->disqualified;
            std::vector<Column> cells = {
                {FormatWide(L"%3d.&nbsp;%s", result->place, EscapeHtmlText(result->player->name)), L"tp_playername",
                 disqualified ? L"tp_playernametextdisq" : L"tp_playernametext"},
                {EscapeHtmlText(result->ClanTag()), L"tp_teamname",
                 disqualified ? L"tp_playerteamnametextdisq" : L"tp_teamnametext"},
                {ResultText(*result), L"tp_playerresult",
                 disqualified ? L"tp_playerresulttextdisq" : L"tp_playerresulttext"},
            };
            for (auto& cell : cells) cell.text = ReplaceBlanks(cell.text);
            if (!out_.TableRow(cells, std::nullopt)) return false;
        }
        if (!out_.TableEnd() || !out_.Line(L"</div>")) return false;
        // The players' catches follow only when the settings ask; the toggle script finds them as
        // the first div.resultwrapper after the heading.
        return !settings_.GetIndividualResults() || IndividualResults(competition);
    }

    bool IndividualResults(const CCompetition& competition) {
        // Hidden, like the game table, until the plus sign is clicked.
        if (!out_.Line(L"<div class=\"resultwrapper\" style=\"display:none\">")) return false;
        for (const auto& result : competition.results.Results()) {
            // Disqualified players get no catch table.
            if (result->disqualified) continue;
            if (!out_.Line(FormatWide(L"\t\t<h2 class=\"tp_playerresultname\">%s</h2>", EscapeHtmlText(result->player->name))) ||
                !out_.TableHeader({L"Kala", L"Lukumäärä", L"Yhteispaino", L"Suurin", L"Keskipaino"},
                                  L"tp_playerresultsheader", 28, std::nullopt))
                return false;
            for (const auto& item : result->items.Items()) {
                // The game logs at least one fish a species line; an empty line averages 0 g.
                const int average = item->count > 0 ? (item->totalWeight + item->count / 2) / item->count : 0;
                // A species line without a fish gets an empty name cell.
                std::vector<Column> cells = {
                    {EscapeHtmlText(item->fish ? item->fish->title : std::wstring{}), L"tp_playerresultsfish",
                     L"tp_playerresultsfishtext"},
                    {FormatWide(L"%3d", item->count), L"tp_playerresultscount", L"tp_playerresultscounttext"},
                    {FormatWeight(item->totalWeight), L"tp_playerresultsweight", L"tp_playerresultsweighttext"},
                    {FormatWeight(item->biggest), L"tp_playerresultsbiggest", L"tp_playerresultsbiggesttext"},
                    {FormatWeight(average), L"tp_playerresultsaverage", L"tp_playerresultsaveragetext"},
                };
                for (auto& cell : cells) cell.text = ReplaceBlanks(cell.text);
                if (!out_.TableRow(cells, std::nullopt)) return false;
            }
            if (!out_.TableEnd()) return false;
        }
        return out_.Line(L"</div>");
    }
};

}  // namespace

// The writer keeps a reference to `error`, so when this returns nullopt the reason is already
// there; on success the gathered bytes are returned.
std::optional<std::string> BuildResultsPage(const CTeamPlay& teamPlay, const CTeamPlaySettings& settings,
                                            bool withValidatorBadge, std::wstring& error) {
    CPageWriter out(error);
    if (!CResultsPage(out, teamPlay, settings, withValidatorBadge).Write()) return std::nullopt;
    return out.Page();
}

bool CHTMLTeamPlayFile::WriteResults(const std::filesystem::path& path, const CTeamPlay& teamPlay,
                                     const CTeamPlaySettings& settings) {
    std::wstring error;
    // A page that cannot be made whole (a style sheet gone) replaces nothing: the previous page stays.
    const auto page = BuildResultsPage(teamPlay, settings, true, error);
    // The error is recorded before the file is touched.
    if (!page) {
        SetErrorText(error);
        return false;
    }
    std::error_code failure;
    // The whole page replaces the file's content in one call; on failure the path and the cause
    // are logged and set as the error text.
    if (!ReplaceFileContent(path, *page, failure)) {
        error = L"Unable to write file: " + ReplaceFailureText(path, failure);
        CAppLog::GetInstance().Print(L"%s\n", error);
        SetErrorText(error);
        return false;
    }
    // Success clears the error text left by an earlier failed write.
    SetErrorText({});
    return true;
}

}  // namespace norvalo
