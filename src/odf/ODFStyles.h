#pragma once
// The style elements of a spreadsheet. Each builds its fixed attributes with their defaults and
// its fixed children when constructed, and keeps a pointer to what its owner may change later
// (borders, background, font weight and colour).
#include <cstdint>
#include <string>

#include "odf/ODFStyleAttributes.h"

namespace norvalo {

// An element with a style:name.
class CODFStyle : public CODFElement {
public:
    CODFAttribute* GetNameAttribute() const { return name_; }

protected:
    CODFStyle(CODFElement* parent, std::wstring_view elementName, std::wstring_view elementPrefix, std::wstring_view styleName);

private:
    CODFAttribute* name_;
};

// A style:style of one family ("table", "table-column", "table-row", "table-cell").
class CODFFamilyStyle : public CODFStyle {
protected:
    CODFFamilyStyle(CODFElement* parent, std::wstring_view styleName, std::wstring_view family);

private:
    CODFAttribute* family_;
};

class CODFParentStyle : public CODFFamilyStyle {
protected:
    CODFParentStyle(CODFElement* parent, std::wstring_view styleName, std::wstring_view family,
                    std::wstring_view parentStyleName);
    CODFAttribute* parentStyle_;
};

// A family style that formats numbers with the data style "NO".
class CODFDataStyle : public CODFFamilyStyle {
protected:
    CODFDataStyle(CODFElement* parent, std::wstring_view styleName, std::wstring_view family);

private:
    CODFAttribute* dataStyle_;
};

// The one font the sheets use, declared by name.
class CODFFontFaceStyle : public CODFStyle {
public:
    static constexpr const wchar_t* kFontName = L"Courier New";
    explicit CODFFontFaceStyle(CODFElement* parent);
};

class CODFTableStyleProperties : public CODFElement {
public:
    explicit CODFTableStyleProperties(CODFElement* parent);
};

class CODFColumnStyleProperties : public CODFElement {
public:
    CODFColumnStyleProperties(CODFElement* parent, float widthCm);
};

class CODFRowStyleProperties : public CODFElement {
public:
    CODFRowStyleProperties(CODFElement* parent, float heightPt);
};

enum class ODFSide { Top, Left, Right, Bottom };

class CODFCellStyleProperties : public CODFElement {
public:
    explicit CODFCellStyleProperties(CODFElement* parent);
    // A width of 0 removes the side's border; any other width makes it a solid black line of that
    // many centimetres (added at the end of the attributes when the side had none).
    void SetBorder(ODFSide side, float widthCm);
    // fo:background-color, added (white) at the end of the attributes on first use.
    CODFBackColorAttribute* GetBackgroundColor();

private:
    CODFCellVerticalAlignAttribute* verticalAlign_;
    CODFRepeatContentAttribute* repeatContent_;
    CODFBorderAttribute* borders_[4] = {};
    CODFBackColorAttribute* background_ = nullptr;
};

enum class ODFScript { Western, Asian, Complex };

class CODFCellTextStyleProperties : public CODFElement {
public:
    // Without a size (0) the font size attributes are left out.
    CODFCellTextStyleProperties(CODFElement* parent, std::uint32_t fontSizePt);
    // NotSet removes the script's weight; any other weight is added at the end when missing.
    void SetFontWeight(ODFScript script, ODFWeight weight);
    // Null once removed.
    CODFFontColorAttribute* GetFontColor() const { return fontColor_; }
    void RemoveFontColor();

private:
    CODFFontNameAttribute* fontNames_[3];
    CODFFontSizeAttribute* fontSizes_[3] = {};
    CODFFontFamilyGenericAttribute* fontFamilyGeneric_;
    CODFFontColorAttribute* fontColor_;
    CODFFontWeightAttribute* fontWeights_[3] = {};
};

class CODFTableStyle : public CODFFamilyStyle {
public:
    static constexpr const wchar_t* kName = L"defTable";
    CODFTableStyle(CODFElement* parent, std::wstring_view masterPageName);

private:
    CODFAttribute* masterPage_;
    CODFTableStyleProperties* properties_;
};

class CODFColumnStyle : public CODFFamilyStyle {
public:
    static constexpr const wchar_t* kName = L"defColumn";
    explicit CODFColumnStyle(CODFElement* parent, float widthCm = 4.0f);

private:
    CODFColumnStyleProperties* properties_;
};

class CODFRowStyle : public CODFFamilyStyle {
public:
    static constexpr const wchar_t* kName = L"defRow";
    explicit CODFRowStyle(CODFElement* parent, float heightPt = 16.5f);

private:
    CODFRowStyleProperties* properties_;
};

// A cell style of its own name. The parent style name is given for the record but not written:
// the style carries only its name and family.
class CODFCellStyle : public CODFParentStyle {
public:
    CODFCellStyle(CODFElement* parent, std::wstring_view name, std::wstring_view parentStyleName,
                  std::uint32_t fontSizePt);
    CODFCellStyleProperties* GetCellProperties() const { return cellProperties_; }
    CODFCellTextStyleProperties* GetTextProperties() const { return textProperties_; }

private:
    CODFCellStyleProperties* cellProperties_;
    CODFCellTextStyleProperties* textProperties_;
};

// "Default": the cell style every column falls back to, formatting numbers with "NO".
class CODFDefaultCellStyle : public CODFDataStyle {
public:
    static constexpr const wchar_t* kName = L"Default";
    explicit CODFDefaultCellStyle(CODFElement* parent);

private:
    CODFCellTextStyleProperties* textProperties_;
};

class CODFNumberElement : public CODFElement {
public:
    explicit CODFNumberElement(CODFElement* parent);
};

// "NO": numbers with at least one integer digit.
class CODFNumberStyle : public CODFElement {
public:
    static constexpr const wchar_t* kName = L"NO";
    explicit CODFNumberStyle(CODFElement* parent);
};

class CODFPageLayoutStyleProperties : public CODFElement {
public:
    static constexpr std::int32_t kDefaultPrintFlags = kPrintObjects | kPrintCharts | kPrintDrawings;  // 56
    explicit CODFPageLayoutStyleProperties(CODFElement* parent);
};

class CODFHeaderStyleProperties : public CODFElement {
public:
    explicit CODFHeaderStyleProperties(CODFElement* parent);
};

class CODFFooterStyleProperties : public CODFElement {
public:
    explicit CODFFooterStyleProperties(CODFElement* parent);
};

class CODFHeaderStyle : public CODFElement {
public:
    explicit CODFHeaderStyle(CODFElement* parent);
};

class CODFFooterStyle : public CODFElement {
public:
    explicit CODFFooterStyle(CODFElement* parent);
};

class CODFPageLayoutStyle : public CODFElement {
public:
    static constexpr const wchar_t* kName = L"defLayout";
    explicit CODFPageLayoutStyle(CODFElement* parent);
    const std::wstring& GetStyleName() const { return name_->GetValue(); }

private:
    CODFAttribute* name_;
};

// style:header or style:footer of a master page.
class CODFMasterPageHeaderFooter : public CODFElement {
public:
    CODFMasterPageHeaderFooter(CODFElement* parent, std::wstring_view name);
};

// style:header-left or style:footer-left, hidden: left pages share the right pages' header.
class CODFMasterPageHeaderFooterDisp : public CODFMasterPageHeaderFooter {
public:
    CODFMasterPageHeaderFooterDisp(CODFElement* parent, std::wstring_view name);
};

class CODFMasterPage : public CODFElement {
public:
    static constexpr const wchar_t* kName = L"defMasterPage";
    CODFMasterPage(CODFElement* parent, std::wstring_view pageLayoutName);
    const std::wstring& GetStyleName() const { return name_->GetValue(); }

private:
    CODFAttribute* name_;
};

}  // namespace norvalo
