#pragma once
// The team play window's settings tab: four pages editing the team play settings in place (general
// settings and points, saving the results, screenshots, upload to the server), and the connection
// test, which runs beside the window so that it stays usable.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ui/controls/MessageBoxes.h"
#include "ui/settings/PropertyPages.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace norvalo {

class CAppScreenShotSubPage;
class CRuleSpinBox;
class CServerSettings;
class CSK2EditBrowseCtrl;
class CStringListBox;
class CTeamPlaySettings;
class CUINTListBox;

class CTPStartSettingsDlg : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CTPStartSettingsDlg(QWidget* parent = nullptr);
    void SetSettings(CTeamPlaySettings* settings);
    void FillFromSettings() override;
    void ApplyTexts() override;
    void EnableRecount(bool enabled);
    void EnableSaveResults(bool enabled);

    QLineEdit* Title() const { return title_; }
    // The word under the title when it is at or past its longest allowed length.
    QLabel* TitleNote() const { return titleNote_; }
    QCheckBox* Internal() const { return internal_; }
    QCheckBox* Public() const { return public_; }
    CRuleSpinBox* PlayersPerTeam() const { return playersPerTeam_; }
    QCheckBox* AllPlayers() const { return allPlayers_; }
    CStringListBox* Teams() const { return teams_; }
    QRadioButton* ByPosition() const { return byPosition_; }
    QRadioButton* ByWeight() const { return byWeight_; }
    QCheckBox* AdditionalInfo() const { return additionalInfo_; }
    QCheckBox* DeuceLargestFish() const { return deuce_; }
    CUINTListBox* PlacingPoints() const { return placingPoints_; }
    CUINTListBox* FishPoints() const { return fishPoints_; }
    QCheckBox* KeepInactive() const { return keepInactive_; }
    QPushButton* RecountButton() const { return recount_; }
    QPushButton* SaveButton() const { return save_; }

signals:
    void RecountRequested();
    void SaveResultsRequested();

private:
    void UpdateEnabling();
    void UpdateTitleNote();
    void StoreTeamNames();
    void StorePoints();

    CTeamPlaySettings* settings_ = nullptr;
    std::vector<std::wstring> teamNames_;
    std::vector<unsigned> placing_;
    std::vector<unsigned> fish_;
    QLineEdit* title_;
    QLabel* titleNote_;
    QCheckBox* internal_;
    QCheckBox* public_;
    CRuleSpinBox* playersPerTeam_;
    QCheckBox* allPlayers_;
    CStringListBox* teams_;
    QRadioButton* byPosition_;
    QRadioButton* byWeight_;
    QCheckBox* additionalInfo_;
    QCheckBox* deuce_;
    CUINTListBox* placingPoints_;
    CUINTListBox* fishPoints_;
    QCheckBox* keepInactive_;
    QPushButton* recount_;
    QPushButton* save_;
    bool filling_ = false;
};

class CTPSaveInfoPage : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CTPSaveInfoPage(QWidget* parent = nullptr);
    void SetSettings(CTeamPlaySettings* settings);
    void FillFromSettings() override;

    QCheckBox* GameResults() const { return gameResults_; }
    QCheckBox* Scoreboard() const { return scoreboard_; }
    QCheckBox* Cap() const { return cap_; }
    QCheckBox* IndividualResults() const { return individual_; }
    QCheckBox* Save() const { return save_; }
    QCheckBox* SaveFrequent() const { return saveFrequent_; }
    CSK2EditBrowseCtrl* TargetFile() const { return target_; }
    QRadioButton* Html() const { return html_; }
    QRadioButton* Ods() const { return ods_; }

private:
    void UpdateEnabling();

    CTeamPlaySettings* settings_ = nullptr;
    QCheckBox* gameResults_;
    QCheckBox* scoreboard_;
    QCheckBox* cap_;
    QCheckBox* individual_;
    QCheckBox* save_;
    QCheckBox* saveFrequent_;
    QWidget* targetLabel_;
    CSK2EditBrowseCtrl* target_;
    QGroupBox* typeGroup_;
    QRadioButton* html_;
    QRadioButton* ods_;
    bool filling_ = false;
};

class CTPScreenShotPage : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CTPScreenShotPage(QWidget* parent = nullptr);
    void SetSettings(CTeamPlaySettings* settings);
    void FillFromSettings() override;
    void ApplyTexts() override;

    QCheckBox* TakeScreenShot() const { return take_; }
    CRuleSpinBox* Delay() const { return delay_; }
    CAppScreenShotSubPage* ScreenShotControls() const { return controls_; }

