// The main window built whole, as the program builds it, over a real game log in a folder of its
// own: what the tree, the competition window, the status panes and the menus show, how the
// switches, filters and languages change them, and a game appended to the log reaching the tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSettings>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

#include <fstream>

#include "base/Translator.h"
#include "log/model/LogRecords.h"
#include "log/model/Units.h"
#include "platform/SystemError.h"
#include "support/BrowserEvening.h"
#include "support/DesktopEvening.h"
#include "support/QtTestApplication.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SharedControls.h"
#include "ui/controls/WindowTexts.h"
#include "ui/log/CompetitionWnd.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogDlg.h"
#include "ui/log/LogSearchWnd.h"
#include "ui/log/LogTreeModel.h"
#include "ui/log/RawLogView.h"
#include "ui/main/CommandIds.h"
#include "ui/main/MainFrame.h"
#include "ui/main/QtEventChannel.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using test::PlaylogBuilder;
using test::TempFolder;
using ::testing::ElementsAre;

// Reads the shipped settings file and fills its empty log element with the given path. The file
// must hold "<sk2logfile/>": otherwise find returns npos and replace throws std::out_of_range.
std::string SettingsWithLog(const fs::path& log) {
    std::ifstream in(test::SourceTreePath("data/Norvalo.settings"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string empty = "<sk2logfile/>";
    text.replace(text.find(empty), empty.size(), "<sk2logfile>" + log.string() + "</sk2logfile>");
    return text;
}

// Builds the whole main window over a log written into a temporary folder, and replaces the
// message boxes with a handler that records each text. Each test starts from cleared QSettings and
// a translator whose only extra language is English.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Test mode moves the standard writable locations to test ones. The clear that follows
        // then starts each test without remembered switches, looks or language, which the tests
        // below read back through QSettings.
        QStandardPaths::setTestModeEnabled(true);
        QSettings().clear();
        translator_ = std::make_unique<CTranslator>(test::SourceTreePath("data/i18n"),
                                                    std::map<std::wstring, std::wstring>{{L"EN_US", L"English (United States)"}});
        // The translator is global. It has to be set before the window is built, and the unit
        // texts re-read so that they come from it.
        SetTranslator(translator_.get());
        RefreshUnitTexts();
        // Every message the program shows lands in messages_, and the handler answers with
        // answer_. The tests that expect silence check that the vector is empty.
        SetMessageHandler([this](MessageKind, const QString& text) {
            messages_.push_back(text);
            return answer_;
        });
    }
    // The frame goes first, while the message handler and the translator it may still use during
    // destruction are still in place. Then the global hooks are unset and the unit texts re-read,
    // so nothing carries over into the next test.
    void TearDown() override {
        frame_.reset();
        SetMessageHandler(nullptr);
        SetTranslator(nullptr);
        RefreshUnitTexts();
    }

    // The window over the log, with its first run finished.
    CMainFrame& Open(const std::string& logText, bool safe = false) {
        // Each Open writes playlog.txt again. The loops in the tests below call it once per case,
        // overwriting the previous case's log.
        log_ = folder_.Write("playlog.txt", logText);
        std::string settings = SettingsWithLog(log_);
        // "<safeparsing>false" is 13 + 5 = 18 characters, so exactly that text is swapped for its
        // true form. The template has to hold the false form.
        if (safe) settings.replace(settings.find("<safeparsing>false"), 18, "<safeparsing>true");
        const fs::path settingsFile = folder_.Write("Norvalo.settings", settings);
        frame_ = std::make_unique<CMainFrame>(channel_, settingsFile);
        // The calls keep this order: the window is created first, then its language menu is built
        // and its texts applied, and only then is the first parse of the log started.
        EXPECT_TRUE(frame_->Create());
        frame_->BuildLanguageMenu();
        frame_->ApplyUiTexts();
        frame_->StartFirstParse();
        // Open returns only after the first run's results have been handled, so the tree and the
        // panes can be read at once.
        WaitForParse();
        return *frame_;
    }
    void WaitForParse() { test::WaitForParseHandled(*frame_); }
    QTreeView* Tree() const { return frame_->LogPage()->TreePane()->Tree(); }
    CLogTreeModel* Model() const { return frame_->LogPage()->Model(); }
    // Display texts of the top-level rows in column 0, in row order. Whether these are sessions or
    // lakes depends on the show-games switch.
    QStringList TopTexts() const {
        QStringList texts;
        for (int row = 0; row < Model()->rowCount(); ++row) texts << Model()->index(row, 0).data().toString();
        return texts;
    }
    // The first exact match, searched through every level of the tree. An invalid index when there
    // is none, so tests use isValid as a presence check.
    QModelIndex FindItem(const QString& text) const {
        const auto found = Model()->match(Model()->index(0, 0), Qt::DisplayRole, text, 1,
                                          Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? QModelIndex() : found.front();
    }
    // The texts of one column over the top-level items of a results or species list.
    QStringList Column(QTreeWidget* list, int column) const {
        QStringList texts;
        for (int row = 0; row < list->topLevelItemCount(); ++row) texts << list->topLevelItem(row)->text(column);
        return texts;
    }
    // The shared evening behind most tests: two sessions, three competitions on three lakes, and
    // the players Matti, Pekka and Ville, as the expectations below show.
    static std::string Evening() {
        PlaylogBuilder log;
        test::WriteBrowserEvening(log);
        return log.Text();
    }

    TempFolder folder_;
    fs::path log_;
    std::unique_ptr<CTranslator> translator_;
    // Declared before frame_, so it is destroyed after the frame that was built over it, since
    // members are destroyed in reverse order of declaration.
    CQtEventChannel channel_;
    std::unique_ptr<CMainFrame> frame_;
    std::vector<QString> messages_;
    // What the message handler returns. It is set to false only while a frame is being destroyed
    // in the closing test.
    bool answer_ = true;
};

TEST_F(MainWindowTest, AFullRunFillsTheTreeAndTheStatusPanes) {
    CMainFrame& frame = Open(Evening());
    EXPECT_THAT(TopTexts(), ElementsAre(QStringLiteral("01.03.2011 - 2H 5min"), QStringLiteral("02.03.2011 - Keskeytetty")));
    // The first session holds two competitions.
    EXPECT_EQ(Model()->rowCount(Model()->index(0, 0)), 2);
    EXPECT_EQ(frame.PaneText(4), QStringLiteral("Selmikko 2 logi parsittu"));
    // Pane 0 repeats pane 4's text and adds the log's full path after a colon.
    EXPECT_EQ(frame.PaneText(0), QStringLiteral("Selmikko 2 logi parsittu: ") + QString::fromStdString(log_.string()));
    EXPECT_EQ(frame.PaneText(1), QStringLiteral("Pelisessioita: 2"));
    EXPECT_EQ(frame.PaneText(2), QStringLiteral("Pelejä: 3"));
    EXPECT_EQ(frame.PaneText(5), QStringLiteral("Ei tiimipeliä käynnissä"));
    // The team play tab has its own info texts; pane 4 stays the log's.
    frame.ActivateChild(CMainFrame::kTeamPlayChild);
    EXPECT_EQ(frame.PaneText(0), QStringLiteral("Ei tiimipeliä käynnissä"));
    EXPECT_EQ(frame.PaneText(4), QStringLiteral("Selmikko 2 logi parsittu"));
    EXPECT_TRUE(messages_.empty());
    // The tool tips of the tree follow the setting.
    const QModelIndex session = Model()->index(1, 0);
    // The session's tool tip holds its start time on one line and its ending on the next.
    EXPECT_EQ(session.data(Qt::ToolTipRole).toString(), QStringLiteral("Aloitettu: 02.03.2011 18:00:00\nKeskeytetty"));
    frame.LogPage()->SetLogToolTips(false);
    // The same index loses its tool tip at once, so the model consults the setting whenever it is
    // asked for data.
    EXPECT_FALSE(session.data(Qt::ToolTipRole).isValid());
}

TEST_F(MainWindowTest, SwitchesRebuildTheTreeChangeTheirPromptsAndAreRemembered) {
    CMainFrame& frame = Open(Evening());
    // Games are shown from the start, so the first command below switches them off.
    EXPECT_TRUE(frame.Action(cmd::kShowGames)->isChecked());
    frame.OnCommand(cmd::kShowGames);
    // With games hidden and entries shown, the top level becomes the lakes, sorted by name, with
    // no rows under them.
    frame.OnCommand(cmd::kShowEntries);
    EXPECT_THAT(TopTexts(), ElementsAre(QStringLiteral("Iso järvi"), QStringLiteral("Iso lampi"), QStringLiteral("Pikku lampi")));
    EXPECT_EQ(Model()->rowCount(Model()->index(0, 0)), 0);
    // Hiding the interrupted competitions drops Pikku lampi, the one that did not finish.
    frame.OnCommand(cmd::kHideInvalidCompetitions);
    EXPECT_THAT(TopTexts(), ElementsAre(QStringLiteral("Iso järvi"), QStringLiteral("Iso lampi")));
    EXPECT_FALSE(frame.Action(cmd::kShowGames)->isChecked());
    EXPECT_TRUE(frame.Action(cmd::kHideInvalidCompetitions)->isChecked());
    // A prompt names what the button does now.
    EXPECT_EQ(frame.Action(cmd::kShowGames)->toolTip(), QStringLiteral("Näytä pelisessiot"));
    EXPECT_EQ(frame.Action(cmd::kHideInvalidCompetitions)->toolTip(), QStringLiteral("Näytä keskeytetyt kilpailut"));
    // The switches are stored as 0 or 1. ShowInvalidGames was never touched and keeps 1.
    EXPECT_EQ(QSettings().value("ShowGames").toInt(), 0);
    EXPECT_EQ(QSettings().value("ShowInvalidCompetitions").toInt(), 0);
    EXPECT_EQ(QSettings().value("ShowInvalidGames").toInt(), 1);
}

TEST_F(MainWindowTest, FiltersNarrowTheTreeAndShowTheStrip) {
    CMainFrame& frame = Open(Evening());
    CLogSearchWnd* search = frame.LogPage()->Search();
    CLogCtrl* pane = frame.LogPage()->TreePane();
    // The player list holds the log's players; the length list its six entries after "no choice".
    QComboBox* players = search->List(0);
    QStringList names;
    // Starts at 1 to skip the "no choice" item at index 0.
    for (int i = 1; i < players->count(); ++i) names << players->itemText(i);
    EXPECT_THAT(names, ElementsAre(QStringLiteral("Matti"), QStringLiteral("Pekka"), QStringLiteral("Ville")));
    QComboBox* length = search->List(5);
    // Seven items: "no choice" followed by the six lengths.
    ASSERT_EQ(length->count(), 7);
    EXPECT_EQ(length->itemText(4), QStringLiteral("1H"));
    length->setCurrentIndex(4);
    // setCurrentIndex on its own does not emit activated, which Qt sends only for a user's choice,
    // so the signal is emitted by hand to make the filter run.
    emit length->activated(4);
    // Only the session with a competition that passes is left, with that competition.
    EXPECT_THAT(TopTexts(), ElementsAre(QStringLiteral("01.03.2011 - 2H 5min")));
    // The first session keeps one of its two competitions.
    EXPECT_EQ(Model()->rowCount(Model()->index(0, 0)), 1);
    EXPECT_TRUE(pane->FilterStrip()->isVisibleTo(pane));
    EXPECT_EQ(pane->FilterStrip()->Title(), QStringLiteral("Hakuehdot käytössä"));
    frame.OnCommand(cmd::kClearFilters);
    EXPECT_FALSE(pane->FilterStrip()->isVisibleTo(pane));
    // Clearing the filters also resets each list to "no choice" and restores the second
    // competition.
    EXPECT_EQ(length->currentIndex(), 0);
    EXPECT_EQ(Model()->rowCount(Model()->index(0, 0)), 2);
    // Typed text takes effect with the apply command.
    players->setEditText(QStringLiteral("matt"));
    // Only typing into the edit field leaves the tree as it was.
    EXPECT_EQ(Model()->rowCount(Model()->index(0, 0)), 2);
    frame.OnCommand(cmd::kApplyFilters);
    // After the apply command, the typed "matt" leaves one session with one competition.
    EXPECT_EQ(TopTexts().size(), 1);
    EXPECT_EQ(Model()->rowCount(Model()->index(0, 0)), 1);
}

TEST_F(MainWindowTest, SelectingACompetitionShowsItsResultsSpeciesAndDetails) {
    CMainFrame& frame = Open(Evening());
    // Iso järvi is the evening's network game, as the info box below shows.
    const QModelIndex network = FindItem(QStringLiteral("Iso järvi"));
    ASSERT_TRUE(network.isValid());
    Tree()->setCurrentIndex(network);
    CCompetitionWnd* window = frame.LogPage()->CompetitionWindow();
    // Ranked players are shown as " n. name", with a team tag in brackets where there is one. The
    // disqualified player has no rank, and column 1 reads "Hylätty".
    EXPECT_THAT(Column(window->Results(), 0),
                ElementsAre(QStringLiteral(" 1. Pekka [ABC]"), QStringLiteral(" 2. Matti"), QStringLiteral("Ville")));
    EXPECT_EQ(window->Results()->topLevelItem(2)->text(1), QStringLiteral("Hylätty"));
    // The winner's row is pure blue and bold, while the disqualified row is not bold.
    EXPECT_EQ(window->Results()->topLevelItem(0)->foreground(0).color(), QColor(0, 0, 255));
    EXPECT_TRUE(window->Results()->topLevelItem(0)->font(0).bold());
    EXPECT_FALSE(window->Results()->topLevelItem(2)->font(0).bold());
    // The species list stays empty until a result row is chosen. Choosing the winner then lists
    // that player's species.
    EXPECT_TRUE(window->Species()->topLevelItemCount() == 0);
    window->Results()->setCurrentItem(window->Results()->topLevelItem(0));
    EXPECT_THAT(Column(window->Species(), 0), ElementsAre(QStringLiteral("ahven"), QStringLiteral("hauki")));
    EXPECT_FALSE(window->TeamPlayStrip()->isVisibleTo(window));
    CCompetitionInfoCtrl* info = frame.LogPage()->TreePane()->InfoBox();
    EXPECT_EQ(info->Value(0)->Text(), QStringLiteral("Verkkopeli (hosti)"));
    EXPECT_EQ(info->Value(1)->Text(), QStringLiteral("Iso järvi"));
    // The raw view shows the competition's line at the top (a strict run knows its line).
    EXPECT_EQ(frame.LogPage()->FileView()->Selection(), std::make_pair(2, 2));
    // An entry shows its competition; a session nothing.
    Tree()->setCurrentIndex(Model()->index(0, 0, network));
    // The first entry under the competition brings back the competition's three results.
    EXPECT_EQ(window->Results()->topLevelItemCount(), 3);
    Tree()->setCurrentIndex(Model()->index(0, 0));
    // A session clears both the results and the info box.
    EXPECT_EQ(window->Results()->topLevelItemCount(), 0);
    EXPECT_EQ(info->Value(0)->Text(), QString());
}

TEST_F(MainWindowTest, LanguagesSwitchEveryTextAtOnceAndIdsGiveTheirOwnTexts) {
    CMainFrame& frame = Open(Evening());
    CCompetitionInfoCtrl* info = frame.LogPage()->TreePane()->InfoBox();
    // Created as "Kisan tyyppi:", the built-in text of its id reads otherwise.
    EXPECT_EQ(info->Label(3)->Text(), QStringLiteral("Kilpailun tyyppi:"));
    // Label 4 of the search window reads "Vuorokausi:".
    EXPECT_EQ(frame.LogPage()->Search()->Label(4)->Text(), QStringLiteral("Vuorokausi:"));
    // 210 is the last of the look commands, and its menu text is "Aqua".
    EXPECT_EQ(frame.Action(210)->text(), QStringLiteral("Aqua"));
    EXPECT_EQ(frame.Action(cmd::kAbout)->text(), QStringLiteral("Tietoja..."));
    EXPECT_TRUE(frame.Action(cmd::kLanguageDefault)->isChecked());

    // The first language command picks English, the translator's only listed language. It changes
    // menu actions, tab titles, status panes, info labels and tree texts alike.
    frame.OnCommand(cmd::kLanguageFirst);
    EXPECT_TRUE(frame.Action(cmd::kLanguageFirst)->isChecked());
    EXPECT_EQ(frame.Action(cmd::kParseLog)->text(), QStringLiteral("Refresh the Selmikko 2 log"));
    EXPECT_EQ(frame.Tabs()->tabText(0), QStringLiteral("Selmikko Log"));
    EXPECT_EQ(frame.PaneText(4), QStringLiteral("Selmikko 2 log parsed"));
    EXPECT_EQ(info->Label(3)->Text(), QStringLiteral("Competition type:"));
    EXPECT_EQ(TopTexts().value(1), QStringLiteral("02.03.2011 - Aborted"));
    // The choice is written into the program settings under its code.
    EXPECT_EQ(frame.Settings().GetLanguage(), L"EN_US");

    // Going back to the default restores the Finnish texts at once.
    frame.OnCommand(cmd::kLanguageDefault);
    EXPECT_EQ(frame.Action(cmd::kParseLog)->text(), QStringLiteral("Päivitä Selmikko 2 logi"));
    EXPECT_EQ(info->Label(3)->Text(), QStringLiteral("Kilpailun tyyppi:"));
    EXPECT_EQ(frame.Settings().GetLanguage(), L"");
}

TEST_F(MainWindowTest, LooksAreRememberedAndTheBlackOneIsDark) {
    CMainFrame& frame = Open(Evening());
    // 207 is the look a fresh start uses, since the settings were cleared in SetUp.
    EXPECT_EQ(frame.CurrentLook(), 207u);
    // 208 is stored under ApplicationLook and moves the menu's check from 207 to 208.
    frame.OnCommand(208);
    EXPECT_EQ(QSettings().value("ApplicationLook").toUInt(), 208u);
    EXPECT_TRUE(frame.Action(208)->isChecked());
    EXPECT_FALSE(frame.Action(207)->isChecked());
    // Lightness runs from 0 to 255. The black look keeps the window colour under 100, and look 209
    // brings it above 150.
    EXPECT_LT(qApp->palette().color(QPalette::Window).lightness(), 100);
    frame.OnCommand(209);
    EXPECT_GT(qApp->palette().color(QPalette::Window).lightness(), 150);
}

TEST_F(MainWindowTest, AGameAppendedToTheLogReachesTheTree) {
    CMainFrame& frame = Open(Evening());
    // Tracking watches the log file, so text appended to it is parsed without a new first run.
    frame.StartTracking();
    PlaylogBuilder more;
    more.SessionStart("03.03.2011 18:00");
    more.Network(15, "Uusi lampi", "03.03.2011 18:05");
    more.ResultsHeader();
    more.Result(1, "Pekka", 300, true);
    more.OwnFish();
    more.Species("ahven", 1, 300, 300);
    more.BiggestFishHeader();
    more.BiggestFish("Pekka", "ahven", 300);
    more.SessionEnd(20, 1, "03.03.2011 18:25");
    // Taken before the append, so the raw view's growth can be measured.
    const int linesBefore = frame.LogPage()->FileView()->LineCount();
    std::ofstream(log_, std::ios::app) << more.Text();
    // qWaitFor keeps processing events while polling, for at most 5 s, so the watcher's notice and
    // the run's events can be handled meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindItem(QStringLiteral("Uusi lampi")).isValid(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.PaneText(2) == QStringLiteral("Pelejä: 4"); }, 5000))
        << frame.PaneText(2).toStdString();
    // The third session ends 20 minutes in, which gives the "20min" text.
    EXPECT_EQ(TopTexts().value(2), QStringLiteral("03.03.2011 - 20min"));
    // The new competition is selected and shown.
    EXPECT_EQ(Model()->NodeOf(Tree()->currentIndex()), Model()->NodeOf(FindItem(QStringLiteral("Uusi lampi"))));
    EXPECT_EQ(frame.LogPage()->CompetitionWindow()->Results()->topLevelItemCount(), 1);
    // Nine builder calls above, and the raw view is expected to grow by nine lines.
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.LogPage()->FileView()->LineCount() == linesBefore + 9; }, 5000))
        << frame.LogPage()->FileView()->LineCount();
    // The appended games are read by continuing the run, so no full run is started.
    EXPECT_EQ(frame.Tracker()->FullRunsStarted(), 0u);
}

