#pragma once
// The log page of the main window: the browser ("Logi": filters, tree, competition window) and the
// raw text of "playlog.txt" ("Tiedosto") and "chatlog.txt" ("Keskustelulogi"). It follows the parse
// run (full runs fill the tree when they end; continue runs add what the game appended, live) and
// the log tracker's file events (the raw views follow the files).
#include <QWidget>

#include <filesystem>

#include "log/parse/LogListener.h"
#include "log/view/LogTree.h"
#include "log/watch/FileWatcher.h"

class QSplitter;
class QTabWidget;

namespace norvalo {

class CAppSettings;
class CCompetitionWnd;
class CLogCtrl;
class CLogSearchWnd;
class CLogTreeModel;
class CParseThread;
class CRawLogView;
class CTeamPlay;

class CLogDlg : public QWidget, public ILogListener, public IFileWatcherListener {
    Q_OBJECT
public:
    enum Tab { kBrowserTab = 0, kFileTab = 1, kChatTab = 2 };

    explicit CLogDlg(QWidget* parent = nullptr);
    ~CLogDlg() override;

    // What the main window hands over once: the working settings, the parse run and the team play.
    void Init(CAppSettings* settings, CParseThread* run, CTeamPlay* teamPlay);

    // Commands 32784 to 32794 and 32810: true when handled.
    bool HandleCommand(unsigned id);
    bool IsCommandEnabled(unsigned id) const;
    bool IsCommandChecked(unsigned id) const;

    void ApplyTexts();
    // The settings were applied: tool tips and both raw views from the configured paths.
    void OnSettingsApplied();
    void SetLogToolTips(bool shown);
    // Shows the competition on the browser tab with its item selected (a double click in the team
    // play's games tree). A competition that the switches or filters hide is shown all the same,
    // with no item selected.
    void ShowCompetitionOf(const CCompetition* competition);

    // Parse events (UI thread).
    void OnLogCleared(bool fromWorker) override;
    void OnParseStarted(bool fromWorker) override;
    void OnParseFinished(bool failed, bool fromWorker) override;
    void OnGameStarted(CGame* game, bool fromWorker) override;
    void OnGameEnded(CGame* game, bool fromWorker) override;
    void OnCompetitionStarted(CCompetition* competition, bool fromWorker) override;
    void OnCompetitionEnded(CCompetition* competition, bool fromWorker) override;
    void OnCompetitionCompleted(CCompetition* competition, bool fromWorker) override;
    void OnPlayerEntry(CCompetition* competition, CPlayerEntry* entry, bool fromWorker) override;

    // File events of the tracked logs (UI thread): the raw views follow their files.
    void OnFileSizeChanged(const FileInfo& file) override;
    void OnFileModified(const FileInfo& file) override;
    void OnFileDeleted(const FileInfo& file) override;
    void OnFileCreated(const FileInfo& file) override;

    // Parts for the main window and tests.
    const LogTreeSwitches& Switches() const { return switches_; }
    bool IsTrackingLog() const { return trackLog_; }
    bool IsTrackingChatLog() const { return trackChatLog_; }
    CLogTreeModel* Model() const { return model_; }
    CLogSearchWnd* Search() const { return search_; }
    CLogCtrl* TreePane() const { return treePane_; }
    CCompetitionWnd* CompetitionWindow() const { return competition_; }
    CRawLogView* FileView() const { return fileView_; }
    CRawLogView* ChatView() const { return chatView_; }
    QTabWidget* Tabs() const { return tabs_; }
    // Rebuilds the tree with the switches and the filters (after a run, a switch or a filter change).
    void Rebuild();
    // Expands or collapses every item, keeping the selection in view.
    void ExpandAll(bool expand);
    void ApplyFilters();
    void ClearFilters();
    int LastTeamPlayCount() const { return lastCount_; }

signals:
    // Command 32784: the main window asks about a running team play first (true goes on).
    void StartTeamPlayRequested(int count, const CCompetition* competition);
    // The switches or the selection changed: the tool bar and the prompts follow.
    void StateChanged();

private:
    void ParseCommand();
    void StartTeamPlayHere();
    void ShowContextMenu(const QPoint& globalPosition);
    void OnSelectionChanged();
    void ShowCompetition(const CCompetition* competition);
    void SelectNode(int node);
    bool LiveUpdates() const;
    void LoadRawViews();
    CRawLogView* ViewOf(const FileInfo& file) const;
    void SaveSwitches() const;

    CAppSettings* settings_ = nullptr;
    CParseThread* run_ = nullptr;
    CTeamPlay* teamPlay_ = nullptr;
    QTabWidget* tabs_;
    CLogSearchWnd* search_;
    QSplitter* splitter_;
    CLogTreeModel* model_;
    CLogCtrl* treePane_;
    CCompetitionWnd* competition_;
    CRawLogView* fileView_;
    CRawLogView* chatView_;
    LogTreeSwitches switches_;
    bool trackLog_ = false;
    bool trackChatLog_ = false;
    bool fullRun_ = false;  // between OnParseStarted and OnParseFinished of a full run
    int lastGameNode_ = -1;
    int lastCompetitionNode_ = -1;
    int lastCount_ = 3;
};

}  // namespace norvalo
