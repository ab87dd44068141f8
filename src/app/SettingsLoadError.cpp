/*
 * Turns a failed settings load into one sentence for the user. An unreadable file is described
 * from its error_code, a malformed one from the tinyxml2 document's error id and line number. For
 * two kinds of error, the element name is also taken out of the reader's detail text.
 */
#include "app/SettingsLoadError.h"

#include <cerrno>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/WideFormat.h"

namespace norvalo {

namespace {

// The element the reader names in its detail text ("... XMLElement name=teams"), if any.
std::wstring ElementNamed(const tinyxml2::XMLDocument& document) {
    const char* detail = document.ErrorStr();
    // Guards against a null detail, giving no element name.
    if (!detail) return {};
    const std::string_view text(detail);
    constexpr std::string_view kMarker = "XMLElement name=";
    // rfind takes the last marker in the detail text, so the innermost element named there is
    // used.
    const size_t at = text.rfind(kMarker);
    if (at == std::string_view::npos) return {};
    std::string_view name = text.substr(at + kMarker.size());
    // The name ends at the first white space; with none, find_first_of gives npos and the whole
    // remainder is kept.
    name = name.substr(0, name.find_first_of(" \t\r\n"));
    return FromUtf8(name);
}

// What is wrong, in the reader's terms turned into words.
std::wstring WhatIsWrong(const tinyxml2::XMLDocument& document) {
    const std::wstring element = ElementNamed(document);
    // The element name is used only for the mismatched-element and attribute errors; when it was
    // not found, those fall back to a sentence without it.
    switch (document.ErrorID()) {
    case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
        return element.empty() ? L"an element is not closed" : FormatWide(L"the element `%s` is not closed", element);
    case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE:
        return element.empty() ? L"an attribute is not written right"
                               : FormatWide(L"an attribute of the element `%s` is not written right", element);
    case tinyxml2::XML_ERROR_PARSING_ELEMENT: return L"an element's tag is not written right";
    case tinyxml2::XML_ERROR_PARSING_TEXT: return L"the text is not XML (a stray character or text outside the elements)";
    case tinyxml2::XML_ERROR_PARSING_CDATA: return L"a CDATA section is not closed";
    case tinyxml2::XML_ERROR_PARSING_COMMENT: return L"a comment is not closed";
    case tinyxml2::XML_ERROR_PARSING_DECLARATION: return L"the XML declaration is not written right";
    case tinyxml2::XML_ERROR_PARSING_UNKNOWN: return L"a tag is not written right";
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT: return L"the file is empty";
    // Any other error id gets this catch-all wording.
    default: return L"the file ends before its elements are closed, or is not XML";
    }
}

}  // namespace

std::wstring DescribeUnreadableSettings(const std::filesystem::path& file, const std::error_code& error) {
    // Only a missing file gets its own wording; every other reason uses the system's text for the
    // error.
    if (error == std::errc::no_such_file_or_directory) return FormatWide(L"%s: the file does not exist", PathToText(file));
    return FormatWide(L"%s: cannot be read: %s", PathToText(file), SystemErrorText(error));
}

std::wstring DescribeMalformedSettings(const std::filesystem::path& file, const tinyxml2::XMLDocument& document) {
    const std::wstring what = WhatIsWrong(document);
    if (document.ErrorLineNum() <= 0) return FormatWide(L"%s: %s", PathToText(file), what);
    return FormatWide(L"%s: line %d: %s", PathToText(file), document.ErrorLineNum(), what);
}

}  // namespace norvalo