// Safe parsing switched on and saved while the program runs: a log that is then replaced is read
// leniently by the tracker's full run, as the settings now say, not as they said at the start.
TEST_F(MainWindowTest, TheTrackersFullRunReadsAsTheSavedSettingsSay) {
    CMainFrame& frame = Open(Evening());
    frame.StartTracking();
    // The setting changes only in memory until the save command writes it, and the tracker's next
    // full run reads the saved file.
    frame.Settings().SetSafeParsing(true);
    frame.OnCommand(cmd::kSaveSettings);
    // The streamed message is built only when the assertion fails, which is when the vector holds
    // a message.
    ASSERT_TRUE(messages_.empty()) << messages_.front().toStdString();

    // The game crashed and left a session's end line without its start at the top.
    PlaylogBuilder crashed;
    // A session end with no start before it, at the top of the log, which a strict run would not
    // accept.
    crashed.SessionEnd();
    crashed.SessionStart("04.03.2011 18:00");
    crashed.Network(15, "Uusi lampi", "04.03.2011 18:05");
    crashed.TwoPlayerResults();
    crashed.SessionEnd(20, 1, "04.03.2011 18:25");
    const fs::path replacement = folder_.Write("playlog.new", crashed.Text());
    // Renaming over the log replaces the file instead of extending it. The wait below shows that
    // this makes the tracker start one full run.
    fs::rename(replacement, log_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Tracker()->FullRunsStarted() == 1u; }, 5000));
    WaitForParse();
    EXPECT_EQ(frame.Run().ErrorText(), L"");
    EXPECT_TRUE(messages_.empty()) << messages_.front().toStdString();
    EXPECT_TRUE(FindItem(QStringLiteral("Uusi lampi")).isValid());
}

