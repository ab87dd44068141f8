/*
 * Implements the screenshot settings. Setters clamp each value into range, Load and Save map the
 * values to and from a settings element, and CopyFrom and IsEqual let callers work on a copy and
 * compare it. The hot key is a shared registration: SetHotKey registers a new key before it drops
 * the old one, ClaimHotKey makes this object the key's listener, and Activate decides which copy's
 * OnHotKey takes the picture. Take checks the settings and makes the target folder and file name.
 * CaptureAndSave then captures, scales and writes the image through the process's screen capture.
 * CTeamPlayScreenShot adds a clamped delay to each of these steps.
 */
#include "capture/ScreenShot.h"

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/AppLog.h"
#include "base/SK2Exception.h"
#include "base/SettingsXml.h"
#include "base/UserMessages.h"
#include "capture/HotKeyEntry.h"
#include "platform/CodePage.h"
#include "platform/PathText.h"
#include "platform/ScreenCapture.h"
#include "platform/TextCase.h"
#include "platform/WideFormat.h"

namespace norvalo {

namespace xml = settingsxml;

namespace {
// Hot key codes carry two bytes, which ReadHotKey splits low byte first into a HotKeyPress. A
// stored code above this is ignored there, and SetHotKey keeps only these 16 bits.
constexpr unsigned kMaxHotKeyCode = 0xFFFF;

// Example: 5 becomes kMinSize 10, 4000 becomes kMaxSize 2048, and 640 stays as it is.
unsigned ClampSize(unsigned size) {
    return std::clamp(size, CScreenShot::kMinSize, CScreenShot::kMaxSize);
}
}  // namespace

// Inside the constructor, Reset resolves to this class's own version. The defaults it sets count
// as no change, so the mark is cleared afterwards.
CScreenShot::CScreenShot(bool hotKeyCapable) : hotKeyCapable_(hotKeyCapable) {
    Reset();
    SetChanged(false);
}

// A copy may outlive us holding the same key; it must not call back into a dead object.
CScreenShot::~CScreenShot() {
    if (hotKey_ && hotKey_->GetListener() == this) hotKey_->SetListener(nullptr);
}

CScreenShot& CScreenShot::operator=(const CScreenShot& other) {
    // Goes through the virtual CopyFrom, so a team play object assigned this way also takes the
    // delay.
    CopyFrom(other);
    return *this;
}

// The cases match the CaptureType values that Save writes as the numbers 0, 1 and 2.
std::wstring CScreenShot::CaptureTypeName(unsigned captureType) {
    switch (captureType) {
        case kFullScreen: return L"Kokoruutu";
        case kActiveWindow: return L"Aktiivinen ikkuna";
        case kClientArea: return L"Aktiivisen ikkunan asiakasalue";
        default: return {};
    }
}

std::wstring CScreenShot::ColorsName(unsigned colors) {
    switch (colors) {
        case k16Bits: return L"65536 väriä (16bit)";
        case k24Bits: return L"16,7 milj. väriä (24bit)";
        case k32Bits: return L"True Color (32bit)";
        default: return {};
    }
}

// Returns every setting to its default. The format becomes the first detected encoder, which may
// be none. A held hot key is unregistered and dropped, and the object is then marked changed.
void CScreenShot::Reset() {
    active_ = false;
    SetCaptureType(kFullScreen);
    SetTargetFolder({});
    SetFilePattern({});
    SetWidth(kDefaultWidth);
    SetHeight(kDefaultHeight);
    SetFormat(CImageEncoderList::GetInstance().First());
    SetColors(k16Bits);
    if (hotKeyCapable_ && hotKey_) {
        DropHotKey();
        SetChanged(true);
    }
}

// Resets first, so any element missing from the file falls back to its default. Because Reset
// unregisters the old key, a reload registers the stored key afresh. Each number is read with its
// default and upper bound and then clamped again by its setter. The mark is cleared last, so
// loading counts as no change even though every setter ran.
void CScreenShot::Load(const tinyxml2::XMLElement* element) {
    // Reset is virtual, so for a team play object this also resets the delay.
    Reset();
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

void CScreenShot::ReadHotKey(const tinyxml2::XMLElement* hotkey) {
    if (!hotkey) return;
    // Read with the widest upper bound, so the check below sees the full stored value.
    const unsigned code = xml::ReadUnsigned(hotkey, "code", 0, std::numeric_limits<unsigned>::max());
    // A code wider than 16 bits cannot come from the hot key control; it names no key.
    if (code == 0 || code > kMaxHotKeyCode) return;
    const std::wstring description = xml::ReadText(hotkey, "description");
    // A key the hot key field refuses (Backspace, a letter alone) may stand in a file written before
    // it did; grabbed from every program it would swallow that key everywhere.
    const HotKeyPress press{static_cast<uint8_t>(code & 0xFF), static_cast<uint8_t>(code >> 8)};
    // Example: code 0x0341 gives the press bytes 0x41 and 0x03. Only a combination that
    // DecideHotKeyEntry would store is registered. Any other is logged and skipped without a
    // message to the user.
    if (DecideHotKeyEntry(press).action != HotKeyEntryAction::kStore) {
        CAppLog::GetInstance().Print(
            L"Screenshot hotkey is not used: %s (code %u) is no key to take from every program\r\n", description, code);
        return;
    }
    // A refused registration is shown to the user. No key is held, and Load goes on with the
    // remaining settings.
    try {
        SetHotKey(code, description);
    } catch (const CSK2Exception& error) {
        ShowErrorMessage(error.Message());
    }
}

// The stored text is matched against the detected encoders. An unknown or missing name falls back
// to the first encoder. When no encoder was detected, format_ stays empty and Take will refuse.
void CScreenShot::ReadFormat(const tinyxml2::XMLElement* element) {
    auto& encoders = CImageEncoderList::GetInstance();
    if (auto format = encoders.FindByFormat(xml::ReadText(element, "format"))) {
        SetFormat(std::move(format));
        return;
    }
    // One warning line, with the fallback when there is one.
    SetFormat(encoders.First());
    if (format_)
        CAppLog::GetInstance().PrintWarning(L"Screenshot format is not defined. Using default format: %s\r\n",
                                            format_->formatDescription);
    else
        CAppLog::GetInstance().PrintWarning(L"Screenshot format is not defined\r\n");
}

// Deletes the children first, so saving twice into the same element does not duplicate entries.
// The hotkey element is written even without a key, with an empty code and description, so the
// layout stays the same.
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
    // Colors and capture type are stored as their enum numbers, and Load clamps them back into
    // range.
    xml::AddCommentedUnsigned(element, " Colors: 0=16bit, 1=24bit, 2=32bit ", "colors", colors_);
    xml::AddCommentedUnsigned(element, " Capture type: 0=Full screen, 1=Active window, 2=Client area of active window ", "type", captureType_);
    SetChanged(false);
}

// A self-copy returns early; otherwise each setter takes the other object's value. The hot key
// pointer is shared, not registered again. This object lets go of its old key's listener only if
// it held it, and takes the new key's listener only when active, so an inactive copy never takes
// presses from the active one. active_ itself is not copied.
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
        if (hotKey_ && hotKey_->GetListener() == this) hotKey_->SetListener(nullptr);
        hotKey_ = other.hotKey_;
        if (active_) ClaimHotKey();
        SetChanged(true);
    }
}

