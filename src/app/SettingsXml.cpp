/*
 * Helpers for reading and writing the settings file. The readers accept a null parent and missing
 * elements, giving empty text or the caller's default. The writers create each node through the
 * parent's document and append it at the end, so the order of calls is the order in the file.
 * PrintDocument prints through a printer that keeps text exact, then turns every LF into CR LF.
 * LoadDocument reads the bytes itself before parsing, so a failed read carries the system's
 * reason.
 */
#include "app/SettingsXml.h"

#include <algorithm>
#include <limits>

#include "platform/CodePage.h"
#include "platform/FileDescriptor.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"

namespace norvalo::settingsxml {

const XMLElement* Child(const XMLElement* parent, const char* name) {
    return parent ? parent->FirstChildElement(name) : nullptr;
}

std::wstring ElementText(const XMLElement* element) {
    // GetText is null for an empty element, which becomes an empty string here.
    const char* text = element ? element->GetText() : nullptr;
    return text ? FromUtf8(text) : std::wstring{};
}

std::wstring ReadText(const XMLElement* parent, const char* name) {
    return ElementText(Child(parent, name));
}

std::optional<bool> ParseBool(std::wstring_view text) {
    // Nothing is trimmed and "1"/"0" are compared exactly, so " true" or "01" give nullopt and
    // ReadBool falls back to the default.
    if (EqualsIgnoreCase(text, L"true") || EqualsIgnoreCase(text, L"yes") || text == L"1") return true;
    if (EqualsIgnoreCase(text, L"false") || EqualsIgnoreCase(text, L"no") || text == L"0") return false;
    return std::nullopt;
}

bool ReadBool(const XMLElement* parent, const char* name, bool defaultValue) {
    return ParseBool(ReadText(parent, name)).value_or(defaultValue);
}

std::optional<uint32_t> ScanUnsigned(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsTrimSpace(text[i])) ++i;
    bool negative = false;
    // At most one sign is taken; "-" on its own has no digits and gives nullopt.
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    constexpr uint64_t kLargest = std::numeric_limits<uint32_t>::max();
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i, ++digits)
        value = std::min<uint64_t>(value * 10 + static_cast<uint64_t>(text[i] - L'0'), kLargest + 1);
    if (digits == 0) return std::nullopt;
    // "4294967296" gives 4294967295; this is checked before the sign, so a very large negative
    // number also gives the largest value.
    if (value > kLargest) return static_cast<uint32_t>(kLargest);
    // A negative number wraps modulo 2^32: "-1" gives 4294967295 and "-5" gives 4294967291.
    return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value)) : static_cast<uint32_t>(value);
}

unsigned ReadUnsigned(const XMLElement* parent, const char* name, unsigned defaultValue, unsigned maximum) {
    const auto value = ScanUnsigned(ReadText(parent, name));
    if (!value) return defaultValue;
    // Only an upper bound is applied: with a maximum of 5242880, "9999999" gives 5242880, while a
    // small value is returned unchanged.
    return std::min<unsigned>(*value, maximum);
}

tinyxml2::XMLComment* AddComment(XMLNode* parent, const char* text) {
    auto* comment = parent->GetDocument()->NewComment(text);
    parent->InsertEndChild(comment);
    return comment;
}

XMLElement* AddElement(XMLNode* parent, const char* name) {
    auto* element = parent->GetDocument()->NewElement(name);
    parent->InsertEndChild(element);
    return element;
}

XMLElement* AddText(XMLNode* parent, const char* name, std::wstring_view text) {
    auto* element = AddElement(parent, name);
    // Empty text leaves the element without a text node, and ElementText reads it back as empty.
    if (!text.empty()) element->SetText(ToUtf8(text).c_str());
    return element;
}

XMLElement* AddBool(XMLNode* parent, const char* name, bool value) {
    return AddText(parent, name, value ? L"true" : L"false");
}

XMLElement* AddUnsigned(XMLNode* parent, const char* name, unsigned value) {
    return AddText(parent, name, std::to_wstring(value));
}

XMLElement* AddCommentedText(XMLNode* parent, const char* comment, const char* name, std::wstring_view text) {
    AddComment(parent, comment);
    return AddText(parent, name, text);
}