TEST_F(MainWindowTest, EventsOfARunThatWasResetMeanwhileAreDropped) {
    CMainFrame& frame = Open(Evening());
    // A second run reads the whole log and ends on its worker; its events wait in the queue.
    frame.Run().Start(log_, false);
    // Waiting on the worker leaves the second run finished, with its events still queued for the
    // window.
    frame.Run().WaitForWorker();
    // A third run resets the records before the window has heard of the second's: those events
    // name deleted records and must not reach the tree.
    PlaylogBuilder shorter;
    shorter.SessionStart("05.03.2011 18:00");
    shorter.Single(30, "Vain yksi");
    shorter.ResultsHeader();
    shorter.Result(1, "Pekka", 100, true);
    shorter.SessionEnd(40, 1, "05.03.2011 18:40");
    // Overwrites the log with a one-session evening before the third run starts.
    folder_.Write("playlog.txt", shorter.Text());
    frame.Run().Start(log_, false);
    WaitForParse();
    // Only the shorter log's session is left, so none of the second run's events reached the tree.
    EXPECT_THAT(TopTexts(), ElementsAre(QStringLiteral("05.03.2011 - 40min")));
    EXPECT_EQ(frame.PaneText(2), QStringLiteral("Pelejä: 1"));
    Tree()->setCurrentIndex(FindItem(QStringLiteral("Vain yksi")));
    EXPECT_EQ(frame.LogPage()->CompetitionWindow()->Results()->topLevelItemCount(), 1);
}

