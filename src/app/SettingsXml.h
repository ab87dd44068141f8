#pragma once
// Reading and writing the values of the settings file (and the translation files) with tinyxml2.
//
// Every reader takes the parent element and the child's name, finds the first child of that name
// and falls back to the key's default when it is missing or unreadable, so that hand-edited and
// older files load with whatever they do hold.
#include <tinyxml2.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace norvalo::settingsxml {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// The child element of that name, or null (also when the parent is null).
const XMLElement* Child(const XMLElement* parent, const char* name);

// The element's text from UTF-8; empty for a missing or empty element.
std::wstring ElementText(const XMLElement* element);
std::wstring ReadText(const XMLElement* parent, const char* name);

// "true"/"yes" (any case) or "1" are true, "false"/"no" (any case) or "0" false; anything else,
// an empty or a missing element gives the default.
std::optional<bool> ParseBool(std::wstring_view text);
bool ReadBool(const XMLElement* parent, const char* name, bool defaultValue);

// The text scanned as "%u" does on Windows: leading blanks, an optional sign, decimal digits; a
// negative number wraps around, a number too large for 32 bits is the largest one. Nothing when
// there is no digit.
std::optional<uint32_t> ScanUnsigned(std::wstring_view text);
// The scanned number capped at `maximum`, or the default when the text does not scan.
unsigned ReadUnsigned(const XMLElement* parent, const char* name, unsigned defaultValue, unsigned maximum);

// Writers append to `parent` and return the new node.
tinyxml2::XMLComment* AddComment(XMLNode* parent, const char* text);
XMLElement* AddElement(XMLNode* parent, const char* name);
XMLElement* AddText(XMLNode* parent, const char* name, std::wstring_view text);
XMLElement* AddBool(XMLNode* parent, const char* name, bool value);
XMLElement* AddUnsigned(XMLNode* parent, const char* name, unsigned value);

// A key after its own comment, the way every key of the settings file is written.
XMLElement* AddCommentedText(XMLNode* parent, const char* comment, const char* name, std::wstring_view text);
XMLElement* AddCommentedBool(XMLNode* parent, const char* comment, const char* name, bool value);
XMLElement* AddCommentedUnsigned(XMLNode* parent, const char* comment, const char* name, unsigned value);

// A new document holding only the declaration the settings file starts with.
void AddDeclaration(XMLDocument& document);

// The document as the settings file stores it: one node per line, four blanks of indentation per
// level, CR LF line ends, UTF-8 without a byte order mark.
std::string PrintDocument(const XMLDocument& document);

// Parses the file; XML_SUCCESS or the reader's error. A file that cannot be read (missing, not
// permitted, not a plain file: a named pipe is refused, never waited on) gives
// XML_ERROR_FILE_NOT_FOUND or XML_ERROR_FILE_COULD_NOT_BE_OPENED and the system's reason in
// `readError`, when given.
tinyxml2::XMLError LoadDocument(XMLDocument& document, const std::filesystem::path& file,
                                std::error_code* readError = nullptr);

// "XMLDocument error: id=%d, str1=%s, str2=%s" with the reader's error code, the error's name and
// the reader's description of where it happened.
std::wstring XmlErrorText(const XMLDocument& document);
// The same form for a file that could not be read: the error's name and the file with the reason.
std::wstring XmlReadErrorText(tinyxml2::XMLError code, const std::filesystem::path& file, const std::error_code& error);

}  // namespace norvalo::settingsxml
