#pragma once
// Attributes that hold a typed value (a number with its unit, a colour, a flag, one word of a fixed
// list) and keep their text in step with it. The text never depends on the user's locale: numbers
// always use a decimal point.
#include <cstdint>
#include <string>

#include "odf/ODFNode.h"

namespace norvalo {

enum class ODFUnit { Cm = 0, Mm, In, Pt, Pc, Px, None };
const wchar_t* ODFUnitText(ODFUnit unit);

// A colour as a 32-bit value: red in the lowest byte, then green, then blue.
constexpr std::uint32_t ODFRgb(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return red | (std::uint32_t{green} << 8) | (std::uint32_t{blue} << 16);
}

// "%f": six decimals, whatever the process locale.
std::wstring FormatFixed(double value, int decimals);

class CODFDWORDAttribute : public CODFAttribute {
public:
    CODFDWORDAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, std::uint32_t number,
                       ODFUnit unit = ODFUnit::None);
    CODFDWORDAttribute& SetNumber(std::uint32_t number);
    std::uint32_t GetNumber() const { return number_; }
    ODFUnit GetUnit() const { return unit_; }

protected:
    virtual std::wstring Format() const;

private:
    ODFUnit unit_;
    std::uint32_t number_;
};

// Written "#RRGGBB" in upper-case hexadecimal.
class CODFColorAttribute : public CODFDWORDAttribute {
public:
    CODFColorAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, std::uint32_t color);
    CODFColorAttribute& SetColor(std::uint32_t color) {
        SetNumber(color);
        return *this;
    }
    std::uint32_t GetColor() const { return GetNumber(); }

protected:
    std::wstring Format() const override;
};

class CODFNumericAttribute : public CODFAttribute {
public:
    CODFNumericAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, std::int32_t number,
                         ODFUnit unit = ODFUnit::None);
    CODFNumericAttribute& SetNumber(std::int32_t number);
    std::int32_t GetNumber() const { return number_; }

protected:
    virtual std::wstring Format() const;

private:
    ODFUnit unit_;
    std::int32_t number_;
};

class CODFDecimalAttribute : public CODFAttribute {
public:
    CODFDecimalAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, float number,
                         ODFUnit unit = ODFUnit::Cm);
    CODFDecimalAttribute& SetNumber(float number);
    float GetNumber() const { return number_; }
    ODFUnit GetUnit() const { return unit_; }

protected:
    // Rewrites the text from the typed values.
    void Update() { SetValue(Format()); }
    virtual std::wstring Format() const;

private:
    float number_;
    ODFUnit unit_;
};

class CODFBooleanAttribute : public CODFAttribute {
public:
    CODFBooleanAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, bool value);
    CODFBooleanAttribute& SetBool(bool value);
    bool GetBool() const { return value_; }

private:
    bool value_;
};

// An attribute whose text is one word of a fixed list, chosen by index.
class CODFEnumAttribute : public CODFAttribute {
public:
    int GetIndex() const { return index_; }

protected:
    CODFEnumAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, const wchar_t* const* words,
                      int count, int index);
    void SetIndex(int index);

private:
    const wchar_t* const* words_;
    int count_;
    int index_ = 0;
};

enum class ODFWeight { Normal = 0, Bold = 1, Italic = 2, NotSet = 3 };

// "normal", "bold", "italic"; NotSet is for the owner, which removes the attribute instead.
class CODFWeightAttribute : public CODFEnumAttribute {
public:
    CODFWeightAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, ODFWeight weight);
    CODFWeightAttribute& SetWeight(ODFWeight weight);
    ODFWeight GetWeight() const { return static_cast<ODFWeight>(GetIndex()); }
};

enum class ODFVerticalAlign { Top = 0, Middle = 1, Bottom = 2, Automatic = 3 };

class CODFVerticalAlignAttribute : public CODFEnumAttribute {
public:
    CODFVerticalAlignAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, ODFVerticalAlign align);
    CODFVerticalAlignAttribute& SetAlign(ODFVerticalAlign align);
};

enum class ODFColumnBreak { Auto = 0, Column = 1, Page = 2 };

class CODFColumnBreakAttribute : public CODFEnumAttribute {
public:
    CODFColumnBreakAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, ODFColumnBreak kind);
    CODFColumnBreakAttribute& SetBreak(ODFColumnBreak kind);
};

// office:value-type; every cell this program writes holds a string.
class CODFValueTypeAttribute : public CODFEnumAttribute {
public:
    enum { kFloat, kPercentage, kCurrency, kDate, kTime, kBoolean, kString };
    explicit CODFValueTypeAttribute(CODFElement* parent);
};

// style:writing-mode; the program writes left to right, top to bottom.
class CODFWritingModeAttribute : public CODFEnumAttribute {
public:
    enum { kLrTb, kRlTb, kTbRl, kTbLr, kLr, kRl, kTb, kPage };
    explicit CODFWritingModeAttribute(CODFElement* parent);
};

enum class ODFLineStyle { None = 0, Dotted = 1, Dashed = 2, Solid = 3 };

// "0.035cm solid #000000": width with three decimals, unit, line style, colour.
class CODFBorderAttribute : public CODFDecimalAttribute {
public:
    CODFBorderAttribute(CODFElement* parent, std::wstring_view name, std::wstring_view prefix, float width,
                        ODFUnit unit = ODFUnit::Cm, std::uint32_t color = 0, ODFLineStyle style = ODFLineStyle::Solid);
    CODFBorderAttribute& SetBorder(float width, ODFLineStyle style, std::uint32_t color);

protected:
    std::wstring Format() const override;

private:
    std::uint32_t color_;
    ODFLineStyle style_;
};

}  // namespace norvalo
