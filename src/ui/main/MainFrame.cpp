/*
 * Builds and runs the program's main window: menus, a tool bar, a six-pane status bar and three
 * tabs (log browser, team play, settings). It joins them to the settings, the team play, the log
 * parser and the file watcher. Parser and file events reach this window, the log dialog and the
 * tracker through two message syncs whose listeners it registers; settings and team-play changes
 * come through their own listeners. Every menu and tool-bar command goes to OnCommand, which
 * dispatches by id and then calls UpdateCommandStates to refresh enabled, checked, icon and
 * tool-tip state. Create must succeed before the window is shown. Unsaved settings are offered
 * once, in closeEvent or else in the destructor.
 */
#include "ui/main/MainFrame.h"

#include <xcb/xcb.h>

#include <QActionGroup>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QHBoxLayout>
#include <QSettings>

#include "app/GameFiles.h"
#include "base/AppLog.h"
#include "base/AppSettingsException.h"
#include "base/Translator.h"
#include "log/model/LogRecords.h"
#include "log/model/Units.h"
#include "log/parse/LogMessageSync.h"
#include "platform/PathText.h"
#include "platform/SystemError.h"
#include "platform/TextCase.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/WindowTexts.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogDlg.h"
#include "ui/main/CommandIds.h"
#include "ui/main/Looks.h"
#include "ui/resources/Pictures.h"
#include "ui/settings/SettingsDlg.h"
#include "ui/teamplay/TeamPlayDlg.h"

namespace norvalo {

namespace {

// The parse animation cycles through 17 pictures starting at kFirstAnimationPicture, so it uses
// pictures 361 to 377 before wrapping.
constexpr int kAnimationFrames = 17;
constexpr int kFirstAnimationPicture = 361;
constexpr int kParsedPicture = 426;
constexpr int kErrorPicture = 427;
constexpr int kTeamPlayRunningPicture = 434;
constexpr int kTeamPlayStoppedPicture = 435;

// Status-bar pictures are always rendered at 16 by 16, the fixed size of the pane icons made in
// CreateStatusBar.
QPixmap Picture(int number) {
    return ui::PictureIcon(number).pixmap(16, 16);
}

// A command's picture uses the command id as its picture number. An id without a picture gives a
// null icon, which MakeAction leaves unset.
QIcon CommandIcon(unsigned id) {
    return ui::PictureIcon(static_cast<int>(id));
}

// The look names of the View menu, and which of them sit under "Office 2007".
const std::pair<unsigned, const wchar_t*> kLooks[] = {
    {202, L"Windows 2000"}, {203, L"Office XP"}, {204, L"Windows XP"}, {205, L"Office 2003"},
    {206, L"Visual Studio 2005"}, {207, L"Sininen"}, {208, L"Musta"}, {209, L"Hopea"}, {210, L"Aqua"}};

}  // namespace

// snapshot_ is loaded from the same settings file as settings_ and serves as the saved state that
// later changes are compared against. sync_ is built on the parser's run and the event channel, so
// parse events arrive through it. This window is its first listener.
CMainFrame::CMainFrame(IEventChannel& channel, std::filesystem::path settingsFile)
    : channel_(channel), settings_(settingsFile), snapshot_(settingsFile), teamPlay_(&settings_.GetTeamPlaySettings()),
      parser_(channel), runner_(parser_.Run()) {
    sync_ = std::make_unique<CSK2LogMessageSync>(parser_.Run(), channel_);
    fileSync_ = std::make_unique<CFileWatcherMessageSync>(watcher_, channel_);
    sync_->AddListener(this);
    teamPlay_.AddListener(this);
    settings_.AddListener(this);
    // A stored look outside 202..210 is not rejected here; ApplyLookCommand in Create turns it
    // into 207 and writes that back.
    look_ = QSettings().value(QStringLiteral("ApplicationLook"), cmd::kDefaultLook).toUInt();
    setWindowTitle(QStringLiteral("Norvalo"));
    setWindowIcon(QIcon(QStringLiteral(":/res/128")));
}

// Teardown order matters. The event filter goes first, then the parser and watcher stop, so no
// worker posts to listeners being removed. The dialogs and the tracker leave the syncs before the
// syncs are reset.
CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // The workers stop before the windows that hear of them go.
    parser_.Cancel();
    watcher_.Stop();
    // A window closed by the user was asked in closeEvent; one destroyed without closing is asked here.
    if (created_ && !settingsOffered_) OfferUnsavedSettings(false);
    if (tracker_) {
        sync_->RemoveListener(tracker_.get());
        fileSync_->RemoveListener(tracker_.get());
    }
    if (logDlg_) {
        sync_->RemoveListener(logDlg_);
        fileSync_->RemoveListener(logDlg_);
    }
    if (teamPlayDlg_) teamPlayDlg_->Detach();
    sync_->RemoveListener(this);
    teamPlay_.RemoveListener(this);
    settings_.RemoveListener(this);
    fileSync_.reset();
    sync_.reset();
    // The tab widget owns the three dialogs added as its pages, so deleting it deletes them. The
    // pointers are then nulled so that any later event handling sees null rather than freed
    // windows.
    delete tabs_;
    tabs_ = nullptr;
    logDlg_ = nullptr;
    teamPlayDlg_ = nullptr;
    settingsDlg_ = nullptr;
}

