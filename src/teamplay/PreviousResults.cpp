/*
 * Reads back which team play wrote an existing results file, either the HTML page or the ODF
 * spreadsheet, and keeps that file under a dated name before a new team play replaces it.
 * ReadResultsIdentity tells the two apart by the zip archive's opening bytes. The page is searched
 * as text for its title and heading; the spreadsheet's content.xml is parsed for its first title
 * cell. Both headings go through SplitHeading. KeepPreviousResultsFile reads the target, asks
 * HoldsAnotherTeamPlay, and copies the bytes to the first free dated name.
 */
#include "teamplay/PreviousResults.h"

#include <tinyxml2.h>

#include <cwchar>
#include <regex>

#include "odf/ODFPackage.h"
#include "platform/CodePage.h"
#include "platform/FileDescriptor.h"
#include "platform/FileReplace.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/WideFormat.h"

namespace norvalo {
namespace {

// The cell style of the spreadsheet's first title row (the team play's title).
constexpr const char* kTitleCellStyle = "defTitle1Style";

// Only the first occurrence counts, and the close is searched from the end of that open, so
// "<b>x</b><b>y</b>" with "<b>" and "</b>" gives "x".
std::optional<std::string_view> TextBetween(std::string_view text, std::string_view open, std::string_view close) {
    const size_t start = text.find(open);
    if (start == std::string_view::npos) return std::nullopt;
    const size_t from = start + open.size();
    const size_t end = text.find(close, from);
    if (end == std::string_view::npos) return std::nullopt;
    return text.substr(from, end - from);
}

// A character reference's code point ("#228", "#xE4"), or a named one the page writes.
std::optional<wchar_t> Reference(std::string_view name) {
    if (name == "nbsp") return L' ';  // the page's blanks
    if (name == "amp") return L'&';
    if (name == "lt") return L'<';
    if (name == "gt") return L'>';
    if (name == "quot") return L'"';
    if (name == "apos") return L'\'';
    // Numeric references take up to eight decimal or hex digits; "#x41" reads hex "41" as 65, 'A'.
    // Code 0, values above 0x10FFFF, and digits followed by other characters give nothing.
    if (name.size() < 2 || name[0] != '#') return std::nullopt;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    wchar_t* end = nullptr;
    const std::wstring wide(digits.begin(), digits.end());
    const unsigned long code = std::wcstoul(wide.c_str(), &end, hex ? 16 : 10);
    if (*end != L'\0' || code == 0 || code > 0x10FFFF) return std::nullopt;
    return static_cast<wchar_t>(code);
}

// The page's markup text as the text it shows: references resolved, the rest read as UTF-8.
std::wstring DecodeMarkup(std::string_view markup) {
    std::wstring text;
    size_t from = 0;
    // Example: "a&b;c&amp;" gives "a&", because the unknown "b" leaves its '&' as text and the
    // scan goes on after it, then "b;c" and '&'. Cuts fall only at an ASCII '&' or after ';', so
    // FromUtf8 never sees a split multibyte sequence.
    while (from < markup.size()) {
        const size_t amp = markup.find('&', from);
        const size_t semicolon = amp == std::string_view::npos ? amp : markup.find(';', amp);
        const auto resolved =
            semicolon == std::string_view::npos ? std::nullopt : Reference(markup.substr(amp + 1, semicolon - amp - 1));
        if (!resolved) {
            const size_t end = amp == std::string_view::npos ? markup.size() : amp + 1;
            text += FromUtf8(std::string(markup.substr(from, end - from)));
            from = end;
            continue;
        }
        text += FromUtf8(std::string(markup.substr(from, amp - from)));
        text += *resolved;
        from = semicolon + 1;
    }
    return text;
}

// "title" (no game counted) or "title: 01.03.2011 18:05:00 - 01.03.2011 21:40:00".
ResultsFileIdentity SplitHeading(const std::wstring& heading) {
    // The greedy first group makes the matched dates the last ones that fit, so a title containing
    // ": " stays whole. Only the start date is kept, as year, month and day from groups 4, 3 and
    // 2. A heading that does not match is all title, with no day.
    static const std::wregex timed(
        L"^([\\s\\S]*): ([0-9]{2})\\.([0-9]{2})\\.([0-9]{4}) [0-9]{2}:[0-9]{2}:[0-9]{2} - "
        L"[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}$");
    std::wsmatch match;
    if (!std::regex_match(heading, match, timed)) return {heading, std::nullopt};
    return {match[1].str(),
            ResultsDay{std::stoi(match[4].str()), std::stoi(match[3].str()), std::stoi(match[2].str())}};
}

std::optional<ResultsFileIdentity> PageIdentity(std::string_view page) {
    const auto title = TextBetween(page, "<title>", "</title>");
    const auto heading = TextBetween(page, "<h1 id=\"tp_title\">", "</h1>");
    if (!title || !heading) return std::nullopt;
    ResultsFileIdentity identity = SplitHeading(DecodeMarkup(*heading));
    // The title element holds the title alone, whatever it looks like.
    identity.title = DecodeMarkup(*title);
    return identity;
}

// A paragraph's text with its space marks ("<text:s text:c="3"/>") turned back into blanks.
void AppendParagraphText(const tinyxml2::XMLNode* node, std::string& text) {
    for (const tinyxml2::XMLNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (const tinyxml2::XMLText* part = child->ToText()) {
            text += part->Value();
        } else if (const tinyxml2::XMLElement* element = child->ToElement()) {
            // std::max makes a missing, zero or negative count still write one blank.
            if (std::string_view(element->Name()) == "text:s")
                text.append(static_cast<size_t>(std::max(1, element->IntAttribute("text:c", 1))), ' ');
            else
                AppendParagraphText(element, text);
        }
    }
}

const tinyxml2::XMLElement* FindTitleCell(const tinyxml2::XMLElement* element) {
    // Depth-first in document order, so the first cell with the title style wins. In the team
    // play's spreadsheet that is the results sheet's heading, which is written before any game
    // sheet's lake title of the same style.
    for (; element; element = element->NextSiblingElement()) {
        const char* style = element->Attribute("table:style-name");
        if (style && std::string_view(style) == kTitleCellStyle) return element;
        if (const auto* found = FindTitleCell(element->FirstChildElement())) return found;
    }
    return nullptr;
}

std::optional<ResultsFileIdentity> SpreadsheetIdentity(std::string_view archive) {
    const auto content = ReadZipEntry(archive, "content.xml");
    if (!content) return std::nullopt;
    tinyxml2::XMLDocument document;
    if (document.Parse(content->data(), content->size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* cell = FindTitleCell(document.RootElement());
    if (!cell) return std::nullopt;
    std::string text;
    AppendParagraphText(cell, text);
    return SplitHeading(FromUtf8(text));
}

KeptResults Failed(std::wstring why) {
    return {KeptResults::Outcome::Failed, {}, std::move(why)};
}

}  // namespace

std::optional<ResultsFileIdentity> ReadResultsIdentity(std::string_view bytes) {
    if (bytes.starts_with("PK\x03\x04")) return SpreadsheetIdentity(bytes);
    return PageIdentity(bytes);
}

bool HoldsAnotherTeamPlay(std::string_view bytes, const std::wstring& title, const ResultsDay& day, KeepRule rule) {
    const auto identity = ReadResultsIdentity(bytes);
    // A file that cannot be read as either kind, or has no counted game, holds nothing to keep.
    // AnyGames keeps every file with a game; otherwise a differing title or first-game day
    // decides.
    if (!identity || !identity->firstGameDay) return false;
    return rule == KeepRule::AnyGames || identity->title != title || *identity->firstGameDay != day;
}

std::wstring DatedResultsName(const std::wstring& fileName, const ResultsDay& day, unsigned number) {
    const std::filesystem::path name = PathFromText(fileName);
    std::wstring dated = PathToText(name.stem()) + FormatWide(L"-%04d-%02d-%02d", day.year, day.month, day.day);
    if (number > 1) dated += FormatWide(L"-%u", number);
    return dated + PathToText(name.extension());
}

KeptResults KeepPreviousResultsFile(const std::filesystem::path& target, const std::wstring& title,
                                    const ResultsDay& day, KeepRule rule) {
    std::error_code error;
    // A missing target means nothing to keep, but an error while checking is reported as a
    // failure, not skipped.
    if (!std::filesystem::exists(target, error)) {
        if (error) return Failed(L"Could not look at " + PathToText(target) + L": " + SystemErrorText(error));
        return {};
    }
    std::string bytes;
    if (!ReadWholeFile(target, bytes, error))
        return Failed(L"Could not read " + PathToText(target) + L": " + SystemErrorText(error));
    if (!HoldsAnotherTeamPlay(bytes, title, day, rule)) return {};
    // The dereference holds because HoldsAnotherTeamPlay returned true only for an identity with a
    // day; the bytes are parsed again here.
    const ResultsDay firstGameDay = *ReadResultsIdentity(bytes)->firstGameDay;

    const std::wstring fileName = PathToText(target.filename());
    for (unsigned number = 1; number <= kMostDatedNames; ++number) {
        const auto dated = target.parent_path() / PathFromText(DatedResultsName(fileName, firstGameDay, number));
        std::string existing;
        // A name counts as free only when exists() reports no error. A name that exists, or could
        // not be checked, is read to see whether it already holds these bytes; otherwise the next
        // number is tried.
        if (!std::filesystem::exists(dated, error) && !error) {
            if (!ReplaceFileContent(dated, bytes, error))
                return Failed(L"Could not write " + PathToText(dated) + L": " + ReplaceFailureText(dated, error));
            return {KeptResults::Outcome::Kept, dated, {}};
        }
        if (ReadWholeFile(dated, existing, error) && existing == bytes)
            return {KeptResults::Outcome::KeptBefore, dated, {}};
        // Cleared so that a failed read of one name does not stop the next name from counting as
        // free.
        error.clear();
    }
    return Failed(L"Every dated name beside " + PathToText(target) + L" is taken");
}

}  // namespace norvalo
