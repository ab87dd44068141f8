// The settings file's value encodings: what the readers accept, and texts that must come back from
// a printed and re-read document exactly as they were written.
#include "base/SettingsXml.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace norvalo::settingsxml {
namespace {

// ScanUnsigned reads like a %u scan: leading spaces and a '+' are skipped and digits stop at the
// first non-digit ("12abc" gives 12). A minus sign wraps modulo 2^32, so "-5" gives 4294967296 - 5
// = 4294967291. Values too large for 32 bits stay at 4294967295. Only input with no digits at all
// ("", "abc", "-") gives nullopt.
TEST(SettingsXmlTest, ScansUnsignedNumbersAsPrintfDoes) {
    const std::vector<std::pair<std::wstring, std::optional<uint32_t>>> cases = {
        {L"42", 42u},          {L"  7", 7u},           {L"+9", 9u},     {L"12abc", 12u},
        {L"-1", 4294967295u},  {L"-5", 4294967291u},   {L"abc", std::nullopt},
        {L"", std::nullopt},   {L"-", std::nullopt},   {L"4294967295", 4294967295u},
        {L"4294967296", 4294967295u}, {L"99999999999999999999999", 4294967295u},
    };
    // The text is printed as UTF-8 so that a failing case names itself.
    for (const auto& [text, expected] : cases) EXPECT_EQ(ScanUnsigned(text), expected) << ToUtf8(text);
}

// Print the text as a key's value and read it back.
std::wstring RoundTrip(const std::wstring& text) {
    XMLDocument document;
    AddDeclaration(document);
    XMLElement* root = AddElement(&document, "norvalo");
    AddCommentedText(root, " a key ", "key", text);
    // The whole document is turned into text and parsed again from scratch, so the value passes
    // through the real printer and reader and not through the in-memory tree.
    const std::string printed = PrintDocument(document);
    XMLDocument reread;
    // On a parse failure the printed document is shown, because the broken escape is then visible
    // in it.
    EXPECT_EQ(reread.Parse(printed.data(), printed.size()), tinyxml2::XML_SUCCESS) << printed;
    return ReadText(reread.RootElement(), "key");
}

// XML readers fold CR and CRLF to LF, so the cases "a\r\nb", "cr\ronly" and "\r" come back only if
// the writer keeps each CR in a form the reader returns as it was. Spaces and tabs at the edges
// must not be trimmed. "]]>", the markup characters, and a character outside the BMP must come
// back intact as well.
TEST(SettingsXmlTest, TextsComeBackExactly) {
    for (const std::wstring text : {L"", L"C:\\Pelit\\playlog.txt", L"<&>\"'", L"  ", L"\t", L" väli ", L"a\r\nb",
                                     L"cr\ronly", L"\r", L"line\nfeed", L"]]>", L"\U0001F3A3"})
        EXPECT_EQ(RoundTrip(text), text) << ToUtf8(text);
}

// The expected bytes fix the layout: the declaration with standalone="yes", four spaces of indent
// per level, CRLF after every node, a comment on its own line before its element, "true" for a
// bool, and an empty text as a self-closing element.
TEST(SettingsXmlTest, PrintsOneNodePerLineWithCrLf) {
    XMLDocument document;
    AddDeclaration(document);
    XMLElement* root = AddElement(&document, "norvalo");
    AddCommentedBool(root, " flag ", "flag", true);
    AddUnsigned(AddElement(root, "group"), "size", 5);
    AddText(root, "empty", L"");
    EXPECT_EQ(PrintDocument(document),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
              "<norvalo>\r\n"
              "    <!-- flag -->\r\n"
              "    <flag>true</flag>\r\n"
              "    <group>\r\n"
              "        <size>5</size>\r\n"
              "    </group>\r\n"
              "    <empty/>\r\n"
              "</norvalo>\r\n");
}

}  // namespace
}  // namespace norvalo::settingsxml
