#pragma once
// The two XML documents of a spreadsheet (content.xml and styles.xml) and the spreadsheet body:
// tables, columns, rows and cells. Columns must be added to a table before its rows: children are
// written in the order of adding.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "odf/ODFStyles.h"

namespace norvalo {

class CODFFontFaceDeclarations : public CODFElement {
public:
    explicit CODFFontFaceDeclarations(CODFElement* parent);
    CODFFontFaceStyle* AddFontFace() { return NewChild<CODFFontFaceStyle>(); }
};

class CODFAutomaticStyles : public CODFElement {
public:
    explicit CODFAutomaticStyles(CODFElement* parent);
};

// office:styles: the number style "NO" and the default cell style "Default" that uses it.
class CODFOfficeStyles : public CODFElement {
public:
    explicit CODFOfficeStyles(CODFElement* parent);
};

class CODFMasterStyles : public CODFElement {
public:
    explicit CODFMasterStyles(CODFElement* parent);
};

class CODFTableCalculationSettings : public CODFElement {
public:
    explicit CODFTableCalculationSettings(CODFElement* parent);
};

class CODFCell : public CODFElement {
public:
    // No style name (empty) leaves the style out; a repeat count of 0 leaves the repeat out. The
    // cell holds a string: its text is set with SetValue. Style names (here and in rows and
    // columns) are the document's own small vocabulary and are shared, not copied.
    CODFCell(CODFElement* parent, std::wstring_view styleName, std::uint32_t repeat);
};

class CODFRow : public CODFElement {
public:
    CODFRow(CODFElement* parent, std::wstring_view styleName, std::uint32_t repeat);
    CODFCell* AddCell(std::wstring_view styleName = {}, std::uint32_t repeat = 0) {
        return NewChild<CODFCell>(styleName, repeat);
    }
};

class CODFColumn : public CODFElement {
public:
    CODFColumn(CODFElement* parent, std::wstring_view styleName, std::uint32_t repeat,
               std::wstring_view defaultCellStyleName);
};

class CODFTable : public CODFElement {
public:
    CODFTable(CODFElement* parent, std::wstring_view name, std::wstring_view styleName);
    // The column's cells fall back to the "Default" cell style.
    CODFColumn* AddColumn(std::wstring_view styleName, std::uint32_t repeat);
    CODFRow* AddRow(std::wstring_view styleName, std::uint32_t repeat);
    const std::wstring& GetTableName() const { return name_->GetValue(); }
    const CPointerList<CODFColumn>& Columns() const { return columns_; }
    const CPointerList<CODFRow>& Rows() const { return rows_; }

private:
    CODFAttribute* name_;
    CPointerList<CODFColumn> columns_{false};
    CPointerList<CODFRow> rows_{false};
};

class CODFSpreadSheet : public CODFElement {
public:
    explicit CODFSpreadSheet(CODFElement* parent);
    // Null, adding nothing, when a table of the same name in any letter case exists.
    CODFTable* AddTable(std::wstring_view name, std::wstring_view styleName);
    CODFTable* FindTable(std::wstring_view name) const;

private:
    std::map<std::wstring, CODFTable*, std::less<>> tablesByKey_;
};

class CODFBody : public CODFElement {
public:
    explicit CODFBody(CODFElement* parent);
    CODFSpreadSheet* GetSpreadSheet() const { return spreadSheet_; }

private:
    CODFSpreadSheet* spreadSheet_;
};

// office:<name> with the namespaces every part of the spreadsheet uses.
class CODFDocumentRoot : public CODFElement {
public:
    static constexpr const wchar_t* kVersion = L"1.0";
    explicit CODFDocumentRoot(std::wstring_view name);
    ~CODFDocumentRoot() override;

    // Created on the first call; later calls return the same element.
    CODFFontFaceDeclarations* AddFontFaceDeclarations();
    CODFAutomaticStyles* AddAutomaticStyles();
    CODFFontFaceDeclarations* GetFontFaceDeclarations() const { return fontFaces_; }
    CODFAutomaticStyles* GetAutomaticStyles() const { return automaticStyles_; }
    const std::wstring& GetVersion() const { return version_; }

private:
    // Holds every node of the document; declared first, so it is made before them.
    std::unique_ptr<CODFArena> arena_ = std::make_unique<CODFArena>();
    std::wstring version_ = kVersion;
    CODFFontFaceDeclarations* fontFaces_ = nullptr;
    CODFAutomaticStyles* automaticStyles_ = nullptr;
};

// content.xml: font faces, automatic styles, and the body with the spreadsheet.
class CODFDocumentContent : public CODFDocumentRoot {
public:
    CODFDocumentContent();
    CODFSpreadSheet* GetSpreadSheet() const { return body_->GetSpreadSheet(); }

private:
    CODFBody* body_;
};

// styles.xml: font faces, the common styles, automatic styles and the master pages.
class CODFDocumentStyles : public CODFDocumentRoot {
public:
    CODFDocumentStyles();
    CODFOfficeStyles* GetOfficeStyles() const { return officeStyles_; }
    CODFMasterStyles* GetMasterStyles() const { return masterStyles_; }

private:
    CODFOfficeStyles* officeStyles_;
    CODFMasterStyles* masterStyles_;
};

}  // namespace norvalo
