// Typed attributes and the style elements: the text each value is written as, the attributes a
// style is built with, and how borders, background, font weight and colour change them.
#include "odf/ODFStyles.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

namespace norvalo {
namespace {

// Qualified name as UTF-8, for failure messages.
std::string ToUtf8Name(const CODFNode& node) { return ToUtf8(node.GetQualifiedName()); }

// Writes an element at depth 0 and returns its text. A failed write fails the test, but the text
// written so far is still returned.
std::string Written(const CODFElement& element) {
    CODFStringOutput out;
    EXPECT_TRUE(element.Write(out, 0));
    return out.Bytes();
}

// Value of the attribute with this local name, or the marker text <absent> when the element has no
// such attribute.
std::wstring TextOf(const CODFElement& element, std::wstring_view localName) {
    const CODFAttribute* attribute = element.FindAttribute(localName);
    return attribute ? attribute->GetValue() : L"<absent>";
}

TEST(ODFStylesTest, TypedValuesAndTheirText) {
    // One element holds every attribute in the cases below, and each returned pointer is checked
    // against null.
    CODFElement e(L"e", L"x");
    struct Case {
        const CODFAttribute* attribute;
        std::wstring expected;
    };
    // Decimals are written with six places and an optional unit suffix, and whole numbers with
    // none. Border widths get three places, then line style and colour, defaulting to cm, solid
    // and black. Scale-to gets two places and a percent sign. The 0x0000000A case shows the lowest
    // byte of a colour value is written first, as red.
    const Case cases[] = {
        {e.NewAttribute<CODFDecimalAttribute>(L"d1", L"x", 4.0f, ODFUnit::Cm), L"4.000000cm"},
        {e.NewAttribute<CODFDecimalAttribute>(L"d2", L"x", 16.5f, ODFUnit::Pt), L"16.500000pt"},
        {e.NewAttribute<CODFDecimalAttribute>(L"d3", L"x", 0.45f, ODFUnit::None), L"0.450000"},
        {e.NewAttribute<CODFDecimalAttribute>(L"d4", L"x", 1.5f, ODFUnit::Mm), L"1.500000mm"},
        {e.NewAttribute<CODFDWORDAttribute>(L"u1", L"x", 11u, ODFUnit::Pt), L"11pt"},
        {e.NewAttribute<CODFDWORDAttribute>(L"u2", L"x", 4294967295u), L"4294967295"},
        {e.NewAttribute<CODFNumericAttribute>(L"n1", L"x", -5), L"-5"},
        {e.NewAttribute<CODFNumericAttribute>(L"n2", L"x", 3, ODFUnit::Px), L"3px"},
        {e.NewAttribute<CODFBooleanAttribute>(L"b1", L"x", true), L"true"},
        {e.NewAttribute<CODFBooleanAttribute>(L"b2", L"x", false), L"false"},
        {e.NewAttribute<CODFColorAttribute>(L"c1", L"x", ODFRgb(255, 255, 255)), L"#FFFFFF"},
        {e.NewAttribute<CODFColorAttribute>(L"c2", L"x", ODFRgb(255, 0, 0)), L"#FF0000"},
        {e.NewAttribute<CODFColorAttribute>(L"c3", L"x", ODFRgb(0x3A, 0x8A, 0xA4)), L"#3A8AA4"},
        {e.NewAttribute<CODFColorAttribute>(L"c4", L"x", 0x0000000Au), L"#0A0000"},
        {e.NewAttribute<CODFBorderAttribute>(L"r1", L"x", 0.002f), L"0.002cm solid #000000"},
        {e.NewAttribute<CODFBorderAttribute>(L"r2", L"x", 0.035f, ODFUnit::None), L"0.035 solid #000000"},
        {e.NewAttribute<CODFBorderAttribute>(L"r3", L"x", 1.0f, ODFUnit::Pt, ODFRgb(0, 0, 255), ODFLineStyle::Dashed),
         L"1.000pt dashed #0000FF"},
        {e.NewAttribute<CODFWeightAttribute>(L"w", L"x", ODFWeight::Bold), L"bold"},
        {e.NewAttribute<CODFVerticalAlignAttribute>(L"v", L"x", ODFVerticalAlign::Middle), L"middle"},
        {e.NewAttribute<CODFColumnBreakAttribute>(L"k", L"x", ODFColumnBreak::Page), L"page"},
        {e.NewAttribute<CODFWritingModeAttribute>(), L"lr-tb"},
        {e.NewAttribute<CODFPrintScaleToAttribute>(100.0f), L"100.00%"},
    };
    // ASSERT rather than EXPECT, so a null attribute is never dereferenced.
    for (const Case& c : cases) {
        ASSERT_NE(c.attribute, nullptr);
        EXPECT_EQ(c.attribute->GetValue(), c.expected) << ToUtf8Name(*c.attribute);
    }
}

// Each setter returns the attribute, so its new text can be read in the same expression. The unit
// given at construction is kept, so 14 becomes 14pt.
TEST(ODFStylesTest, SettersRewriteTheText) {
    CODFElement e(L"e", L"x");
    auto* color = e.NewAttribute<CODFFontColorAttribute>(0u);
    EXPECT_EQ(color->SetColor(ODFRgb(0x7F, 0x7F, 0x7F)).GetValue(), L"#7F7F7F");
    auto* border = e.NewAttribute<CODFBorderTopAttribute>(0.035f);
    EXPECT_EQ(border->SetBorder(0.5f, ODFLineStyle::Dotted, ODFRgb(1, 2, 3)).GetValue(), L"0.500cm dotted #010203");
    auto* weight = e.NewAttribute<CODFFontWeightAttribute>(ODFWeight::Bold);
    EXPECT_EQ(weight->SetWeight(ODFWeight::Italic).GetValue(), L"italic");
    auto* number = e.NewAttribute<CODFDWORDAttribute>(L"n", L"x", 1u, ODFUnit::Pt);
    EXPECT_EQ(number->SetNumber(14).GetValue(), L"14pt");
}

// The page layout's print setting is a list of tokens, one for every flag that is set.
TEST(ODFStylesTest, PrintFlagsAreWrittenAsTokens) {
    struct Case {
        std::int32_t flags;
        std::wstring tokens;
    };
    // 56 gives the same tokens as the default flags, and 0 gives empty text. Combined flags are
    // written in the fixed order the 255 case shows, which lists all eight tokens.
    const Case cases[] = {
        {CODFPageLayoutStyleProperties::kDefaultPrintFlags, L"objects charts drawings"},
        {56, L"objects charts drawings"},
        {0, L""},
        {kPrintHeaders | kPrintZeroValues, L"headers zero-values"},
        {kPrintGrid | kPrintAnnotations | kPrintFormulas, L"grid annotations formulas"},
        {255, L"headers grid annotations objects charts drawings formulas zero-values"},
    };
    for (const Case& c : cases) {
        CODFElement e(L"e", L"x");
        EXPECT_EQ(e.NewAttribute<CODFPrintAttribute>(c.flags)->GetValue(), c.tokens) << c.flags;
    }
}

TEST(ODFStylesTest, FreshCellStyleCarriesNameFamilyAndTheFontSize) {
    // A font size of 11 adds the three font-size attributes in pt, and the colour defaults to
    // black.
    CODFCellStyle style(nullptr, L"tablecell", L"Default", 11);
    EXPECT_EQ(Written(style),
              "<style:style style:name=\"tablecell\" style:family=\"table-cell\">\n"
              "   <style:table-cell-properties style:vertical-align=\"automatic\" style:repeat-content=\"false\" />\n"
              "   <style:text-properties style:font-name=\"Courier New\" style:font-name-asian=\"Courier New\" "
              "style:font-name-complex=\"Courier New\" fo:font-size=\"11pt\" style:font-size-asian=\"11pt\" "
              "style:font-size-complex=\"11pt\" style:font-family-generic=\"modern\" fo:color=\"#000000\" />\n"
              "</style:style>\n");
    // The style element itself carries two attributes: name and family.
    EXPECT_EQ(style.Attributes().size(), 2u);
    EXPECT_EQ(style.GetCellProperties()->Attributes().size(), 2u);
    EXPECT_EQ(style.GetTextProperties()->Attributes().size(), 8u);
    // A font size of 0 leaves out the three font-size attributes: 8 - 3 = 5.
    EXPECT_EQ(CODFCellStyle(nullptr, L"x", L"Default", 0).GetTextProperties()->Attributes().size(), 5u);
}

// SetBorder appends a new side at the end, changes an existing side where it stands, and removes
// the side's attribute for width 0.
TEST(ODFStylesTest, BorderIsAddedAtTheEndAndRemovedWithWidthZero) {
    CODFCellStyle style(nullptr, L"c", L"Default", 11);
    CODFCellStyleProperties& cell = *style.GetCellProperties();
    cell.SetBorder(ODFSide::Right, 0.035f);
    cell.SetBorder(ODFSide::Top, 0.035f);
    cell.SetBorder(ODFSide::Right, 0.05f);  // changes the existing one in place
    EXPECT_EQ(Written(cell), "<style:table-cell-properties style:vertical-align=\"automatic\" "
                             "style:repeat-content=\"false\" fo:border-right=\"0.050cm solid #000000\" "
                             "fo:border-top=\"0.035cm solid #000000\" />\n");
    cell.SetBorder(ODFSide::Right, 0);
    cell.SetBorder(ODFSide::Bottom, 0);  // none there: nothing to do
    EXPECT_EQ(TextOf(cell, L"border-right"), L"<absent>");
    EXPECT_EQ(TextOf(cell, L"border-top"), L"0.035cm solid #000000");
    // Only vertical-align, repeat-content and the top border remain.
    EXPECT_EQ(cell.Attributes().size(), 3u);
}

// GetBackgroundColor creates the attribute on first use, set to white, and returns that same
// attribute afterwards.
TEST(ODFStylesTest, BackgroundColourIsAddedOnceWhite) {
    CODFCellStyle style(nullptr, L"c", L"Default", 11);
    CODFCellStyleProperties& cell = *style.GetCellProperties();
    cell.SetBorder(ODFSide::Left, 0.035f);
    CODFBackColorAttribute* background = cell.GetBackgroundColor();
    EXPECT_EQ(background->GetValue(), L"#FFFFFF");
    EXPECT_EQ(cell.GetBackgroundColor(), background);
    background->SetColor(ODFRgb(0xDD, 0xEC, 0xF0));
    EXPECT_EQ(cell.Attributes().size(), 4u);
    // Index 3 comes after vertical-align, repeat-content and the left border.
    EXPECT_EQ(cell.Attributes().Items()[3], background) << "after the border";
    EXPECT_EQ(background->GetText(), L"fo:background-color=\"#DDECF0\"");
}

TEST(ODFStylesTest, FontWeightComesAndGoes) {
    CODFCellStyle style(nullptr, L"c", L"Default", 14);
    CODFCellTextStyleProperties& text = *style.GetTextProperties();
    // Each script has its own attribute: font-weight, font-weight-asian and font-weight-complex.
    text.SetFontWeight(ODFScript::Western, ODFWeight::Bold);
    text.SetFontWeight(ODFScript::Asian, ODFWeight::Bold);
    text.SetFontWeight(ODFScript::Complex, ODFWeight::Normal);
    EXPECT_EQ(TextOf(text, L"font-weight"), L"bold");
    EXPECT_EQ(TextOf(text, L"font-weight-asian"), L"bold");
    EXPECT_EQ(TextOf(text, L"font-weight-complex"), L"normal");
    // The eight attributes of a fresh 14-point style take indexes 0 to 7, with the colour last, so
    // the first weight lands at 8.
    EXPECT_EQ(text.Attributes().Items()[8]->GetQualifiedName(), L"fo:font-weight") << "after the colour";
    for (ODFScript script : {ODFScript::Western, ODFScript::Asian, ODFScript::Complex})
        text.SetFontWeight(script, ODFWeight::NotSet);
    // NotSet removes each weight, leaving the eight attributes of the fresh style.
    EXPECT_EQ(text.Attributes().size(), 8u);
    EXPECT_EQ(TextOf(text, L"font-weight"), L"<absent>");
}

TEST(ODFStylesTest, DefaultCellStyleHasNoColourAndNoSize) {
    // The default style names data style NO and has no cell properties, no colour and no font
    // size.
    CODFDefaultCellStyle style(nullptr);
    EXPECT_EQ(Written(style),
              "<style:style style:name=\"Default\" style:family=\"table-cell\" style:data-style-name=\"NO\">\n"
              "   <style:text-properties style:font-name=\"Courier New\" style:font-name-asian=\"Courier New\" "
              "style:font-name-complex=\"Courier New\" style:font-family-generic=\"modern\" />\n"
              "</style:style>\n");
}

TEST(ODFStylesTest, NumberStyleNeedsOneIntegerDigit) {
    // The name NO matches the data-style-name of the default cell style.
    EXPECT_EQ(Written(CODFNumberStyle(nullptr)),
              "<number:number-style style:name=\"NO\">\n"
              "   <number:number number:min-integer-digits=\"1\" />\n"
              "</number:number-style>\n");
}

TEST(ODFStylesTest, TableColumnAndRowStyles) {
    // The table style's own name is fixed at defTable; only the master page name is passed in.
    EXPECT_EQ(Written(CODFTableStyle(nullptr, L"defMasterPage")),
              "<style:style style:name=\"defTable\" style:family=\"table\" style:master-page-name=\"defMasterPage\">\n"
              "   <style:table-properties style:display=\"true\" style:writing-mode=\"lr-tb\" />\n"
              "</style:style>\n");
    // Column width and row height are decimal attributes, so they are written with six places.
    EXPECT_EQ(Written(CODFColumnStyle(nullptr)),
              "<style:style style:name=\"defColumn\" style:family=\"table-column\">\n"
              "   <style:table-column-properties fo:break-before=\"auto\" style:column-width=\"4.000000cm\" "
              "style:use-optimal-column-width=\"true\" />\n"
              "</style:style>\n");
    EXPECT_EQ(Written(CODFRowStyle(nullptr)),
              "<style:style style:name=\"defRow\" style:family=\"table-row\">\n"
              "   <style:table-row-properties fo:break-before=\"auto\" style:row-height=\"16.500000pt\" "
              "style:use-optimal-row-height=\"true\" />\n"
              "</style:style>\n");
}

TEST(ODFStylesTest, PageLayoutWithHeaderAndFooterMargins) {
    // Margins are in inches with six places, and the print attribute carries the tokens of the
    // default print flags.
    CODFPageLayoutStyle layout(nullptr);
    EXPECT_EQ(layout.GetStyleName(), L"defLayout");
    EXPECT_EQ(Written(layout),
              "<style:page-layout style:name=\"defLayout\">\n"
              "   <style:page-layout-properties fo:margin-top=\"0.300000in\" fo:margin-left=\"0.700000in\" "
              "fo:margin-right=\"0.700000in\" fo:margin-bottom=\"0.300000in\" style:print-orientation=\"portrait\" "
              "style:print-page-order=\"ttb\" style:first-page-number=\"continue\" style:scale-to=\"100.00%\" "
              "style:table-centering=\"none\" style:print=\"objects charts drawings\" />\n"
              "   <style:header-style>\n"
              "      <style:header-footer-properties fo:margin-left=\"0.700000in\" fo:margin-right=\"0.700000in\" "
              "fo:margin-top=\"0.000000in\" fo:min-height=\"0.450000in\" />\n"
              "   </style:header-style>\n"
              "   <style:footer-style>\n"
              "      <style:header-footer-properties fo:margin-left=\"0.700000in\" fo:margin-right=\"0.700000in\" "
              "fo:margin-bottom=\"0.000000in\" fo:min-height=\"0.450000in\" />\n"
              "   </style:footer-style>\n"
              "</style:page-layout>\n");
}

TEST(ODFStylesTest, MasterPageHidesTheLeftHeaderAndFooter) {
    // Only the left-page header and footer are hidden; the plain header and footer are empty
    // elements.
    EXPECT_EQ(Written(CODFMasterPage(nullptr, L"defLayout")),
              "<style:master-page style:name=\"defMasterPage\" style:page-layout-name=\"defLayout\">\n"
              "   <style:header />\n"
              "   <style:header-left style:display=\"false\" />\n"
              "   <style:footer />\n"
              "   <style:footer-left style:display=\"false\" />\n"
              "</style:master-page>\n");
}

TEST(ODFStylesTest, FontFaceNamesCourierNew) {
    // Name and family are both Courier New, the font every text-properties element above refers
    // to.
    EXPECT_EQ(Written(CODFFontFaceStyle(nullptr)),
              "<style:font-face style:name=\"Courier New\" svg:font-family=\"Courier New\" />\n");
}

}  // namespace
}  // namespace norvalo
