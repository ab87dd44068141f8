#pragma once
// The sheets of a spreadsheet's content.xml as a reader sees them: names, rows and cells with
// their style and text (space marks turned back into blanks, entities decoded). Texts are UTF-8.
#include <tinyxml2.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace norvalo::test {

struct OdsCell {
    std::string style;  // empty when the cell names none
    std::string text;
    unsigned repeat = 1;
};

struct OdsRow {
    std::vector<OdsCell> cells;
    unsigned repeat = 1;
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const OdsCell& cell : cells) texts.push_back(cell.text);
        return texts;
    }
    std::vector<std::string> Styles() const {
        std::vector<std::string> styles;
        for (const OdsCell& cell : cells) styles.push_back(cell.style);
        return styles;
    }
};

struct OdsSheet {
    std::string name;
    std::vector<OdsRow> rows;
    // The first row whose cell `column` has this text; null when there is none.
    const OdsRow* RowWith(size_t column, const std::string& text) const {
        for (const OdsRow& row : rows)
            if (row.cells.size() > column && row.cells[column].text == text) return &row;
        return nullptr;
    }
    // Every cell text of the sheet, row by row, for "is this shown anywhere" checks.
    bool Shows(const std::string& text) const {
        for (const OdsRow& row : rows)
            for (const OdsCell& cell : row.cells)
                if (cell.text == text) return true;
        return false;
    }
};

namespace detail {

inline unsigned RepeatOf(const tinyxml2::XMLElement& element, const char* attribute) {
    return element.UnsignedAttribute(attribute, 1);
}

// A paragraph's text with its space marks as blanks.
inline std::string ParagraphText(const tinyxml2::XMLElement& paragraph) {
    std::string text;
    for (const tinyxml2::XMLNode* node = paragraph.FirstChild(); node; node = node->NextSibling()) {
        if (const tinyxml2::XMLText* part = node->ToText()) {
            text += part->Value();
        } else if (const tinyxml2::XMLElement* mark = node->ToElement();
                   mark && std::strcmp(mark->Name(), "text:s") == 0) {
            text.append(RepeatOf(*mark, "text:c"), ' ');
        }
    }
    return text;
}

}  // namespace detail

// Nothing when the XML does not parse.
inline std::optional<std::vector<OdsSheet>> ReadOdsSheets(const std::string& contentXml) {
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(contentXml.data(), contentXml.size()) != tinyxml2::XML_SUCCESS) return std::nullopt;
    const tinyxml2::XMLElement* spreadsheet = document.RootElement();
    if (spreadsheet) spreadsheet = spreadsheet->FirstChildElement("office:body");
    if (spreadsheet) spreadsheet = spreadsheet->FirstChildElement("office:spreadsheet");
    if (!spreadsheet) return std::nullopt;

    std::vector<OdsSheet> sheets;
    for (auto* table = spreadsheet->FirstChildElement("table:table"); table;
         table = table->NextSiblingElement("table:table")) {
        OdsSheet sheet{table->Attribute("table:name") ? table->Attribute("table:name") : "", {}};
        for (auto* row = table->FirstChildElement("table:table-row"); row;
             row = row->NextSiblingElement("table:table-row")) {
            OdsRow read{{}, detail::RepeatOf(*row, "table:number-rows-repeated")};
            for (auto* cell = row->FirstChildElement("table:table-cell"); cell;
                 cell = cell->NextSiblingElement("table:table-cell")) {
                OdsCell c;
                if (const char* style = cell->Attribute("table:style-name")) c.style = style;
                if (const auto* paragraph = cell->FirstChildElement("text:p")) c.text = detail::ParagraphText(*paragraph);
                c.repeat = detail::RepeatOf(*cell, "table:number-columns-repeated");
                read.cells.push_back(c);
            }
            sheet.rows.push_back(read);
        }
        sheets.push_back(sheet);
    }
    return sheets;
}

}  // namespace norvalo::test