TEST_F(MainWindowTest, SavingAnotherGameLogTracksAndParsesIt) {
    CMainFrame& frame = Open(Evening());
    PlaylogBuilder other;
    other.SessionStart("07.03.2011 18:00");
    other.Single(30, "Toinen lampi");
    other.ResultsHeader();
    other.Result(1, "Pekka", 100, true);
    other.SessionEnd(40, 1, "07.03.2011 18:40");
    const fs::path otherLog = folder_.Write("Other.txt", other.Text());

    // Saving with the same log changes nothing.
    frame.OnCommand(cmd::kSaveSettings);
    // No run is started when the saved log path equals the current one, and the tree keeps its two
    // sessions.
    EXPECT_FALSE(frame.Run().IsRunning());
    EXPECT_EQ(Model()->rowCount(), 2);

    // With another log path saved, the program parses that log and the watcher swaps files: the
    // new log is watched and the old one no longer.
    frame.Settings().SetGameLogFile(otherLog.wstring());
    frame.OnCommand(cmd::kSaveSettings);
    WaitForParse();
    EXPECT_THAT(TopTexts(), ElementsAre(QStringLiteral("07.03.2011 - 40min")));
    EXPECT_EQ(frame.Run().LogPath(), otherLog);
    EXPECT_TRUE(frame.Watcher().GetFile(otherLog).has_value());
    EXPECT_FALSE(frame.Watcher().GetFile(log_).has_value());
    EXPECT_TRUE(messages_.empty());
}

