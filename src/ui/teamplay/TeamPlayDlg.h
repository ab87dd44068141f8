#pragma once
// The team play window: the standings tab (the games tree beside the team standings), the
// scoreboard tab and the settings tab. It hosts the team play run as its view, exactly as the
// command line hosts it with a console view: the run decides, the window shows and asks.
#include <QWidget>

#include <memory>

#include "log/parse/LogListener.h"
#include "serve/LiveStandings.h"
#include "teamplay/TeamPlayRun.h"

class QLabel;
class QSplitter;
class QTabWidget;

namespace norvalo {

class CAppSettings;
class CCompetition;
class CLogCtrl;
class CLogTreeModel;
class CParseThread;
class CScoreBoardListCtrl;
class CSK2LogMessageSync;
class CTeamPlay;
class CTeamPlayListCtrl;
class CTPAdvancedSettingsSheet;
class IEventChannel;

class CTeamPlayDlg : public QWidget, public ITeamPlayView, public ILogListener {
    Q_OBJECT
public:
    enum Tab { kStandingsTab = 0, kScoreboardTab = 1, kSettingsTab = 2 };

    explicit CTeamPlayDlg(QWidget* parent = nullptr);
    ~CTeamPlayDlg() override;
    // Hands over what the main window owns: the settings, the parse run, the team play engine (its
    // listeners show the team play's state), the channel to the window thread and the parse
    // events on the window thread, which the run and the games tree join.
    void Init(CAppSettings* settings, CParseThread* parse, CTeamPlay* engine, IEventChannel& channel,
              CSK2LogMessageSync* parseEvents);

    // Leaves the parse events (before the main window lets them go).
    void Detach();
    // Command 32796: stops a running team play, else starts one.
    void ToggleTeamPlay();
    void StopTeamPlay();
    // A team play from the chosen competition, `count` games (0: to the end of the log). False
    // when it did not start (the user has seen why).
    bool StartTeamPlayFrom(int count, const CCompetition* competition);
    bool IsRunning() const;
    // "Päivitä tulokset" (recount) and "Tallenna tulokset" (save to a chosen file).
    void Recount();
    void SaveResultsToChosenFile();
    // Writes the standings to `path` (the save dialog's answer); the errors as message boxes.
    bool SaveResultsTo(const QString& path);
    void ApplyTexts();

    CTeamPlayRun* Run() const { return run_.get(); }
    QTabWidget* Tabs() const { return tabs_; }
    CTeamPlayListCtrl* Standings() const { return standings_; }
    CScoreBoardListCtrl* Scoreboard() const { return scoreboard_; }
    CLogTreeModel* GamesModel() const { return gamesModel_; }
    CLogCtrl* GamesTree() const { return gamesTree_; }
    CTPAdvancedSettingsSheet* SettingsSheet() const { return sheet_; }
    QLabel* StatusLine() const { return status_; }
    // The live standings page's address while it is served, for the stream's browser source.
    QLabel* LiveAddressLine() const { return liveAddress_; }
    CLiveStandings* LiveStandings() const { return live_.get(); }
    bool IsGamesTreeInTeamPlayMode() const { return teamPlayMode_; }

    // ITeamPlayView
    void ShowWarning(const std::wstring& text) override;
    void ShowError(const std::wstring& text) override;
    bool AskYesNo(const std::wstring& text) override;
    UnfinishedChoice AskAboutUnfinished(const std::wstring& text) override;
    void ShowStandingsTab() override;
    void ShowSettingsTab() override;
    void ClearStandings() override;
    void SetGamesTreeTeamPlayMode(bool on) override;
    void AddGame(CCompetition* competition) override;
    void RefreshStandings() override;
    void EnableRecount(bool enabled) override;
    void EnableSaveResults(bool enabled) override;
    void OnResultsFileSaved(const std::filesystem::path& target) override;
    void OnResultsFileFailed(const std::wstring& text) override;
    void OnPreviousResultsKept(const std::wstring& text) override;
    void OnUploadStarted() override;
    void OnUploadFinished(bool success, const std::wstring& errorText) override;

    // ILogListener: the games tree follows the log while a team play runs.
    void OnLogCleared(bool fromWorker) override;
    void OnParseStarted(bool fromWorker) override;
    void OnParseFinished(bool failed, bool fromWorker) override;
    void OnCompetitionStarted(CCompetition* competition, bool fromWorker) override;

signals:
    void UploadStarted();
    void UploadFinished(bool success);
    // A results file of the team play replaced the one on disk, or could not.
    void ResultsFileSaved(bool success);

private:
    void RefillGamesTree();
    // The status line: a program text (through the translator at every language change) and what
    // follows it as it is (a path, the server's error).
    void SetStatus(const wchar_t* finnish, const QString& rest = {});
    void ShowStatus();
    // A new team play starts without the previous one's failed save or kept file on show.
    void ForgetPreviousTeamPlaysNews();
    // Serves the live standings while a team play runs and the settings ask for it; stops with it.
    void UpdateLivePage();
    // The status line names a team play the log shows unfinished, while none runs.
    void ShowUnfinishedTeamPlay();

    QTabWidget* tabs_;
    QSplitter* splitter_;
    CLogTreeModel* gamesModel_;
    CLogCtrl* gamesTree_;
    CTeamPlayListCtrl* standings_;
    CScoreBoardListCtrl* scoreboard_;
    CTPAdvancedSettingsSheet* sheet_;
    QLabel* status_;
    const wchar_t* statusFinnish_ = nullptr;
    QString statusRest_;
    QString saveFailure_;   // the latest failed save, shown first until a save works again
    QString previousKept_;  // where the previous team play's results file was kept, shown last
    QLabel* liveAddress_;
    CAppSettings* settings_ = nullptr;
    CTeamPlay* engine_ = nullptr;
    CParseThread* parse_ = nullptr;
    CSK2LogMessageSync* parseEvents_ = nullptr;
    std::unique_ptr<CTeamPlayRun> run_;
    std::unique_ptr<CLiveStandings> live_;
    bool teamPlayMode_ = false;
    bool fullParse_ = false;
};

}  // namespace norvalo
