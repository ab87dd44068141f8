/*
 * Builds the style elements of a spreadsheet's XML tree: each constructor adds its attributes
 * through NewAttribute and its children through NewChild, each new one going after those already
 * there. Family styles stack a style name, then a family, then a parent or data style name. Cell
 * styles pair cell properties with text properties, and the page layout, header, footer and master
 * page elements fill in fixed margins and print settings. Attributes an owner may change later
 * (borders, background, font weight and colour) are held by pointer, where null means the
 * attribute is absent, so they can be added or removed after construction.
 */
#include "odf/ODFStyles.h"

namespace norvalo {
namespace {

constexpr std::uint32_t kBlack = ODFRgb(0, 0, 0);
constexpr std::uint32_t kWhite = ODFRgb(255, 255, 255);
// Margins in inches, shared by the page layout and the header and footer, so the header and footer
// line up with the page's side margins.
constexpr float kSideMarginIn = 0.7f;
constexpr float kPageTopBottomMarginIn = 0.3f;
constexpr float kHeaderFooterMinHeightIn = 0.45f;

}  // namespace

// The style:name attribute is added before anything a derived constructor adds, so it comes first
// in every style.
CODFStyle::CODFStyle(CODFElement* parent, std::wstring_view elementName, std::wstring_view elementPrefix,
                     std::wstring_view styleName)
    : CODFElement(parent, elementName, elementPrefix),
      name_(NewAttribute<CODFAttribute>(L"name", L"style", styleName)) {}

CODFFamilyStyle::CODFFamilyStyle(CODFElement* parent, std::wstring_view styleName, std::wstring_view family)
    : CODFStyle(parent, L"style", L"style", styleName),
      family_(NewAttribute<CODFAttribute>(L"family", L"style", family)) {}

CODFParentStyle::CODFParentStyle(CODFElement* parent, std::wstring_view styleName, std::wstring_view family,
                                 std::wstring_view parentStyleName)
    : CODFFamilyStyle(parent, styleName, family),
      parentStyle_(NewAttribute<CODFAttribute>(L"parent-style-name", L"style", parentStyleName)) {}

// The value is always CODFNumberStyle::kName ("NO"), so this data style points at the number style
// of that name.
CODFDataStyle::CODFDataStyle(CODFElement* parent, std::wstring_view styleName, std::wstring_view family)
    : CODFFamilyStyle(parent, styleName, family),
      dataStyle_(NewAttribute<CODFAttribute>(L"data-style-name", L"style", CODFNumberStyle::kName)) {}

CODFFontFaceStyle::CODFFontFaceStyle(CODFElement* parent) : CODFStyle(parent, L"font-face", L"style", kFontName) {
    NewAttribute<CODFAttribute>(L"font-family", L"svg", kFontName);
}

CODFTableStyleProperties::CODFTableStyleProperties(CODFElement* parent)
    : CODFElement(parent, L"table-properties", L"style") {
    NewAttribute<CODFBooleanAttribute>(L"display", L"style", true);
    NewAttribute<CODFWritingModeAttribute>();
}

CODFColumnStyleProperties::CODFColumnStyleProperties(CODFElement* parent, float widthCm)
    : CODFElement(parent, L"table-column-properties", L"style") {
    NewAttribute<CODFColumnBreakBeforeAttribute>(ODFColumnBreak::Auto);
    // The width is given in centimetres; CODFColumnStyle passes 4.0 unless told otherwise.
    NewAttribute<CODFDecimalAttribute>(L"column-width", L"style", widthCm, ODFUnit::Cm);
    NewAttribute<CODFBooleanAttribute>(L"use-optimal-column-width", L"style", true);
}

CODFRowStyleProperties::CODFRowStyleProperties(CODFElement* parent, float heightPt)
    : CODFElement(parent, L"table-row-properties", L"style") {
    NewAttribute<CODFColumnBreakBeforeAttribute>(ODFColumnBreak::Auto);
    // The height is given in points; CODFRowStyle passes 16.5 unless told otherwise.
    NewAttribute<CODFDecimalAttribute>(L"row-height", L"style", heightPt, ODFUnit::Pt);
    NewAttribute<CODFBooleanAttribute>(L"use-optimal-row-height", L"style", true);
}

CODFCellStyleProperties::CODFCellStyleProperties(CODFElement* parent)
    : CODFElement(parent, L"table-cell-properties", L"style"),
      verticalAlign_(NewAttribute<CODFCellVerticalAlignAttribute>(ODFVerticalAlign::Automatic)),
      repeatContent_(NewAttribute<CODFRepeatContentAttribute>(false)) {
    // borders_ is already all null here, so with width 0 each call only confirms that the side has
    // no attribute; borders appear only after a later SetBorder with a nonzero width.
    for (ODFSide side : {ODFSide::Top, ODFSide::Left, ODFSide::Right, ODFSide::Bottom}) SetBorder(side, 0);
}

void CODFCellStyleProperties::SetBorder(ODFSide side, float widthCm) {
    // A reference to the slot indexed by the side's enum value (Top 0, Left 1, Right 2, Bottom 3),
    // so the assignments below update the stored pointer.
    CODFBorderAttribute*& border = borders_[static_cast<int>(side)];
    // Exact comparison: only a width of exactly 0 removes the border, and removing a side that has
    // none is harmless.
    if (widthCm == 0) {
        if (border) RemoveAttribute(border);
        border = nullptr;
        return;
    }
    // An existing attribute is reused and only its value changes, so its place among the
    // attributes stays the same; a new one goes at the end.
    if (!border) {
        switch (side) {
            case ODFSide::Top: border = NewAttribute<CODFBorderTopAttribute>(widthCm); break;
            case ODFSide::Left: border = NewAttribute<CODFBorderLeftAttribute>(widthCm); break;
            case ODFSide::Right: border = NewAttribute<CODFBorderRightAttribute>(widthCm); break;
            case ODFSide::Bottom: border = NewAttribute<CODFBorderBottomAttribute>(widthCm); break;
        }
    }
    border->SetBorder(widthCm, ODFLineStyle::Solid, kBlack);
}

CODFBackColorAttribute* CODFCellStyleProperties::GetBackgroundColor() {
    // Created on first call and then returned each time, so callers never get null and the white
    // colour appears only for cells that ask for a background.
    if (!background_) background_ = NewAttribute<CODFBackColorAttribute>(kWhite);
    return background_;
}

CODFCellTextStyleProperties::CODFCellTextStyleProperties(CODFElement* parent, std::uint32_t fontSizePt)
    : CODFElement(parent, L"text-properties", L"style") {
    const wchar_t* font = CODFFontFaceStyle::kFontName;
    fontNames_[0] = NewAttribute<CODFFontNameAttribute>(font);
    fontNames_[1] = NewAttribute<CODFFontNameAsianAttribute>(font);
    fontNames_[2] = NewAttribute<CODFFontNameComplexAttribute>(font);
    // The default cell style passes 0, so it carries font names but no sizes; cell styles pass
    // their own size for all three scripts.
    if (fontSizePt != 0) {
        fontSizes_[0] = NewAttribute<CODFFontSizeAttribute>(fontSizePt);
        fontSizes_[1] = NewAttribute<CODFFontSizeAsianAttribute>(fontSizePt);
        fontSizes_[2] = NewAttribute<CODFFontSizeComplexAttribute>(fontSizePt);
    }
    fontFamilyGeneric_ = NewAttribute<CODFFontFamilyGenericAttribute>();
    fontColor_ = NewAttribute<CODFFontColorAttribute>(kBlack);
    // fontWeights_ starts all null, so these calls add no weight attribute; a weight appears only
    // after SetFontWeight with a value other than NotSet.
    for (ODFScript script : {ODFScript::Western, ODFScript::Asian, ODFScript::Complex})
        SetFontWeight(script, ODFWeight::NotSet);
}

void CODFCellTextStyleProperties::SetFontWeight(ODFScript script, ODFWeight weight) {
    CODFFontWeightAttribute*& attribute = fontWeights_[static_cast<int>(script)];
    if (weight == ODFWeight::NotSet) {
        // Clearing the pointer keeps GetFontColor and later calls from reaching an attribute that
        // was removed.
        if (attribute) RemoveAttribute(attribute);
        attribute = nullptr;
        return;
    }
    // As with borders, an existing weight keeps its place and only its value changes.
    if (!attribute) {
        switch (script) {
            case ODFScript::Western: attribute = NewAttribute<CODFFontWeightAttribute>(weight); break;
            case ODFScript::Asian: attribute = NewAttribute<CODFFontWeightAsianAttribute>(weight); break;
            case ODFScript::Complex: attribute = NewAttribute<CODFFontWeightComplexAttribute>(weight); break;
        }
    }
    attribute->SetWeight(weight);
}

void CODFCellTextStyleProperties::RemoveFontColor() {
    if (fontColor_) RemoveAttribute(fontColor_);
    fontColor_ = nullptr;
}

// Each table style gets the fixed name "defTable" and points at the given master page by name.
CODFTableStyle::CODFTableStyle(CODFElement* parent, std::wstring_view masterPageName)
    : CODFFamilyStyle(parent, kName, L"table"),
      masterPage_(NewAttribute<CODFAttribute>(L"master-page-name", L"style", masterPageName)),
      properties_(NewChild<CODFTableStyleProperties>()) {}

CODFColumnStyle::CODFColumnStyle(CODFElement* parent, float widthCm)
    : CODFFamilyStyle(parent, kName, L"table-column"), properties_(NewChild<CODFColumnStyleProperties>(widthCm)) {}

CODFRowStyle::CODFRowStyle(CODFElement* parent, float heightPt)
    : CODFFamilyStyle(parent, kName, L"table-row"), properties_(NewChild<CODFRowStyleProperties>(heightPt)) {}

CODFCellStyle::CODFCellStyle(CODFElement* parent, std::wstring_view name, std::wstring_view parentStyleName,
                             std::uint32_t fontSizePt)
    : CODFParentStyle(parent, name, L"table-cell", parentStyleName),
      cellProperties_(NewChild<CODFCellStyleProperties>()),
      textProperties_(NewChild<CODFCellTextStyleProperties>(fontSizePt)) {
    // The cells name every look of their own, so the style stands alone.
    RemoveAttribute(parentStyle_);
    // Cleared so that nothing later reaches the removed attribute through parentStyle_.
    parentStyle_ = nullptr;
}

CODFDefaultCellStyle::CODFDefaultCellStyle(CODFElement* parent)
    : CODFDataStyle(parent, kName, L"table-cell"), textProperties_(NewChild<CODFCellTextStyleProperties>(0)) {
    // The Default style keeps the font names but carries no colour; CODFCellStyle keeps the black
    // default.
    textProperties_->RemoveFontColor();
}

CODFNumberElement::CODFNumberElement(CODFElement* parent) : CODFElement(parent, L"number", L"number") {
    NewAttribute<CODFDWORDAttribute>(L"min-integer-digits", L"number", 1u);
}

CODFNumberStyle::CODFNumberStyle(CODFElement* parent) : CODFElement(parent, L"number-style", L"number") {
    NewAttribute<CODFAttribute>(L"name", L"style", kName);
    NewChild<CODFNumberElement>();
}

// Margins are written in the order top, left, right, bottom, with 0.3 inches at top and bottom and
// 0.7 at the sides, and the print scale at 100 percent.
CODFPageLayoutStyleProperties::CODFPageLayoutStyleProperties(CODFElement* parent)
    : CODFElement(parent, L"page-layout-properties", L"style") {
    NewAttribute<CODFMarginTopAttribute>(kPageTopBottomMarginIn);
    NewAttribute<CODFMarginLeftAttribute>(kSideMarginIn);
    NewAttribute<CODFMarginRightAttribute>(kSideMarginIn);
    NewAttribute<CODFMarginBottomAttribute>(kPageTopBottomMarginIn);
    NewAttribute<CODFPrintOrientationStyleAttribute>();
    NewAttribute<CODFPrintPageOrderStyleAttribute>();
    NewAttribute<CODFPrintFirstPageNumberAttribute>();
    NewAttribute<CODFPrintScaleToAttribute>(100.0f);
    NewAttribute<CODFTableCenteringAttribute>();
    NewAttribute<CODFPrintAttribute>(kDefaultPrintFlags);
}

CODFHeaderStyleProperties::CODFHeaderStyleProperties(CODFElement* parent)
    : CODFElement(parent, L"header-footer-properties", L"style") {
    NewAttribute<CODFMarginLeftAttribute>(kSideMarginIn);
    NewAttribute<CODFMarginRightAttribute>(kSideMarginIn);
    // The header sits directly on the page's top margin, and the footer below mirrors this with a
    // bottom margin of 0.
    NewAttribute<CODFMarginTopAttribute>(0.0f);
    NewAttribute<CODFDecimalAttribute>(L"min-height", L"fo", kHeaderFooterMinHeightIn, ODFUnit::In);
}

CODFFooterStyleProperties::CODFFooterStyleProperties(CODFElement* parent)
    : CODFElement(parent, L"header-footer-properties", L"style") {
    NewAttribute<CODFMarginLeftAttribute>(kSideMarginIn);
    NewAttribute<CODFMarginRightAttribute>(kSideMarginIn);
    NewAttribute<CODFMarginBottomAttribute>(0.0f);
    NewAttribute<CODFDecimalAttribute>(L"min-height", L"fo", kHeaderFooterMinHeightIn, ODFUnit::In);
}

CODFHeaderStyle::CODFHeaderStyle(CODFElement* parent) : CODFElement(parent, L"header-style", L"style") {
    NewChild<CODFHeaderStyleProperties>();
}

CODFFooterStyle::CODFFooterStyle(CODFElement* parent) : CODFElement(parent, L"footer-style", L"style") {
    NewChild<CODFFooterStyleProperties>();
}

// The children are added in the order page properties, header style, footer style.
CODFPageLayoutStyle::CODFPageLayoutStyle(CODFElement* parent)
    : CODFElement(parent, L"page-layout", L"style"), name_(NewAttribute<CODFAttribute>(L"name", L"style", kName)) {
    NewChild<CODFPageLayoutStyleProperties>();
    NewChild<CODFHeaderStyle>();
    NewChild<CODFFooterStyle>();
}

CODFMasterPageHeaderFooter::CODFMasterPageHeaderFooter(CODFElement* parent, std::wstring_view name)
    : CODFElement(parent, name, L"style") {}

CODFMasterPageHeaderFooterDisp::CODFMasterPageHeaderFooterDisp(CODFElement* parent, std::wstring_view name)
    : CODFMasterPageHeaderFooter(parent, name) {
    NewAttribute<CODFBooleanAttribute>(L"display", L"style", false);
}

// The master page names its page layout; the plain header and footer stay, while the left-page
// variants get display false.
CODFMasterPage::CODFMasterPage(CODFElement* parent, std::wstring_view pageLayoutName)
    : CODFElement(parent, L"master-page", L"style"), name_(NewAttribute<CODFAttribute>(L"name", L"style", kName)) {
    NewAttribute<CODFAttribute>(L"page-layout-name", L"style", pageLayoutName);
    NewChild<CODFMasterPageHeaderFooter>(L"header");
    NewChild<CODFMasterPageHeaderFooterDisp>(L"header-left");
    NewChild<CODFMasterPageHeaderFooter>(L"footer");
    NewChild<CODFMasterPageHeaderFooterDisp>(L"footer-left");
}

CODFPrintScaleToAttribute::CODFPrintScaleToAttribute(CODFElement* parent, float percent)
    : CODFDecimalAttribute(parent, L"scale-to", L"style", percent, ODFUnit::None) {
    // Update runs after the base is fully built, so the value is written again through this
    // class's Format, with two decimals and a percent sign.
    Update();  // the base wrote the plain number
}

std::wstring CODFPrintScaleToAttribute::Format() const { return FormatFixed(GetNumber(), 2) + L"%"; }

CODFPrintAttribute::CODFPrintAttribute(CODFElement* parent, std::int32_t flags)
    : CODFNumericAttribute(parent, L"print", L"style", flags) {
    // Setting the number again once construction is done writes it through this class's Format as
    // tokens instead of a plain number.
    SetNumber(flags);  // the base wrote the plain number
}

std::wstring CODFPrintAttribute::Format() const {
    // Bit n of the flags selects token n; with the default 56 (bits 3, 4 and 5) the result is
    // "objects charts drawings", and bits above 7 are ignored.
    static constexpr const wchar_t* kTokens[] = {L"headers", L"grid",     L"annotations", L"objects",
                                                 L"charts",  L"drawings", L"formulas",    L"zero-values"};
    std::wstring tokens;
    for (size_t bit = 0; bit < std::size(kTokens); ++bit) {
        if ((GetNumber() & (1 << bit)) == 0) continue;
        // A space goes only between tokens, so flags of 0 give an empty string.
        if (!tokens.empty()) tokens += L' ';
        tokens += kTokens[bit];
    }
    return tokens;
}

}  // namespace norvalo