// Closing with changed settings asks while the window is still on show; Cancel keeps the program
// open, No closes without saving, Yes saves and closes.
TEST_F(MainWindowTest, ClosingWithChangedSettingsAsksYesNoOrCancelBeforeTheWindowGoes) {
    struct Case {
        Choice choice;
        bool closes;
        bool saved;
    };
    // Cancel keeps the window and the file. No closes without writing, and Yes writes the flipped
    // setting and then closes.
    const Case cases[] = {{Choice::Cancel, false, false}, {Choice::No, true, false}, {Choice::Yes, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        CMainFrame& frame = Open(Evening());
        frame.show();
        // Flipping the current value makes the settings differ from the file, whatever the
        // template holds.
        const bool safe = !frame.Settings().GetSafeParsing();
        frame.Settings().SetSafeParsing(safe);
        std::vector<QString> asked;
        bool shownWhenAsked = false;
        // Records each question and whether the window was still visible when it was asked.
        SetChoiceHandler([&](const QString& text) {
            asked.push_back(text);
            shownWhenAsked = frame.isVisible();
            return c.choice;
        });
        // QWidget::close returns false when the close is refused, which here is only after Cancel.
        EXPECT_EQ(frame.close(), c.closes);
        SetChoiceHandler(nullptr);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked.front(),
                  QStringLiteral("Ohjelman asetukset ovat muuttuneet.\r\nHaluatko tallentaa muutokset?"));
        EXPECT_TRUE(shownWhenAsked);
        EXPECT_EQ(frame.isVisible(), !c.closes);
        const std::string saved = test::ReadFile(folder_.Path() / "Norvalo.settings");
        const std::string safeText = std::string("<safeparsing>") + (safe ? "true" : "false");
        // The file holds the flipped value only when it was saved.
        EXPECT_EQ(saved.find(safeText) != std::string::npos, c.saved);
        // Asked once: a closed window going away does not ask again.
        messages_.clear();
        // Any message raised while the frame is destroyed gets a no answer. Messages are checked
        // only for the cases where the window had closed.
        answer_ = false;
        frame_.reset();
        answer_ = true;
        if (c.closes) {
            EXPECT_TRUE(messages_.empty());
        }
    }
}

