/*
 * Writes a paragraph's text as UTF-8, escaping each run of non-blank characters and writing each
 * run of spaces as one space mark.
 */
#include "odf/ODFXmlText.h"

#include <algorithm>

namespace norvalo {
namespace {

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

void AppendSpacedXmlText(std::string& out, std::wstring_view text) {
    size_t i = 0;
    while (i < text.size()) {
        // A blank is never half of a surrogate pair, so the text between blanks is whole.
        const size_t blank = std::min(text.find(L' ', i), text.size());
        AppendXmlEscaped(out, text.substr(i, blank - i), XmlContext::Text);
        if (blank == text.size()) break;
        const size_t afterBlanks = std::min(text.find_first_not_of(L' ', blank), text.size());
        // For "a  b": "a", then a mark with count 2, then "b".
        AppendSpaceMark(out, afterBlanks - blank);
        i = afterBlanks;
    }
}

std::string SpacedXmlText(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    AppendSpacedXmlText(out, text);
    return out;
}

}  // namespace norvalo
