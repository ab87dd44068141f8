// Text as it goes into the spreadsheet's XML: markup characters become entities, characters XML
// cannot hold become the replacement character, a character past the Basic Multilingual Plane
// stays one character, and blanks become the space marks that OpenDocument readers keep.
#include "odf/ODFXmlText.h"

#include <gtest/gtest.h>

#include "support/TempFolder.h"
#include "support/ZipReader.h"

namespace norvalo {
namespace {

// Every case that expects a character XML cannot hold builds its expectation from this constant,
// so one bad character gives exactly one replacement: the NUL case turns three characters into
// "a", one replacement and "b".
constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// One input with its expected escaping in element text and in a double-quoted attribute value; the
// two columns differ only for tab and line feed, which stay raw in text but become character
// references in an attribute, where an XML parser would otherwise turn them into spaces.
struct EscapeCase {
    // A label streamed into each failure message, since all cases run inside one test.
    const char* what;
    std::wstring text;
    std::string inText;
    std::string inAttribute;
};

// Shared by the escaping test and the well-formedness test, so every input here is also checked as
// part of a parsed document.
const EscapeCase kEscapeCases[] = {
    {"plain", L"Pekka", "Pekka", "Pekka"},
    {"ampersand", L"A & B", "A &amp; B", "A &amp; B"},
    {"markup", L"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;",
     "&lt;script&gt;alert(1)&lt;/script&gt;"},
    {"double quote", L"say \"hi\"", "say &quot;hi&quot;", "say &quot;hi&quot;"},
    {"apostrophe needs nothing", L"O'Hara", "O'Hara", "O'Hara"},
    {"an entity stays text", L"&amp;", "&amp;amp;", "&amp;amp;"},
    {"tab", L"a\tb", "a\tb", "a&#9;b"},
    {"line feed", L"a\nb", "a\nb", "a&#10;b"},
    {"carriage return", L"a\rb", "a&#13;b", "a&#13;b"},
    {"C0 controls", L"a\x01" L"b\x1F", std::string("a") + kReplacement + "b" + kReplacement,
     std::string("a") + kReplacement + "b" + kReplacement},
    {"NUL", std::wstring(L"a\0b", 3), std::string("a") + kReplacement + "b", std::string("a") + kReplacement + "b"},
    {"vertical tab and form feed", L"\x0B\x0C", std::string(kReplacement) + kReplacement,
     std::string(kReplacement) + kReplacement},
    {"C1 control is allowed", L"\x85", "\xC2\x85", "\xC2\x85"},
    {"non-characters", L"\xFFFE\xFFFF", std::string(kReplacement) + kReplacement,
     std::string(kReplacement) + kReplacement},
    {"Finnish letters", L"\u00C4\u00E4\u00D6\u00F6\u00C5\u00E5", "\xC3\x84\xC3\xA4\xC3\x96\xC3\xB6\xC3\x85\xC3\xA5",
     "\xC3\x84\xC3\xA4\xC3\x96\xC3\xB6\xC3\x85\xC3\xA5"},
    {"euro sign", L"\u20AC", "\xE2\x82\xAC", "\xE2\x82\xAC"},
    {"emoji", L"\U0001F41F", "\xF0\x9F\x90\x9F", "\xF0\x9F\x90\x9F"},
    {"surrogate pair is one character", std::wstring{wchar_t(0xD83D), wchar_t(0xDC1F)}, "\xF0\x9F\x90\x9F",
     "\xF0\x9F\x90\x9F"},
    {"lone high surrogate", std::wstring{wchar_t(0xD83D), L'x'}, std::string(kReplacement) + "x",
     std::string(kReplacement) + "x"},
    {"lone low surrogate", std::wstring{L'x', wchar_t(0xDC1F)}, std::string("x") + kReplacement,
     std::string("x") + kReplacement},
    {"past Unicode", std::wstring{wchar_t(0x110000)}, kReplacement, kReplacement},
};

TEST(ODFXmlTextTest, EscapesEveryCharacterForItsPlace) {
    for (const EscapeCase& c : kEscapeCases) {
        EXPECT_EQ(XmlEscaped(c.text, XmlContext::Text), c.inText) << c.what;
        EXPECT_EQ(XmlEscaped(c.text, XmlContext::Attribute), c.inAttribute) << c.what;
    }
}

struct SpacedCase {
    std::wstring text;
    std::string expected;
};

// A single blank becomes an empty text:s element and a run of n blanks one element with
// text:c="n", so "  1. Team A" gives a count of 2 and then two single marks; tabs and line feeds
// pass through unchanged, and markup is still escaped.
TEST(ODFXmlTextTest, EveryRunOfBlanksBecomesOneSpaceMark) {
    const SpacedCase cases[] = {
        {L"", ""},
        {L"Pekka", "Pekka"},
        {L"Team A", "Team<text:s/>A"},
        {L" x", "<text:s/>x"},
        {L"x ", "x<text:s/>"},
        {L"a   b", "a<text:s text:c=\"3\"/>b"},
        {L"   ", "<text:s text:c=\"3\"/>"},
        {L"  1. Team A", "<text:s text:c=\"2\"/>1.<text:s/>Team<text:s/>A"},
        {L"  2kg 500g", "<text:s text:c=\"2\"/>2kg<text:s/>500g"},
        {L"a\tb\nc", "a\tb\nc"},
        {L"<b> & </b>", "&lt;b&gt;<text:s/>&amp;<text:s/>&lt;/b&gt;"},
        {L"\U0001F41F \U0001F41F", "\xF0\x9F\x90\x9F<text:s/>\xF0\x9F\x90\x9F"},
    };
    // The failing text is printed escaped, so control characters in it stay readable in the
    // message.
    for (const SpacedCase& c : cases)
        EXPECT_EQ(SpacedXmlText(c.text), c.expected) << "text \"" << XmlEscaped(c.text, XmlContext::Text) << "\"";
}

// Whatever a name holds, the document stays well-formed XML.
TEST(ODFXmlTextTest, EveryCaseGivesWellFormedXml) {
    // The root declares the text prefix so that the text:p and text:s elements written below are
    // bound; without it a namespace-aware check would fail on every cell.
    std::string document = "<cells xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">\n";
    for (const EscapeCase& c : kEscapeCases) {
        // Each case goes through both paths at once: escaped into an attribute and spaced into
        // element text.
        document += "<cell name=\"" + XmlEscaped(c.text, XmlContext::Attribute) + "\">";
        document += "<text:p>" + SpacedXmlText(c.text) + "</text:p></cell>\n";
    }
    document += "</cells>\n";
    // The document is written to a temporary file because the check takes a path; an empty result
    // means no errors were reported.
    test::TempFolder folder;
    EXPECT_EQ(test::XmlLintErrors(folder.Write("cells.xml", document)), "");
}

}  // namespace
}  // namespace norvalo