// Returns false only when the settings file cannot be loaded. A missing game log is reported but
// the window is still built, and the log path can be set later on the settings tab.
bool CMainFrame::Create() {
    try {
        settings_.Load(parser_.Run().Lakes(), parser_.Run().Fishes());
    } catch (const CAppSettingsException& error) {
        ShowMessage(nullptr, MessageKind::Error,
                    Tr(L"Ohjelman asetusten lataus epäonnistui") + QStringLiteral("!!!\r\n") + Q(error.Message()));
        return false;
    }
    if (settings_.GetGameLogFile().empty()) {
        if (auto found = FindGameFile(L"playlog.txt")) {
            settings_.SetGameLogFile(found->wstring());
        } else {
            ShowMessage(nullptr, MessageKind::Error,
                        Tr(L"Selmikko 2 Logitiedostoa ei löydy") + QStringLiteral("!\n") +
                            Tr(L"Määritä Selmikko 2 logitiedoston sijainti asetukset - välilehdellä") +
                            QStringLiteral("."));
        }
    }
    const CTranslationInfo* current = GetTranslator() ? GetTranslator()->GetCurrentTranslation() : nullptr;
    snapshot_.SetLanguage(current ? current->code : std::wstring());
    // The look is applied before the menus exist. lookGroup_ is still null here, so
    // ApplyLookCommand skips the check marks and CreateMenus sets them from look_ instead.
    ApplyLookCommand(look_);
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    CreateChildren();
    // Needs the status panes from CreateStatusBar and the log dialog from CreateChildren, so it
    // must come after both. SetLogStatus returns before touching panes that do not exist yet.
    SetLogStatus(LogState::Parsed);
    SetTeamPlayStatus();
    ActivateChild(kLogChild);

    // The tracker is built after the log path may have been filled in above from the game folder.
    // It listens on both syncs, so it hears parse events and file events.
    tracker_ = std::make_unique<CLogTracker>(runner_, settings_.GetGameLogFile(), settings_.GetSafeParsing());
    sync_->AddListener(tracker_.get());
    fileSync_->AddListener(tracker_.get());
    // A chat log found in the game folder is always watched. TrackGameLog adds the configured one,
    // and only the game log is enabled there.
    if (auto chat = FindGameFile(L"chatlog.txt")) watcher_.AddFile(*chat);
    TrackGameLog(settings_.GetGameLogFile(), settings_.GetChatLogFile());
    // Installed on the whole application so that every tool tip passes through eventFilter and can
    // be silenced by the setting.
    qApp->installEventFilter(this);
    created_ = true;
    return true;
}

// With no game log nothing is watched, not even the chat log. The game log is enabled at once; the
// chat log is only added.
void CMainFrame::TrackGameLog(const std::wstring& gameLog, const std::wstring& chatLog) {
    if (gameLog.empty()) return;
    watcher_.AddFile(gameLog);
    watcher_.SetEnabled(gameLog, true);
    if (!chatLog.empty()) watcher_.AddFile(chatLog);
}

void CMainFrame::StartFirstParse() {
    if (!settings_.GetGameLogFile().empty())
        parser_.Run().Start(settings_.GetGameLogFile(), settings_.GetSafeParsing());
}

void CMainFrame::StartTracking() {
    watcher_.Start();
}

// ---- building ----

QAction* CMainFrame::MakeAction(unsigned id, QMenu* menu) {
    // One QAction per id, created on first use and reused. A later call with another menu adds the
    // same action there. A second call for a language id after BuildLanguageMenu clears the menu
    // therefore keeps its existing connections.
    QAction* action = actions_.count(id) ? actions_[id] : nullptr;
    if (!action) {
        action = new QAction(this);
        SetControlId(action, id, Q(BuiltInTextOf(id)));
        const QIcon icon = CommandIcon(id);
        if (!icon.isNull()) action->setIcon(icon);
        // triggered runs the command and hovered writes its prompt into pane 0. ShowIdlePrompt
        // puts the idle text back when a menu hides or the pointer leaves the tool bar.
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        connect(action, &QAction::hovered, this, [this, id] { ShowPrompt(id); });
        actions_[id] = action;
    }
    if (menu) menu->addAction(action);
    return action;
}