// Two settings hold the same hot key when they name the same key combination, whether or not they
// share the registration (a snapshot does, a reloaded file does not).
static unsigned HotKeyCode(const std::shared_ptr<CHotKey>& hotKey) {
    return hotKey ? hotKey->GetCode() : 0;
}

// Hot keys compare by code through HotKeyCode, so no key and code 0 are equal. The format compares
// with ==, as SetFormat does.
bool CScreenShot::IsEqual(const CScreenShot& other) const {
    return captureType_ == other.captureType_ && HotKeyCode(hotKey_) == HotKeyCode(other.hotKey_) && filePattern_ == other.filePattern_ &&
           targetFolder_ == other.targetFolder_ && width_ == other.width_ && height_ == other.height_ &&
           format_ == other.format_ && colors_ == other.colors_;
}

// Example: with 0x0241 registered, SetHotKey(0x0241, ...) returns at the early check and leaves
// the description as it was. SetHotKey(0x0242, ...) registers the new key first. Only if that does
// not throw does it unregister the old key, swap the pointer and claim the new key. Code 0 drops
// any held key.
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
    ClaimHotKey();
    SetChanged(true);
}

// The key reports to whichever object claimed it last. Copies sharing the key settle this through
// Activate and CopyFrom.
void CScreenShot::ClaimHotKey() {
    if (hotKey_) hotKey_->SetListener(this);
}

