#include "base/XmlText.h"

#include <cstdint>

#include "platform/CodePage.h"

namespace norvalo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The characters XML 1.0 admits (its production Char).
bool IsXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c < 0xFFFE) return true;
    return c >= 0x10000 && c <= 0x10FFFF;
}

// The code point starting at text[i]; `i` moves past it. A pair of surrogates is one character
// wherever the text came from.
char32_t NextCodePoint(std::wstring_view text, size_t& i) {
    char32_t c = static_cast<char32_t>(text[i++]);
    if (IsHighSurrogate(c) && i < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i]))) {
        const char32_t low = static_cast<char32_t>(text[i++]);
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
    }
    return c;
}

// "&#x%X;": upper-case hexadecimal without leading zeros.
void AppendHexReference(std::string& out, char32_t c) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char digits[8];
    int count = 0;
    for (auto value = static_cast<std::uint32_t>(c); value != 0 || count == 0; value >>= 4) digits[count++] = kDigits[value & 0xF];
    out += "&#x";
    while (count > 0) out += digits[--count];
    out += ';';
}

// A character that needs no markup escape, in UTF-8 or as a reference.
void AppendPlainCharacter(std::string& out, char32_t c, XmlCharacters characters) {
    if (!IsXmlChar(c)) c = kReplacement;
    if (c >= 0x80 && characters == XmlCharacters::kAscii)
        AppendHexReference(out, c);
    else
        AppendUtf8(out, c);
}

void AppendCharacter(std::string& out, char32_t c, XmlContext context, XmlCharacters characters) {
    switch (c) {
        case U'&': out += "&amp;"; return;
        case U'<': out += "&lt;"; return;
        case U'>': out += "&gt;"; return;
        case U'"': out += "&quot;"; return;
        case U'\t':
            if (context == XmlContext::Attribute) { out += "&#9;"; return; }
            break;
        case U'\n':
            if (context == XmlContext::Attribute) { out += "&#10;"; return; }
            break;
        case U'\r':
            // Even in text a reader turns a carriage return into a line feed.
            out += "&#13;";
            return;
        default: break;
    }
    AppendPlainCharacter(out, c, characters);
}

// Printable ASCII that needs no reference: the bulk of every text, copied a run at a time.
bool IsPlain(wchar_t c) {
    return c >= 0x20 && c < 0x7F && c != L'&' && c != L'<' && c != L'>' && c != L'"';
}

// Copies the run of plain characters that starts at `i` and moves `i` past it.
void AppendPlainRun(std::string& out, std::wstring_view text, size_t& i) {
    size_t end = i;
    while (end < text.size() && IsPlain(text[end])) ++end;
    const size_t at = out.size();
    out.resize(at + (end - i));
    for (size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(text[k]);
    i = end;
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::wstring_view text, XmlContext context, XmlCharacters characters) {
    size_t i = 0;
    while (i < text.size()) {
        AppendPlainRun(out, text, i);
        if (i < text.size()) AppendCharacter(out, NextCodePoint(text, i), context, characters);
    }
}

std::string XmlEscaped(std::wstring_view text, XmlContext context, XmlCharacters characters) {
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, context, characters);
    return out;
}

std::string AsciiMarkup(std::wstring_view markup) {
    std::string out;
    out.reserve(markup.size());
    size_t i = 0;
    while (i < markup.size()) {
        if (static_cast<std::uint32_t>(markup[i]) < 0x80)
            out += static_cast<char>(markup[i++]);
        else
            AppendPlainCharacter(out, NextCodePoint(markup, i), XmlCharacters::kAscii);
    }
    return out;
}

}  // namespace norvalo
