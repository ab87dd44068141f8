/*
 * Runs the log page, a tab widget holding the browser and two raw log views. The browser has a
 * search bar above a splitter with the log tree pane and the competition window. The tree is
 * rebuilt from the parse run's games through the current filter and display switches, and it grows
 * live from parse events when no full parse is running. Selecting a node shows its competition in
 * the competition window and the info box, and scrolls the file view to its line. Commands go
 * through HandleCommand, and file-watcher events refresh the matching raw view. Init supplies the
 * settings, the run and the team play.
 */
#include "ui/log/LogDlg.h"

#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/AppSettings.h"
#include "base/Translator.h"
#include "log/model/LogRecords.h"
#include "log/parse/ParseThread.h"
#include "platform/TextCase.h"
#include "teamplay/TeamPlay.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/WindowTexts.h"
#include "ui/log/CompetitionWnd.h"
#include "ui/log/CountDialog.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogSearchWnd.h"
#include "ui/log/LogTreeModel.h"
#include "ui/log/RawLogView.h"
#include "ui/main/CommandIds.h"
#include "ui/main/StatusTexts.h"

namespace norvalo {

namespace {

// Switches are stored as integers 0 or 1, and any nonzero value reads as on.
bool ReadSwitch(const char* key, bool fallback) {
    return QSettings().value(QLatin1String(key), fallback ? 1 : 0).toInt() != 0;
}

void WriteSwitch(const char* key, bool value) {
    QSettings().setValue(QLatin1String(key), value ? 1 : 0);
}

}  // namespace

CLogDlg::CLogDlg(QWidget* parent)
    : QWidget(parent), tabs_(new QTabWidget), search_(new CLogSearchWnd), splitter_(new QSplitter(Qt::Horizontal)),
      model_(new CLogTreeModel(this)), treePane_(new CLogCtrl(model_)), competition_(new CCompetitionWnd),
      fileView_(new CRawLogView), chatView_(new CRawLogView) {
    // The switches are read before the widgets are built, so the raw views follow the stored
    // tracking state from the start.
    switches_.showGames = ReadSwitch("ShowGames", true);
    switches_.showEntries = ReadSwitch("ShowEntries", true);
    switches_.showInvalidGames = ReadSwitch("ShowInvalidGames", true);
    switches_.showInvalidCompetitions = ReadSwitch("ShowInvalidCompetitions", true);
    trackLog_ = ReadSwitch("TrackLog", false);
    trackChatLog_ = ReadSwitch("TrackChatLog", false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabs_);

    auto* browser = new QWidget;
    auto* browserLayout = new QVBoxLayout(browser);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    browserLayout->setSpacing(2);
    browserLayout->addWidget(search_);
    browserLayout->addWidget(splitter_, 1);
    splitter_->addWidget(treePane_);
    splitter_->addWidget(competition_);
    splitter_->setChildrenCollapsible(false);
    splitter_->setStretchFactor(1, 1);
    // Reads the stored width of the tree pane, 250 by default. Stretch factor 1 gives any extra
    // width to the competition side.
    const int treeWidth = QSettings().value(QStringLiteral("LogSplitterWidth"), 250).toInt();
    splitter_->setSizes({treeWidth, 600});

    // The titles stay empty here. ApplyTexts sets them through kBrowserTab, kFileTab and kChatTab,
    // so these indexes must match the order the tabs are added.
    tabs_->addTab(browser, QString());
    tabs_->addTab(fileView_, QString());
    tabs_->addTab(chatView_, QString());
    fileView_->setObjectName(QStringLiteral("playlogView"));
    chatView_->setObjectName(QStringLiteral("chatlogView"));
    fileView_->SetFollowing(trackLog_);
    chatView_->SetFollowing(trackChatLog_);

    QTreeView* tree = treePane_->Tree();
    // The current index, not the selection, decides which competition is shown.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &CLogDlg::OnSelectionChanged);
    connect(treePane_, &CLogCtrl::ContextMenuRequested, this, &CLogDlg::ShowContextMenu);
    connect(search_, &CLogSearchWnd::FiltersChanged, this, &CLogDlg::ApplyFilters);
    connect(search_, &CLogSearchWnd::ClearRequested, this, &CLogDlg::ClearFilters);
    ApplyTexts();
}

CLogDlg::~CLogDlg() {
    // The switches are saved here as well as after every handled command.
    SaveSwitches();
    QSettings().setValue(QStringLiteral("LogSplitterWidth"), splitter_->sizes().value(0, 250));
}

void CLogDlg::SaveSwitches() const {
    WriteSwitch("ShowGames", switches_.showGames);
    WriteSwitch("ShowEntries", switches_.showEntries);
    WriteSwitch("ShowInvalidGames", switches_.showInvalidGames);
    WriteSwitch("ShowInvalidCompetitions", switches_.showInvalidCompetitions);
    WriteSwitch("TrackLog", trackLog_);
    WriteSwitch("TrackChatLog", trackChatLog_);
}

void CLogDlg::Init(CAppSettings* settings, CParseThread* run, CTeamPlay* teamPlay) {
    settings_ = settings;
    run_ = run;
    teamPlay_ = teamPlay;
    // Applies the tooltip setting and loads the raw views right away. Before Init, settings_ is
    // null and both steps do nothing.
    OnSettingsApplied();
}

void CLogDlg::OnSettingsApplied() {
    if (settings_) SetLogToolTips(settings_->GetShowLogToolTips());
    LoadRawViews();
}

void CLogDlg::SetLogToolTips(bool shown) {
    model_->SetToolTipsShown(shown);
}

void CLogDlg::LoadRawViews() {
    if (!settings_) return;
    if (!settings_->GetGameLogFile().empty())
        fileView_->SetFile(settings_->GetGameLogFile());
    else
        fileView_->Clear();
    // An empty chat log path leaves the chat view as it is, while an empty game log path clears
    // the file view.
    if (!settings_->GetChatLogFile().empty()) chatView_->SetFile(settings_->GetChatLogFile());
}

void CLogDlg::ApplyTexts() {
    tabs_->setTabText(kBrowserTab, Tr(L"Logi"));
    tabs_->setTabText(kFileTab, Tr(L"Tiedosto"));
    tabs_->setTabText(kChatTab, Tr(L"Keskustelulogi"));
    search_->ApplyTexts();
    treePane_->ApplyTexts();
    competition_->ApplyTexts();
    // Item texts are asked of the rules each time they are drawn.
    treePane_->Tree()->viewport()->update();
    // Shows the current node's competition again so the rows and values are rebuilt in the new
    // language.
    const QModelIndex current = treePane_->Tree()->currentIndex();
    const int node = model_->NodeOf(current);
    if (node >= 0) ShowCompetition(model_->Tree().CompetitionAt(node));
}

// ---- the tree ----

void CLogDlg::Rebuild() {
    // The old node numbers mean nothing once the tree is rebuilt, so the live-update anchors are
    // reset and the views are emptied first.
    lastGameNode_ = -1;
    lastCompetitionNode_ = -1;
    ShowCompetition(nullptr);
    const CLogFilter filter = search_->Filter();
    treePane_->SetFilterStripShown(filter.IsSet());
    // With no run, or during a full parse, the tree stays empty. OnParseFinished rebuilds it when
    // the run ends.
    if (!run_ || fullRun_) {
        model_->Clear();
        return;
    }
    // The filter is prepared against the run's fish list before it is applied to the competitions.
    model_->Rebuild(run_->Games(), switches_, CPreparedLogFilter(filter, run_->Fishes()));
}

void CLogDlg::ApplyFilters() {
    Rebuild();
}

void CLogDlg::ClearFilters() {
    search_->ClearFilters();
    Rebuild();
}

void CLogDlg::ExpandAll(bool expand) {
    QTreeView* tree = treePane_->Tree();
    if (expand)
        tree->expandAll();
    else
        tree->collapseAll();
    // The current index is set again and scrolled to so it stays in view after the expansion
    // changes.
    const QModelIndex current = tree->currentIndex();
    if (current.isValid()) {
        tree->setCurrentIndex(current);
        tree->scrollTo(current);
    }
}

void CLogDlg::SelectNode(int node) {
    const QModelIndex index = model_->IndexOf(node);
    // A node the model has no index for is ignored.
    if (!index.isValid()) return;
    QTreeView* tree = treePane_->Tree();
    tree->setCurrentIndex(index);
    tree->scrollTo(index);
}

void CLogDlg::ShowCompetitionOf(const CCompetition* competition) {
    if (!competition) return;
    tabs_->setCurrentIndex(kBrowserTab);
    // A competition found in the tree is shown through OnSelectionChanged. Otherwise the current
    // index is cleared first, so the blanking that clear can cause comes before ShowCompetition
    // and does not undo it.
    const int node = model_->Tree().Find(competition);
    if (node >= 0) {
        SelectNode(node);
        return;
    }
    treePane_->Tree()->setCurrentIndex(QModelIndex());
    ShowCompetition(competition);
}

void CLogDlg::ShowCompetition(const CCompetition* competition) {
    competition_->SetCompetition(competition);
    treePane_->InfoBox()->SetCompetition(competition);
}

void CLogDlg::OnSelectionChanged() {
    const int node = model_->NodeOf(treePane_->Tree()->currentIndex());
    if (node < 0) {
        ShowCompetition(nullptr);
        emit StateChanged();
        return;
    }
    ShowCompetition(model_->Tree().CompetitionAt(node));
    // The file view scrolls only outside a full parse. A position of 0 or less means no line is
    // known.
    if (!fullRun_) {
        std::int32_t line = 0;
        switch (model_->Tree().At(node).kind) {
        case CLogTree::Kind::Game: line = model_->Tree().GameAt(node)->position; break;
        case CLogTree::Kind::Competition: line = model_->Tree().CompetitionAt(node)->position; break;
        case CLogTree::Kind::Entry: line = model_->Tree().EntryAt(node)->position; break;
        }
        if (line > 0) fileView_->ShowLineAtTop(line);
    }
    emit StateChanged();
}

// ---- commands ----

bool CLogDlg::HandleCommand(unsigned id) {
    // Unknown ids return false without saving or emitting. Every handled id falls through to the
    // save and StateChanged.
    switch (id) {
    case cmd::kParseLog: ParseCommand(); break;
    case cmd::kExpandAll: ExpandAll(true); break;
    case cmd::kCollapseAll: ExpandAll(false); break;
    // Each display switch flips and rebuilds the tree at once, which also clears the selection and
    // the live anchors.
    case cmd::kShowGames: switches_.showGames = !switches_.showGames; Rebuild(); break;
    case cmd::kHideInvalidGames: switches_.showInvalidGames = !switches_.showInvalidGames; Rebuild(); break;
    case cmd::kHideInvalidCompetitions:
        switches_.showInvalidCompetitions = !switches_.showInvalidCompetitions;
        Rebuild();
        break;
    case cmd::kShowEntries: switches_.showEntries = !switches_.showEntries; Rebuild(); break;
    case cmd::kApplyFilters: ApplyFilters(); break;
    case cmd::kClearFilters: ClearFilters(); break;
    case cmd::kTrackLog: trackLog_ = !trackLog_; fileView_->SetFollowing(trackLog_); break;
    case cmd::kTrackChatLog: trackChatLog_ = !trackChatLog_; chatView_->SetFollowing(trackChatLog_); break;
    case cmd::kStartTeamPlayHere: StartTeamPlayHere(); break;
    default: return false;
    }
    SaveSwitches();
    emit StateChanged();
    return true;
}

bool CLogDlg::IsCommandEnabled(unsigned id) const {
    if (id != cmd::kStartTeamPlayHere) return true;
    // Starting team play needs all of these: no running team play, an idle run with no full parse,
    // no parse error, a log path, and a competition at the current node.
    if (!run_ || (teamPlay_ && teamPlay_->IsRunning()) || run_->IsRunning() || fullRun_) return false;
    if (!run_->ErrorText().empty() || run_->LogPath().empty()) return false;
    const int node = model_->NodeOf(treePane_->Tree()->currentIndex());
    return node >= 0 && model_->Tree().CompetitionAt(node) != nullptr;
}

bool CLogDlg::IsCommandChecked(unsigned id) const {
    switch (id) {
    case cmd::kShowGames: return switches_.showGames;
    case cmd::kShowEntries: return switches_.showEntries;
    // The hide commands show as checked when the matching show switch is off.
    case cmd::kHideInvalidGames: return !switches_.showInvalidGames;
    case cmd::kHideInvalidCompetitions: return !switches_.showInvalidCompetitions;
    case cmd::kTrackLog: return trackLog_;
    case cmd::kTrackChatLog: return trackChatLog_;
    // Parse shows as checked while a run is busy, and pressing it again then cancels the run in
    // ParseCommand.
    case cmd::kParseLog: return run_ && (run_->IsRunning() || fullRun_);
    default: return false;
    }
}

void CLogDlg::ParseCommand() {
    if (!run_ || !settings_) return;
    if (run_->IsRunning()) {
        run_->Cancel();
        return;
    }
    if (teamPlay_ && teamPlay_->IsRunning()) {
        const QString question = Tr(L"Tiimipeli on käynnissä") + QStringLiteral("!!!\n") +
                                 Tr(L"Login päivittäminen lopettaa tiimipelin ja tyhjentää tulokset") +
                                 QStringLiteral(".\n\n") + Tr(L"Oletko varma että haluat jatkaa") + QStringLiteral("?");
        // A parse that would end a running team play needs the user's confirmation. Declining
        // leaves everything as it was.
        if (!ShowMessage(this, MessageKind::Question, question)) return;
    }
    // The raw views are reloaded from the settings before the run starts, so the file view holds
    // the file being parsed.
    LoadRawViews();
    run_->Start(settings_->GetGameLogFile(), settings_->GetSafeParsing());
}

void CLogDlg::StartTeamPlayHere() {
    // Checked again here because HandleCommand calls this without testing enablement.
    if (!IsCommandEnabled(cmd::kStartTeamPlayHere)) return;
    const int node = model_->NodeOf(treePane_->Tree()->currentIndex());
    const CCompetition* competition = model_->Tree().CompetitionAt(node);
    CCountDialog dialog(static_cast<unsigned>(lastCount_), this);
    if (dialog.exec() != QDialog::Accepted) return;
    // A positive number in the field becomes the next default even when counting to the end. A
    // zero or unreadable field keeps the old default.
    if (dialog.EnteredNumber() > 0) lastCount_ = static_cast<int>(dialog.EnteredNumber());
    // The count is 0 when counting to the end of the log.
    emit StartTeamPlayRequested(static_cast<int>(dialog.Count()), competition);
}

void CLogDlg::ShowContextMenu(const QPoint& globalPosition) {
    QMenu menu(this);
    // A 0 in this list marks a separator.
    const unsigned ids[] = {cmd::kExpandAll,    cmd::kCollapseAll,       0, cmd::kShowGames,
                            cmd::kHideInvalidGames, cmd::kHideInvalidCompetitions, cmd::kShowEntries, 0,
                            cmd::kApplyFilters, cmd::kClearFilters,      0, cmd::kStartTeamPlayHere};
    for (unsigned id : ids) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        // The text comes from the translator by command id, with the command's built-in text as
        // the fallback.
        QAction* action = menu.addAction(Q(TranslateId(id, BuiltInTextOf(id))));
        action->setData(id);
        action->setEnabled(IsCommandEnabled(id));
        // Only ids numbered from kShowGames to kShowEntries get a check mark. This depends on
        // those command ids falling in that range.
        if (id >= cmd::kShowGames && id <= cmd::kShowEntries) {
            action->setCheckable(true);
            action->setChecked(IsCommandChecked(id));
        }
    }
    // The chosen action's stored id goes through HandleCommand like any other command.
    if (QAction* chosen = menu.exec(globalPosition)) HandleCommand(chosen->data().toUInt());
}

