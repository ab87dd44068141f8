/*
 * Fixes, for each style attribute, its local name and prefix over a value-typed base (decimal,
 * whole number, colour, border, weight, alignment, boolean, break), so that element code passes
 * only a parent and a value. Plain properties use the "fo" prefix, while the asian and complex
 * variants and the print settings use "style". An element keeps only the first attribute of a
 * local name, so the distinct local names are what let "fo:font-size" and "style:font-size-asian"
 * sit together on one element. The classes at the end take no value and write one fixed text.
 */
#pragma once
// Attributes bound to one name in the style elements: margins, fonts, colours, borders and the
// page layout's print settings. Each is built with the default the styles use.
#include <cstdint>
#include <string>

#include "odf/ODFAttributes.h"

namespace norvalo {

// fo:margin-<side>, in inches.
class CODFMarginAttribute : public CODFDecimalAttribute {
protected:
    // Protected, so only the four side classes below choose the local name; the value goes to the
    // decimal base in inches.
    CODFMarginAttribute(CODFElement* parent, std::wstring_view name, float inches)
        : CODFDecimalAttribute(parent, name, L"fo", inches, ODFUnit::In) {}
};
class CODFMarginTopAttribute : public CODFMarginAttribute {
public:
    CODFMarginTopAttribute(CODFElement* parent, float inches) : CODFMarginAttribute(parent, L"margin-top", inches) {}
};
class CODFMarginLeftAttribute : public CODFMarginAttribute {
public:
    CODFMarginLeftAttribute(CODFElement* parent, float inches) : CODFMarginAttribute(parent, L"margin-left", inches) {}
};
class CODFMarginRightAttribute : public CODFMarginAttribute {
public:
    CODFMarginRightAttribute(CODFElement* parent, float inches)
        : CODFMarginAttribute(parent, L"margin-right", inches) {}
};
class CODFMarginBottomAttribute : public CODFMarginAttribute {
public:
    CODFMarginBottomAttribute(CODFElement* parent, float inches)
        : CODFMarginAttribute(parent, L"margin-bottom", inches) {}
};

// Font sizes in points.
class CODFFontSizeAttribute : public CODFDWORDAttribute {
public:
    // This delegates to the protected constructor, which the asian and complex variants reuse with
    // the "style" prefix.
    CODFFontSizeAttribute(CODFElement* parent, std::uint32_t points)
        : CODFFontSizeAttribute(parent, L"font-size", L"fo", points) {}

protected:
    // The prefix is a parameter here because fo:font-size and the style:font-size-* variants
    // differ in prefix as well as in name.
    CODFFontSizeAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, std::uint32_t points)
        : CODFDWORDAttribute(parent, name, prefix, points, ODFUnit::Pt) {}
};
class CODFFontSizeAsianAttribute : public CODFFontSizeAttribute {
public:
    CODFFontSizeAsianAttribute(CODFElement* parent, std::uint32_t points)
        : CODFFontSizeAttribute(parent, L"font-size-asian", L"style", points) {}
};
class CODFFontSizeComplexAttribute : public CODFFontSizeAttribute {
public:
    CODFFontSizeComplexAttribute(CODFElement* parent, std::uint32_t points)
        : CODFFontSizeAttribute(parent, L"font-size-complex", L"style", points) {}
};

// The font face the text uses, by its declared name.
class CODFFontNameAttribute : public CODFAttribute {
public:
    // The font text is stored as given, through CODFAttribute's value. The asian and complex
    // variants change only the local name and keep the "style" prefix.
    CODFFontNameAttribute(CODFElement* parent, std::wstring_view font)
        : CODFFontNameAttribute(parent, L"font-name", font) {}

protected:
    CODFFontNameAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view font)
        : CODFAttribute(parent, name, L"style", font) {}
};
class CODFFontNameAsianAttribute : public CODFFontNameAttribute {
public:
    CODFFontNameAsianAttribute(CODFElement* parent, std::wstring_view font)
        : CODFFontNameAttribute(parent, L"font-name-asian", font) {}
};
class CODFFontNameComplexAttribute : public CODFFontNameAttribute {
public:
    CODFFontNameComplexAttribute(CODFElement* parent, std::wstring_view font)
        : CODFFontNameAttribute(parent, L"font-name-complex", font) {}
};

class CODFFontWeightAttribute : public CODFWeightAttribute {
public:
    CODFFontWeightAttribute(CODFElement* parent, ODFWeight weight)
        : CODFWeightAttribute(parent, L"font-weight", L"fo", weight) {}

protected:
    // The protected form always uses "style", the prefix of both variants; only the public form
    // writes fo:font-weight.
    CODFFontWeightAttribute(CODFElement* parent, std::wstring_view name, ODFWeight weight)
        : CODFWeightAttribute(parent, name, L"style", weight) {}
};
class CODFFontWeightAsianAttribute : public CODFFontWeightAttribute {
public:
    CODFFontWeightAsianAttribute(CODFElement* parent, ODFWeight weight)
        : CODFFontWeightAttribute(parent, L"font-weight-asian", weight) {}
};
class CODFFontWeightComplexAttribute : public CODFFontWeightAttribute {
public:
    CODFFontWeightComplexAttribute(CODFElement* parent, ODFWeight weight)
        : CODFFontWeightAttribute(parent, L"font-weight-complex", weight) {}
};

