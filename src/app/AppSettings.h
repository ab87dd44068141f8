#pragma once
// Every setting of the program, read from and written to one XML file, "Norvalo.settings". The
// same file carries the lake and species catalogs, the team play rules with their FTP server and
// the screenshot settings.
#include <filesystem>
#include <string>
#include <system_error>

#include "app/TrackChangeObject.h"
#include "log/model/Catalogs.h"
#include "log/model/ListenerImpl.h"
#include "publish/ScreenShot.h"
#include "teamplay/TeamPlaySettings.h"

namespace norvalo {

class IAppSettingsListener {
public:
    virtual ~IAppSettingsListener() = default;
    virtual void OnAppSettingsLoaded(bool /*loaded*/) {}
    virtual void OnAppSettingsSaved(bool /*saved*/) {}
};

class CAppSettings : public CTrackChangeObject, public CListenerImpl<IAppSettingsListener> {
public:
    static constexpr unsigned kDefaultReadBufferSize = 102400;
    static constexpr unsigned kMinReadBufferSize = 51200;
    static constexpr unsigned kMaxReadBufferSize = 5242880;

    // The settings file the program uses (see DefaultSettingsFilePath).
    CAppSettings();
    explicit CAppSettings(std::filesystem::path settingsFile);

    // Reads the whole file. The catalogs are read only on the first load; a later load resets every
    // value first and keeps the catalogs. Raises CAppSettingsException with the user's message.
    void Load(CLakeCollection& lakes, CFishCollection& fishes);
    // Writes the whole file through a temporary file renamed over it; false when it cannot.
    // False when the file could not be replaced (the system's reason, or a read-only file, in
    // `error` when given); the file is then as it was.
    bool Save(const CLakeCollection& lakes, const CFishCollection& fishes, std::error_code* error = nullptr);
    // Reads only the user-interface language (at start-up, before any window exists); true when the
    // file names one.
    bool LoadLanguage();

    // The snapshot the main window compares with: everything but the read buffer size, the
    // listeners and the first-load mark.
    void CopyFrom(const CAppSettings& other);
    // Whether the values differ from the snapshot in anything the user is asked to save.
    bool DiffersFrom(const CAppSettings& snapshot) const;

    bool IsChanged() const override;

    const std::filesystem::path& GetSettingsFile() const { return settingsFile_; }
    bool IsFirstLoad() const { return firstLoad_; }

    // The game log; the chat log beside it is found (or not) at the same time.
    void SetGameLogFile(const std::wstring& path);
    const std::wstring& GetGameLogFile() const { return gameLogFile_; }
    const std::wstring& GetChatLogFile() const { return chatLogFile_; }

    bool GetSafeParsing() const { return safeParsing_; }
    void SetSafeParsing(bool value) { SetBool(safeParsing_, value); }
    unsigned GetReadBufferSize() const { return readBufferSize_; }
    void SetReadBufferSize(unsigned value) { SetValue(readBufferSize_, value); }
    const std::wstring& GetLanguage() const { return language_; }
    void SetLanguage(const std::wstring& value) { SetText(language_, value); }
    bool GetShowToolTips() const { return showToolTips_; }
    void SetShowToolTips(bool value) { SetBool(showToolTips_, value); }
    bool GetShowLogToolTips() const { return showLogToolTips_; }
    void SetShowLogToolTips(bool value) { SetBool(showLogToolTips_, value); }

    CScreenShot& GetScreenShot() { return screenShot_; }
    const CScreenShot& GetScreenShot() const { return screenShot_; }
    CTeamPlaySettings& GetTeamPlaySettings() { return teamPlay_; }
    const CTeamPlaySettings& GetTeamPlaySettings() const { return teamPlay_; }

private:
    void ResetValues();
    void ReadValues(const tinyxml2::XMLElement* root);

    bool firstLoad_ = true;
    std::filesystem::path settingsFile_;
    bool safeParsing_ = false;
    unsigned readBufferSize_ = kDefaultReadBufferSize;
    CScreenShot screenShot_;
    std::wstring language_;
    std::wstring gameLogFile_;
    std::wstring chatLogFile_;
    CTeamPlaySettings teamPlay_;
    bool showToolTips_ = true;
    bool showLogToolTips_ = true;
};

// What closing the main window does about the settings.
enum class ExitSettingsAction {
    kNothing,       // nothing changed
    kAskToSave,     // the user changed settings: ask "save the changes?"
    kSaveSilently,  // only the catalogs learned names from the log: sort them and save
};
ExitSettingsAction DecideExitSettingsAction(const CAppSettings& working, const CAppSettings& snapshot,
                                            const CLakeCollection& lakes, const CFishCollection& fishes);

}  // namespace norvalo
