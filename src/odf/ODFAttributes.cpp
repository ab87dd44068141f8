/*
 * Turns typed attribute values into their ODF text and keeps that text in step: each setter stores
 * the value, then rewrites the text through Format or, for flags and list words, through
 * SetSharedValue. Numbers go through std::to_chars, so the decimal separator does not follow the
 * process locale. Colour and border attributes change the layout by overriding Format; a base
 * constructor cannot reach that override, so their constructors format a second time once the
 * derived part exists. Enum attributes write the word at the position given by an enum's integer
 * value, so each word list must stay in its enum's order.
 */
#include "odf/ODFAttributes.h"

#include <charconv>

namespace norvalo {
namespace {

// Word order must match ODFWeight: Bold is 1 and writes kWeights[1], "bold"; NotSet is 3, past the
// end, and writes nothing.
constexpr const wchar_t* kWeights[] = {L"normal", L"bold", L"italic"};
constexpr const wchar_t* kVerticalAligns[] = {L"top", L"middle", L"bottom", L"automatic"};
constexpr const wchar_t* kColumnBreaks[] = {L"auto", L"column", L"page"};
// Positions follow CODFValueTypeAttribute's kFloat..kString enum; its default, kString, is 6 and
// writes "string".
constexpr const wchar_t* kValueTypes[] = {L"float", L"percentage", L"currency", L"date",
                                          L"time",  L"boolean",    L"string"};
// Positions follow CODFWritingModeAttribute's enum: kLrTb is 0 and writes "lr-tb".
constexpr const wchar_t* kWritingModes[] = {L"lr-tb", L"rl-tb", L"tb-rl", L"tb-lr", L"lr", L"rl", L"tb", L"page"};
// Indexed by ODFLineStyle; CODFBorderAttribute::Format falls back to entry 0, "none", for any
// value outside the list.
constexpr const wchar_t* kLineStyles[] = {L"none", L"dotted", L"dashed", L"solid"};

// Gives a word array's element count as the int count that CODFEnumAttribute takes.
template <size_t N>
constexpr int CountOf(const wchar_t* const (&)[N]) {
    return static_cast<int>(N);
}

// Appends the unit's text, and ODFUnit::None adds nothing: 12 with Pt gives "12pt", and 12 with
// None gives "12".
std::wstring WithUnit(std::wstring number, ODFUnit unit) { return number + ODFUnitText(unit); }

// Two upper-case hex digits of the lowest byte only; higher bits are masked off, so 0x5634AB gives
// "AB".
std::wstring HexByte(std::uint32_t value) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    return {kDigits[(value >> 4) & 0xF], kDigits[value & 0xF]};
}

// Red sits in the lowest byte, so shifting by 0, 8 and 16 reads red, green and blue in turn:
// ODFRgb(0x12, 0x34, 0x56) is 0x563412 and gives "#123456".
std::wstring ColorText(std::uint32_t color) {
    return L"#" + HexByte(color) + HexByte(color >> 8) + HexByte(color >> 16);
}

}  // namespace

const wchar_t* ODFUnitText(ODFUnit unit) {
    // Indexed by ODFUnit, so the order must match Cm..None; None maps to the empty text.
    static constexpr const wchar_t* kUnits[] = {L"cm", L"mm", L"in", L"pt", L"pc", L"px", L""};
    const auto index = static_cast<size_t>(unit);
    // A value outside the table also yields an empty unit instead of reading past the table.
    return index < std::size(kUnits) ? kUnits[index] : L"";
}

std::wstring FormatFixed(double value, int decimals) {
    char digits[64];
    // to_chars ignores the locale, so the separator is always '.': 0.035 with 3 decimals gives
    // "0.035", and 2.5 with 6 gives "2.500000".
    const auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    // The produced characters are ASCII, so each char widens to the same wchar_t.
    return std::wstring(digits, result.ptr);
}

CODFDWORDAttribute::CODFDWORDAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                       std::uint32_t number, ODFUnit unit)
    : CODFAttribute(parent, name, prefix), unit_(unit), number_(number) {
    // The qualified call makes plain what happens anyway during base construction: only this
    // class's Format can run here.
    SetValue(CODFDWORDAttribute::Format());
}

CODFDWORDAttribute& CODFDWORDAttribute::SetNumber(std::uint32_t number) {
    number_ = number;
    // Format is virtual here, so a colour attribute rewrites its "#RRGGBB" text, not the decimal
    // number.
    SetValue(Format());
    return *this;
}

std::wstring CODFDWORDAttribute::Format() const { return WithUnit(std::to_wstring(number_), unit_); }

CODFColorAttribute::CODFColorAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                       std::uint32_t color)
    : CODFDWORDAttribute(parent, name, prefix, color) {
    // Format now resolves to the override, so a colour of 0 ends up as "#000000" instead of "0".
    SetNumber(color);  // the base wrote the plain number
}

std::wstring CODFColorAttribute::Format() const { return ColorText(GetNumber()); }

CODFNumericAttribute::CODFNumericAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                           std::int32_t number, ODFUnit unit)
    : CODFAttribute(parent, name, prefix), unit_(unit), number_(number) {
    SetValue(CODFNumericAttribute::Format());
}