QAction* CMainFrame::Action(unsigned id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void CMainFrame::CreateMenus() {
    fileMenu_ = menuBar()->addMenu(QString());
    MakeAction(cmd::kOpenGameLog, fileMenu_);
    MakeAction(cmd::kOpenGameFolder, fileMenu_);
    MakeAction(cmd::kOpenAppLog, fileMenu_);
    fileMenu_->addSeparator();
    MakeAction(cmd::kClose, fileMenu_);

    viewMenu_ = menuBar()->addMenu(QString());
    lookMenu_ = viewMenu_->addMenu(QString());
    lookGroup_ = new QActionGroup(this);
    // kLooks lists 207 before 208 to 210. Reaching 207 creates the submenu, so 207 and every later
    // id land in it and the earlier ones in the look menu itself. SetControlId then replaces the
    // built-in text with the name from kLooks.
    for (const auto& [id, text] : kLooks) {
        if (id == 207) office2007Menu_ = lookMenu_->addMenu(QStringLiteral("Office 2007"));
        QAction* action = MakeAction(id, id >= 207 ? office2007Menu_ : lookMenu_);
        SetControlId(action, id, Q(text));
        action->setCheckable(true);
        action->setChecked(id == look_);
        lookGroup_->addAction(action);
    }
    languageMenu_ = viewMenu_->addMenu(QString());
    languageGroup_ = new QActionGroup(this);

    helpMenu_ = menuBar()->addMenu(QString());
    MakeAction(cmd::kAbout, helpMenu_);

    // Hover prompts would otherwise stay in pane 0 after a menu closes.
    for (QMenu* menu : {fileMenu_, viewMenu_, lookMenu_, office2007Menu_, languageMenu_, helpMenu_})
        connect(menu, &QMenu::aboutToHide, this, &CMainFrame::ShowIdlePrompt);
}

void CMainFrame::CreateToolBar() {
    toolBar_ = addToolBar(QStringLiteral("Norvalo"));
    toolBar_->setObjectName(QStringLiteral("toolBar128"));
    toolBar_->setIconSize(QSize(16, 16));
    toolBar_->setMovable(false);
    toolBar_->installEventFilter(this);
    // A zero in this list stands for a separator, not a command.
    const unsigned buttons[] = {cmd::kSaveSettings, 0, cmd::kParseLog, cmd::kExpandAll, cmd::kCollapseAll,
                                cmd::kShowGames, cmd::kHideInvalidGames, cmd::kHideInvalidCompetitions,
                                cmd::kShowEntries, cmd::kTrackLog, cmd::kTrackChatLog, 0, cmd::kTeamPlay, 0};
    for (unsigned id : buttons) {
        if (id == 0) {
            toolBar_->addSeparator();
            continue;
        }
        QAction* action = MakeAction(id);
        toolBar_->addAction(action);
        // Only these six buttons toggle. UpdateCommandStates keeps their check state in line with
        // the log dialog.
        if (id == cmd::kShowGames || id == cmd::kHideInvalidGames || id == cmd::kHideInvalidCompetitions ||
            id == cmd::kShowEntries || id == cmd::kTrackLog || id == cmd::kTrackChatLog)
            action->setCheckable(true);
    }
}

// Panes 0 to 3 show the active tab's info, with pane 0 stretching to take the free width. Panes 4
// (log) and 5 (team play) are permanent, each preceded by a 16-pixel icon: paneIcons_[0] for the
// log, paneIcons_[1] for team play.
void CMainFrame::CreateStatusBar() {
    QStatusBar* bar = statusBar();
    for (int pane = 0; pane < 6; ++pane) {
        panes_[static_cast<size_t>(pane)] = new QLabel;
        panes_[static_cast<size_t>(pane)]->setObjectName(QStringLiteral("pane%1").arg(pane));
    }
    panes_[0]->setFrameShape(QFrame::NoFrame);
    panes_[0]->setMinimumWidth(50);
    bar->addWidget(panes_[0], 1);
    for (int pane = 1; pane <= 3; ++pane) bar->addWidget(panes_[static_cast<size_t>(pane)]);
    for (int pane = 4; pane <= 5; ++pane) {
        auto* holder = new QWidget;
        auto* layout = new QHBoxLayout(holder);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(3);
        QLabel* icon = new QLabel;
        icon->setFixedSize(16, 16);
        paneIcons_[static_cast<size_t>(pane - 4)] = icon;
        layout->addWidget(icon);
        layout->addWidget(panes_[static_cast<size_t>(pane)]);
        bar->addPermanentWidget(holder);
    }
    animation_ = new QTimer(this);
    // At 200 ms a frame, the 17 frames take 3.4 seconds per cycle. The timer runs only between
    // OnParseStarted and OnParseFinished.
    animation_->setInterval(200);
    connect(animation_, &QTimer::timeout, this, [this] {
        // The modulo wraps frame 16 back to 0, so the picture number never passes 377.
        animationFrame_ = (animationFrame_ + 1) % kAnimationFrames;
        paneIcons_[0]->setPixmap(Picture(kFirstAnimationPicture + animationFrame_));
    });
}

// The tabs are added in the order log, team play, settings. kLogChild, kTeamPlayChild and
// kSettingsChild index tabs_ and childInfo_, so they must follow that order.
void CMainFrame::CreateChildren() {
    tabs_ = new QTabWidget;
    tabs_->setDocumentMode(true);
    tabs_->setTabPosition(QTabWidget::North);
    logDlg_ = new CLogDlg;
    teamPlayDlg_ = new CTeamPlayDlg;
    settingsDlg_ = new CSettingsDlg;
    tabs_->addTab(logDlg_, QString());
    tabs_->addTab(teamPlayDlg_, QString());
    tabs_->addTab(settingsDlg_, QString());
    setCentralWidget(tabs_);
    sync_->AddListener(logDlg_);
    fileSync_->AddListener(logDlg_);
    logDlg_->Init(&settings_, &parser_.Run(), &teamPlay_);
    teamPlayDlg_->Init(&settings_, &parser_.Run(), &teamPlay_, channel_, sync_.get());
    settingsDlg_->SetSettings(&settings_);
    connect(settingsDlg_, &CSettingsDlg::LogToolTipsChanged, logDlg_, &CLogDlg::SetLogToolTips);
    // Keeps activeChild_ in step with tabs the user clicks, and redraws panes 0 to 3 for the new
    // tab.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        activeChild_ = index;
        ShowChildInfo();
    });
    connect(logDlg_, &CLogDlg::StateChanged, this, &CMainFrame::UpdateCommandStates);
    // An upload that fails while the organiser looks at another tab must not go unnoticed: the team
    // play pane carries the failure until an upload succeeds, its tool tip the latest outcome.
    connect(teamPlayDlg_, &CTeamPlayDlg::UploadStarted, this, [this] { ShowUploadOutcome(lastUploadFailed_); });
    connect(teamPlayDlg_, &CTeamPlayDlg::UploadFinished, this, [this](bool success) { ShowUploadOutcome(!success); });
    // A results file that could not be saved is marked the same way, until a save works again.
    connect(teamPlayDlg_, &CTeamPlayDlg::ResultsFileSaved, this, [this](bool success) { ShowSaveOutcome(!success); });
    connect(logDlg_, &CLogDlg::StartTeamPlayRequested, this, &CMainFrame::StartTeamPlayRequested);
    // A game double-clicked in the team play's games tree is looked at in the log browser.
    connect(teamPlayDlg_->GamesTree(), &CLogCtrl::CompetitionDoubleClicked, this,
            [this](const CCompetition* competition) {
                logDlg_->ShowCompetitionOf(competition);
                ActivateChild(kLogChild);
            });
    UpdateCommandStates();
}