void CScreenShot::Activate() {
    active_ = true;
    ClaimHotKey();
}

// The key argument is not used, because this object is made the listener only of hotKey_.
void CScreenShot::OnHotKey(CHotKey& /*hotKey*/) {
    if (!hotKeyCapable_) return;
    if (active_)
        Take();
    else
        CAppLog::GetInstance().WriteLine(L"\tScreenshot not activated. Ignoring...");
}

// Unregisters the key and clears its listener only if the listener is this object, since a copy
// may have claimed it. It then releases this object's share of the key.
void CScreenShot::DropHotKey() {
    if (!hotKey_) return;
    UnregisterHotKey(*hotKey_);
    if (hotKey_->GetListener() == this) hotKey_->SetListener(nullptr);
    hotKey_.reset();
}

// The checks run in a fixed order, each failing with a log line and a reason for the caller:
// format, folder, pattern, folder creation, size, then file name. Only after all of them pass are
// the time taken and the picture captured.
bool CScreenShot::Take(std::wstring* writtenFile, std::wstring* failure) {
    auto& log = CAppLog::GetInstance();
    std::wstring reason;
    // Every failure path goes through fail, so the caller's optional failure text is set and false
    // is returned in one place.
    const auto fail = [&](std::wstring why) {
        if (failure) *failure = std::move(why);
        return false;
    };
    // Logged before the checks, so a failed attempt still shows which settings it used.
    LogTakeSettings();
    if (!format_) {
        log.WriteErrorLine(L"Could not take screenshot because image format is not defined");
        return fail(L"the image format is not defined");
    }
    if (targetFolder_.empty()) {
        log.WriteErrorLine(L"Target directory is not defined");
        return fail(L"the target folder is not defined");
    }
    if (filePattern_.empty()) {
        log.WriteLine(L"File pattern is not defined");
        return fail(L"the file pattern is not defined");
    }
    if (!MakeTargetFolder(reason)) return fail(reason);
    if (width_ == 0 || height_ == 0) {
        log.Print(L"Invalid image size: %ux%u\r\n", width_, height_);
        return fail(FormatWide(L"the image size %ux%u is not valid", width_, height_));
    }
    // Uses local time, so the pattern's date codes match the user's clock; localtime_r is the
    // reentrant form.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    auto fileName = MakeFileName(targetFolder_, filePattern_, local);
    if (!fileName) {
        log.Print(L"Could not make a file name from file pattern: %s\r\n", filePattern_);
        return fail(L"no file name could be made from the file pattern " + filePattern_);
    }
    // The extension is added after expansion, so the pattern itself need not name the format.
    fileName = WithFormatExtension(*fileName, *format_);
    log.Print(L"Actual file name generated from file pattern: %s\r\n", *fileName);
    if (!CaptureAndSave(*fileName, reason)) return fail(reason);
    log.WriteLine(L"Screenshot successfully taken");
    if (writtenFile) *writtenFile = *fileName;
    return true;
}

void CScreenShot::LogTakeSettings() const {
    auto& log = CAppLog::GetInstance();
    log.WriteLine(L"Taking screenshot:");
    log.Print(L"\tTarget directory: %s\r\n", targetFolder_);
    log.Print(L"\tFile pattern: %s\r\n", filePattern_);
    log.Print(L"\tFile type: %s\r\n", CaptureTypeName(captureType_));
    log.Print(L"\tSize: %ux%u\r\n", width_, height_);
    // A missing format shows as <NOT DEFINED> rather than as an empty entry.
    if (format_)
        log.Print(L"\tFormat: %s\r\n", format_->formatDescription);
    else
        log.WriteLine(L"\t<NOT DEFINED>");
    log.Print(L"\tColors: %s\r\n", ColorsName(colors_));
}

// Only the last level is made: a folder whose parent is missing is more likely a typing error than a
// wish for a new tree of folders.
bool CScreenShot::MakeTargetFolder(std::wstring& failure) const {
    // With an error_code, is_directory reports false instead of throwing when the path is missing.
    const std::filesystem::path folder = PathFromText(targetFolder_);
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return true;
    // create_directory returns false when the folder already exists. The second test also accepts
    // a folder that appeared in the meantime, for example one made by another process.
    if (std::filesystem::create_directory(folder, error) || std::filesystem::is_directory(folder)) return true;
    // The system's reason comes as UTF-8 text and is widened for the log and for the caller.
    CAppLog::GetInstance().Print(L"Could not create target directory: %s\r\n", FromUtf8(error.message()));
    failure = FormatWide(L"the target folder %s could not be made: %s", targetFolder_, FromUtf8(error.message()));
    return false;
}

