#pragma once
// Letter case for the game's texts, independent of the process locale.
//
// The game writes Windows-1252, so every letter we meet is ASCII or one of the code page's Latin
// letters (Ä, Ö, Å, Š, Œ, Ž, Ÿ ...). Lower- and upper-casing follow Unicode for all of them; the
// C library's towlower would leave Ä alone under LANG=C.
#include <string>
#include <string_view>

namespace norvalo {

wchar_t ToLowerNonAscii(wchar_t c);
wchar_t ToUpperChar(wchar_t c);
// Inline: the parser lower-cases a few characters of every log line.
inline wchar_t ToLowerChar(wchar_t c) {
    if (c < 0x80) return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c;
    return ToLowerNonAscii(c);
}
// True for the letters of the code page (ASCII letters and the Latin letters above 127).
bool IsCodePageLetter(wchar_t c);

std::wstring ToLower(std::wstring_view text);
std::wstring ToUpper(std::wstring_view text);
// The same into a caller's buffer, which keeps its capacity between calls (for lookups per line).
void ToLowerInto(std::wstring_view text, std::wstring& out);
void ToUpperInto(std::wstring_view text, std::wstring& out);

// Comparison "ignoring case": the lower-cased texts compared code unit by code unit.
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);
int CompareIgnoreCase(std::wstring_view a, std::wstring_view b);

// White space trimmed by the log reader and the grammar: blank, tab, CR, LF, VT, FF.
inline bool IsTrimSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');  // blank, tab, LF, VT, FF, CR
}
std::wstring_view TrimView(std::wstring_view text);
std::wstring Trim(std::wstring_view text);
std::wstring TrimLeft(std::wstring_view text);
std::wstring TrimRight(std::wstring_view text);

}  // namespace norvalo
