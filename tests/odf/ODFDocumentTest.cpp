// The content and styles documents and the spreadsheet body: namespaces, the fixed children of
// each document, tables with unique names, columns, rows and cells.
#include "odf/ODFDocument.h"

#include <gtest/gtest.h>

#include "support/Golden.h"
#include "support/TempFolder.h"
#include "support/ZipReader.h"

namespace norvalo {
namespace {

// Serialises the element at indent 0 into a string output and fails the current test if Write
// reports a refused chunk; the bytes are returned either way, so a failed write shows up as a
// mismatch in the comparison that follows.
std::string Written(const CODFElement& element) {
    CODFStringOutput out;
    EXPECT_TRUE(element.Write(out, 0));
    return out.Bytes();
}

// A styles document as a spreadsheet needs it: one font, one page layout and its master page.
std::string SampleStyles() {
    CODFDocumentStyles styles;
    styles.AddFontFaceDeclarations()->AddFontFace();
    // The page layout is created first because the master page is built from the layout's
    // generated style name, which ties the two together in the written output.
    const auto* layout = styles.AddAutomaticStyles()->NewChild<CODFPageLayoutStyle>();
    styles.GetMasterStyles()->NewChild<CODFMasterPage>(layout->GetStyleName());
    return Written(styles);
}

// A small sheet with styles of its own and texts that need escaping.
std::string SampleContent() {
    CODFDocumentContent content;
    content.GetFontFaceDeclarations()->AddFontFace();
    CODFAutomaticStyles& automatic = *content.GetAutomaticStyles();
    // The table, column and row styles are later referred to only through their classes' kName
    // constants, so the table below must use the same constants or the sheet would name styles
    // that were never written.
    automatic.NewChild<CODFTableStyle>(CODFMasterPage::kName);
    automatic.NewChild<CODFColumnStyle>();
    automatic.NewChild<CODFRowStyle>();
    auto* title = automatic.NewChild<CODFCellStyle>(L"title", L"Default", 14);
    // Bold is set for each of the three scripts one by one, because a weight set for one script
    // leaves the others untouched.
    for (ODFScript script : {ODFScript::Western, ODFScript::Asian, ODFScript::Complex})
        title->GetTextProperties()->SetFontWeight(script, ODFWeight::Bold);
    auto* cell = automatic.NewChild<CODFCellStyle>(L"cell", L"Default", 11);
    cell->GetCellProperties()->SetBorder(ODFSide::Bottom, 0.035f);
    cell->GetCellProperties()->GetBackgroundColor()->SetColor(ODFRgb(0xDD, 0xEC, 0xF0));
    cell->GetTextProperties()->GetFontColor()->SetColor(ODFRgb(0x7F, 0x7F, 0x7F));

    // The sheet name mixes a non-ASCII letter, an ampersand and angle brackets, so the golden copy
    // fixes how a table name is escaped inside an attribute value.
    CODFTable* table = content.GetSpreadSheet()->AddTable(L"J\u00E4rvi & <lampi>", CODFTableStyle::kName);
    table->AddColumn(CODFColumnStyle::kName, 0);
    // A repeat count of 0 writes no number-columns-repeated attribute, while 3 writes one, as
    // ColumnsRowsAndCells shows for the column element alone.
    table->AddColumn(CODFColumnStyle::kName, 3);
    // Two repeated rows, each holding one cell repeated three times, make an empty block above the
    // title without writing six separate cells.
    table->AddRow(CODFRowStyle::kName, 2)->AddCell({}, 3);
    CODFRow* row = table->AddRow(CODFRowStyle::kName, 0);
    row->AddCell();
    row->AddCell(L"title")->SetValue(L"Tulokset: \"A\" & B");
    row = table->AddRow(CODFRowStyle::kName, 0);
    row->AddCell();
    // Leading blanks become space marks, the markup is escaped, and a character outside the basic
    // plane is written as it is; the golden copy records all three.
    row->AddCell(L"cell")->SetValue(L"  1. <script>alert(1)</script> \U0001F41F");
    row->AddCell(L"cell")->SetValue(L"  2kg 500g");
    return Written(content);
}

// Any change to element order, attribute order, indentation or escaping in the styles writer shows
// up here as a byte difference.
TEST(ODFDocumentTest, StylesDocumentMatchesItsGoldenCopy) {
    test::ExpectMatchesGolden("tests/odf/golden/styles.xml", SampleStyles());
}

TEST(ODFDocumentTest, ContentDocumentMatchesItsGoldenCopy) {
    test::ExpectMatchesGolden("tests/odf/golden/content.xml", SampleContent());
}

// XmlLintErrors returns the checker's messages for the written file, so an empty string means both
// documents parse as XML.
TEST(ODFDocumentTest, DocumentsAreWellFormedXml) {
    test::TempFolder folder;
    EXPECT_EQ(test::XmlLintErrors(folder.Write("styles.xml", SampleStyles())), "");
    EXPECT_EQ(test::XmlLintErrors(folder.Write("content.xml", SampleContent())), "");
}

// The table namespace is declared before the office one, and no office:version attribute is
// written even though GetVersion reports "1.0".
TEST(ODFDocumentTest, RootStartsAtTheFirstByteWithTheNamespacesAndNoVersion) {
    const std::string content = Written(CODFDocumentContent());
    EXPECT_TRUE(content.starts_with(
        "<office:document-content xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""))
        << content.substr(0, 200);
    EXPECT_EQ(content.find("office:version"), std::string::npos);
    EXPECT_TRUE(Written(CODFDocumentStyles()).starts_with("<office:document-styles xmlns:table="));
}

TEST(ODFDocumentTest, DocumentsHoldTheirPartsInOrder) {
    auto names = [](const CODFElement& root) {
        std::vector<std::wstring> out;
        for (const CODFElement* child : root.Children()) out.push_back(child->GetQualifiedName());
        return out;
    };
    CODFDocumentContent content;
    EXPECT_EQ(names(content), (std::vector<std::wstring>{L"office:font-face-decls", L"office:automatic-styles",
                                                          L"office:body"}));
    CODFDocumentStyles styles;
    EXPECT_EQ(names(styles), (std::vector<std::wstring>{L"office:font-face-decls", L"office:styles",
                                                         L"office:automatic-styles", L"office:master-styles"}));
    // Calling Add on a part that already exists returns the part already present instead of adding
    // a second one, which is why the child count stays at four.
    EXPECT_EQ(styles.AddAutomaticStyles(), styles.GetAutomaticStyles()) << "added once";
    EXPECT_EQ(styles.AddFontFaceDeclarations(), styles.GetFontFaceDeclarations());
    EXPECT_EQ(styles.Children().size(), 4u);
    EXPECT_EQ(styles.GetVersion(), L"1.0");
}

TEST(ODFDocumentTest, TableNamesAreUniqueWithoutRegardToCase) {
    CODFDocumentContent content;
    CODFSpreadSheet& sheet = *content.GetSpreadSheet();
    CODFTable* first = sheet.AddTable(L"\u00C4rj\u00E4", L"defTable");
    ASSERT_NE(first, nullptr);
    // Names are compared without regard to case, including non-ASCII letters: a second spelling of
    // the same name is refused with null, and a third spelling still finds the first table.
    EXPECT_EQ(sheet.AddTable(L"\u00E4RJ\u00C4", L"defTable"), nullptr);
    EXPECT_EQ(sheet.FindTable(L"\u00E4rj\u00E4"), first);
    EXPECT_NE(sheet.AddTable(L"Tulokset", L"defTable"), nullptr);
    EXPECT_EQ(sheet.Children().size(), 3u) << "calculation settings and two tables";
}

TEST(ODFDocumentTest, ColumnsRowsAndCells) {
    CODFTable table(nullptr, L"T", L"defTable");
    // Written attributes keep the order style name, repeat count, default cell style; with a count
    // of 0 the repeat attribute is left out.
    CODFColumn* single = table.AddColumn(L"defColumn", 0);
    CODFColumn* repeated = table.AddColumn(L"defColumn", 5);
    EXPECT_EQ(Written(*single), "<table:table-column table:style-name=\"defColumn\" "
                                "table:default-cell-style-name=\"Default\" />\n");
    EXPECT_EQ(Written(*repeated), "<table:table-column table:style-name=\"defColumn\" "
                                  "table:number-columns-repeated=\"5\" table:default-cell-style-name=\"Default\" />\n");
    CODFRow* row = table.AddRow(L"defRow", 2);
    CODFCell* empty = row->AddCell();
    // An empty style name leaves out the style-name attribute, and the cell still gets its string
    // value type.
    CODFCell* spread = row->AddCell({}, 4);
    EXPECT_EQ(Written(*empty), "<table:table-cell office:value-type=\"string\" />\n");
    EXPECT_EQ(Written(*spread), "<table:table-cell table:number-columns-repeated=\"4\" office:value-type=\"string\" />\n");
    EXPECT_EQ(table.Columns().size(), 2u);
    EXPECT_EQ(table.Rows().size(), 1u);
    // Children counts columns and rows together: here two columns and one row.
    EXPECT_EQ(table.Children().size(), 3u);
    EXPECT_TRUE(Written(table).find("<table:table-row table:style-name=\"defRow\" table:number-rows-repeated=\"2\">") !=
                std::string::npos);
}

}  // namespace
}  // namespace norvalo