// setCurrentIndex emits currentChanged only when the index changes. activeChild_ and the panes are
// set here too for the case where the tab was already current. Before CreateChildren there are no
// tabs and nothing happens.
void CMainFrame::ActivateChild(int child) {
    if (!tabs_) return;
    tabs_->setCurrentIndex(child);
    activeChild_ = child;
    ShowChildInfo();
}

void CMainFrame::BringToFront() {
    if (isHidden()) show();
    // Clears only the minimized bit and keeps maximized or full-screen state.
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
    // Without a window manager Qt only asks for the activation; the focus is given here itself.
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, static_cast<xcb_window_t>(winId()), XCB_CURRENT_TIME);
        xcb_flush(connection);
    }
    CAppLog::GetInstance().WriteLine(L"Brought to the front by a second start");
}

// ---- texts ----

void CMainFrame::BuildLanguageMenu() {
    // clear removes the actions from the menu, but actions_ keeps them, so MakeAction reuses them.
    // At most kMaxTranslations translations are listed, with ids from kLanguageFirst upwards: the
    // third translation gets 32903.
    languageMenu_->clear();
    QAction* builtIn = MakeAction(cmd::kLanguageDefault, languageMenu_);
    builtIn->setCheckable(true);
    languageGroup_->addAction(builtIn);
    const CTranslator* translator = GetTranslator();
    if (!translator) {
        builtIn->setChecked(true);
        return;
    }
    const auto& translations = translator->GetTranslations();
    // The limit also keeps ids inside kLanguageFirst..kLanguageLast, the range OnCommand sends to
    // SelectLanguage.
    for (size_t n = 0; n < translations.size() && n < CTranslator::kMaxTranslations; ++n) {
        const unsigned id = cmd::kLanguageFirst + static_cast<unsigned>(n);
        QAction* action = MakeAction(id, languageMenu_);
        action->setText(Q(translations[n]->name));
        action->setProperty("norvaloControlId", QVariant());  // its text is the translation's name
        action->setCheckable(true);
        languageGroup_->addAction(action);
    }
    UpdateCommandStates();
}

// Redraws every text after a language change. The log status is rebuilt from the current state
// (running, failed or parsed) rather than reset.
void CMainFrame::ApplyUiTexts() {
    RefreshUnitTexts();
    fileMenu_->setTitle(Tr(L"Tiedosto"));
    viewMenu_->setTitle(Tr(L"Näytä"));
    lookMenu_->setTitle(Tr(L"Ohjelman ulkonäkö"));
    languageMenu_->setTitle(Tr(L"Ohjelman kieli"));
    helpMenu_->setTitle(Tr(L"Ohje"));
    ApplyWindowTexts(this);
    // Tool tips copy the new texts. UpdateCommandStates at the end then replaces those of the
    // two-state buttons with their prompts.
    for (auto& [id, action] : actions_) action->setToolTip(action->text());
    if (parsing_)
        SetLogStatus(LogState::Parsing);
    else if (!parser_.Run().ErrorText().empty())
        SetLogStatus(LogState::Error, ParseFailureText());
    else
        SetLogStatus(LogState::Parsed);
    SetTeamPlayStatus();
    tabs_->setTabText(kLogChild, Tr(L"Selmikko Logi"));
    tabs_->setTabText(kTeamPlayChild, Tr(L"Tiimipeli"));
    tabs_->setTabText(kSettingsChild, Tr(L"Asetukset"));
    logDlg_->ApplyTexts();
    teamPlayDlg_->ApplyTexts();
    settingsDlg_->ApplyTexts();
    const CTranslationInfo* current = GetTranslator() ? GetTranslator()->GetCurrentTranslation() : nullptr;
    // The code goes into settings_, not snapshot_, so a language picked in the menu differs from
    // the saved state that the exit check compares against.
    settings_.SetLanguage(current ? current->code : std::wstring());
    UpdateCommandStates();
}

// Picking the current translation again does nothing. An id past the list, as with 32910 when
// there are three translations, is ignored.
void CMainFrame::SelectLanguage(unsigned id) {
    CTranslator* translator = GetTranslator();
    if (!translator) return;
    if (id == cmd::kLanguageDefault) {
        if (translator->GetCurrentTranslation()) {
            translator->SelectTranslation(nullptr);
            ApplyUiTexts();
        }
        return;
    }
    const size_t n = id - cmd::kLanguageFirst;
    const auto& translations = translator->GetTranslations();
    if (n >= translations.size()) return;
    if (translator->GetCurrentTranslation() == translations[n]) return;
    if (!translator->SelectTranslation(translations[n])) {
        ShowMessage(this, MessageKind::Error, Q(translator->GetLastErrorText()));
        // The action group has already checked the clicked entry. Refreshing the command states
        // puts the check back on the translation still in use.
        UpdateCommandStates();
        return;
    }
    ApplyUiTexts();
}

// ---- status ----

void CMainFrame::SetLogStatus(LogState state, const std::wstring& errorText) {
    const CParseThread& run = parser_.Run();
    const std::wstring path = settings_.GetGameLogFile();
    StatusTexts texts;
    switch (state) {
    case LogState::Parsing: texts = ParsingLogStatus(path); break;
    case LogState::Parsed:
        texts = ParsedLogStatus(path, static_cast<unsigned>(run.GameCount()), static_cast<unsigned>(run.CompetitionCount()),
                                run.TotalMinutes());
        break;
    case LogState::Error: texts = ErrorLogStatus(errorText); break;
    }
    // Before the status bar exists the texts are built but nothing is shown or stored.
    if (!panes_[4]) return;
    panes_[4]->setText(Q(texts.pane));
    // An error replaces only the first info text. The other panes keep the figures of the last
    // good parse.
    if (state == LogState::Error) {
        childInfo_[kLogChild][0] = texts.info[0];
    } else {
        childInfo_[kLogChild] = texts.info;
    }
    if (activeChild_ == kLogChild) ShowChildInfo();
}