XMLElement* AddCommentedBool(XMLNode* parent, const char* comment, const char* name, bool value) {
    AddComment(parent, comment);
    return AddBool(parent, name, value);
}

XMLElement* AddCommentedUnsigned(XMLNode* parent, const char* comment, const char* name, unsigned value) {
    AddComment(parent, comment);
    return AddUnsigned(parent, name, value);
}

void AddDeclaration(XMLDocument& document) {
    // InsertFirstChild puts the declaration ahead of any node already in the document.
    document.InsertFirstChild(document.NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="yes")"));
}

namespace {

// Writes texts so that the reader gives them back exactly: a CR as a character reference (the
// reader turns a raw one into a line feed), and a text of nothing but white space entirely as
// character references (the reader drops such a text).
class CExactTextPrinter : public tinyxml2::XMLPrinter {
public:
    bool Visit(const tinyxml2::XMLText& text) override {
        if (text.CData()) return XMLPrinter::Visit(text);
        PushText("");  // opens the text, so that the closing tag stays on this line
        const std::string_view value = text.Value();
        // An empty text counts as blank too, and then produces no output.
        const bool blank = std::all_of(value.begin(), value.end(), [](char c) { return IsTrimSpace(c); });
        std::string escaped;
        for (char c : value) {
            // A blank "\r\n" becomes "&#13;&#10;", and "a\rb" becomes "a&#13;b"; quotes need no
            // escaping in element text.
            if (blank || c == '\r')
                escaped += "&#" + std::to_string(static_cast<int>(c)) + ";";
            else if (c == '&')
                escaped += "&amp;";
            else if (c == '<')
                escaped += "&lt;";
            else if (c == '>')
                escaped += "&gt;";
            else
                escaped.push_back(c);
        }
        Write(escaped.data(), escaped.size());
        return true;
    }
};

}  // namespace

std::string PrintDocument(const XMLDocument& document) {
    CExactTextPrinter printer;  // four blanks per level, one node per line
    document.Print(&printer);
    // CStrSize counts the terminating NUL, which is dropped here; an empty printer gives an empty
    // view.
    const std::string_view lines(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
    std::string out;
    // Reserves room for the inserted CRs, estimated as one per sixteen characters.
    out.reserve(lines.size() + lines.size() / 16);
    for (char c : lines) {
        // Carriage returns inside text are already written as references, so only the printer's
        // own line feeds gain a CR here.
        if (c == '\n') out.push_back('\r');
        out.push_back(c);
    }
    return out;
}

tinyxml2::XMLError LoadDocument(XMLDocument& document, const std::filesystem::path& file, std::error_code* readError) {
    std::string bytes;
    std::error_code error;
    // On a failed read the parser is never called and the document is left as it was.
    if (!ReadWholeFile(file, bytes, error)) {
        if (readError) *readError = error;
        // Only a missing file maps to XML_ERROR_FILE_NOT_FOUND; every other reason maps to
        // XML_ERROR_FILE_COULD_NOT_BE_OPENED.
        return error == std::errc::no_such_file_or_directory ? tinyxml2::XML_ERROR_FILE_NOT_FOUND
                                                             : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    }
    // Cleared so that a caller reusing an error_code does not see an old reason after a successful
    // read.
    if (readError) readError->clear();
    return document.Parse(bytes.data(), bytes.size());
}

std::wstring XmlErrorText(const XMLDocument& document) {
    // Both strings are left empty when the document holds no error.
    const char* name = document.Error() ? document.ErrorName() : nullptr;
    const char* detail = document.Error() ? document.ErrorStr() : nullptr;
    return FormatWide(L"XMLDocument error: id=%d, str1=%s, str2=%s", static_cast<int>(document.ErrorID()),
                      name ? FromUtf8(name) : std::wstring{}, detail ? FromUtf8(detail) : std::wstring{});
}

std::wstring XmlReadErrorText(tinyxml2::XMLError code, const std::filesystem::path& file, const std::error_code& error) {
    // Uses the static ErrorIDToName, because there is no parsed document for a file that could not
    // be read.
    return FormatWide(L"XMLDocument error: id=%d, str1=%s, str2=%s: %s", static_cast<int>(code),
                      FromUtf8(XMLDocument::ErrorIDToName(code)), PathToText(file), SystemErrorText(error));
}

}  // namespace norvalo::settingsxml
