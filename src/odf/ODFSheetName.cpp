/*
 * Turns wanted sheet names into names readers accept. Refused and control characters become "_",
 * blanks and apostrophes are trimmed from both ends, and the result is cut to kMaxSheetNameLength.
 * The two-argument form cleans the suffix first and cuts the base to the room that is left.
 */
#include "odf/ODFSheetName.h"

#include "platform/TextCase.h"

namespace norvalo {
namespace {

// The refused set is the listed punctuation, C0 controls below 0x20, DEL, and the C1 range 0x7F to
// 0x9F.
bool IsRefused(wchar_t c) {
    switch (c) {
        case L'[': case L']': case L'*': case L'?': case L':': case L'/': case L'\\': return true;
        default: return c < 0x20 || (c >= 0x7F && c <= 0x9F);
    }
}

bool IsEdgeTrimmed(wchar_t c) { return IsTrimSpace(c) || c == L'\''; }

std::wstring_view TrimEdges(std::wstring_view text) {
    while (!text.empty() && IsEdgeTrimmed(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsEdgeTrimmed(text.back())) text.remove_suffix(1);
    return text;
}

// Replaced, trimmed and cut to `room` characters, trimmed again where the cut left a blank.
std::wstring Cleaned(std::wstring_view wanted, size_t room) {
    // Trimming before the cut keeps leading blanks from using up room, and trimming again removes
    // a blank the cut exposed. For example, "  ab cd" with room 3 becomes "ab cd", then "ab ",
    // then "ab".
    std::wstring name(wanted);
    for (wchar_t& c : name)
        if (IsRefused(c)) c = L'_';
    std::wstring_view trimmed = TrimEdges(name);
    return std::wstring(TrimEdges(trimmed.substr(0, room)));
}

}  // namespace

std::wstring ValidSheetName(std::wstring_view wanted) { return Cleaned(wanted, kMaxSheetNameLength); }

std::wstring ValidSheetName(std::wstring_view base, std::wstring_view suffix) {
    // Cleaning trims the suffix, so " (3)" becomes "(3)"; the separator puts the blank back.
    const std::wstring validSuffix = Cleaned(suffix, kMaxSheetNameLength);
    // The suffix's own leading blank separates it from the base.
    const std::wstring separator = !suffix.empty() && IsTrimSpace(suffix.front()) ? L" " : L"";
    const size_t used = validSuffix.size() + separator.size();
    // When the suffix fills all 31 characters, room is 0 and the base disappears.
    const size_t room = used < kMaxSheetNameLength ? kMaxSheetNameLength - used : 0;
    const std::wstring cutBase = Cleaned(base, room);
    // With no base left, the suffix stands alone, without a separator.
    if (cutBase.empty()) return validSuffix;
    return cutBase + separator + validSuffix;
}

}  // namespace norvalo