// A log that is gone, or that cannot be read as a file, is named with the system's reason.
TEST_F(MainWindowTest, ALogThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> spoil;
        int error;
    };
    // ENOENT for a log that no longer exists, and EISDIR for a folder in its place. The expected
    // text ends with the system's wording for that code.
    const Case cases[] = {
        {"deleted", [](const fs::path& log) { fs::remove(log); }, ENOENT},
        {"a folder",
         [](const fs::path& log) {
             fs::remove(log);
             fs::create_directory(log);
         },
         EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMainFrame& frame = Open(Evening());
        frame.StartTracking();
        // Cleared after Open, so only messages caused by the spoiling are counted.
        messages_.clear();
        c.spoil(log_);
        // The tracker notices the change by itself, so the test waits up to 5 s for the first
        // message.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.empty(); }, 5000));
        const QString expected = QStringLiteral("Virhe login parsinnassa. Tiedoston avaaminen epäonnistui: ") +
                                 QString::fromStdString(log_.string()) + QStringLiteral(": ") +
                                 Q(SystemErrorText(c.error));
        EXPECT_EQ(messages_.front(), expected);
        // The same text is shown in status pane 4.
        EXPECT_EQ(frame.PaneText(4), expected);
        frame_.reset();
        // remove_all also removes the folder case's directory, so the next case's Open can write a
        // file at that path again.
        fs::remove_all(log_);
    }
}

