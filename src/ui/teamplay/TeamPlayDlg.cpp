/*
 * Builds the team play window and wires it both ways: Init hands it the settings, parse run,
 * engine and parse events, creates the run with this window as its view plus the live standings
 * server, and joins the run and the window to the parse events. The run then calls back through
 * the view methods to warn, ask, fill the games tree and refresh the two lists. The window's own
 * commands (toggle, recount, save) go to the run, and each returns early until Init has made one.
 * The status line is rebuilt from three parts: the latest failed save, the current message and the
 * kept previous file. Detach must run before the parse events go away.
 */
#include "ui/teamplay/TeamPlayDlg.h"

#include <QFileDialog>
#include <QLabel>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/AppLog.h"
#include "app/AppSettings.h"
#include "log/parse/LogMessageSync.h"
#include "log/parse/ParseThread.h"
#include "platform/CodePage.h"
#include "teamplay/TeamPlay.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/WindowTexts.h"
#include "ui/log/CompetitionWnd.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogTreeModel.h"
#include "ui/teamplay/TeamPlayLists.h"
#include "ui/teamplay/TeamPlaySettingsPages.h"

namespace norvalo {
namespace {

// The left pane's width is kept in QSettings under this key: read when the window is built,
// written when it is destroyed.
constexpr const char* kSplitterWidthKey = "TeamPlaySplitterWidth";
constexpr int kDefaultSplitterWidth = 250;
// One Finnish title per tab, in the order the constructor adds them; ApplyTexts passes each
// through Tr by tab index.
const wchar_t* const kTabNames[] = {L"Tilanne", L"Pistepörssi", L"Asetukset"};

}  // namespace

CTeamPlayDlg::CTeamPlayDlg(QWidget* parent)
    : QWidget(parent),
      tabs_(new QTabWidget),
      splitter_(new QSplitter(Qt::Horizontal)),
      gamesModel_(new CLogTreeModel(this)),
      gamesTree_(new CLogCtrl(gamesModel_)),
      standings_(new CTeamPlayListCtrl),
      scoreboard_(new CScoreBoardListCtrl),
      sheet_(new CTPAdvancedSettingsSheet),
      status_(new QLabel),
      liveAddress_(new QLabel) {
    tabs_->setObjectName(QStringLiteral("1133"));
    standings_->setObjectName(QStringLiteral("1227"));
    scoreboard_->setObjectName(QStringLiteral("1196"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_->addWidget(gamesTree_);
    splitter_->addWidget(standings_);
    splitter_->setStretchFactor(1, 1);
    // The right pane starts at least 600 wide: a saved left width of 250 gives sizes {250, 600},
    // one of 800 gives {800, 800}; the stretch factor then hands any extra room to the right pane.
    const int left = QSettings().value(QLatin1String(kSplitterWidthKey), kDefaultSplitterWidth).toInt();
    splitter_->setSizes({left, std::max(left, 600)});
    tabs_->addTab(splitter_, QString());
    tabs_->addTab(scoreboard_, QString());
    tabs_->addTab(sheet_, QString());
    layout->addWidget(tabs_, 1);
    status_->setTextFormat(Qt::PlainText);
    status_->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(status_);
    liveAddress_->setTextFormat(Qt::PlainText);
    liveAddress_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    liveAddress_->setContentsMargins(6, 0, 6, 2);
    liveAddress_->setVisible(false);
    layout->addWidget(liveAddress_);
    tabs_->setCurrentIndex(kSettingsTab);

    // The info box follows the current node of the games tree, looked up through the model's node
    // for the index.
    connect(gamesTree_->Tree()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                gamesTree_->InfoBox()->SetCompetition(gamesModel_->Tree().CompetitionAt(gamesModel_->NodeOf(current)));
            });
    connect(sheet_->StartPage(), &CTPStartSettingsDlg::RecountRequested, this, &CTeamPlayDlg::Recount);
    connect(sheet_->StartPage(), &CTPStartSettingsDlg::SaveResultsRequested, this, &CTeamPlayDlg::SaveResultsToChosenFile);
    // A page already served moves to the new port or address (or goes) at once.
    connect(sheet_->LivePage(), &CTPLivePage::LivePageChanged, this, [this] {
        // Stopping first lets UpdateLivePage start the server again with the new settings, but
        // only while a team play runs and the settings still ask for serving.
        if (live_ && live_->IsServing()) live_->Stop();
        UpdateLivePage();
    });
    // Runs before Init, so engine_, settings_ and live_ are still null: only the tab titles,
    // sheet, tree texts and an empty status line are set here.
    ApplyTexts();
}

CTeamPlayDlg::~CTeamPlayDlg() {
    // value(0, default) falls back to 250 when the splitter reports no sizes.
    QSettings().setValue(QLatin1String(kSplitterWidthKey), splitter_->sizes().value(0, kDefaultSplitterWidth));
    Detach();
}

void CTeamPlayDlg::Detach() {
    // A second call does nothing, since the pointer is cleared below; the destructor calls it
    // again after the main window may already have.
    if (!parseEvents_) return;
    parseEvents_->RemoveListener(this);
    // The run joined the events in Init as well, and it is destroyed with this window, so it must
    // leave too.
    if (run_) parseEvents_->RemoveListener(run_.get());
    parseEvents_ = nullptr;
}

void CTeamPlayDlg::Init(CAppSettings* settings, CParseThread* parse, CTeamPlay* engine, IEventChannel& channel,
                        CSK2LogMessageSync* parseEvents) {
    settings_ = settings;
    engine_ = engine;
    parse_ = parse;
    parseEvents_ = parseEvents;
    CTeamPlaySettings& teamPlaySettings = settings->GetTeamPlaySettings();
    // The run gets this window as its view; it and the live standings server share the engine and
    // the channel.
    run_ = std::make_unique<CTeamPlayRun>(*parse, teamPlaySettings, channel, *this, *engine);
    live_ = std::make_unique<CLiveStandings>(*engine, channel);
    // Without parse events neither the run nor the games tree follows the log.
    if (parseEvents_) {
        parseEvents_->AddListener(run_.get());
        parseEvents_->AddListener(this);
    }
    sheet_->SetSettings(&teamPlaySettings);
    // The lists show their headers before the first counted game.
    standings_->ShowColumns(teamPlaySettings);
    scoreboard_->ShowColumns(teamPlaySettings);
}

// False before Init, when there is no run.
bool CTeamPlayDlg::IsRunning() const { return run_ && run_->IsRunning(); }

void CTeamPlayDlg::ToggleTeamPlay() {
    if (!run_) return;
    if (run_->IsRunning()) {
        StopTeamPlay();
    } else {
        ForgetPreviousTeamPlaysNews();
        run_->StartTeamPlay();
    }
    // The live page follows the new state: served after a start when the settings ask for it,
    // stopped after a stop.
    UpdateLivePage();
}

void CTeamPlayDlg::StopTeamPlay() {
    if (run_) run_->StopTeamPlay();
    UpdateLivePage();
}

bool CTeamPlayDlg::StartTeamPlayFrom(int count, const CCompetition* competition) {
    // A negative count is refused here, so it never reaches the run's unsigned count, where -1
    // would become a huge number.
    if (!run_ || count < 0) return false;
    ForgetPreviousTeamPlaysNews();
    // The run counts the log's own records; the tree hands out what it shows of them.
    const bool started = run_->StartFromEntry(const_cast<CCompetition*>(competition), static_cast<unsigned>(count));
    UpdateLivePage();
    return started;
}

void CTeamPlayDlg::Recount() {
    if (!run_) return;
    run_->Recount();
    // The games tree is rebuilt from the engine's list of competitions, so it shows what the
    // recount left.
    RefillGamesTree();
}

void CTeamPlayDlg::SaveResultsToChosenFile() {
    // The settings are checked before the dialog, so a file is asked for only when the run accepts
    // them.
    if (!run_ || !run_->CheckSettings()) return;
    const QString filter = Tr(L"HTML-tiedostot") + QStringLiteral(" (*.html *.htm);;") + Tr(L"ODF-tiedostot") +
                           QStringLiteral(" (*.ods)");
    QFileDialog dialog(this, Tr(L"Valitse kohdetiedosto..."), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without a suffix is saved as .ods.
    dialog.setDefaultSuffix(QStringLiteral("ods"));
    // A cancelled dialog, or an accepted one with no file, leaves everything as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveResultsTo(dialog.selectedFiles().front());
}

bool CTeamPlayDlg::SaveResultsTo(const QString& path) {
    if (!run_) return false;
    std::wstring error;
    const std::filesystem::path chosen(path.toStdString());
    // On failure the run fills `error`, which is shown as it is in an error box; the status line
    // stays unchanged.
    if (!run_->SaveResultsTo(chosen, error)) {
        ShowMessage(this, MessageKind::Error, Q(error));
        return false;
    }
    SetStatus(L"Tulokset tallennettu", QStringLiteral(": ") + path);
    return true;
}

void CTeamPlayDlg::ApplyTexts() {
    for (int tab = 0; tab < tabs_->count(); ++tab) tabs_->setTabText(tab, Tr(kTabNames[tab]));
    sheet_->ApplyTexts();
    gamesTree_->ApplyTexts();
    gamesTree_->InfoBox()->ApplyTexts();
    // The standings of a stopped team play stay on show until the next start: they change
    // language with the rest of the window.
    if (engine_ && (IsRunning() || standings_->RowCount() > 0)) {
        RefreshStandings();
    } else if (settings_) {
        standings_->ShowColumns(settings_->GetTeamPlaySettings());
        scoreboard_->ShowColumns(settings_->GetTeamPlaySettings());
    }
    ShowStatus();
    // UpdateLivePage also rewrites the live address line through Tr.
    UpdateLivePage();
}

// ---- the view of the run ----

void CTeamPlayDlg::ShowWarning(const std::wstring& text) { ShowMessage(this, MessageKind::Warning, Q(text)); }
void CTeamPlayDlg::ShowError(const std::wstring& text) { ShowMessage(this, MessageKind::Error, Q(text)); }
bool CTeamPlayDlg::AskYesNo(const std::wstring& text) { return ShowMessage(this, MessageKind::Question, Q(text)); }
// Yes continues the unfinished team play and No starts a new one; Cancel falls through to return
// Cancel.
UnfinishedChoice CTeamPlayDlg::AskAboutUnfinished(const std::wstring& text) {
    switch (AskYesNoCancel(this, Q(text), L"Jatka keskeneräistä", L"Aloita uusi")) {
        case Choice::Yes: return UnfinishedChoice::Continue;
        case Choice::No: return UnfinishedChoice::StartNew;
        case Choice::Cancel: break;
    }
    return UnfinishedChoice::Cancel;
}
void CTeamPlayDlg::ShowStandingsTab() { tabs_->setCurrentIndex(kStandingsTab); }
void CTeamPlayDlg::ShowSettingsTab() { tabs_->setCurrentIndex(kSettingsTab); }

// The info box is cleared before the model, so it shows no competition that the tree no longer
// lists.
void CTeamPlayDlg::ClearStandings() {
    standings_->Clear();
    scoreboard_->Clear();
    gamesTree_->InfoBox()->SetCompetition(nullptr);
    gamesModel_->Clear();
}

// Only stored here; OnCompetitionStarted reads it to decide whether a started game joins the tree.
void CTeamPlayDlg::SetGamesTreeTeamPlayMode(bool on) { teamPlayMode_ = on; }

void CTeamPlayDlg::AddGame(CCompetition* competition) {
    if (!competition) return;
    // A game may be reported twice (its start, and the run's own list); it is shown once.
    const CLogTree& tree = gamesModel_->Tree();
    // Only the root's children are compared, since AddGame always adds under the root.
    for (int child : tree.Children(CLogTree::kRoot))
        if (tree.At(child).record == competition) return;
    const int node = gamesModel_->Add(CLogTree::Kind::Competition, competition, CLogTree::kRoot);
    // The new game becomes current, which through the selection connection shows it in the info
    // box, and is scrolled into view.
    gamesTree_->Tree()->setCurrentIndex(gamesModel_->IndexOf(node));
    gamesTree_->Tree()->scrollTo(gamesModel_->IndexOf(node));
}

void CTeamPlayDlg::RefillGamesTree() {
    if (!engine_) return;
    gamesTree_->InfoBox()->SetCompetition(nullptr);
    gamesModel_->Clear();
    // Each competition goes through AddGame, so the last one ends up current and in view.
    for (CCompetition* competition : engine_->Competitions().Items()) AddGame(competition);
}

void CTeamPlayDlg::RefreshStandings() {
    if (!engine_) return;
    standings_->Refill(*engine_);
    scoreboard_->Refill(*engine_);
    // A game shown at its start carries the unfinished picture until it is counted.
    gamesModel_->RefreshAll();
}

void CTeamPlayDlg::EnableRecount(bool enabled) { sheet_->StartPage()->EnableRecount(enabled); }
void CTeamPlayDlg::EnableSaveResults(bool enabled) { sheet_->StartPage()->EnableSaveResults(enabled); }

void CTeamPlayDlg::OnResultsFileSaved(const std::filesystem::path& target) {
    // A save that works clears the failure, so the status line no longer leads with it.
    saveFailure_.clear();
    SetStatus(L"Tulokset tallennettu", QStringLiteral(": ") + QString::fromStdString(target.string()));
    emit ResultsFileSaved(true);
}

void CTeamPlayDlg::OnResultsFileFailed(const std::wstring& text) {
    saveFailure_ = Q(text);
    // SetStatus(nullptr) empties the message, which leaves only the failure and any kept file on
    // the line.
    SetStatus(nullptr);
    emit ResultsFileSaved(false);
}

void CTeamPlayDlg::OnPreviousResultsKept(const std::wstring& text) {
    // Where the previous evening went stays in sight through the team play's saves and uploads.
    previousKept_ = Q(text);
    ShowStatus();
}

void CTeamPlayDlg::ForgetPreviousTeamPlaysNews() {
    saveFailure_.clear();
    previousKept_.clear();
    ShowStatus();
}

void CTeamPlayDlg::OnUploadStarted() {
    SetStatus(L"Ladataan tuloksia palvelimelle", QStringLiteral("..."));
    emit UploadStarted();
}

void CTeamPlayDlg::OnUploadFinished(bool success, const std::wstring& errorText) {
    if (success)
        SetStatus(L"Tulokset ladattu palvelimelle");
    else
        SetStatus(L"Tulosten lataus palvelimelle epäonnistui", QStringLiteral(": ") + Q(errorText));
    emit UploadFinished(success);
}

void CTeamPlayDlg::SetStatus(const wchar_t* finnish, const QString& rest) {
    statusFinnish_ = finnish;
    statusRest_ = rest;
    ShowStatus();
}

void CTeamPlayDlg::ShowStatus() {
    QString text = (statusFinnish_ ? Tr(statusFinnish_) : QString()) + statusRest_;
    // The file on disk is behind the standings until a save works again: an upload's news that
    // follows must not hide that.
    const auto join = [](const QString& first, const QString& second) {
        return first.isEmpty() || second.isEmpty() ? first + second : first + QStringLiteral(" | ") + second;
    };
    // Example: failure "F", message "M: p" and kept file "K" give "F | M: p | K"; an empty part
    // drops its separator, so with no failure the line reads "M: p | K".
    text = join(join(saveFailure_, text), previousKept_);
    status_->setText(text);
    // The same text serves as the tool tip, for a line longer than the label can show.
    status_->setToolTip(text);
}

void CTeamPlayDlg::UpdateLivePage() {
    // Before Init there is no server and no settings to read.
    if (!live_ || !settings_) return;
    const CLivePageSettings& page = settings_->GetTeamPlaySettings().GetLivePage();
    // A server that is already running is left as it is even if its page settings differ; the
    // settings page's change handler stops it first for that case.
    if (IsRunning() && page.GetServe() && !live_->IsServing()) {
        std::string error;
        // A failed start goes both to the log and to the status line, with the server's error text
        // after the program's.
        if (!live_->Start(page, std::nullopt, error)) {
            CAppLog::GetInstance().PrintError(L"Live standings cannot be served: %s\n", FromUtf8(error));
            SetStatus(L"Live-sivua ei voitu käynnistää", QStringLiteral(": ") + QString::fromStdString(error));
        }
    } else if (!IsRunning() && live_->IsServing()) {
        live_->Stop();
    }
    // Refreshed on every call, so the line shows only while the server reports a non-empty
    // address.
    const std::string address = live_->OverlayAddress();
    liveAddress_->setText(address.empty() ? QString() : Tr(L"Live-sivu") + QStringLiteral(": ") + QString::fromStdString(address));
    liveAddress_->setVisible(!address.empty());
}

// ---- parse events ----

void CTeamPlayDlg::OnLogCleared(bool) {
    ClearStandings();
    UpdateLivePage();  // the run has dropped its team play
}
// Set for the length of a full parse; OnCompetitionStarted adds no games while it is set.
void CTeamPlayDlg::OnParseStarted(bool) { fullParse_ = true; }
void CTeamPlayDlg::OnParseFinished(bool, bool) {
    fullParse_ = false;
    // The end of a parse is when the log's unfinished team play is known, so the status line may
    // name it now.
    ShowUnfinishedTeamPlay();
}

void CTeamPlayDlg::ShowUnfinishedTeamPlay() {
    // The organiser learns of a team play the log shows unfinished before starting one; the start
    // then asks what to do with it.
    if (!parse_ || IsRunning() || !parse_->Unfinished()) return;
    SetStatus(L"Logissa on kesken jäänyt tiimipeli", QStringLiteral(": ") + Q(parse_->Unfinished()->name));
}

void CTeamPlayDlg::OnCompetitionStarted(CCompetition* competition, bool fromWorker) {
    // A game joins the tree only in team play mode, only from an event on the window thread rather
    // than the worker, and not during a full parse.
    if (teamPlayMode_ && !fromWorker && !fullParse_) AddGame(competition);
}

}  // namespace norvalo
