#pragma once
// Wide text as it goes into the spreadsheet's XML parts: UTF-8, escaped by the program's one XML
// escaper (base/XmlText.h), which also turns what XML forbids into the replacement character. A
// paragraph's text also keeps its blanks.
#include <string>
#include <string_view>

#include "base/XmlText.h"

namespace norvalo {

// Element text as one OpenDocument paragraph holds it: escaped, and every run of blanks written as
// a space mark ("<text:s/>" for one blank, "<text:s text:c=\"n\"/>" for n), because a reader
// collapses plain white space. Only U+0020 counts as a blank here.
void AppendSpacedXmlText(std::string& out, std::wstring_view text);

std::string SpacedXmlText(std::wstring_view text);

}  // namespace norvalo
