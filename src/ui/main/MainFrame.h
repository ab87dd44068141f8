#pragma once
// The program's main window: menus, tool bar, six status panes and the three child windows as tabs
// (the log, team play, settings). It owns the working settings and their snapshot, the parse run,
// log tracking and the team play engine, and turns their events into status texts, tool bar
// pictures and prompts.
#include <QMainWindow>

#include <array>
#include <map>
#include <memory>

#include "app/AppSettings.h"
#include "log/parse/LogListener.h"
#include "log/parse/ParseThread.h"
#include "log/watch/FileWatcher.h"
#include "log/watch/LogTracker.h"
#include "teamplay/TeamPlay.h"
#include "ui/main/StatusTexts.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;

namespace norvalo {

class CLogDlg;
class CSettingsDlg;
class CSK2LogMessageSync;
class CTeamPlayDlg;
class IEventChannel;

class CMainFrame : public QMainWindow, public ILogListener, public IAppSettingsListener, public ITeamPlayListener {
    Q_OBJECT
public:
    enum Child { kLogChild = 0, kTeamPlayChild = 1, kSettingsChild = 2 };
    enum class LogState { Parsing, Parsed, Error };

    CMainFrame(IEventChannel& channel, std::filesystem::path settingsFile);
    ~CMainFrame() override;

    // Loads the settings, finds the game's log and builds the window. False when the settings do not
    // load (the user has seen why).
    bool Create();
    // After the window is shown: the language menu and the texts.
    void BuildLanguageMenu();
    void ApplyUiTexts();
    // The first parse run of the configured log, and log tracking.
    void StartFirstParse();
    void StartTracking();

    // Any command of the menus, the tool bar or the child windows.
    void OnCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    bool IsCommandChecked(unsigned id) const;

    // Parts for start-up, the single instance and tests.
    CAppSettings& Settings() { return settings_; }
    CParseThread& Run() { return parser_.Run(); }
    CLogTracker* Tracker() { return tracker_.get(); }
    // The parse run's events as the windows get them (a listener added here hears them after the windows).
    CSK2LogMessageSync& Sync() { return *sync_; }
    CFileWatcher& Watcher() { return watcher_; }
    CTeamPlay& TeamPlay() { return teamPlay_; }
    CLogDlg* LogPage() const { return logDlg_; }
    CTeamPlayDlg* TeamPlayPage() const { return teamPlayDlg_; }
    CSettingsDlg* SettingsPage() const { return settingsDlg_; }
    QTabWidget* Tabs() const { return tabs_; }
    QAction* Action(unsigned id) const;
    QToolBar* ToolBar() const { return toolBar_; }
    QString PaneText(int pane) const;
    unsigned CurrentLook() const { return look_; }
    void ActivateChild(int child);
    // Shows, restores and raises the window (a second start hands over to this one).
    void BringToFront();

    // Parse events.
    void OnParseStarted(bool fromWorker) override;
    void OnParseFinished(bool failed, bool fromWorker) override;
    void OnCompetitionStarted(CCompetition* competition, bool fromWorker) override;
    void OnCompetitionCompleted(CCompetition* competition, bool fromWorker) override;
    // Team play events.
    void OnTeamPlayStarted() override;
    void OnTeamPlayEnded() override;
    void OnTeamPlayUpdated() override;
    // Settings events.
    void OnAppSettingsLoaded(bool loaded) override;
    void OnAppSettingsSaved(bool saved) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* MakeAction(unsigned id, QMenu* menu = nullptr);
    void CreateMenus();
    void CreateToolBar();
    void CreateStatusBar();
    void CreateChildren();
    void SetLogStatus(LogState state, const std::wstring& errorText = {});
    void SetTeamPlayStatus();
    void ShowUploadOutcome(bool failed);
    void ShowSaveOutcome(bool failed);
    void ShowChildInfo();
    void ShowIdlePrompt();
    void ShowPrompt(unsigned id);
    void UpdateCommandStates();
    void ApplyLookCommand(unsigned id);
    void SelectLanguage(unsigned id);
    void OpenWithDesktop(const std::filesystem::path& path);
    void OpenGameLog(bool folder);
    void SaveSettings();
    void ShowAbout();
    void StartTeamPlayRequested(int count, const CCompetition* competition);
    void TrackGameLog(const std::wstring& gameLog, const std::wstring& chatLog);
    // Offers to save changed settings (or saves changed catalogs at once); false when the user
    // called the closing off. Asked once: the answer stands for the rest of the closing.
    bool OfferUnsavedSettings(bool cancellable);
    // What the window says of the last failed run.
    std::wstring ParseFailureText();
    PromptStates CurrentPromptStates() const;

    IEventChannel& channel_;
    CAppSettings settings_;
    CAppSettings snapshot_;
    CTeamPlay teamPlay_;
    CLogParser parser_;
    std::unique_ptr<CSK2LogMessageSync> sync_;
    CFileWatcher watcher_;
    std::unique_ptr<CFileWatcherMessageSync> fileSync_;
    CParseThreadRunner runner_;
    std::unique_ptr<CLogTracker> tracker_;

    QTabWidget* tabs_ = nullptr;
    CLogDlg* logDlg_ = nullptr;
    CTeamPlayDlg* teamPlayDlg_ = nullptr;
    CSettingsDlg* settingsDlg_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    std::map<unsigned, QAction*> actions_;
    QMenu* fileMenu_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    QMenu* lookMenu_ = nullptr;
    QMenu* office2007Menu_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    QActionGroup* lookGroup_ = nullptr;
    QActionGroup* languageGroup_ = nullptr;
    std::array<QLabel*, 6> panes_{};
    std::array<QLabel*, 2> paneIcons_{};  // of panes 4 and 5
    QTimer* animation_ = nullptr;
    int animationFrame_ = 0;
    std::array<InfoTexts, 3> childInfo_{};
    int activeChild_ = kLogChild;
    bool lastUploadFailed_ = false;  // shown beside the team play status until an upload succeeds
    bool lastSaveFailed_ = false;    // the same for the results file on disk, until a save succeeds
    unsigned look_;
    bool parsing_ = false;
    std::uint64_t parseFileSize_ = 0;
    qint64 lastProgressUpdate_ = 0;
    bool created_ = false;
    bool settingsOffered_ = false;  // the closing has dealt with unsaved settings
};

}  // namespace norvalo
