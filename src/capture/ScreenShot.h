#pragma once
// Screenshot settings: what to capture, where to save it, in which size and format, and the hot key
// that asks for a capture. The application's settings have one with a hot key; the team play has its
// own, taken after each game, without a hot key and with a delay.
#include <tinyxml2.h>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "base/TrackChangeObject.h"
#include "capture/HotKey.h"
#include "capture/ImageEncoders.h"

namespace norvalo {

// The settings object with a hot key is also that key's listener: a press takes a screenshot while the
// settings are active (loaded). A key shared by copies reports to the active one.
class CScreenShot : public IHotKeyListener, public CTrackChangeObject {
public:
    enum CaptureType : unsigned { kFullScreen = 0, kActiveWindow = 1, kClientArea = 2 };
    enum Colors : unsigned { k16Bits = 0, k24Bits = 1, k32Bits = 2 };

    static constexpr unsigned kMinSize = 10;
    static constexpr unsigned kMaxSize = 2048;
    static constexpr unsigned kDefaultWidth = 640;
    static constexpr unsigned kDefaultHeight = 480;

    explicit CScreenShot(bool hotKeyCapable = true);
    ~CScreenShot() override;
    CScreenShot(const CScreenShot&) = delete;
    CScreenShot& operator=(const CScreenShot& other);

    // Finnish display names; empty for a value out of range.
    static std::wstring CaptureTypeName(unsigned captureType);
    static std::wstring ColorsName(unsigned colors);

    virtual void Reset();
    // Reads the `screenshot` element (null reads as all defaults). A hot key that cannot be registered
    // is reported to the user and left out; the rest is still read. Clears the changed mark.
    virtual void Load(const tinyxml2::XMLElement* element);
    // Replaces the children of `element` and clears the changed mark.
    virtual void Save(tinyxml2::XMLElement* element);
    // Copies the settings and shares the hot key; not the active mark.
    virtual void CopyFrom(const CScreenShot& other);
    virtual bool IsEqual(const CScreenShot& other) const;
    bool IsDifferent(const CScreenShot& other) const { return !IsEqual(other); }

    void Activate();
    void Deactivate() { active_ = false; }
    bool IsActive() const { return active_; }

    // Takes a screenshot when active; otherwise only logs that it ignores the key.
    void OnHotKey(CHotKey& hotKey) override;

    // Captures, scales and saves one picture now, through the process's screen capture. Never shows
    // anything: every failure is a log line and the result false, with the reason in `failure` (if
    // given). On success `writtenFile` (if given) receives the file's name.
    bool Take(std::wstring* writtenFile = nullptr, std::wstring* failure = nullptr);

    // The target folder joined with the pattern expanded by the date and time codes of strftime (%Y
    // year, %m month, %d day, %H hour, %M minute, %S second and the rest of that family). None when
    // the expansion is empty or longer than kMaxFileNameLength characters.
    static std::optional<std::wstring> MakeFileName(const std::wstring& folder, const std::wstring& pattern,
                                                    const std::tm& when);
    static constexpr size_t kMaxFileNameLength = 500;
    // The file's name says what it holds: a name ending in one of the format's extensions (in any
    // case) stays as it is, any other gets the format's first extension in lower case ("kuva_1200"
    // becomes "kuva_1200.png", "kuva.png" saved as BMP "kuva.png.bmp").
    static std::wstring WithFormatExtension(const std::wstring& fileName, const CImageEncoderInfo& format);

    // Code 0 removes the hot key. A new code is registered before the old key is given up, so a
    // combination that cannot be had (CAppSettingsException) leaves the old key in place. Only for
    // objects with a hot key.
    void SetHotKey(unsigned code, const std::wstring& description);

    bool IsHotKeyCapable() const { return hotKeyCapable_; }
    const std::shared_ptr<CHotKey>& GetHotKey() const { return hotKey_; }
    unsigned GetCaptureType() const { return captureType_; }
    const std::wstring& GetFilePattern() const { return filePattern_; }
    const std::wstring& GetTargetFolder() const { return targetFolder_; }
    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }
    const ImageEncoderPtr& GetFormat() const { return format_; }
    unsigned GetColors() const { return colors_; }

    void SetCaptureType(unsigned captureType);
    // Exact texts: the pattern's date codes differ by case (%m month, %M minute) and so do folders here.
    void SetFilePattern(const std::wstring& pattern) { SetExactText(filePattern_, pattern); }
    void SetTargetFolder(const std::wstring& folder) { SetExactText(targetFolder_, folder); }
    void SetWidth(unsigned width);
    void SetHeight(unsigned height);
    void SetFormat(ImageEncoderPtr format);
    void SetColors(unsigned colors);

private:
    void LogTakeSettings() const;
    bool MakeTargetFolder(std::wstring& failure) const;
    bool CaptureAndSave(const std::wstring& fileName, std::wstring& failure) const;
    void ClaimHotKey();
    void ReadHotKey(const tinyxml2::XMLElement* element);
    void ReadFormat(const tinyxml2::XMLElement* element);
    void DropHotKey();

    const bool hotKeyCapable_;
    std::shared_ptr<CHotKey> hotKey_;
    unsigned captureType_ = kFullScreen;
    std::wstring filePattern_;
    std::wstring targetFolder_;
    unsigned width_ = kDefaultWidth;
    unsigned height_ = kDefaultHeight;
    ImageEncoderPtr format_;
    unsigned colors_ = k16Bits;
    bool active_ = false;
};

// The team play's screenshot after each game: no hot key, and a delay that lets the game show its
// results screen first.
class CTeamPlayScreenShot : public CScreenShot {
public:
    static constexpr unsigned kMaxDelay = 10;

    CTeamPlayScreenShot();
    CTeamPlayScreenShot& operator=(const CTeamPlayScreenShot& other);

    void Reset() override;
    void Load(const tinyxml2::XMLElement* element) override;
    void Save(tinyxml2::XMLElement* element) override;
    // With another team play screenshot the delay is copied and compared too.
    void CopyFrom(const CScreenShot& other) override;
    bool IsEqual(const CScreenShot& other) const override;

    unsigned GetDelay() const { return delay_; }
    void SetDelay(unsigned seconds);

private:
    unsigned delay_ = 0;
};

}  // namespace norvalo