TEST_F(MainWindowTest, AFailedStrictRunShowsItsLineInTheRawView) {
    PlaylogBuilder log;
    log.SessionStart();
    log.Single();
    // Two lines that do not belong inside a competition make the strict run fail.
    log.Line("this line is not where it should be");
    log.Line("neither is this one");
    log.SessionEnd();
    CMainFrame& frame = Open(log.Text());
    // The failure is reported exactly once.
    ASSERT_EQ(messages_.size(), 1u);
    const int line = frame.Run().ErrorLineNumber();
    EXPECT_GE(line, 1);
    EXPECT_EQ(messages_[0], Q(ParseErrorMessage(frame.Run().ErrorText(), line)));
    EXPECT_TRUE(messages_[0].startsWith(QStringLiteral("Virhe login parsinnassa. ")));
    // The message ends with the line number of the error.
    EXPECT_TRUE(messages_[0].endsWith(QStringLiteral(". Rivi: %1").arg(line)));
    EXPECT_EQ(frame.PaneText(4), messages_[0]);
    // A failed run switches to the raw file tab and selects the error line there.
    EXPECT_EQ(frame.LogPage()->Tabs()->currentIndex(), CLogDlg::kFileTab);
    EXPECT_EQ(frame.LogPage()->FileView()->Selection(), std::make_pair(line, line));
    EXPECT_EQ(Model()->rowCount(), 0);
    // The team play command may be missing from the menu entirely or present but disabled; either
    // passes.
    EXPECT_FALSE(frame.Action(cmd::kStartTeamPlayHere) && frame.Action(cmd::kStartTeamPlayHere)->isEnabled());
    EXPECT_FALSE(frame.LogPage()->IsCommandEnabled(cmd::kStartTeamPlayHere));
}

}  // namespace
}  // namespace norvalo
