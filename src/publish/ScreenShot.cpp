/*
 * Holds the screenshot settings: capture type, target folder, file name pattern, image size,
 * encoder, colour depth and, on an object built hot-key capable, a registered hot key. The team
 * play variant adds a delay. Each setter clamps its value before storing it, so Load, Reset and
 * CopyFrom can pass raw numbers and still get values in range. Load and Save map the fields to
 * child elements of one XML element, and both end by clearing the changed mark. Changing the hot
 * key also registers or unregisters it.
 */
#include "publish/ScreenShot.h"

#include <algorithm>
#include <limits>

#include "app/AppLog.h"
#include "app/SK2Exception.h"
#include "app/SettingsXml.h"
#include "publish/UserMessages.h"

namespace norvalo {

namespace xml = settingsxml;

namespace {
// Hot key codes fit 16 bits, as the CHotKey takes a uint16_t; ReadHotKey skips any wider code.
constexpr unsigned kMaxHotKeyCode = 0xFFFF;

// Keeps an image dimension within kMinSize..kMaxSize; std::clamp needs kMinSize not above
// kMaxSize.
unsigned ClampSize(unsigned size) {
    return std::clamp(size, CScreenShot::kMinSize, CScreenShot::kMaxSize);
}
}  // namespace

// Reset fills every field through its setter, then the mark is cleared so a new object does not
// count as changed.
CScreenShot::CScreenShot(bool hotKeyCapable) : hotKeyCapable_(hotKeyCapable) {
    Reset();
    SetChanged(false);
}

CScreenShot::~CScreenShot() = default;

// Copies values through CopyFrom, which skips self-assignment and leaves this object's hot-key
// capability as it was.
CScreenShot& CScreenShot::operator=(const CScreenShot& other) {
    CopyFrom(other);
    return *this;
}

// User-facing name of a capture type; an unknown number gives an empty string.
std::wstring CScreenShot::CaptureTypeName(unsigned captureType) {
    switch (captureType) {
        case kFullScreen: return L"Kokoruutu";
        case kActiveWindow: return L"Aktiivinen ikkuna";
        case kClientArea: return L"Aktiivisen ikkunan asiakasalue";
        default: return {};
    }
}

// User-facing name of a colour depth; an unknown number gives an empty string.
std::wstring CScreenShot::ColorsName(unsigned colors) {
    switch (colors) {
        case k16Bits: return L"65536 väriä (16bit)";
        case k24Bits: return L"16,7 milj. väriä (24bit)";
        case k32Bits: return L"True Color (32bit)";
        default: return {};
    }
}

// Returns every field to its default. The hot key is unregistered and dropped only on a capable
// object that holds one, and that is marked as a change explicitly because hotKey_ is not set
// through a tracking setter.
void CScreenShot::Reset() {
    active_ = false;
    SetCaptureType(kFullScreen);
    SetTargetFolder({});
    SetFilePattern({});
    SetWidth(kDefaultWidth);
    SetHeight(kDefaultHeight);
    // The first encoder in the list is the default format; ReadFormat allows for First giving
    // null.
    SetFormat(CImageEncoderList::GetInstance().First());
    SetColors(k16Bits);
    if (hotKeyCapable_ && hotKey_) {
        DropHotKey();
        SetChanged(true);
    }
}

// Starts from Reset so any key the element lacks ends at its default, then reads each key and
// clears the mark, since the object now matches the file.
void CScreenShot::Load(const tinyxml2::XMLElement* element) {
    Reset();
    // Only a capable object reads the hot key; a failed registration is reported inside ReadHotKey
    // and the load goes on.
    if (hotKeyCapable_) ReadHotKey(xml::Child(element, "hotkey"));
    SetTargetFolder(xml::ReadText(element, "targetdir"));
    SetFilePattern(xml::ReadText(element, "filepattern"));
    ReadFormat(element);
    SetWidth(xml::ReadUnsigned(element, "width", kDefaultWidth, kMaxSize));
    SetHeight(xml::ReadUnsigned(element, "height", kDefaultHeight, kMaxSize));
    SetColors(xml::ReadUnsigned(element, "colors", k16Bits, k32Bits));
    SetCaptureType(xml::ReadUnsigned(element, "type", kFullScreen, kClientArea));
    SetChanged(false);
}

// A missing element leaves no hot key, as Reset already dropped any. A CSK2Exception from
// SetHotKey is shown to the user and the load continues without the key.
void CScreenShot::ReadHotKey(const tinyxml2::XMLElement* hotkey) {
    if (!hotkey) return;
    const unsigned code = xml::ReadUnsigned(hotkey, "code", 0, std::numeric_limits<unsigned>::max());
    // A code wider than 16 bits cannot come from the hot key control; it names no key.
    if (code == 0 || code > kMaxHotKeyCode) return;
    try {
        SetHotKey(code, xml::ReadText(hotkey, "description"));
    } catch (const CSK2Exception& error) {
        ShowErrorMessage(error.Message());
    }
}

// Looks the stored name up among the encoders. When it is missing or unknown, a warning is logged,
// the first encoder is used, and its description is printed after the warning on the same line.
void CScreenShot::ReadFormat(const tinyxml2::XMLElement* element) {
    auto& encoders = CImageEncoderList::GetInstance();
    if (auto format = encoders.FindByFormat(xml::ReadText(element, "format"))) {
        SetFormat(std::move(format));
        return;
    }
    auto& log = CAppLog::GetInstance();
    log.WriteWarning(L"Screenshot format is not defined");
    SetFormat(encoders.First());
    if (format_) log.Print(L". Using default format: %s\r\n", format_->formatDescription);
}

// Clears the element first so saving twice does not repeat the keys. A capable object always
// writes the hotkey element, with an empty code and description when it holds no key.
void CScreenShot::Save(tinyxml2::XMLElement* element) {
    element->DeleteChildren();
    if (hotKeyCapable_) {
        xml::AddComment(element, " Screenshot HotKey definition ");
        auto* hotkey = xml::AddElement(element, "hotkey");
        xml::AddText(hotkey, "code", hotKey_ ? std::to_wstring(hotKey_->GetCode()) : std::wstring{});
        xml::AddText(hotkey, "description", hotKey_ ? hotKey_->GetDescription() : std::wstring{});
    }
    xml::AddComment(element, " Screenshot image format ");
    xml::AddComment(element,
                    " Application detects supported formats on startup and if specified format is not supported, BMP will be used ");
    xml::AddText(element, "format", format_ ? format_->formatDescription : std::wstring{});
    xml::AddCommentedText(element, " Target directory where screenshots will be saved ", "targetdir", targetFolder_);
    xml::AddCommentedText(element, " Filename pattern ", "filepattern", filePattern_);
    xml::AddCommentedUnsigned(element, " Image width (px) ", "width", width_);
    xml::AddCommentedUnsigned(element, " Image height (px) ", "height", height_);
    xml::AddCommentedUnsigned(element, " Colors: 0=16bit, 1=24bit, 2=32bit ", "colors", colors_);
    xml::AddCommentedUnsigned(element, " Capture type: 0=Full screen, 1=Active window, 2=Client area of active window ", "type", captureType_);
    SetChanged(false);
}

// Copies each setting through its setter. The hot key pointer is shared with the other object, not
// registered again, and is copied only when this object is capable.
void CScreenShot::CopyFrom(const CScreenShot& other) {
    if (this == &other) return;
    SetCaptureType(other.captureType_);
    SetFilePattern(other.filePattern_);
    SetTargetFolder(other.targetFolder_);
    SetWidth(other.width_);
    SetHeight(other.height_);
    SetFormat(other.format_);
    SetColors(other.colors_);
    if (hotKeyCapable_ && hotKey_ != other.hotKey_) {
        hotKey_ = other.hotKey_;
        SetChanged(true);
    }
}

// Two settings hold the same hot key when they name the same key combination, whether or not they
// share the registration (a snapshot does, a reloaded file does not).
static unsigned HotKeyCode(const std::shared_ptr<CHotKey>& hotKey) {
    return hotKey ? hotKey->GetCode() : 0;
}

// Hot keys are compared by code through HotKeyCode, and the format by encoder pointer, so two
// settings match only when they name the same encoder object.
bool CScreenShot::IsEqual(const CScreenShot& other) const {
    return captureType_ == other.captureType_ && HotKeyCode(hotKey_) == HotKeyCode(other.hotKey_) && filePattern_ == other.filePattern_ &&
           targetFolder_ == other.targetFolder_ && width_ == other.width_ && height_ == other.height_ &&
           format_ == other.format_ && colors_ == other.colors_;
}

// Code 0 removes the key. For any other code, the new key is registered before the old one is
// dropped, so a refused registration never leaves the object without its previous key. A key
// already registered with the same code is kept, and a new description alone does not replace it.
void CScreenShot::SetHotKey(unsigned code, const std::wstring& description) {
    if (!hotKeyCapable_) return;
    if (code == 0) {
        if (hotKey_) {
            DropHotKey();
            SetChanged(true);
        }
        return;
    }
    if (hotKey_ && hotKey_->IsRegistered() && hotKey_->GetCode() == code) return;
    auto hotKey = std::make_shared<CHotKey>(static_cast<uint16_t>(code & kMaxHotKeyCode), description);
    RegisterHotKey(*hotKey);  // a refusal leaves everything as it was
    DropHotKey();
    hotKey_ = std::move(hotKey);
    SetChanged(true);
}

// Unregisters before releasing the pointer; with no key, nothing is unregistered.
void CScreenShot::DropHotKey() {
    if (hotKey_) UnregisterHotKey(*hotKey_);
    hotKey_.reset();
}

// Numbers above kClientArea are stored as kClientArea.
void CScreenShot::SetCaptureType(unsigned captureType) {
    SetValue(captureType_, std::min<unsigned>(captureType, kClientArea));
}

void CScreenShot::SetWidth(unsigned width) {
    SetValue(width_, ClampSize(width));
}

void CScreenShot::SetHeight(unsigned height) {
    SetValue(height_, ClampSize(height));
}

void CScreenShot::SetFormat(ImageEncoderPtr format) {
    if (format_ != format) {
        format_ = std::move(format);
        SetChanged(true);
    }
}

void CScreenShot::SetColors(unsigned colors) {
    // Numbers above k32Bits are stored as k32Bits.
    SetValue(colors_, std::min<unsigned>(colors, k32Bits));
}

// Built without hot-key capability, so this object never reads, writes, registers or copies a hot
// key.
CTeamPlayScreenShot::CTeamPlayScreenShot() : CScreenShot(false) {}

CTeamPlayScreenShot& CTeamPlayScreenShot::operator=(const CTeamPlayScreenShot& other) {
    CopyFrom(other);
    return *this;
}

// Base defaults first, then the delay, which the base Reset does not set.
void CTeamPlayScreenShot::Reset() {
    CScreenShot::Reset();
    SetDelay(0);
}

// The base Load has already cleared the mark before the delay is read, so the mark is cleared
// again once the delay is set.
void CTeamPlayScreenShot::Load(const tinyxml2::XMLElement* element) {
    CScreenShot::Load(element);
    SetDelay(xml::ReadUnsigned(element, "delay", 0, kMaxDelay));
    SetChanged(false);
}

// The delay is appended after the base keys; the base Save has already emptied the element.
void CTeamPlayScreenShot::Save(tinyxml2::XMLElement* element) {
    CScreenShot::Save(element);
    xml::AddCommentedUnsigned(element, " Delay (in seconds) before teamplay screenshot will be taken ", "delay", delay_);
    SetChanged(false);
}

// The delay is copied only from another team play object; copying from a plain screenshot keeps
// this object's delay.
void CTeamPlayScreenShot::CopyFrom(const CScreenShot& other) {
    CScreenShot::CopyFrom(other);
    if (const auto* teamPlay = dynamic_cast<const CTeamPlayScreenShot*>(&other)) SetDelay(teamPlay->delay_);
}

// Against a plain screenshot only the shared fields count; the delay is compared only when both
// objects are team play ones.
bool CTeamPlayScreenShot::IsEqual(const CScreenShot& other) const {
    const auto* teamPlay = dynamic_cast<const CTeamPlayScreenShot*>(&other);
    return CScreenShot::IsEqual(other) && (!teamPlay || teamPlay->delay_ == delay_);
}

// Delays above kMaxDelay seconds are stored as kMaxDelay.
void CTeamPlayScreenShot::SetDelay(unsigned seconds) {
    SetValue(delay_, std::min(seconds, kMaxDelay));
}

}  // namespace norvalo
