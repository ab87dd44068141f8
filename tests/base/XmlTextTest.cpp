// The one escaper of the XML the program writes, in the form the results page takes: ASCII, with
// every character past it a hexadecimal reference. (The spreadsheet's UTF-8 form is tested with
// the spreadsheet's text, in tests/odf/ODFXmlTextTest.cpp.)
#include "base/XmlText.h"

#include <gtest/gtest.h>

#include "support/ExternalTools.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

// One escaping case: a label for failures, the input, and the expected ASCII output in text
// context.
struct AsciiCase {
    const char* what;
    std::wstring text;
    std::string inText;
};

// Markup characters become named entities, and anything above ASCII becomes a hexadecimal
// reference. A surrogate pair becomes one reference to its code point. Lone surrogates, C0
// controls, NUL and U+FFFF become U+FFFD. In text, CR becomes &#13;, while tab and LF stay as they
// are. C1 controls such as 0x85 are written as references.
const AsciiCase kAsciiCases[] = {
    {"plain", L"Pekka", "Pekka"},
    {"markup", L"<b>Tom & \"Jerry\"</b>", "&lt;b&gt;Tom &amp; &quot;Jerry&quot;&lt;/b&gt;"},
    {"Finnish letters", L"K\u00E4rkk\u00E4 \u00C5s\u00F6", "K&#xE4;rkk&#xE4; &#xC5;s&#xF6;"},
    {"C1 control is allowed", L"\x85", "&#x85;"},
    {"euro sign", L"\u20AC", "&#x20AC;"},
    {"emoji", L"\U0001F600", "&#x1F600;"},
    {"surrogate pair is one reference", std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "&#x1F600;"},
    {"lone surrogate", std::wstring{wchar_t(0xD83D), L'x'}, "&#xFFFD;x"},
    {"C0 control", L"a\x01" L"b", "a&#xFFFD;b"},
    {"NUL", std::wstring(L"a\0b", 3), "a&#xFFFD;b"},
    {"non-character", L"\xFFFF", "&#xFFFD;"},
    {"carriage return", L"a\rb", "a&#13;b"},
    {"tab and line feed stay in text", L"a\tb\nc", "a\tb\nc"},
};

TEST(XmlTextTest, TheAsciiFormWritesEveryOtherCharacterAsAReference) {
    for (const AsciiCase& c : kAsciiCases)
        EXPECT_EQ(XmlEscaped(c.text, XmlContext::Text, XmlCharacters::kAscii), c.inText) << c.what;
}

// For ASCII-only input, both character forms must produce the same escaping.
TEST(XmlTextTest, BothFormsEscapeTheSameMarkup) {
    const std::wstring text = L"<a href=\"x\">&amp;</a>\t\n\r";
    EXPECT_EQ(XmlEscaped(text, XmlContext::Attribute, XmlCharacters::kAscii),
              XmlEscaped(text, XmlContext::Attribute, XmlCharacters::kUtf8));
    // In attributes, tab, LF and CR all become references, since XML would turn them into spaces.
    // The existing "&amp;" is escaped again, because the input is text, not markup.
    EXPECT_EQ(XmlEscaped(text, XmlContext::Attribute), "&lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt;&#9;&#10;&#13;");
}

// AsciiMarkup keeps tags and entity references as written, &nbsp; included, and only turns
// non-ASCII characters into references. A lone low surrogate becomes U+FFFD.
TEST(XmlTextTest, AsciiMarkupKeepsTheMarkupAndReferencesTheRest) {
    struct Case {
        std::wstring markup;
        std::string expected;
    };
    const Case cases[] = {
        {L"", ""},
        {L"\t\t<th class=\"x\">Ero k\u00E4rkeen</th>\r\n", "\t\t<th class=\"x\">Ero k&#xE4;rkeen</th>\r\n"},
        {L"&nbsp;&amp;<br/>", "&nbsp;&amp;<br/>"},
        {L"\U0001F41F", "&#x1F41F;"},
        {std::wstring{wchar_t(0xDC1F)}, "&#xFFFD;"},
    };
    for (const Case& c : cases) EXPECT_EQ(AsciiMarkup(c.markup), c.expected);
}

// Whatever a name holds, an XHTML page that carries it in ASCII stays well-formed.
TEST(XmlTextTest, EveryCaseGivesWellFormedAsciiXml) {
    // Each case appears once in an attribute and once as text, so both contexts are checked.
    std::string document = "<names>\n";
    for (const AsciiCase& c : kAsciiCases) {
        document += "<name title=\"" + XmlEscaped(c.text, XmlContext::Attribute, XmlCharacters::kAscii) + "\">";
        document += XmlEscaped(c.text, XmlContext::Text, XmlCharacters::kAscii) + "</name>\n";
    }
    document += "</names>\n";
    // Every byte must be below 0x80 to hold the ASCII promise.
    for (const char ch : document) ASSERT_LT(static_cast<unsigned char>(ch), 0x80) << document;
    test::TempFolder folder;
    // The external XML checker must report no errors for the file.
    EXPECT_EQ(test::XmlLintErrors(folder.Write("names.xml", document)), "");
}

}  // namespace
}  // namespace norvalo
