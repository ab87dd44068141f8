#include "odf/ODFXmlText.h"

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

void AppendCharacter(std::string& out, char32_t c, XmlContext context) {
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
    AppendUtf8(out, IsXmlChar(c) ? c : kReplacement);
}

// Printable ASCII that needs no reference: the bulk of every sheet, copied a run at a time.
bool IsPlain(wchar_t c, bool blankIsPlain) {
    if (c >= 0x20 && c < 0x7F) return c != L'&' && c != L'<' && c != L'>' && c != L'"' && (blankIsPlain || c != L' ');
    return false;
}

// Copies the run of plain characters that starts at `i` and moves `i` past it.
void AppendPlainRun(std::string& out, std::wstring_view text, size_t& i, bool blankIsPlain) {
    size_t end = i;
    while (end < text.size() && IsPlain(text[end], blankIsPlain)) ++end;
    const size_t at = out.size();
    out.resize(at + (end - i));
    for (size_t k = i; k < end; ++k) out[at + (k - i)] = static_cast<char>(text[k]);
    i = end;
}

void AppendSpaceMark(std::string& out, size_t blanks) {
    if (blanks == 1) {
        out += "<text:s/>";
    } else {
        out += "<text:s text:c=\"";
        out += std::to_string(blanks);
        out += "\"/>";
    }
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::wstring_view text, XmlContext context) {
    size_t i = 0;
    while (i < text.size()) {
        AppendPlainRun(out, text, i, true);
        if (i < text.size()) AppendCharacter(out, NextCodePoint(text, i), context);
    }
}

void AppendSpacedXmlText(std::string& out, std::wstring_view text) {
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == L' ') {
            size_t end = i;
            while (end < text.size() && text[end] == L' ') ++end;
            AppendSpaceMark(out, end - i);
            i = end;
        } else if (IsPlain(text[i], false)) {
            AppendPlainRun(out, text, i, false);
        } else {
            AppendCharacter(out, NextCodePoint(text, i), XmlContext::Text);
        }
    }
}

std::string XmlEscaped(std::wstring_view text, XmlContext context) {
    std::string out;
    out.reserve(text.size());
    AppendXmlEscaped(out, text, context);
    return out;
}

std::string SpacedXmlText(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    AppendSpacedXmlText(out, text);
    return out;
}

}  // namespace norvalo