CODFNumericAttribute& CODFNumericAttribute::SetNumber(std::int32_t number) {
    number_ = number;
    SetValue(Format());
    return *this;
}

std::wstring CODFNumericAttribute::Format() const { return WithUnit(std::to_wstring(number_), unit_); }

CODFDecimalAttribute::CODFDecimalAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                           float number, ODFUnit unit)
    : CODFAttribute(parent, name, prefix), number_(number), unit_(unit) {
    SetValue(CODFDecimalAttribute::Format());
}

CODFDecimalAttribute& CODFDecimalAttribute::SetNumber(float number) {
    number_ = number;
    // Update calls the virtual Format, so on a border attribute the whole "width style colour"
    // text is rewritten, not just the width.
    Update();
    return *this;
}

// Six decimals, then the unit: 2.5f in Cm gives "2.500000cm".
std::wstring CODFDecimalAttribute::Format() const { return WithUnit(FormatFixed(number_, 6), unit_); }

CODFBooleanAttribute::CODFBooleanAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, bool value)
    : CODFAttribute(parent, name, prefix), value_(!value) {
    SetBool(value);
}

CODFBooleanAttribute& CODFBooleanAttribute::SetBool(bool value) {
    value_ = value;
    SetSharedValue(value ? L"true" : L"false");
    return *this;
}

CODFEnumAttribute::CODFEnumAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                     const wchar_t* const* words, int count, int index)
    : CODFAttribute(parent, name, prefix), words_(words), count_(count) {
    // SetIndex both stores the index and writes its word, so construction and later changes follow
    // one path.
    SetIndex(index);
}

void CODFEnumAttribute::SetIndex(int index) {
    index_ = index;
    // An index outside the list (the "not set" weight) leaves the text as it was: the owner removes
    // such an attribute.
    if (index >= 0 && index < count_) SetSharedValue(words_[index]);
}

// ODFWeight's values serve directly as positions in kWeights.
CODFWeightAttribute::CODFWeightAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                         ODFWeight weight)
    : CODFEnumAttribute(parent, name, prefix, kWeights, CountOf(kWeights),
                        static_cast<int>(weight)) {}

CODFWeightAttribute& CODFWeightAttribute::SetWeight(ODFWeight weight) {
    SetIndex(static_cast<int>(weight));
    return *this;
}

CODFVerticalAlignAttribute::CODFVerticalAlignAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                                       ODFVerticalAlign align)
    : CODFEnumAttribute(parent, name, prefix, kVerticalAligns, CountOf(kVerticalAligns),
                        static_cast<int>(align)) {}

CODFVerticalAlignAttribute& CODFVerticalAlignAttribute::SetAlign(ODFVerticalAlign align) {
    SetIndex(static_cast<int>(align));
    return *this;
}

CODFColumnBreakAttribute::CODFColumnBreakAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix,
                                                   ODFColumnBreak kind)
    : CODFEnumAttribute(parent, name, prefix, kColumnBreaks, CountOf(kColumnBreaks),
                        static_cast<int>(kind)) {}

CODFColumnBreakAttribute& CODFColumnBreakAttribute::SetBreak(ODFColumnBreak kind) {
    SetIndex(static_cast<int>(kind));
    return *this;
}

// Each value-type attribute starts at kString and writes office:value-type="string".
CODFValueTypeAttribute::CODFValueTypeAttribute(CODFElement* parent)
    : CODFEnumAttribute(parent, L"value-type", L"office", kValueTypes, CountOf(kValueTypes), kString) {}

// Starts at kLrTb, which writes "lr-tb".
CODFWritingModeAttribute::CODFWritingModeAttribute(CODFElement* parent)
    : CODFEnumAttribute(parent, L"writing-mode", L"style", kWritingModes, CountOf(kWritingModes), kLrTb) {}

CODFBorderAttribute::CODFBorderAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, float width,
                                         ODFUnit unit, std::uint32_t color, ODFLineStyle style)
    : CODFDecimalAttribute(parent, name, prefix, width, unit), color_(color), style_(style) {
    Update();  // the base wrote the plain width
}

CODFBorderAttribute& CODFBorderAttribute::SetBorder(float width, ODFLineStyle style, std::uint32_t color) {
    // Style and colour must be stored before SetNumber, because its Update formats the text from
    // all three.
    style_ = style;
    color_ = color;
    SetNumber(width);
    return *this;
}

// Example: width 0.1f, Pt, ODFRgb(255, 0, 0) and Dashed give "0.100pt dashed #FF0000".
std::wstring CODFBorderAttribute::Format() const {
    const auto style = static_cast<size_t>(style_);
    // An ODFLineStyle outside the list writes "none".
    const wchar_t* styleText = style < std::size(kLineStyles) ? kLineStyles[style] : kLineStyles[0];
    // Without a unit the width stands alone before the line style.
    return WithUnit(FormatFixed(GetNumber(), 3), GetUnit()) + L" " + styleText + L" " + ColorText(color_);
}

}  // namespace norvalo
