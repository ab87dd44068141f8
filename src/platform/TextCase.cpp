/*
 * Maps letter case, compares text ignoring case and trims white space in Windows-1252 text without
 * consulting the locale. The Latin-1 letter blocks are shifted by 32, and the four pairs outside
 * Latin-1 come from kExtraPairs. The header's inline ToLowerChar handles ASCII and passes other
 * characters to ToLowerNonAscii. The string and comparison functions are built from these
 * per-character mappings.
 */
#include "platform/TextCase.h"

#include <algorithm>

namespace norvalo {

namespace {
// Letters of Windows-1252 outside ASCII that have a case partner inside the code page.
struct CasePair {
    wchar_t upper;
    wchar_t lower;
};
constexpr CasePair kExtraPairs[] = {
    {L'\u0160', L'\u0161'},  // Š š
    {L'\u0152', L'\u0153'},  // Œ œ
    {L'\u017D', L'\u017E'},  // Ž ž
    {L'\u0178', L'\u00FF'},  // Ÿ ÿ
};

// 0xC0–0xDE are the Latin-1 capitals and 0xE0–0xFE the small letters, each 32 apart; × (0xD7) and
// ÷ (0xF7) lie in those ranges but are not letters.
bool IsLatin1Upper(wchar_t c) { return c >= 0xC0 && c <= 0xDE && c != 0xD7; }
bool IsLatin1Lower(wchar_t c) { return c >= 0xE0 && c <= 0xFE && c != 0xF7; }
}  // namespace

wchar_t ToLowerNonAscii(wchar_t c) {
    // For example, Ä (0xC4) plus 32 gives ä (0xE4).
    if (IsLatin1Upper(c)) return static_cast<wchar_t>(c + 32);
    for (const auto& pair : kExtraPairs)
        if (pair.upper == c) return pair.lower;
    return c;
}

wchar_t ToUpperChar(wchar_t c) {
    if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - 32);
    if (c < 0x80) return c;
    if (IsLatin1Lower(c)) return static_cast<wchar_t>(c - 32);
    for (const auto& pair : kExtraPairs)
        if (pair.lower == c) return pair.upper;
    // µ and ƒ have their capitals outside the code page (Greek Mu, Latin F with hook).
    if (c == 0xB5) return 0x39C;
    if (c == 0x192) return 0x191;
    return c;
}

bool IsCodePageLetter(wchar_t c) {
    if ((c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z')) return true;
    if (c < 0x80) return false;
    // ß (0xDF) and ÿ (0xFF) lie outside the shifted ranges, so they are named here.
    if (IsLatin1Upper(c) || IsLatin1Lower(c) || c == 0xDF || c == 0xFF) return true;
    // ª, µ, º, ƒ and the modifier letter ˆ are letters too.
    if (c == 0xAA || c == 0xB5 || c == 0xBA || c == 0x192 || c == 0x2C6) return true;
    return std::any_of(std::begin(kExtraPairs), std::end(kExtraPairs),
                       [c](const CasePair& p) { return p.upper == c || p.lower == c; });
}

void ToLowerInto(std::wstring_view text, std::wstring& out) {
    out.assign(text);
    for (auto& c : out) c = ToLowerChar(c);
}

void ToUpperInto(std::wstring_view text, std::wstring& out) {
    out.assign(text);
    for (auto& c : out) c = ToUpperChar(c);
}

std::wstring ToLower(std::wstring_view text) {
    std::wstring out;
    ToLowerInto(text, out);
    return out;
}

std::wstring ToUpper(std::wstring_view text) {
    std::wstring out;
    ToUpperInto(text, out);
    return out;
}

// Returns -1, 0 or 1. When one text is a prefix of the other, the shorter sorts first, so "ab"
// comes before "ABC".
int CompareIgnoreCase(std::wstring_view a, std::wstring_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const wchar_t ca = ToLowerChar(a[i]);
        const wchar_t cb = ToLowerChar(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b) {
    // Each character maps to exactly one, so texts of different length never match, and the size
    // test skips the loop.
    return a.size() == b.size() && CompareIgnoreCase(a, b) == 0;
}

// The result is a view into the caller's text, valid only while that text lives; empty or
// all-blank text gives an empty view.
std::wstring_view TrimView(std::wstring_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsTrimSpace(text[begin])) ++begin;
    while (end > begin && IsTrimSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::wstring Trim(std::wstring_view text) { return std::wstring(TrimView(text)); }

std::wstring TrimLeft(std::wstring_view text) {
    size_t begin = 0;
    while (begin < text.size() && IsTrimSpace(text[begin])) ++begin;
    return std::wstring(text.substr(begin));
}

std::wstring TrimRight(std::wstring_view text) {
    size_t end = text.size();
    while (end > 0 && IsTrimSpace(text[end - 1])) --end;
    return std::wstring(text.substr(0, end));
}

}  // namespace norvalo