// ---- parse events ----

bool CLogDlg::LiveUpdates() const {
    // Live additions happen only with a run, outside a full parse, and while the run is not busy.
    return run_ && !fullRun_ && !run_->IsRunning();
}

// The anchors are dropped, and the tree, the views and the search choices are emptied together.
void CLogDlg::OnLogCleared(bool) {
    lastGameNode_ = -1;
    lastCompetitionNode_ = -1;
    model_->Clear();
    ShowCompetition(nullptr);
    search_->Fill(nullptr);
}

void CLogDlg::OnParseStarted(bool) {
    // While fullRun_ is set, Rebuild keeps the tree empty and LiveUpdates ignores parse events.
    fullRun_ = true;
    emit StateChanged();
}

void CLogDlg::OnParseFinished(bool failed, bool) {
    // The end of a run that a newer run replaced before its news arrived: the newer run's records
    // are still being built on the worker, and its own end will follow.
    if (run_ && run_->IsRunning()) return;
    fullRun_ = false;
    if (!failed) {
        // The search choices are filled from the finished run before the rebuild that uses them.
        search_->Fill(run_);
        Rebuild();
    } else if (run_) {
        const int line = run_->ErrorLineNumber();
        // On failure, the error line is selected only when it lies within the lines the file view
        // holds, and the file tab is then brought forward.
        if (line >= 1 && line <= fileView_->LineCount()) {
            fileView_->SelectLine(line);
            tabs_->setCurrentIndex(kFileTab);
        }
    }
    emit StateChanged();
}