// The colour value goes straight to CODFColorAttribute, which decides how it is written.
class CODFFontColorAttribute : public CODFColorAttribute {
public:
    CODFFontColorAttribute(CODFElement* parent, std::uint32_t color)
        : CODFColorAttribute(parent, L"color", L"fo", color) {}
};
class CODFBackColorAttribute : public CODFColorAttribute {
public:
    CODFBackColorAttribute(CODFElement* parent, std::uint32_t color)
        : CODFColorAttribute(parent, L"background-color", L"fo", color) {}
};

// Each side takes the border width as a float passed to CODFBorderAttribute; the four classes
// differ only in local name.
class CODFBorderTopAttribute : public CODFBorderAttribute {
public:
    CODFBorderTopAttribute(CODFElement* parent, float width) : CODFBorderAttribute(parent, L"border-top", L"fo", width) {}
};
class CODFBorderLeftAttribute : public CODFBorderAttribute {
public:
    CODFBorderLeftAttribute(CODFElement* parent, float width)
        : CODFBorderAttribute(parent, L"border-left", L"fo", width) {}
};
class CODFBorderRightAttribute : public CODFBorderAttribute {
public:
    CODFBorderRightAttribute(CODFElement* parent, float width)
        : CODFBorderAttribute(parent, L"border-right", L"fo", width) {}
};
class CODFBorderBottomAttribute : public CODFBorderAttribute {
public:
    CODFBorderBottomAttribute(CODFElement* parent, float width)
        : CODFBorderAttribute(parent, L"border-bottom", L"fo", width) {}
};

// This writes style:vertical-align with the given ODFVerticalAlign value.
class CODFCellVerticalAlignAttribute : public CODFVerticalAlignAttribute {
public:
    CODFCellVerticalAlignAttribute(CODFElement* parent, ODFVerticalAlign align)
        : CODFVerticalAlignAttribute(parent, L"vertical-align", L"style", align) {}
};

// This writes style:repeat-content through the boolean base.
class CODFRepeatContentAttribute : public CODFBooleanAttribute {
public:
    CODFRepeatContentAttribute(CODFElement* parent, bool repeat)
        : CODFBooleanAttribute(parent, L"repeat-content", L"style", repeat) {}
};

// This writes fo:break-before with the given column-break kind.
class CODFColumnBreakBeforeAttribute : public CODFColumnBreakAttribute {
public:
    CODFColumnBreakBeforeAttribute(CODFElement* parent, ODFColumnBreak kind)
        : CODFColumnBreakAttribute(parent, L"break-before", L"fo", kind) {}
};

// style:scale-to, a percentage with two decimals: "100.00%".
class CODFPrintScaleToAttribute : public CODFDecimalAttribute {
public:
    CODFPrintScaleToAttribute(CODFElement* parent, float percent);

protected:
    std::wstring Format() const override;
};

// What a printed page shows. The flags follow the order of the tokens, the lowest bit first.
enum ODFPrintFlags : std::int32_t {
    // Flags combine with "|"; for example, kPrintHeaders | kPrintGrid is 3, the two lowest bits.
    kPrintHeaders = 1 << 0,
    kPrintGrid = 1 << 1,
    kPrintAnnotations = 1 << 2,
    kPrintObjects = 1 << 3,
    kPrintCharts = 1 << 4,
    kPrintDrawings = 1 << 5,
    kPrintFormulas = 1 << 6,
    kPrintZeroValues = 1 << 7,
};

// style:print: the set flags as a blank-separated list of their tokens, in flag order
// (objects, charts and drawings give "objects charts drawings").
class CODFPrintAttribute : public CODFNumericAttribute {
public:
    // The flags reach the numeric base as one int32. Format, not the stored number, lays out the
    // token list.
    CODFPrintAttribute(CODFElement* parent, std::int32_t flags);

protected:
    std::wstring Format() const override;
};

class CODFFontFamilyGenericAttribute : public CODFAttribute {
public:
    // This and the following classes take only a parent, so they start at the value shown. Another
    // value must be set afterwards with SetValue, which also replaces the value rather than adding
    // to it.
    explicit CODFFontFamilyGenericAttribute(CODFElement* parent)
        : CODFAttribute(parent, L"font-family-generic", L"style", L"modern") {}
};
// "portrait" or "landscape".
class CODFPrintOrientationStyleAttribute : public CODFAttribute {
public:
    // The constructor always gives "portrait"; "landscape" needs a later SetValue.
    explicit CODFPrintOrientationStyleAttribute(CODFElement* parent)
        : CODFAttribute(parent, L"print-orientation", L"style", L"portrait") {}
};
// "ttb" or "ltr".
class CODFPrintPageOrderStyleAttribute : public CODFAttribute {
public:
    explicit CODFPrintPageOrderStyleAttribute(CODFElement* parent)
        : CODFAttribute(parent, L"print-page-order", L"style", L"ttb") {}
};
class CODFPrintFirstPageNumberAttribute : public CODFAttribute {
public:
    explicit CODFPrintFirstPageNumberAttribute(CODFElement* parent)
        : CODFAttribute(parent, L"first-page-number", L"style", L"continue") {}
};
// "horizontal", "vertical", "both" or "none".
class CODFTableCenteringAttribute : public CODFAttribute {
public:
    // The constructor always gives "none"; the other listed values need a later SetValue.
    explicit CODFTableCenteringAttribute(CODFElement* parent)
        : CODFAttribute(parent, L"table-centering", L"style", L"none") {}
};

}  // namespace norvalo
