#pragma once
// The pages of the program's settings: general settings (the game's log, parsing, tool tips) and
// screenshots (hot key, folder, file name pattern, size, colours, format, what is captured). The
// screenshot page also serves the team play's screenshot settings.
#include "ui/settings/PropertyPages.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace norvalo {

class CAppSettings;
class CScreenShot;
class CSK2EditBrowseCtrl;
class CSK2HotKeyCtrl;

class CAppCommonSubPage : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CAppCommonSubPage(QWidget* parent = nullptr);
    void SetSettings(CAppSettings* settings);
    void FillFromSettings() override;
    // No new game log while a parse run or a team play runs.
    void EnableGameLogPath(bool enabled);
    CSK2EditBrowseCtrl* GameLogPath() const { return path_; }
    QCheckBox* SafeParsing() const { return safeParsing_; }
    QCheckBox* ToolTips() const { return toolTips_; }
    QCheckBox* LogToolTips() const { return logToolTips_; }

signals:
    void LogToolTipsChanged(bool shown);

private:
    void OnPathChanged(const QString& path);

    CAppSettings* settings_ = nullptr;
    CSK2EditBrowseCtrl* path_;
    QCheckBox* safeParsing_;
    QCheckBox* toolTips_;
    QCheckBox* logToolTips_;
    bool filling_ = false;
};

class CAppScreenShotSubPage : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CAppScreenShotSubPage(QWidget* parent = nullptr);
    // `screenShot` may be the program's or the team play's; the hot key rows are shown only for one
    // that can have a hot key.
    void SetScreenShot(CScreenShot* screenShot);
    void FillFromSettings() override;
    void ApplyTexts() override;

    CSK2HotKeyCtrl* HotKey() const { return hotKey_; }
    // Why the last key pressed in the hot key field was not taken; hidden when it was.
    QLabel* HotKeyHint() const { return hotKeyHint_; }
    CSK2EditBrowseCtrl* Folder() const { return folder_; }
    QLineEdit* Pattern() const { return pattern_; }
    QSpinBox* Width() const { return width_; }
    QSpinBox* Height() const { return height_; }
    QComboBox* Colours() const { return colours_; }
    QComboBox* Formats() const { return formats_; }
    QRadioButton* WholeScreen() const { return wholeScreen_; }
    QRadioButton* ActiveWindow() const { return activeWindow_; }
    QCheckBox* ClientArea() const { return clientArea_; }
    // The screenshot controls' own group, for a page that holds this one.
    void SetControlsEnabled(bool enabled);

private:
    void FillColours();
    void FillFormats();
    void OnHotKeyPressed(QKeyCombination combination);
    void StoreHotKey(uint16_t code);
    void ShowRegisteredHotKey();
    void ShowHotKeyHint(const wchar_t* hint);
    void OnSizeEdited(QSpinBox* field, bool width);
    void OnCaptureChanged();
    void UpdateCaptureEnabling();

    CScreenShot* screenShot_ = nullptr;
    QWidget* hotKeyLabel_;
    CSK2HotKeyCtrl* hotKey_;
    QLabel* hotKeyHint_;
    const wchar_t* hotKeyHintText_ = nullptr;  // untranslated, so that a new language shows it anew
    CSK2EditBrowseCtrl* folder_;
    QLineEdit* pattern_;
    QSpinBox* width_;
    QSpinBox* height_;
    QComboBox* colours_;
    QComboBox* formats_;
    QRadioButton* wholeScreen_;
    QRadioButton* activeWindow_;
    QCheckBox* clientArea_;
    bool filling_ = false;
};

}  // namespace norvalo