void CLogDlg::OnGameStarted(CGame* game, bool) {
    if (!LiveUpdates() || !switches_.showGames) return;
    // While a filter is set the session waits for a competition that passes it.
    if (search_->Filter().IsSet()) return;
    // Games go to the root, and the node is remembered as the parent for the competitions that
    // follow.
    lastGameNode_ = model_->Add(CLogTree::Kind::Game, game, CLogTree::kRoot);
    SelectNode(lastGameNode_);
}

void CLogDlg::OnGameEnded(CGame* game, bool) {
    if (!LiveUpdates()) return;
    const int node = model_->Tree().Find(game);
    if (node >= 0) model_->Refresh(node);
}

void CLogDlg::OnCompetitionStarted(CCompetition* competition, bool) {
    if (!LiveUpdates()) return;
    if (!CPreparedLogFilter(search_->Filter(), run_->Fishes()).Passes(*competition)) return;
    int parent = CLogTree::kRoot;
    if (switches_.showGames) {
        // Reuses the remembered game node when it still holds this competition's game. Otherwise
        // the game is looked up, and added at the root if it is missing. With games hidden,
        // competitions go to the root.
        if (lastGameNode_ < 0 || model_->Tree().GameAt(lastGameNode_) != competition->game)
            lastGameNode_ = model_->Tree().Find(competition->game);
        if (lastGameNode_ < 0 && competition->game)
            lastGameNode_ = model_->Add(CLogTree::Kind::Game, competition->game, CLogTree::kRoot);
        parent = lastGameNode_ >= 0 ? lastGameNode_ : CLogTree::kRoot;
    }
    // Remembered so the player entries that follow attach under this node.
    lastCompetitionNode_ = model_->Add(CLogTree::Kind::Competition, competition, parent);
    SelectNode(lastCompetitionNode_);
}