std::optional<std::wstring> CScreenShot::MakeFileName(const std::wstring& folder, const std::wstring& pattern,
                                                      const std::tm& when) {
    // One extra character holds the terminating null that wcsftime writes, so up to
    // kMaxFileNameLength characters fit.
    std::wstring name(kMaxFileNameLength + 1, L'\0');
    const size_t length = std::wcsftime(name.data(), name.size(), pattern.c_str(), &when);
    if (length == 0) return std::nullopt;  // nothing, or more than the buffer holds
    name.resize(length);
    // The folder gets one slash before the name unless it already ends in one: "shots" and
    // "shots/" both give "shots/name".
    return folder.ends_with(L'/') ? folder + name : folder + L'/' + name;
}

// Walks the semicolon-separated list, trimming each entry and turning "*.JPG" or "JPG" into
// ".JPG". Example with "*.JPG;*.JPEG": "kuva.jpeg" matches the second entry and comes back
// unchanged, while "kuva" gets ".jpg". An empty list yields only ".", which is skipped, so the
// name comes back unchanged.
std::wstring CScreenShot::WithFormatExtension(const std::wstring& fileName, const CImageEncoderInfo& format) {
    std::wstring first;
    size_t start = 0;
    // The <= lets the entry after the final semicolon be read. After it, start becomes size + 1
    // and the loop ends.
    while (start <= format.fileExtensions.size()) {
        size_t end = format.fileExtensions.find(L';', start);
        if (end == std::wstring::npos) end = format.fileExtensions.size();
        std::wstring extension = Trim(format.fileExtensions.substr(start, end - start));
        if (extension.starts_with(L'*')) extension.erase(0, 1);
        if (!extension.starts_with(L'.')) extension.insert(0, 1, L'.');
        // Entries that reduce to a bare "." are skipped. A name must be longer than the extension
        // to match, so ".png" alone still gets an extension added.
        if (extension.size() > 1) {
            if (fileName.size() > extension.size() &&
                EqualsIgnoreCase(std::wstring_view(fileName).substr(fileName.size() - extension.size()), extension))
                return fileName;
            if (first.empty()) first = ToLower(extension);
        }
        start = end + 1;
    }
    return fileName + first;
}

namespace {
// Values out of range fall back to the whole screen. The setters already clamp captureType_ to
// kClientArea.
CaptureArea AreaOf(unsigned captureType) {
    switch (captureType) {
        case CScreenShot::kActiveWindow: return CaptureArea::kActiveWindow;
        case CScreenShot::kClientArea: return CaptureArea::kActiveClientArea;
        default: return CaptureArea::kScreen;
    }
}

// Anything other than 24 or 32 bits captures at 16 bits, the default.
PixelDepth DepthOf(unsigned colors) {
    switch (colors) {
        case CScreenShot::k24Bits: return PixelDepth::k24Bits;
        case CScreenShot::k32Bits: return PixelDepth::k32Bits;
        default: return PixelDepth::k16Bits;
    }
}

// The status text the log has always shown, then the system's own reason when there is one.
// Returns the same for the user.
std::wstring LogImageFailure(const wchar_t* format, const ImageResult& result) {
    auto& log = CAppLog::GetInstance();
    log.PrintError(format, ImageStatusText(result.status));
    if (!result.reason.empty()) log.Print(L"\t%s\r\n", result.reason);
    // The user's text is the status text alone, or the status text joined to the system reason by
    // ": ".
    return result.reason.empty() ? std::wstring(ImageStatusText(result.status))
                                 : std::wstring(ImageStatusText(result.status)) + L": " + result.reason;
}
}  // namespace

