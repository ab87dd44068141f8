#include "log/parse/LineShortcuts.h"

#include <array>
#include <optional>
#include <string_view>

#include "log/parse/WordRegexTraits.h"
#include "platform/TextCase.h"

namespace norvalo {

using namespace std::string_view_literals;

namespace {
bool IsSpace(wchar_t c) { return IsTrimSpace(c); }  // the same set as the expressions' \s
bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// \w as the expressions see it, for each character of the code page: made once, from the traits.
const std::array<bool, 256>& WordTable(const CWordRegexTraits& traits) {
    static const auto table = [&] {
        static constexpr std::wstring_view kWord = L"w";
        const auto wordClass = traits.lookup_classname(kWord.data(), kWord.data() + kWord.size());
        std::array<bool, 256> word{};
        for (wchar_t w = 0; w < 256; ++w) word[static_cast<size_t>(w)] = traits.isctype(w, wordClass);
        return word;
    }();
    return table;
}

bool IsWordChar(const CWordRegexTraits& traits, const std::array<bool, 256>& table, wchar_t c) {
    if (c >= 0 && c < 256) return table[static_cast<size_t>(c)];
    static constexpr std::wstring_view kWord = L"w";
    return traits.isctype(c, traits.lookup_classname(kWord.data(), kWord.data() + kWord.size()));
}

// Case-insensitive literal at `pos`.
// The line mostly spells the literal in lower case already, so equal characters skip the casing.
bool LiteralAt(std::wstring_view line, size_t pos, std::wstring_view lowerLiteral) {
    if (pos + lowerLiteral.size() > line.size()) return false;
    for (size_t i = 0; i < lowerLiteral.size(); ++i) {
        const wchar_t c = line[pos + i];
        if (c != lowerLiteral[i] && ToLowerChar(c) != lowerLiteral[i]) return false;
    }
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

// A run of one or more blanks at `pos`, as \s+ takes it; false when there is none.
bool Blanks(std::wstring_view line, size_t& pos) {
    const size_t end = SkipSpaces(line, pos);
    if (end == pos) return false;
    pos = end;
    return true;
}

bool Literal(std::wstring_view line, size_t& pos, std::wstring_view lowerLiteral) {
    if (!LiteralAt(line, pos, lowerLiteral)) return false;
    pos += lowerLiteral.size();
    return true;
}

bool IsStampChar(wchar_t c) { return IsDigit(c) || c == L'.' || c == L',' || c == L':' || c == L' '; }

// Where the line's closing \[([\d\.,: ]+)\] starts, when the line ends with one: the bracketed
// characters cannot be brackets, so only the line's last "[" can open it.
std::optional<size_t> ClosingStamp(std::wstring_view line, GroupSpans& groups, int index) {
    if (line.size() < 3 || line.back() != L']') return std::nullopt;
    const size_t open = line.rfind(L'[');
    if (open == std::wstring_view::npos || open + 2 >= line.size()) return std::nullopt;
    for (size_t i = open + 1; i + 1 < line.size(); ++i)
        if (!IsStampChar(line[i])) return std::nullopt;
    SetGroup(groups, index, open + 1, line.size() - 1);
    return open;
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
    const auto& wordChars = WordTable(traits);
    for (size_t i = 0; i < nameEnd; ++i) {
        const wchar_t c = line[i];
        if (!(c == L'.' || c == L' ' || c == L'-' || IsDigit(c) || IsWordChar(traits, wordChars, c)))
            return Shortcut::Unsure;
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
    const auto& wordChars = WordTable(traits);
    while (speciesBegin > 0 &&
           (line[speciesBegin - 1] == L'.' || IsWordChar(traits, wordChars, line[speciesBegin - 1])))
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

// Competition\s+?finished\.\s*?Results:  — no groups; taken only as the game writes it.
Shortcut MatchResultsHeader(std::wstring_view line, GroupSpans& groups) {
    constexpr std::wstring_view kHeader = L"competition finished. results:";
    if (line.size() != kHeader.size() || !LiteralAt(line, 0, kHeader)) return Shortcut::Unsure;
    groups = {};
    SetGroup(groups, 0, 0, line.size());
    return Shortcut::Match;
}

// <?--?>?\s+?(.*?)\s+?(joined|left)\s+?the\s+?game(\s*?\(ip\:\s*?\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}\))?\.?\s*?\[([\d\.,: ]+)\]
//
// Taken only after "<--" and a blank, the way the game writes it: the arrow can be read in no other
// way, and the lazy blanks after it take one blank (any longer run only moves text out of the
// trimmed name group). The lazy name group ends at the first blank run followed by the verb phrase
// from which the rest of the line matches; the shortcut finds the first place where the verb phrase
// stands and takes the line only when the rest matches from there. Everything after the phrase
// reads in one way: the address part is taken when it is there (without it "[" would have to
// follow), each number is a whole digit run, and only the line's last "[" can open the stamp.
Shortcut MatchJoinOrLeave(std::wstring_view line, GroupSpans& groups) {
    if (line.size() < 5 || line.substr(0, 3) != L"<--" || !IsSpace(line[3])) return Shortcut::Unsure;
    GroupSpans found{};
    const size_t nameBegin = 4;
    size_t pos = nameBegin;
    for (;; ++pos) {
        if (pos >= line.size()) return Shortcut::Unsure;
        if (!IsSpace(line[pos])) continue;
        size_t at = pos;
        if (!Blanks(line, at)) continue;
        const size_t verbBegin = at;
        if (!Literal(line, at, L"joined"sv) && !Literal(line, at, L"left"sv)) continue;
        const size_t verbEnd = at;
        if (Blanks(line, at) && Literal(line, at, L"the"sv) && Blanks(line, at) && Literal(line, at, L"game"sv)) {
            SetGroup(found, 1, nameBegin, pos);
            SetGroup(found, 2, verbBegin, verbEnd);
            pos = at;
            break;
        }
    }
    // The address part.
    size_t at = SkipSpaces(line, pos);
    if (Literal(line, at, L"(ip:"sv)) {
        at = SkipSpaces(line, at);
        for (int part = 0; part < 4; ++part) {
            const size_t end = SkipDigits(line, at);
            if (end == at || end - at > 3) return Shortcut::Unsure;
            at = end;
            if (!Char(line, at, part < 3 ? L'.' : L')')) return Shortcut::Unsure;
        }
        SetGroup(found, 3, pos, at);
        pos = at;
    }
    const auto stamp = ClosingStamp(line, found, 4);
    if (!stamp) return Shortcut::Unsure;
    if (pos < line.size() && line[pos] == L'.') ++pos;
    if (SkipSpaces(line, pos) != *stamp) return Shortcut::Unsure;
    SetGroup(found, 0, 0, line.size());
    groups = found;
    return Shortcut::Match;
}

// new\s*?(.*?)\s*?competition\s+?started:\s*?(.+?)\.?\s*?\((.+?)\)\s*?\[([\d\.,: ]+)\]
//
// Lazy blanks before a lazy group that may take blanks take none: the group takes them instead,
// and trimming gives the same text. So the game type is the text from after "new" to the first
// place where a blank run, "competition", blanks and "started:" follow, provided the rest matches
// from there (otherwise the shortcut is unsure). Of the rest: only the line's last "[" can open the
// closing stamp, so the start data group must end at the ")" before it (with blanks between);
// the lake group ends at the first place after its first character where an optional ".", blanks
// and "(" follow and leave the start data at least one character.
Shortcut MatchCompetitionStart(std::wstring_view line, GroupSpans& groups) {
    if (!LiteralAt(line, 0, L"new"sv)) return Shortcut::Unsure;
    GroupSpans found{};
    const auto stamp = ClosingStamp(line, found, 4);
    if (!stamp) return Shortcut::Unsure;
    size_t close = *stamp;
    while (close > 0 && IsSpace(line[close - 1])) --close;
    if (close == 0 || line[close - 1] != L')') return Shortcut::Unsure;
    --close;  // the ")" that ends the start data

    size_t typeEnd = 3;
    size_t lakeBegin = 0;
    for (;; ++typeEnd) {
        if (typeEnd >= close) return Shortcut::Unsure;
        size_t at = SkipSpaces(line, typeEnd);
        if (Literal(line, at, L"competition"sv) && Blanks(line, at) && Literal(line, at, L"started:"sv)) {
            lakeBegin = at;
            break;
        }
    }
    for (size_t lakeEnd = lakeBegin + 1; lakeEnd < close; ++lakeEnd) {
        size_t at = lakeEnd;
        if (line[at] == L'.') ++at;
        at = SkipSpaces(line, at);
        if (at < close && line[at] == L'(') {
            if (at + 2 > close) return Shortcut::Unsure;
            SetGroup(found, 1, 3, typeEnd);
            SetGroup(found, 2, lakeBegin, lakeEnd);
            SetGroup(found, 3, at + 1, close);
            SetGroup(found, 0, 0, line.size());
            groups = found;
            return Shortcut::Match;
        }
    }
    return Shortcut::Unsure;
}

// -{10,}+\s+?NEW\s+?GAME\s+?STARTS\s+?\(v(.*?)\)\s*?\[([\d\.,: ]+)\]\s*?-{10,}+
//
// The possessive dash runs take whole runs: the line must begin with ten or more dashes and end with
// a run of ten or more that starts after "]" and blanks. The stamp before that "]" cannot hold
// brackets, and the lazy version group ends at the first ")" from which ")", blanks and that stamp
// follow; the shortcut takes the line only when that ")" is the last one before the stamp.
Shortcut MatchSessionStart(std::wstring_view line, GroupSpans& groups) {
    size_t pos = 0;
    while (pos < line.size() && line[pos] == L'-') ++pos;
    if (pos < 10) return Shortcut::Unsure;
    if (!(Blanks(line, pos) && Literal(line, pos, L"new"sv) && Blanks(line, pos) && Literal(line, pos, L"game"sv) &&
          Blanks(line, pos) && Literal(line, pos, L"starts"sv) && Blanks(line, pos) && Literal(line, pos, L"(v"sv)))
        return Shortcut::Unsure;
    size_t dashes = line.size();
    while (dashes > 0 && line[dashes - 1] == L'-') --dashes;
    if (line.size() - dashes < 10) return Shortcut::Unsure;
    size_t close = dashes;
    while (close > pos && IsSpace(line[close - 1])) --close;
    if (close <= pos || line[close - 1] != L']') return Shortcut::Unsure;
    const size_t open = line.rfind(L'[', close - 1);
    if (open == std::wstring_view::npos || open < pos || open + 1 >= close - 1) return Shortcut::Unsure;
    for (size_t i = open + 1; i + 1 < close; ++i)
        if (!IsStampChar(line[i])) return Shortcut::Unsure;
    size_t paren = open;
    while (paren > pos && IsSpace(line[paren - 1])) --paren;
    if (paren <= pos || line[paren - 1] != L')') return Shortcut::Unsure;
    --paren;
    if (line.substr(pos, paren - pos).find(L')') != std::wstring_view::npos) return Shortcut::Unsure;
    groups = {};
    SetGroup(groups, 0, 0, line.size());
    SetGroup(groups, 1, pos, paren);
    SetGroup(groups, 2, open + 1, close - 1);
    return Shortcut::Match;
}

// GAME\s+?EXIT\.\s*?Play\s+?time:\s*?(\d{1,10})\s*?min\.\s*?Total\s+?competitions:\s*?(\d{1,10})\s*?\[([\d\.,: ]+)\]
//
// A fixed sequence of words, blanks and digit runs that cannot stand for one another, then the
// stamp, which only the line's last "[" can open: one reading or none.
Shortcut MatchSessionEnd(std::wstring_view line, GroupSpans& groups) {
    GroupSpans found{};
    size_t pos = 0;
    if (!(Literal(line, pos, L"game"sv) && Blanks(line, pos) && Literal(line, pos, L"exit."sv)))
        return Shortcut::Unsure;
    pos = SkipSpaces(line, pos);
    if (!(Literal(line, pos, L"play"sv) && Blanks(line, pos) && Literal(line, pos, L"time:"sv) &&
          DigitGroup(line, pos, 10, found, 1)))
        return Shortcut::Unsure;
    pos = SkipSpaces(line, pos);
    if (!Literal(line, pos, L"min."sv)) return Shortcut::Unsure;
    pos = SkipSpaces(line, pos);
    if (!(Literal(line, pos, L"total"sv) && Blanks(line, pos) && Literal(line, pos, L"competitions:"sv) &&
          DigitGroup(line, pos, 10, found, 2)))
        return Shortcut::Unsure;
    const auto stamp = ClosingStamp(line, found, 3);
    if (!stamp || SkipSpaces(line, pos) != *stamp) return Shortcut::Unsure;
    SetGroup(found, 0, 0, line.size());
    groups = found;
    return Shortcut::Match;
}

}  // namespace norvalo