void CLogDlg::OnCompetitionEnded(CCompetition* competition, bool) {
    if (!LiveUpdates()) return;
    const int node = model_->Tree().Find(competition);
    if (node < 0) return;
    model_->Refresh(node);
    SelectNode(node);
    // An aborted competition stays selected, but the views are emptied.
    if (competition->status == EndStatus::Aborted) ShowCompetition(nullptr);
}

void CLogDlg::OnCompetitionCompleted(CCompetition* competition, bool) {
    if (!LiveUpdates()) return;
    const int node = model_->Tree().Find(competition);
    if (node < 0) return;
    model_->Refresh(node);
    SelectNode(node);
    ShowCompetition(competition);
}

void CLogDlg::OnPlayerEntry(CCompetition* competition, CPlayerEntry* entry, bool) {
    if (!LiveUpdates() || !switches_.showEntries || lastCompetitionNode_ < 0) return;
    // Entries attach only under the competition added last, and entries for any other competition
    // are dropped.
    if (model_->Tree().CompetitionAt(lastCompetitionNode_) != competition) return;
    model_->Add(CLogTree::Kind::Entry, entry, lastCompetitionNode_);
}

// ---- file events ----

CRawLogView* CLogDlg::ViewOf(const FileInfo& file) const {
    // First tries the path each view has open, ignoring case.
    for (CRawLogView* view : {fileView_, chatView_})
        if (!view->Path().empty() && EqualsIgnoreCase(view->Path().wstring(), file.path.wstring())) return view;
    // A file the view could not open yet: match by name.
    if (settings_ && EqualsIgnoreCase(file.path.wstring(), settings_->GetGameLogFile())) return fileView_;
    if (settings_ && EqualsIgnoreCase(file.path.wstring(), settings_->GetChatLogFile())) return chatView_;
    return nullptr;
}

void CLogDlg::OnFileSizeChanged(const FileInfo& file) {
    // A size change is handled the same way as a modification.
    OnFileModified(file);
}

void CLogDlg::OnFileModified(const FileInfo& file) {
    if (CRawLogView* view = ViewOf(file)) {
        // A view without a file opens it now, and a view that already has one reads it again.
        if (view->Path().empty())
            view->SetFile(file.path);
        else
            view->Refresh();
    }
}

void CLogDlg::OnFileDeleted(const FileInfo& file) {
    if (CRawLogView* view = ViewOf(file)) view->Refresh();
}

void CLogDlg::OnFileCreated(const FileInfo& file) {
    if (CRawLogView* view = ViewOf(file)) view->SetFile(file.path);
}

}  // namespace norvalo