bool CScreenShot::CaptureAndSave(const std::wstring& fileName, std::wstring& failure) const {
    // Each step runs only if the previous result is Ok. A missing capture service, or success
    // without an image, becomes a failure like any other.
    IScreenCapture* capture = GetScreenCapture();
    std::unique_ptr<ICapturedImage> image;
    ImageResult result = capture ? capture->Capture(AreaOf(captureType_), image)
                                 : ImageResult::Failure(ImageStatus::kGdiplusNotInitialized, L"No screen capture is available");
    if (result.Ok() && !image) result = ImageResult::Failure(ImageStatus::kGenericError);
    // Scales the captured image to the configured size and color depth before it is saved.
    if (result.Ok()) result = image->Scale(width_, height_, DepthOf(colors_));
    if (!result.Ok()) {
        failure = L"the capture failed: " + LogImageFailure(L"Failed to take screenshot\r\n\t%s\r\n", result);
        return false;
    }

    const std::filesystem::path file = PathFromText(fileName);
    std::error_code error;
    // An existing file is removed before saving, with a warning in the log. The error_code keeps a
    // failed check or removal from throwing.
    if (std::filesystem::exists(file, error)) {
        CAppLog::GetInstance().WriteLine(L"WARNING: Target file exists. Overwriting...");
        std::filesystem::remove(file, error);
    }
    // format_ is not null here, because Take refuses before reaching this point when it is.
    result = image->Save(file, format_->formatDescription);
    if (!result.Ok()) {
        failure = L"the image " + fileName + L" could not be saved: " +
                  LogImageFailure(L"Failed to save screenshot image\r\n\t%s\r\n", result);
        return false;
    }
    return true;
}

void CScreenShot::SetCaptureType(unsigned captureType) {
    // Example: 7 becomes kClientArea 2, and values already in range stay as they are.
    SetValue(captureType_, std::min<unsigned>(captureType, kClientArea));
}

void CScreenShot::SetWidth(unsigned width) {
    SetValue(width_, ClampSize(width));
}

void CScreenShot::SetHeight(unsigned height) {
    SetValue(height_, ClampSize(height));
}

void CScreenShot::SetFormat(ImageEncoderPtr format) {
    // Only a different encoder marks a change.
    if (format_ != format) {
        format_ = std::move(format);
        SetChanged(true);
    }
}

void CScreenShot::SetColors(unsigned colors) {
    // Anything above k32Bits becomes k32Bits.
    SetValue(colors_, std::min<unsigned>(colors, k32Bits));
}

// Passing false means Load, Save and SetHotKey skip the hot key for this object.
CTeamPlayScreenShot::CTeamPlayScreenShot() : CScreenShot(false) {}

CTeamPlayScreenShot& CTeamPlayScreenShot::operator=(const CTeamPlayScreenShot& other) {
    CopyFrom(other);
    return *this;
}

// Load calls this too, so a reload starts from delay 0.
void CTeamPlayScreenShot::Reset() {
    CScreenShot::Reset();
    SetDelay(0);
}

void CTeamPlayScreenShot::Load(const tinyxml2::XMLElement* element) {
    CScreenShot::Load(element);
    SetDelay(xml::ReadUnsigned(element, "delay", 0, kMaxDelay));
    // Cleared again because SetDelay ran after the base Load had already cleared the mark.
    SetChanged(false);
}

void CTeamPlayScreenShot::Save(tinyxml2::XMLElement* element) {
    // The base Save deletes the children first, so the delay is appended as the last entry.
    CScreenShot::Save(element);
    xml::AddCommentedUnsigned(element, " Delay (in seconds) before teamplay screenshot will be taken ", "delay", delay_);
    SetChanged(false);
}

void CTeamPlayScreenShot::CopyFrom(const CScreenShot& other) {
    CScreenShot::CopyFrom(other);
    // When the other object is a plain CScreenShot, the delay keeps its current value.
    if (const auto* teamPlay = dynamic_cast<const CTeamPlayScreenShot*>(&other)) SetDelay(teamPlay->delay_);
}

bool CTeamPlayScreenShot::IsEqual(const CScreenShot& other) const {
    const auto* teamPlay = dynamic_cast<const CTeamPlayScreenShot*>(&other);
    // Against a plain CScreenShot, only the shared settings are compared.
    return CScreenShot::IsEqual(other) && (!teamPlay || teamPlay->delay_ == delay_);
}

void CTeamPlayScreenShot::SetDelay(unsigned seconds) {
    // Example: 30 seconds becomes kMaxDelay 10.
    SetValue(delay_, std::min(seconds, kMaxDelay));
}

}  // namespace norvalo