void CMainFrame::SetTeamPlayStatus() {
    const StatusTexts texts =
        teamPlay_.IsRunning()
            ? TeamPlayRunningStatus(teamPlay_.GetTitle(), static_cast<unsigned>(teamPlay_.Teams().size()),
                                    static_cast<unsigned>(teamPlay_.Competitions().size()), teamPlay_.DurationSeconds())
            : TeamPlayStoppedStatus();
    // The tab info is stored even without panes, so ShowChildInfo has it once the status bar
    // exists.
    childInfo_[kTeamPlayChild] = texts.info;
    if (!panes_[5]) return;
    QString pane = Q(texts.pane);
    // The file on disk stays behind after a stop too, so its failure stays marked until the next start.
    if (lastSaveFailed_) pane += QStringLiteral(" | ") + Tr(L"Tiimipelin tulostiedoston kirjoitus epäonnistui");
    // An upload failure is shown only while a team play runs. lastUploadFailed_ itself is cleared
    // in OnTeamPlayStarted.
    if (lastUploadFailed_ && teamPlay_.IsRunning()) pane += QStringLiteral(" | ") + Tr(L"Tulosten lataus palvelimelle epäonnistui");
    panes_[5]->setText(pane);
    paneIcons_[1]->setPixmap(Picture(teamPlay_.IsRunning() ? kTeamPlayRunningPicture : kTeamPlayStoppedPicture));
    if (activeChild_ == kTeamPlayChild) ShowChildInfo();
}

// The tool tip is refreshed on every outcome. The pane text is rebuilt only when the failure flag
// actually changes.
void CMainFrame::ShowUploadOutcome(bool failed) {
    if (panes_[5]) panes_[5]->setToolTip(teamPlayDlg_->StatusLine()->text());
    if (failed == lastUploadFailed_) return;
    lastUploadFailed_ = failed;
    SetTeamPlayStatus();
}

void CMainFrame::ShowSaveOutcome(bool failed) {
    if (panes_[5]) panes_[5]->setToolTip(teamPlayDlg_->StatusLine()->text());
    if (failed == lastSaveFailed_) return;
    lastSaveFailed_ = failed;
    SetTeamPlayStatus();
}

// Pane 0 is always shown. Panes 1 to 3 are hidden when the active tab has no text for them, so a
// tab with less to say takes less room.
void CMainFrame::ShowChildInfo() {
    if (!panes_[0] || activeChild_ < 0 || activeChild_ > 2) return;
    const InfoTexts& info = childInfo_[static_cast<size_t>(activeChild_)];
    for (int pane = 0; pane < 4; ++pane) {
        panes_[static_cast<size_t>(pane)]->setText(Q(info[static_cast<size_t>(pane)]));
        panes_[static_cast<size_t>(pane)]->setVisible(pane == 0 || !info[static_cast<size_t>(pane)].empty());
    }
}

// Out of range or not yet created panes give an empty text.
QString CMainFrame::PaneText(int pane) const {
    return pane >= 0 && pane < 6 && panes_[static_cast<size_t>(pane)] ? panes_[static_cast<size_t>(pane)]->text() : QString();
}

void CMainFrame::ShowIdlePrompt() {
    if (panes_[0] && activeChild_ >= 0 && activeChild_ <= 2)
        panes_[0]->setText(Q(childInfo_[static_cast<size_t>(activeChild_)][0]));
}

// Collects the on/off states that decide which of a command's two prompt texts is shown. Log-view
// toggles stay false before the log dialog exists.
PromptStates CMainFrame::CurrentPromptStates() const {
    PromptStates states;
    states.parseRunning = parsing_;
    states.teamPlayRunning = teamPlay_.IsRunning();
    if (logDlg_) {
        states.showGames = logDlg_->IsCommandChecked(cmd::kShowGames);
        states.hideInvalidGames = logDlg_->IsCommandChecked(cmd::kHideInvalidGames);
        states.hideInvalidCompetitions = logDlg_->IsCommandChecked(cmd::kHideInvalidCompetitions);
        states.showEntries = logDlg_->IsCommandChecked(cmd::kShowEntries);
    }
    if (const CTranslator* translator = GetTranslator())
        for (const CTranslationInfo* info : translator->GetTranslations()) states.translationNames.push_back(info->name);
    return states;
}

void CMainFrame::ShowPrompt(unsigned id) {
    if (panes_[0]) panes_[0]->setText(Q(CommandPrompt(id, CurrentPromptStates())));
}

// Returning true swallows the event. With tool tips turned off, every tool tip is dropped except
// those of the log tree's viewport, which follows its own setting.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == toolBar_ && event->type() == QEvent::Leave) ShowIdlePrompt();
    // "showtooltips" silences the tool tips of the windows; the log tree follows "showlogtooltips".
    if (event->type() == QEvent::ToolTip && !settings_.GetShowToolTips() && logDlg_ &&
        watched != logDlg_->TreePane()->Tree()->viewport())
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Icons swap for the two commands that act as start/stop pairs: parse becomes cancel while
// parsing, and team play becomes stop while one runs.
void CMainFrame::UpdateCommandStates() {
    for (auto& [id, action] : actions_) {
        action->setEnabled(IsCommandEnabled(id));
        if (action->isCheckable()) action->setChecked(IsCommandChecked(id));
    }
    if (QAction* parse = Action(cmd::kParseLog))
        parse->setIcon(CommandIcon(parsing_ ? cmd::kCancelParse : cmd::kParseLog));
    if (QAction* teamPlay = Action(cmd::kTeamPlay))
        teamPlay->setIcon(CommandIcon(teamPlay_.IsRunning() ? cmd::kStopTeamPlay : cmd::kTeamPlay));
    // Tool tips of the buttons with two states follow their prompt.
    for (unsigned id : {cmd::kParseLog, cmd::kShowGames, cmd::kHideInvalidGames, cmd::kHideInvalidCompetitions,
                        cmd::kShowEntries, cmd::kTeamPlay})
        if (QAction* action = Action(id)) action->setToolTip(Q(CommandPrompt(id, CurrentPromptStates())));
}

