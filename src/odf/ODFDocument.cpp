/*
 * Builds the element trees of the spreadsheet's content and styles documents. A CODFDocumentRoot
 * creates the arena its nodes are drawn from and writes one xmlns attribute per namespace. Its
 * subclasses then add their sections in constructor order, which is also the order in which they
 * are written. Font-face and automatic-style sections are created lazily, at most once. In the
 * body, CODFSpreadSheet keys its tables by lower-cased name, so duplicate checks and lookups
 * ignore letter case; CODFTable keeps its columns and rows in lists of their own, beside its
 * children.
 */
#include "odf/ODFDocument.h"

#include "platform/TextCase.h"

namespace norvalo {
namespace {

// "table" gives "urn:oasis:names:tc:opendocument:xmlns:table:1.0", with the version taken from
// CODFDocumentRoot::kVersion.
std::wstring OpenDocumentUrn(std::wstring_view part) {
    return L"urn:oasis:names:tc:opendocument:xmlns:" + std::wstring(part) + L":" + CODFDocumentRoot::kVersion;
}

// Pairs an xmlns prefix with its namespace name; the name is a std::wstring because most names are
// built at run time.
struct Namespace {
    const wchar_t* prefix;
    std::wstring name;
};

// The table is a function-local static, built on the first call (C++ makes that initialisation
// thread-safe) and shared by every later root; the count is returned through the out-parameter.
const Namespace* Namespaces(size_t& count) {
    static const Namespace kNamespaces[] = {
        {L"table", OpenDocumentUrn(L"table")},
        {L"office", OpenDocumentUrn(L"office")},
        {L"text", OpenDocumentUrn(L"text")},
        {L"style", OpenDocumentUrn(L"style")},
        {L"drawing", OpenDocumentUrn(L"drawing")},
        {L"fo", OpenDocumentUrn(L"xsl-fo-compatible")},
        {L"number", OpenDocumentUrn(L"datastyle")},
        {L"svg", OpenDocumentUrn(L"svg-compatible")},
        {L"xlink", L"http://www.w3.org/1999/xlink"},
        {L"dc", L"http://purl.org/dc/elements/1.1/"},
        {L"msoxl", L"http://schemas.microsoft.com/office/excel/formula"},
    };
    count = std::size(kNamespaces);
    return kNamespaces;
}

}  // namespace

CODFFontFaceDeclarations::CODFFontFaceDeclarations(CODFElement* parent)
    : CODFElement(parent, L"font-face-decls", L"office") {}

CODFAutomaticStyles::CODFAutomaticStyles(CODFElement* parent) : CODFElement(parent, L"automatic-styles", L"office") {}

CODFOfficeStyles::CODFOfficeStyles(CODFElement* parent) : CODFElement(parent, L"styles", L"office") {
    NewChild<CODFNumberStyle>();
    NewChild<CODFDefaultCellStyle>();
}

CODFMasterStyles::CODFMasterStyles(CODFElement* parent) : CODFElement(parent, L"master-styles", L"office") {}

CODFTableCalculationSettings::CODFTableCalculationSettings(CODFElement* parent)
    : CODFElement(parent, L"calculation-settings", L"table") {
    // Both flags are written as "false".
    NewAttribute<CODFBooleanAttribute>(L"case-sensitive", L"table", false);
    NewAttribute<CODFBooleanAttribute>(L"search-criteria-must-apply-to-whole-cell", L"table", false);
}

CODFCell::CODFCell(CODFElement* parent, std::wstring_view styleName, std::uint32_t repeat)
    : CODFElement(parent, L"table-cell", L"table") {
    if (!styleName.empty()) NewAttribute<CODFAttribute>(L"style-name", L"table")->SetSharedValue(styleName);
    if (repeat != 0) NewAttribute<CODFDWORDAttribute>(L"number-columns-repeated", L"table", repeat);
    // Every cell gets office:value-type, which CODFValueTypeAttribute sets to "string".
    NewAttribute<CODFValueTypeAttribute>();
}

CODFRow::CODFRow(CODFElement* parent, std::wstring_view styleName, std::uint32_t repeat)
    : CODFElement(parent, L"table-row", L"table") {
    // Unlike a cell, a row always gets table:style-name, even when the name is empty.
    NewAttribute<CODFAttribute>(L"style-name", L"table")->SetSharedValue(styleName);
    if (repeat != 0) NewAttribute<CODFDWORDAttribute>(L"number-rows-repeated", L"table", repeat);
}

CODFColumn::CODFColumn(CODFElement* parent, std::wstring_view styleName, std::uint32_t repeat,
                       std::wstring_view defaultCellStyleName)
    : CODFElement(parent, L"table-column", L"table") {
    NewAttribute<CODFAttribute>(L"style-name", L"table")->SetSharedValue(styleName);
    if (repeat != 0) NewAttribute<CODFDWORDAttribute>(L"number-columns-repeated", L"table", repeat);
    // The attribute is added only for a non-empty name; AddColumn always passes
    // CODFDefaultCellStyle::kName.
    if (!defaultCellStyleName.empty())
        NewAttribute<CODFAttribute>(L"default-cell-style-name", L"table")->SetSharedValue(defaultCellStyleName);
}

// name_ keeps the table:name attribute so GetTableName can read its text; it is added before
// table:style-name, which fixes their written order.
CODFTable::CODFTable(CODFElement* parent, std::wstring_view name, std::wstring_view styleName)
    : CODFElement(parent, L"table", L"table"), name_(NewAttribute<CODFAttribute>(L"name", L"table", name)) {
    NewAttribute<CODFAttribute>(L"style-name", L"table", styleName);
}

CODFColumn* CODFTable::AddColumn(std::wstring_view styleName, std::uint32_t repeat) {
    // The column becomes a child, so it is written, and also an entry in columns_, so Columns()
    // lists only columns.
    CODFColumn* column = NewChild<CODFColumn>(styleName, repeat, CODFDefaultCellStyle::kName);
    columns_.Append(column);
    return column;
}

CODFRow* CODFTable::AddRow(std::wstring_view styleName, std::uint32_t repeat) {
    CODFRow* row = NewChild<CODFRow>(styleName, repeat);
    rows_.Append(row);
    return row;
}

CODFSpreadSheet::CODFSpreadSheet(CODFElement* parent) : CODFElement(parent, L"spreadsheet", L"office") {
    NewChild<CODFTableCalculationSettings>();
}

CODFTable* CODFSpreadSheet::AddTable(std::wstring_view name, std::wstring_view styleName) {
    // Names are compared lower-cased: after "Sheet1", AddTable("SHEET1", ...) finds the key
    // "sheet1", returns null and creates no element.
    std::wstring key = ToLower(name);
    if (tablesByKey_.contains(key)) return nullptr;
    CODFTable* table = NewChild<CODFTable>(name, styleName);
    tablesByKey_.emplace(std::move(key), table);
    return table;
}

CODFTable* CODFSpreadSheet::FindTable(std::wstring_view name) const {
    // Lookup lowers the name the same way, so FindTable("sheet1") finds a table added as "Sheet1".
    const auto found = tablesByKey_.find(ToLower(name));
    return found == tablesByKey_.end() ? nullptr : found->second;
}

// The spreadsheet element is created in the initialiser list, so every body has exactly one.
CODFBody::CODFBody(CODFElement* parent)
    : CODFElement(parent, L"body", L"office"), spreadSheet_(NewChild<CODFSpreadSheet>()) {}

CODFDocumentRoot::CODFDocumentRoot(std::wstring_view name) : CODFElement(name, L"office") {
    // Must come before any node is created: nodes read ChildArena() from their parent when built,
    // so attributes and children made after this line use arena_.
    SetChildArena(arena_.get());
    size_t count = 0;
    const Namespace* namespaces = Namespaces(count);
    // Each entry becomes an attribute xmlns:<prefix>="<name>", e.g. xmlns:fo with the
    // xsl-fo-compatible URN.
    for (size_t i = 0; i < count; ++i) NewAttribute<CODFAttribute>(namespaces[i].prefix, L"xmlns", namespaces[i].name);
}

// The nodes go before the arena that holds them.
CODFDocumentRoot::~CODFDocumentRoot() { DeleteContents(); }

CODFFontFaceDeclarations* CODFDocumentRoot::AddFontFaceDeclarations() {
    // A later call returns the existing element, so the section is never added twice.
    if (!fontFaces_) fontFaces_ = NewChild<CODFFontFaceDeclarations>();
    return fontFaces_;
}

CODFAutomaticStyles* CODFDocumentRoot::AddAutomaticStyles() {
    if (!automaticStyles_) automaticStyles_ = NewChild<CODFAutomaticStyles>();
    return automaticStyles_;
}

// Children are written in the order they are added: font-face-decls, automatic-styles, then body.
CODFDocumentContent::CODFDocumentContent() : CODFDocumentRoot(L"document-content") {
    AddFontFaceDeclarations();
    AddAutomaticStyles();
    body_ = NewChild<CODFBody>();
}

// The output order follows these calls: font-face-decls, styles, automatic-styles, master-styles.
CODFDocumentStyles::CODFDocumentStyles() : CODFDocumentRoot(L"document-styles") {
    AddFontFaceDeclarations();
    officeStyles_ = NewChild<CODFOfficeStyles>();
    AddAutomaticStyles();
    masterStyles_ = NewChild<CODFMasterStyles>();
}

}  // namespace norvalo
