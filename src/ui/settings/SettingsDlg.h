#pragma once
// The settings window of the main window ("Asetukset"): the general and screenshot pages, editing
// the working settings in place. Nothing reaches the disk until the user saves.
#include <QWidget>

namespace norvalo {

class CAppCommonSubPage;
class CAppScreenShotSubPage;
class CAppSettings;
class CSK2PropertySheetBase;

class CSettingsDlg : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);
    void SetSettings(CAppSettings* settings);
    // The game log path may not change while a parse run or a team play runs.
    void EnableGameLogPath(bool enabled);
    bool IsGameLogPathEnabled() const;
    void ApplyTexts();

    CSK2PropertySheetBase* Sheet() const { return sheet_; }
    CAppCommonSubPage* CommonPage() const { return common_; }
    CAppScreenShotSubPage* ScreenShotPage() const { return screenShot_; }

signals:
    // "Näytä login työkaluvihjeet" changed: the log browser follows at once.
    void LogToolTipsChanged(bool shown);

private:
    CSK2PropertySheetBase* sheet_;
    CAppCommonSubPage* common_;
    CAppScreenShotSubPage* screenShot_;
};

}  // namespace norvalo