// ---- commands ----

bool CMainFrame::IsCommandEnabled(unsigned id) const {
    // Commands in 32776..32797, except team play and the settings command, are decided by the log
    // dialog. kParseLog (32784) is asked there; kSaveSettings (32775) falls through and is always
    // enabled.
    if (id >= 32776 && id <= 32797 && id != cmd::kTeamPlay && id != cmd::kSettingsCommand && logDlg_)
        return logDlg_->IsCommandEnabled(id);
    // A team play starts on a log read without errors; a running one can always be stopped.
    if (id == cmd::kTeamPlay)
        return teamPlay_.IsRunning() || (!parsing_ && const_cast<CLogParser&>(parser_).Run().ErrorText().empty() && !settings_.GetGameLogFile().empty());
    return true;
}

bool CMainFrame::IsCommandChecked(unsigned id) const {
    // Looks and languages are checked first, because the language ids 32900..32999 lie above the
    // log range tested last.
    if (id >= cmd::kLookFirst && id <= cmd::kLookLast) return id == look_;
    if (id == cmd::kLanguageDefault) return !GetTranslator() || !GetTranslator()->GetCurrentTranslation();
    if (id >= cmd::kLanguageFirst && id <= cmd::kLanguageLast) {
        const CTranslator* translator = GetTranslator();
        if (!translator) return false;
        const size_t n = id - cmd::kLanguageFirst;
        return n < translator->GetTranslations().size() &&
               translator->GetCurrentTranslation() == translator->GetTranslations()[n];
    }
    if (id == cmd::kTeamPlay) return teamPlay_.IsRunning();
    // Only ids 32784 to 32794 ask the log dialog. Anything else that reaches here, such as a look
    // or language id outside its range, is unchecked.
    if (logDlg_ && id >= 32784 && id <= 32794) return logDlg_->IsCommandChecked(id);
    return false;
}

// Every command ends with UpdateCommandStates, so enabled, checked and icon state follow the
// command's effect.
void CMainFrame::OnCommand(unsigned id) {
    if (id >= cmd::kLookFirst && id <= cmd::kLookLast) {
        ApplyLookCommand(id);
    } else if (id == cmd::kLanguageDefault || (id >= cmd::kLanguageFirst && id <= cmd::kLanguageLast)) {
        SelectLanguage(id);
    } else if (id == cmd::kOpenGameLog) {
        OpenGameLog(false);
    } else if (id == cmd::kOpenGameFolder) {
        OpenGameLog(true);
    } else if (id == cmd::kOpenAppLog) {
        const auto path = CAppLog::GetInstance().GetPath();
        std::error_code error;
        // A missing or unset application log is silently not opened. OpenWithDesktop would report
        // it as an error.
        if (!path.empty() && std::filesystem::exists(path, error)) OpenWithDesktop(path);
    } else if (id == cmd::kSaveSettings) {
        SaveSettings();
    } else if (id == cmd::kAbout) {
        ShowAbout();
    } else if (id == cmd::kClose) {
        close();
    } else if (id == cmd::kTeamPlay) {
        // The team play tab is brought forward only when starting. Stopping leaves the user on
        // whatever tab they are looking at.
        if (!teamPlayDlg_->IsRunning()) ActivateChild(kTeamPlayChild);
        teamPlayDlg_->ToggleTeamPlay();
    } else if (id == cmd::kSettingsCommand) {
        ActivateChild(kSettingsChild);
    } else if (id >= 32784 && id <= 32794 && logDlg_) {
        // Log-view commands switch to the log tab first, so their effect is visible.
        if (activeChild_ != kLogChild) ActivateChild(kLogChild);
        logDlg_->HandleCommand(id);
    }
    UpdateCommandStates();
}

void CMainFrame::ApplyLookCommand(unsigned id) {
    const Look look = LookOf(id);
    // An id outside the look range is replaced by the normalised id from LookOf (207), and that
    // value is also what gets saved.
    look_ = (id >= cmd::kLookFirst && id <= cmd::kLookLast) ? id : look.id;
    // The look is applied only when the application object is a QApplication.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance())) ApplyLook(*application, look_);
    QSettings().setValue(QStringLiteral("ApplicationLook"), look_);
    // lookGroup_ is still null during Create, before CreateMenus.
    if (lookGroup_)
        for (QAction* action : lookGroup_->actions()) action->setChecked(ControlId(action) == look_);
    update();
}

void CMainFrame::OpenWithDesktop(const std::filesystem::path& path) {
    // The system's reason when the file is not there to open; the desktop itself gives none.
    std::error_code missing;
    // status gives not_found without setting an error, so that case is turned into an explicit "no
    // such file" code. Any other status failure keeps its own code.
    if (std::filesystem::status(path, missing).type() == std::filesystem::file_type::not_found && !missing)
        missing = std::make_error_code(std::errc::no_such_file_or_directory);
    QString reason;
    if (missing)
        reason = Q(SystemErrorText(missing));
    else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path.string()))))
        reason = Tr(L"järjestelmässä ei ole ohjelmaa, joka avaa sen");
    // An empty reason means the desktop accepted the file.
    if (reason.isEmpty()) return;
    ShowMessage(this, MessageKind::Error,
                Tr(L"Tiedoston avaaminen epäonnistui") + QStringLiteral(": ") + QString::fromStdString(path.string()) +
                    QStringLiteral(": ") + reason);
}

