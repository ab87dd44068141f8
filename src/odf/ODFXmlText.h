#pragma once
// Wide text as it goes into the spreadsheet's XML parts: UTF-8, with every character that would
// change the markup written as a reference, so that a player named "<b>" stays a name.
//
// - "&", "<", ">" and the double quote become &amp; &lt; &gt; &quot; everywhere.
// - In attribute values tab, line feed and carriage return become character references: a reader
//   would otherwise turn them into blanks.
// - Characters that XML 1.0 does not allow at all (the C0 controls other than tab, line feed and
//   carriage return, U+FFFE, U+FFFF, and a surrogate without its partner) cannot be written even as
//   references; each becomes U+FFFD, the replacement character, so the file stays readable and
//   the reader still sees that something stood there.
// - A surrogate pair (text that came from a UTF-16 source) is joined into its one character.
#include <string>
#include <string_view>

namespace norvalo {

enum class XmlContext { Text, Attribute };

// Appends the text encoded for the given place.
void AppendXmlEscaped(std::string& out, std::wstring_view text, XmlContext context);

// Element text as one OpenDocument paragraph holds it: escaped, and every run of blanks written as
// a space mark ("<text:s/>" for one blank, "<text:s text:c=\"n\"/>" for n), because a reader
// collapses plain white space. Only U+0020 counts as a blank here.
void AppendSpacedXmlText(std::string& out, std::wstring_view text);

std::string XmlEscaped(std::wstring_view text, XmlContext context);
std::string SpacedXmlText(std::wstring_view text);

}  // namespace norvalo
