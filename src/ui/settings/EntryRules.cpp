/*
 * Turns the text typed into a settings field into the value that field keeps. ReadUnsignedEntry
 * skips leading whitespace and one '+', then reads digits up to the first non-digit. Each field
 * function calls it and applies its own floor, cap and fallback for text with no number.
 */
#include "ui/settings/EntryRules.h"

#include <algorithm>
#include <cwctype>
#include <limits>

#include "teamplay/LivePageSettings.h"

namespace norvalo {

std::optional<unsigned> ReadUnsignedEntry(const std::wstring& text) {
    size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
    if (at < text.size() && text[at] == L'+') ++at;
    // No digit after the blanks and the optional plus means no number: "", "  ", "+" and "-3" all
    // give nullopt.
    if (at >= text.size() || text[at] < L'0' || text[at] > L'9') return std::nullopt;
    unsigned long long value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        // The cap below runs after each digit, so value*10+9 always fits in the 64-bit type. For
        // example, "99999999999" ends at the unsigned maximum.
        value = value * 10 + static_cast<unsigned>(text[at] - L'0');
        // A number too long for the field is as good as the largest one.
        value = std::min<unsigned long long>(value, std::numeric_limits<unsigned>::max());
    }
    return static_cast<unsigned>(value);
}

unsigned PlayersPerTeamEntry(const std::wstring& text) {
    const auto number = ReadUnsignedEntry(text);
    // "1" and "x" give 2, "40" gives 31, and "7" stays 7.
    return number && *number >= 2 ? std::min(*number, 31u) : 2u;
}

unsigned ScreenShotDelayEntry(const std::wstring& text) {
    const auto number = ReadUnsignedEntry(text);
    return number ? std::min(*number, 10u) : 0u;
}

unsigned PortEntry(const std::wstring& text) {
    const auto number = ReadUnsignedEntry(text);
    return number && *number >= 1 ? std::min(*number, 65535u) : 1u;
}

unsigned LivePortEntry(const std::wstring& text) {
    const auto number = ReadUnsignedEntry(text);
    // Unlike PortEntry, 0 is kept here; only text with no number falls back to the default.
    return number ? std::min(*number, CLivePageSettings::kMaxPort) : CLivePageSettings::kDefaultPort;
}

unsigned TimeoutEntry(const std::wstring& text) {
    const auto number = ReadUnsignedEntry(text);
    if (!number) return 5;
    // "0" becomes 1, while empty or non-numeric text becomes 5.
    if (*number == 0) return 1;
    return std::min(*number, 20u);
}

unsigned ImageSizeEntry(const std::wstring& text) {
    const auto number = ReadUnsignedEntry(text);
    if (!number) return 10;
    // "5" becomes 10 and "3000" becomes 2048.
    return std::clamp(*number, 10u, 2048u);
}

}  // namespace norvalo