// With folder set, the log's parent directory is opened instead of the log itself.
void CMainFrame::OpenGameLog(bool folder) {
    std::optional<std::filesystem::path> log = FindGameFile(L"playlog.txt");
    // A log set by hand in the settings (a game outside the usual prefixes) will do as well.
    if (!log && !settings_.GetGameLogFile().empty()) log = std::filesystem::path(settings_.GetGameLogFile());
    if (!log) {
        ShowMessage(this, MessageKind::Error, Tr(L"Selmikko 2 Logitiedostoa ei löydy") + QStringLiteral("!"));
        return;
    }
    OpenWithDesktop(folder ? log->parent_path() : *log);
}

void CMainFrame::SaveSettings() {
    // Lakes and fishes from the current run are saved with the settings, so saving depends on the
    // parser's data.
    if (!settings_.Save(parser_.Run().Lakes(), parser_.Run().Fishes()))
        ShowMessage(this, MessageKind::Error, Tr(L"Ohjelman asetusten tallennus epäonnistui") + QStringLiteral("!!!"));
}

void CMainFrame::ShowAbout() {
    const QString text = QStringLiteral("%1 %2\n\n%3").arg(QApplication::applicationName(), QApplication::applicationVersion(),
                                                           Tr(L"Selmikko 2 -pilkkipelin lokin seuraaja ja tiimipelien laskija"));
    ShowMessage(this, MessageKind::Information, text);
}

void CMainFrame::StartTeamPlayRequested(int count, const CCompetition* competition) {
    // Switches to the team play tab only when the dialog accepted the start.
    if (teamPlayDlg_->StartTeamPlayFrom(count, competition)) ActivateChild(kTeamPlayChild);
}

// ---- events ----

void CMainFrame::OnParseStarted(bool) {
    // The file size is read once, at the start, as the total for the progress text. A size that
    // cannot be read becomes 0.
    parsing_ = true;
    std::error_code error;
    parseFileSize_ = std::filesystem::file_size(parser_.Run().LogPath(), error);
    if (error) parseFileSize_ = 0;
    animationFrame_ = 0;
    if (paneIcons_[0]) paneIcons_[0]->setPixmap(Picture(kFirstAnimationPicture));
    if (animation_) animation_->start();
    SetLogStatus(LogState::Parsing);
    // Watching of the game log is switched off for the run and back on in OnParseFinished. The log
    // path can't be edited on the settings tab meanwhile.
    if (!settings_.GetGameLogFile().empty()) watcher_.SetEnabled(settings_.GetGameLogFile(), false);
    if (settingsDlg_) settingsDlg_->EnableGameLogPath(false);
    UpdateCommandStates();
}

void CMainFrame::OnCompetitionStarted(CCompetition*, bool) {
    // Outside a run, a new competition comes from tracking and the parsed totals are redrawn at
    // once.
    if (!parsing_) {
        SetLogStatus(LogState::Parsed);
        return;
    }
    // Hundreds of thousands of these arrive during a long run: the pane changes at most 10 times a second.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // With updates at 0, 50 and 120 ms, only the ones at 0 and 120 change the pane.
    if (now - lastProgressUpdate_ < 100 || !panes_[4]) return;
    lastProgressUpdate_ = now;
    panes_[4]->setText(Q(ParseProgressText(parser_.Run().File().GetPosition(), parseFileSize_)));
}

void CMainFrame::OnCompetitionCompleted(CCompetition* competition, bool) {
    // Competitions completed during a run are counted in the final status instead. Only ones found
    // afterwards, while tracking, are logged one by one.
    if (parsing_) return;
    // A competition without a lake is logged with an empty name.
    CAppLog::GetInstance().Print(L"New competition in the log: %s, %d results\n",
                                 competition->lake ? competition->lake->name : std::wstring(),
                                 static_cast<int>(competition->results.size()));
    SetLogStatus(LogState::Parsed);
}

void CMainFrame::OnParseFinished(bool failed, bool) {
    // The end of a run that a newer run replaced: the newer one is still parsing.
    if (parser_.Run().IsRunning()) return;
    // The parse state, watching and animation are reset only once the latest run has ended.
    parsing_ = false;
    if (!settings_.GetGameLogFile().empty()) watcher_.SetEnabled(settings_.GetGameLogFile(), true);
    if (animation_) animation_->stop();
    const CParseThread& run = parser_.Run();
    if (failed)
        CAppLog::GetInstance().Print(L"Log parsing failed: %s (line %d)\n", run.ErrorText(), run.ErrorLineNumber());
    else
        CAppLog::GetInstance().Print(L"Log parsed: %d game sessions, %d competitions, %d minutes of play\n",
                                     run.GameCount(), run.CompetitionCount(), run.TotalMinutes());
    if (failed) {
        // The error picture and message box appear once per failed run. SetLogStatus then keeps
        // the parse-failure text in the log pane.
        if (paneIcons_[0]) paneIcons_[0]->setPixmap(Picture(kErrorPicture));
        const std::wstring message = ParseFailureText();
        ShowMessage(this, MessageKind::Error, Q(message));
        SetLogStatus(LogState::Error, message);
    } else {
        if (paneIcons_[0]) paneIcons_[0]->setPixmap(Picture(kParsedPicture));
        SetLogStatus(LogState::Parsed);
    }
    if (settingsDlg_) settingsDlg_->EnableGameLogPath(true);
    UpdateCommandStates();
}

