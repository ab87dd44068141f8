#pragma once
// Wide text as it goes into the XML the program writes (the spreadsheet's parts, the results page),
// with every character that would change the markup written as a reference, so that a player named
// "<b>" stays a name. One escaper for every writer:
//
// - "&", "<", ">" and the double quote become &amp; &lt; &gt; &quot; everywhere.
// - In attribute values tab, line feed and carriage return become character references: a reader
//   would otherwise turn them into blanks. In text a carriage return does too, since a reader turns
//   it into a line feed.
// - Characters that XML 1.0 does not allow at all (the C0 controls other than tab, line feed and
//   carriage return, U+FFFE, U+FFFF, and a surrogate without its partner) cannot be written even as
//   references; each becomes U+FFFD, the replacement character, so the file stays readable and
//   the reader still sees that something stood there.
// - A surrogate pair (text that came from a UTF-16 source) is joined into its one character.
// - Characters past ASCII are written in UTF-8, or (XmlCharacters::kAscii, for a page that must be
//   ASCII whatever encoding it is read in) each as a hexadecimal character reference, "&#xE4;".
#include <string>
#include <string_view>

namespace norvalo {

enum class XmlContext { Text, Attribute };
enum class XmlCharacters { kUtf8, kAscii };

// Appends the text encoded for the given place.
void AppendXmlEscaped(std::string& out, std::wstring_view text, XmlContext context,
                      XmlCharacters characters = XmlCharacters::kUtf8);
std::string XmlEscaped(std::wstring_view text, XmlContext context, XmlCharacters characters = XmlCharacters::kUtf8);

// Markup that is already written (a line of the results page) as ASCII: every character past ASCII
// becomes a hexadecimal character reference (U+FFFD's for one that XML does not allow); the
// markup itself is left as it stands.
std::string AsciiMarkup(std::wstring_view markup);

}  // namespace norvalo
