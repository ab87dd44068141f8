#include "log/parse/LineShortcuts.h"

#include <string_view>

#include "log/parse/WordRegexTraits.h"
#include "platform/TextCase.h"

namespace norvalo {

using namespace std::string_view_literals;

namespace {
bool IsSpace(wchar_t c) { return IsTrimSpace(c); }  // the same set as the expressions' \s
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// \w as the expressions see it.
bool IsWordChar(const CWordRegexTraits& traits, wchar_t c) {
    static constexpr std::wstring_view kWord = L"w";
    static const auto wordClass = traits.lookup_classname(kWord.data(), kWord.data() + kWord.size());
    return traits.isctype(c, wordClass);
}

// Case-insensitive literal at `pos`.
bool LiteralAt(std::wstring_view line, size_t pos, std::wstring_view lowerLiteral) {
    if (pos + lowerLiteral.size() > line.size()) return false;
    for (size_t i = 0; i < lowerLiteral.size(); ++i)
        if (ToLowerChar(line[pos + i]) != lowerLiteral[i]) return false;
    return true;
}

size_t SkipSpaces(std::wstring_view line, size_t pos) {
    while (pos < line.size() && IsSpace(line[pos])) ++pos;
    return pos;
}

size_t SkipDigits(std::wstring_view line, size_t pos) {
    while (pos < line.size() && IsDigit(line[pos])) ++pos;
    return pos;
}

void SetGroup(GroupSpans& groups, int index, size_t begin, size_t end) { groups[index] = {begin, end - begin, true}; }

// \s*?(\d{1,N}) followed by a required \s or the end: the digits must be one run of 1..N digits,
// since neither \s nor the literal that follows can be a digit.
bool DigitGroup(std::wstring_view line, size_t& pos, size_t maxDigits, GroupSpans& groups, int index) {
    pos = SkipSpaces(line, pos);
    const size_t end = SkipDigits(line, pos);
    if (end == pos || end - pos > maxDigits) return false;
    SetGroup(groups, index, pos, end);
    pos = end;
    return true;
}
// A run of 1..maxDigits digits at `pos` (the whole run: a separator follows), as a number.
bool Number(std::wstring_view text, size_t& pos, size_t maxDigits, int& value) {
    const size_t end = SkipDigits(text, pos);
    if (end == pos || end - pos > maxDigits) return false;
    value = 0;
    for (; pos < end; ++pos) value = value * 10 + (text[pos] - L'0');
    return true;
}

bool Char(std::wstring_view text, size_t& pos, wchar_t c) {
    if (pos >= text.size() || text[pos] != c) return false;
    ++pos;
    return true;
}
}  // namespace

Shortcut MatchTimestamp(std::wstring_view text, std::array<int, 5>& parts) {
    size_t pos = 0;
    const bool ok = Number(text, pos, 2, parts[0]) && Char(text, pos, L'.') && Number(text, pos, 2, parts[1]) &&
                    Char(text, pos, L'.') && Number(text, pos, 4, parts[2]) && Char(text, pos, L' ') &&
                    Number(text, pos, 2, parts[3]) && Char(text, pos, L':') && Number(text, pos, 2, parts[4]) &&
                    pos == text.size();
    return ok ? Shortcut::Match : Shortcut::NoMatch;
}

Shortcut MatchGameDateTime(std::wstring_view text, std::array<int, 4>& parts) {
    size_t pos = 0;
    if (!(Number(text, pos, 2, parts[0]) && Char(text, pos, L'.') && Number(text, pos, 2, parts[1])))
        return Shortcut::NoMatch;
    Char(text, pos, L'.');
    const size_t blanks = SkipSpaces(text, pos);
    if (blanks == pos) return Shortcut::NoMatch;
    pos = blanks;
    const bool ok = Number(text, pos, 2, parts[2]) && Char(text, pos, L':') && Number(text, pos, 2, parts[3]) &&
                    pos == text.size();
    return ok ? Shortcut::Match : Shortcut::NoMatch;
}

// \s*([\. \w\d-]+?)\s+?Lukumäärä:\s*?(\d{1,5})\s+?Yhteispaino:\s*?(\d{1,10})\s+?\(Suurin:\s*?(\d{1,10})\s*?g\)
//
// The name group cannot hold ':', so the first ':' of the line ends "Lukumäärä:". The lazy name
// group ends where the blank run before that word begins. Everything after the word is a fixed
// sequence of blanks, digits and literals that cannot stand for one another, so it matches in
// exactly one way or not at all.
Shortcut MatchSpeciesLine(std::wstring_view line, const CWordRegexTraits& traits, GroupSpans& groups) {
    constexpr std::wstring_view kCount = L"lukumäärä:";
    if (line.empty() || IsSpace(line.front())) return Shortcut::Unsure;
    const size_t colon = line.find(L':');
    if (colon == std::wstring_view::npos || colon + 1 < kCount.size()) return Shortcut::Unsure;
    const size_t word = colon + 1 - kCount.size();
    if (!LiteralAt(line, word, kCount)) return Shortcut::Unsure;
    size_t nameEnd = word;
    while (nameEnd > 0 && IsSpace(line[nameEnd - 1])) --nameEnd;
    if (nameEnd == word || nameEnd == 0) return Shortcut::Unsure;
    for (size_t i = 0; i < nameEnd; ++i) {
        const wchar_t c = line[i];
        if (!(c == L'.' || c == L' ' || c == L'-' || IsDigit(c) || IsWordChar(traits, c))) return Shortcut::Unsure;
    }
    groups = {};
    SetGroup(groups, 1, 0, nameEnd);
    size_t pos = colon + 1;
    if (!DigitGroup(line, pos, 5, groups, 2)) return Shortcut::Unsure;
    if (pos == line.size() || !IsSpace(line[pos])) return Shortcut::Unsure;
    pos = SkipSpaces(line, pos);
    if (!LiteralAt(line, pos, L"yhteispaino:"sv)) return Shortcut::Unsure;
    pos += 12;
    if (!DigitGroup(line, pos, 10, groups, 3)) return Shortcut::Unsure;
    if (pos == line.size() || !IsSpace(line[pos])) return Shortcut::Unsure;
    pos = SkipSpaces(line, pos);
    if (!LiteralAt(line, pos, L"(suurin:"sv)) return Shortcut::Unsure;
    pos += 8;
    if (!DigitGroup(line, pos, 10, groups, 4)) return Shortcut::Unsure;
    pos = SkipSpaces(line, pos);
    if (!LiteralAt(line, pos, L"g)"sv) || pos + 2 != line.size()) return Shortcut::Unsure;
    SetGroup(groups, 0, 0, line.size());
    return Shortcut::Match;
}

// \s*?(\*?)(\d{1,3})\.\s*(.+?)\s*?(\d{1,10})\s*?g\s*?(\(disq\))?
//
// Taken only in the usual layout: "[*]P. NAME W g[ (disq)]" with single blanks, NAME neither
// starting nor ending with a blank, W of 1..10 digits. After the weight only blanks, "g" and the
// mark may follow, so the weight group must end just before " g"; any shorter name would leave
// its own last character (not a blank) between the name and the weight. Hence the name group is
// exactly NAME.
Shortcut MatchResultLine(std::wstring_view line, GroupSpans& groups) {
    groups = {};
    size_t pos = 0;
    if (pos < line.size() && line[pos] == L'*') ++pos;
    SetGroup(groups, 1, 0, pos);
    const size_t placeEnd = SkipDigits(line, pos);
    if (placeEnd == pos || placeEnd - pos > 3) return Shortcut::Unsure;
    SetGroup(groups, 2, pos, placeEnd);
    if (placeEnd + 2 >= line.size() || line[placeEnd] != L'.' || line[placeEnd + 1] != L' ') return Shortcut::Unsure;
    const size_t nameBegin = placeEnd + 2;

    size_t end = line.size();
    if (end >= 7 && LiteralAt(line, end - 7, L" (disq)"sv)) {
        SetGroup(groups, 5, end - 6, end);
        end -= 7;
    }
    if (end < 2 || ToLowerChar(line[end - 1]) != L'g' || line[end - 2] != L' ') return Shortcut::Unsure;
    const size_t weightEnd = end - 2;
    size_t weightBegin = weightEnd;
    while (weightBegin > nameBegin && IsDigit(line[weightBegin - 1])) --weightBegin;
    if (weightBegin == weightEnd || weightEnd - weightBegin > 10) return Shortcut::Unsure;
    if (weightBegin < nameBegin + 2 || line[weightBegin - 1] != L' ') return Shortcut::Unsure;
    const size_t nameEnd = weightBegin - 1;
    for (size_t i = nameBegin; i < nameEnd; ++i)
        if (line[i] < 0x20) return Shortcut::Unsure;
    if (IsSpace(line[nameBegin]) || IsSpace(line[nameEnd - 1])) return Shortcut::Unsure;
    SetGroup(groups, 3, nameBegin, nameEnd);
    SetGroup(groups, 4, weightBegin, weightEnd);
    SetGroup(groups, 0, 0, line.size());
    return Shortcut::Match;
}

// \s*(.+)\s*:  — on a trimmed line the greedy group takes everything before the final colon.
Shortcut MatchIndividualHeader(std::wstring_view line, GroupSpans& groups) {
    if (line.size() < 2 || IsSpace(line.front())) return Shortcut::Unsure;
    groups = {};
    if (line.back() != L':') return Shortcut::NoMatch;
    SetGroup(groups, 0, 0, line.size());
    SetGroup(groups, 1, 0, line.size() - 1);
    return Shortcut::Match;
}

// \s*(.+)\s+([\. \w]+?)\s+(\d{1,10})\s*g
//
// Taken only in the usual layout "NAME SPECIES W g" with single blanks, SPECIES one word of
// [.\w] and W of 1..10 digits. The greedy name group ends at the last blank after which the rest
// can match: a later blank lies between SPECIES and W, and from there the species group could
// only take digits of W, leaving no weight before "g". So the name is NAME and the lazy species
// group is SPECIES.
Shortcut MatchBiggestFishLine(std::wstring_view line, const CWordRegexTraits& traits, GroupSpans& groups) {
    if (line.size() < 7 || IsSpace(line.front())) return Shortcut::Unsure;
    if (ToLowerChar(line.back()) != L'g' || line[line.size() - 2] != L' ') return Shortcut::Unsure;
    const size_t weightEnd = line.size() - 2;
    size_t weightBegin = weightEnd;
    while (weightBegin > 0 && IsDigit(line[weightBegin - 1])) --weightBegin;
    if (weightBegin == weightEnd || weightEnd - weightBegin > 10) return Shortcut::Unsure;
    if (weightBegin < 4 || line[weightBegin - 1] != L' ') return Shortcut::Unsure;
    const size_t speciesEnd = weightBegin - 1;
    size_t speciesBegin = speciesEnd;
    while (speciesBegin > 0 && (line[speciesBegin - 1] == L'.' || IsWordChar(traits, line[speciesBegin - 1])))
        --speciesBegin;
    if (speciesBegin == speciesEnd || speciesBegin < 2 || line[speciesBegin - 1] != L' ') return Shortcut::Unsure;
    const size_t nameEnd = speciesBegin - 1;
    if (IsSpace(line[nameEnd - 1])) return Shortcut::Unsure;
    groups = {};
    SetGroup(groups, 0, 0, line.size());
    SetGroup(groups, 1, 0, nameEnd);
    SetGroup(groups, 2, speciesBegin, speciesEnd);
    SetGroup(groups, 3, weightBegin, weightEnd);
    return Shortcut::Match;
}

}  // namespace norvalo