std::wstring CMainFrame::ParseFailureText() {
    const CParseThread& run = parser_.Run();
    // A log that could not be opened (deleted, moved, not permitted) is named with the system's reason.
    if (!run.UnopenedPath().empty()) return UnopenedLogMessage(PathToText(run.UnopenedPath()), run.ErrorText());
    return ParseErrorMessage(run.ErrorText(), run.ErrorLineNumber());
}

void CMainFrame::OnTeamPlayStarted() {
    // Both failure marks are cleared only when a new team play starts. A save failure stays marked
    // after a stop.
    lastUploadFailed_ = false;
    lastSaveFailed_ = false;
    SetTeamPlayStatus();
    // The log path can't be changed while a team play runs, as during a parse.
    if (settingsDlg_) settingsDlg_->EnableGameLogPath(false);
    UpdateCommandStates();
}

void CMainFrame::OnTeamPlayEnded() {
    SetTeamPlayStatus();
    if (settingsDlg_) settingsDlg_->EnableGameLogPath(true);
    UpdateCommandStates();
}

void CMainFrame::OnTeamPlayUpdated() {
    SetTeamPlayStatus();
}

// Loaded settings become the new saved state, and the read buffer size and safe-parsing choice
// reach the parser and tracker.
void CMainFrame::OnAppSettingsLoaded(bool) {
    parser_.Run().File().SetBufferSize(settings_.GetReadBufferSize());
    if (tracker_) tracker_->SetSafeParsing(settings_.GetSafeParsing());
    snapshot_.CopyFrom(settings_);
}

void CMainFrame::OnAppSettingsSaved(bool) {
    const std::wstring& path = settings_.GetGameLogFile();
    // The log found at start-up is not in the snapshot of the file as loaded; saving it must not
    // read that same log again, which would drop a running team play and its standings.
    const bool alreadyRead = EqualsIgnoreCase(path, PathToText(parser_.Run().LogPath()));
    // The tracker's next full run (a log replaced or cut short) reads as the saved settings say.
    if (tracker_) tracker_->SetSafeParsing(settings_.GetSafeParsing());
    // The log is read again only when the saved path is set, differs from the last saved one and
    // is not the log already parsed.
    if (!path.empty() && !EqualsIgnoreCase(path, snapshot_.GetGameLogFile()) && !alreadyRead) {
        // The watcher is stopped while its file list is rebuilt and started again afterwards, so
        // it never watches a half-changed list.
        watcher_.Stop();
        // Whatever was tracked goes: the snapshot may no longer name it (a path cleared and saved).
        for (const auto& tracked : watcher_.GetPaths()) watcher_.RemoveFile(tracked);
        TrackGameLog(path, settings_.GetChatLogFile());
        if (tracker_) tracker_->SetGameLog(path);
        watcher_.Start();
        if (logDlg_) logDlg_->OnSettingsApplied();
        // The new log is parsed from scratch, after the tracker and log dialog know the new path.
        parser_.Run().Start(path, settings_.GetSafeParsing());
    }
    // The snapshot is updated in every case, so the next comparison starts from what was just
    // saved.
    snapshot_.CopyFrom(settings_);
}

bool CMainFrame::OfferUnsavedSettings(bool cancellable) {
    // Returns false only when the user cancels. With cancellable false the question has only yes
    // and no, so the destructor can never be stopped.
    switch (DecideExitSettingsAction(settings_, snapshot_, parser_.Run().Lakes(), parser_.Run().Fishes())) {
    case ExitSettingsAction::kNothing: break;
    case ExitSettingsAction::kAskToSave: {
        const QString question = Tr(L"Ohjelman asetukset ovat muuttuneet") + QStringLiteral(".\r\n") +
                                 Tr(L"Haluatko tallentaa muutokset") + QStringLiteral("?");
        const Choice choice = cancellable
                                  ? AskYesNoCancel(this, question)
                                  : (ShowMessage(this, MessageKind::Question, question) ? Choice::Yes : Choice::No);
        if (choice == Choice::Cancel) return false;
        if (choice == Choice::Yes) SaveSettings();
        break;
    }
    case ExitSettingsAction::kSaveSilently:
        // Lakes and fishes are sorted by key before a silent save. The other branches save them in
        // their current order.
        parser_.Run().Lakes().SortByKey();
        parser_.Run().Fishes().SortByKey();
        SaveSettings();
        break;
    }
    // Set whatever the outcome, so the destructor does not ask again.
    settingsOffered_ = true;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing during a team play needs confirmation first. Declining leaves the window open and
    // the team play running.
    if (teamPlay_.IsRunning()) {
        const QString question = Tr(L"Tiimipeli on käynnissä") + QStringLiteral("!!!\r\n\r\n") +
                                 Tr(L"Oletko varma että haluat sulkea ohjelman") + QStringLiteral("?");
        if (!ShowMessage(this, MessageKind::Question, question)) {
            event->ignore();
            return;
        }
    }
    // Asked while the window is still on show, so that Cancel can keep the program open.
    if (created_ && !OfferUnsavedSettings(true)) {
        event->ignore();
        return;
    }
    // The final results go out and the end is marked in the log, as with the stop command.
    if (teamPlay_.IsRunning()) teamPlayDlg_->StopTeamPlay();
    event->accept();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Logs the window's state as a number: 1 when minimized, 2 when maximized, 0 otherwise.
    const int type = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    CAppLog::GetInstance().Print(L"WM_SIZE - type: %d, %4d x %4d\r\n", type, width(), height());
}

}  // namespace norvalo