private:
    void UpdateEnabling();

    CTeamPlaySettings* settings_ = nullptr;
    QCheckBox* take_;
    QWidget* delayLabel_;
    CRuleSpinBox* delay_;
    QGroupBox* group_;
    CAppScreenShotSubPage* controls_;
    bool filling_ = false;
};

class CTPServerInfoPage : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CTPServerInfoPage(QWidget* parent = nullptr);
    ~CTPServerInfoPage() override;
    void SetSettings(CTeamPlaySettings* settings);
    void FillFromSettings() override;
    void ApplyTexts() override;

    QCheckBox* Upload() const { return upload_; }
    QCheckBox* UploadFrequent() const { return uploadFrequent_; }
    QLineEdit* Host() const { return host_; }
    CRuleSpinBox* Port() const { return port_; }
    QLineEdit* User() const { return user_; }
    QLineEdit* Password() const { return password_; }
    QLineEdit* Folder() const { return folder_; }
    QLineEdit* FileName() const { return fileName_; }
    CRuleSpinBox* Timeout() const { return timeout_; }
    QRadioButton* Html() const { return html_; }
    QRadioButton* Ods() const { return ods_; }
    QPushButton* TestButton() const { return test_; }
    // How FTP protects the password, in the order of FtpSecurity's values.
    QComboBox* Security() const { return security_; }
    CSK2EditBrowseCtrl* TrustedCertificate() const { return certificate_; }

    // The server settings the test uses, made from the fields as they read now.
    CServerSettings TestSettings() const;
    // "Testaa yhteys": starts the test beside the window; refused while one runs.
    void TestConnection();
    bool IsTestRunning() const { return testRunning_; }

signals:
    // The test's outcome reached the window (after its message box).
    void TestFinished(bool success);

private:
    void UpdateEnabling();
    void FillSecurityChoices();
    void FinishTest(bool success, const std::vector<std::pair<MessageKind, std::wstring>>& messages);

    CTeamPlaySettings* settings_ = nullptr;
    QCheckBox* upload_;
    QCheckBox* uploadFrequent_;
    QLineEdit* host_;
    CRuleSpinBox* port_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* folder_;
    QLineEdit* fileName_;
    CRuleSpinBox* timeout_;
    QRadioButton* html_;
    QRadioButton* ods_;
    QPushButton* test_;
    QComboBox* security_;
    CSK2EditBrowseCtrl* certificate_;
    bool filling_ = false;
    bool testRunning_ = false;
    std::thread testThread_;
    // Cleared when the page goes, so that a test still running reports to nobody.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

// The live standings page for a stream's browser source: whether the running team play is served,
// on which port and address. A change reaches a team play that runs at once.
class CTPLivePage : public CSK2PropertyPage {
    Q_OBJECT
public:
    explicit CTPLivePage(QWidget* parent = nullptr);
    void SetSettings(CTeamPlaySettings* settings);
    void FillFromSettings() override;
    void ApplyTexts() override;

    QCheckBox* Serve() const { return serve_; }
    CRuleSpinBox* Port() const { return port_; }
    QLineEdit* Address() const { return address_; }

signals:
    // The serve switch, the port or the address changed.
    void LivePageChanged();

private:
    void UpdateEnabling();

    CTeamPlaySettings* settings_ = nullptr;
    QCheckBox* serve_;
    CRuleSpinBox* port_;
    QLineEdit* address_;
    QGroupBox* group_;
    bool filling_ = false;
};

class CTPAdvancedSettingsSheet : public CSK2PropertySheetBase {
    Q_OBJECT
public:
    explicit CTPAdvancedSettingsSheet(QWidget* parent = nullptr);
    void SetSettings(CTeamPlaySettings* settings);
    CTPStartSettingsDlg* StartPage() const { return start_; }
    CTPSaveInfoPage* SavePage() const { return saveInfo_; }
    CTPScreenShotPage* ScreenShotPage() const { return screenShot_; }
    CTPServerInfoPage* ServerPage() const { return server_; }
    CTPLivePage* LivePage() const { return live_; }

private:
    CTPStartSettingsDlg* start_;
    CTPSaveInfoPage* saveInfo_;
    CTPScreenShotPage* screenShot_;
    CTPServerInfoPage* server_;
    CTPLivePage* live_;
};

}  // namespace norvalo
