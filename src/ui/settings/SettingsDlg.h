#pragma once
// The settings page of the main window. For now it shows where the settings file and the game's
// log are; the settings are edited in the file or with norvalo-cli settings.
#include <QWidget>

class QLabel;

namespace norvalo {

class CAppSettings;

class CSettingsDlg : public QWidget {
    Q_OBJECT
public:
    explicit CSettingsDlg(QWidget* parent = nullptr);
    void SetSettings(const CAppSettings* settings);
    // The game log path may not change while a parse run or a team play runs.
    void EnableGameLogPath(bool enabled) { gameLogPathEnabled_ = enabled; }
    bool IsGameLogPathEnabled() const { return gameLogPathEnabled_; }
    void ApplyTexts();

private:
    QLabel* text_;
    const CAppSettings* settings_ = nullptr;
    bool gameLogPathEnabled_ = true;
};

}  // namespace norvalo
