// The team play window inside the whole main window, over a real game log: a team play started from
// a competition of the log browser with the count dialog, games appended to the log counted into
// the lists, the results file written after each game, start and stop from the tool bar command,
// closing the program during a team play, and the standings saved to a chosen file.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <fstream>

#include "log/parse/ParseThread.h"
#include "log/view/LogTree.h"
#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "support/DesktopEvening.h"
#include "support/FtpServer.h"
#include "support/HttpClient.h"
#include "support/PlaylogBuilder.h"
#include "support/SourceTree.h"
#include "teamplay/StandingsJson.h"
#include "teamplay/TeamPlay.h"
#include "teamplay/TeamPlaySettings.h"
#include "teamplay/TeamPlayWriter.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/log/CompetitionWnd.h"
#include "ui/log/CountDialog.h"
#include "ui/log/LogCtrl.h"
#include "ui/log/LogSearchWnd.h"
#include "ui/log/LogTreeModel.h"
#include "ui/settings/RuleSpinBox.h"
#include "ui/teamplay/TeamPlayDlg.h"
#include "ui/teamplay/TeamPlayLists.h"
#include "ui/teamplay/TeamPlaySettingsPages.h"

namespace norvalo {
namespace {

namespace fs = std::filesystem;
using test::PlaylogBuilder;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TeamPlayWindowTest : public test::DesktopEvening {
protected:
    // Two network games of two clans.
    static std::string Evening() {
        PlaylogBuilder log;
        log.SessionStart("01.03.2011 18:00");
        log.NetworkGameBetween("[ICE]Pekka", 900, "[OWL]Matti", 400, 30, "Iso lampi", "01.03.2011 18:05");
        log.NetworkGameBetween("[OWL]Matti", 700, "[ICE]Pekka", 300, 30, "Pikku lampi", "01.03.2011 18:40");
        return log.Text();
    }
    static std::string AnotherGame() {
        PlaylogBuilder log;
        log.NetworkGameBetween("[ICE]Pekka", 1200, "[OWL]Matti", 100, 30, "Uusi lampi", "01.03.2011 19:20");
        return log.Text();
    }

    CTeamPlayDlg* Window() const { return frame_->TeamPlayPage(); }
    CTeamPlaySettings& Rules() const { return frame_->Settings().GetTeamPlaySettings(); }

    // Teams, points, the style sheet and the results file after every game.
    void SetRules() {
        CTeamPlaySettings& rules = Rules();
        rules.SetTeamNames({L"ICE", L"OWL"});
        rules.SetPlacingPoints({10, 8});
        rules.SetFishPoints({});
        const fs::path css = folder_.Write("tyyli.css", "body { color: black; }\n");
        rules.SetStyleSheetFile(FromUtf8(css.string()));
        rules.SetSave(true);
        rules.SetSaveFrequent(true);
        rules.SetSaveFileType(CTeamPlaySettings::kHtml);
        rules.SetTargetFile(FromUtf8((folder_.Path() / "tulokset.html").string()));
        Window()->SettingsSheet()->FillFromSettings();
    }

    // Answers the count dialog once it is open.
    void AnswerCountDialog(bool toTheEnd, int games) {
        QTimer::singleShot(0, [=] {
            auto* dialog = qobject_cast<CCountDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->ToEndBox()->setChecked(toTheEnd);
            if (!toTheEnd) dialog->NumberField()->setText(QString::number(games));
            dialog->accept();
        });
    }

    void SelectInLog(const QString& text) {
        CLogTreeModel* model = frame_->LogPage()->Model();
        const auto found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        frame_->LogPage()->TreePane()->Tree()->setCurrentIndex(found.front());
    }
};

TEST_F(TeamPlayWindowTest, AStartFromTheLogCountsTheChosenGamesAndFollowsTheLog) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    EXPECT_EQ(Window()->Tabs()->currentIndex(), CTeamPlayDlg::kSettingsTab);
    EXPECT_FALSE(Window()->SettingsSheet()->StartPage()->RecountButton()->isEnabled());

    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);

    ASSERT_TRUE(Window()->IsRunning()) << (messages_.empty() ? "" : messages_.front().toStdString());
    EXPECT_EQ(frame.Tabs()->currentIndex(), CMainFrame::kTeamPlayChild);
    EXPECT_EQ(Window()->Tabs()->currentIndex(), CTeamPlayDlg::kStandingsTab);
    EXPECT_TRUE(frame.IsCommandChecked(cmd::kTeamPlay));
    EXPECT_EQ(frame.TeamPlay().Competitions().size(), 2u);
    ASSERT_EQ(Window()->Standings()->RowCount(), 2);
    EXPECT_EQ(Window()->Scoreboard()->RowCount(), 2);
    EXPECT_EQ(Window()->GamesModel()->rowCount(), 2);
    EXPECT_TRUE(Window()->SettingsSheet()->StartPage()->RecountButton()->isEnabled());
    EXPECT_TRUE(Window()->SettingsSheet()->StartPage()->SaveButton()->isEnabled());
    const fs::path results = folder_.Path() / "tulokset.html";
    ASSERT_TRUE(fs::exists(results));
    EXPECT_NE(ReadAll(results).find("ICE"), std::string::npos);
    EXPECT_NE(Window()->StatusLine()->text().indexOf(QString::fromStdString(results.string())), -1);

    // A row opened by the organiser stays open through the next game.
    Window()->Standings()->ToggleRow(0);
    const int openRows = Window()->Standings()->RowCount();
    frame.StartTracking();
    std::ofstream(log_, std::ios::app) << AnotherGame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.TeamPlay().Competitions().size() == 3; }, 5000))
        << frame.TeamPlay().Competitions().size();
    EXPECT_EQ(Window()->GamesModel()->rowCount(), 3);
    EXPECT_EQ(Window()->Standings()->RowCount(), openRows + 1);  // one more game under the open team
    EXPECT_TRUE(Window()->Standings()->IsExpanded(0));
    EXPECT_NE(ReadAll(results).find("Uusi lampi"), std::string::npos);

    // The tool bar command stops it; the lists keep the final standings.
    frame.OnCommand(cmd::kTeamPlay);
    EXPECT_FALSE(Window()->IsRunning());
    EXPECT_FALSE(frame.IsCommandChecked(cmd::kTeamPlay));
    EXPECT_FALSE(Window()->SettingsSheet()->StartPage()->RecountButton()->isEnabled());
    EXPECT_EQ(Window()->Scoreboard()->RowCount(), 2);
}

// Before any game is counted both lists show their column headers, in the window's language; a game
// that the games tree shows at its start with the unfinished picture is redrawn once it is counted.
TEST_F(TeamPlayWindowTest, ListsShowTheirHeadersAtOnceAndACountedGameIsRedrawnFinished) {
    CMainFrame& frame = Open(Evening());
    auto headers = [](QTreeWidget* list) {
        QStringList texts;
        for (int column = 0; column < list->columnCount(); ++column) texts << list->headerItem()->text(column);
        return texts;
    };
    const QStringList standings = {QStringLiteral("Joukkue"), QStringLiteral("Pisteet"),
                                   QStringLiteral("Viimeisin tulos"), QStringLiteral("Ero kärkeen")};
    EXPECT_EQ(headers(Window()->Standings()), standings);
    EXPECT_EQ(headers(Window()->Scoreboard()).value(0), QStringLiteral("Pelaaja"));
    EXPECT_EQ(Window()->Standings()->RowCount(), 0);
    frame.OnCommand(cmd::kLanguageFirst);
    EXPECT_EQ(headers(Window()->Standings()).value(0), QStringLiteral("Team"));
    frame.OnCommand(cmd::kLanguageDefault);

    SetRules();
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    ASSERT_EQ(Window()->GamesModel()->rowCount(), 2);
    frame.StartTracking();

    // The game's first line: it is shown, unfinished.
    PlaylogBuilder start;
    start.Network(30, "Uusi lampi", "01.03.2011 19:20");
    std::ofstream(log_, std::ios::app) << start.Text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->GamesModel()->rowCount() == 3; }, 5000))
        << Window()->GamesModel()->rowCount();
    CLogTreeModel* games = Window()->GamesModel();
    const QModelIndex added = games->index(2, 0);
    // The pictures of a network host's game: unfinished, then finished.
    EXPECT_EQ(NodeIcon(games->Tree(), games->NodeOf(added)), kIconUnfinishedSingle + 3);
    QSignalSpy redrawn(games, &QAbstractItemModel::dataChanged);

    // The rest of it: counted, and its row is redrawn with the finished picture.
    PlaylogBuilder rest;
    rest.TwoPlayerResults();
    std::ofstream(log_, std::ios::app) << rest.Text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.TeamPlay().Competitions().size() == 3; }, 5000))
        << frame.TeamPlay().Competitions().size();
    EXPECT_EQ(NodeIcon(games->Tree(), games->NodeOf(added)), kIconPractice + 4);
    bool rowRedrawn = false;
    for (const QList<QVariant>& signal : redrawn) {
        const auto first = signal.at(0).value<QModelIndex>();
        const auto last = signal.at(1).value<QModelIndex>();
        rowRedrawn = rowRedrawn || (first.row() <= added.row() && added.row() <= last.row());
    }
    EXPECT_TRUE(rowRedrawn);
}

// A game double-clicked in the games tree is looked at in the log browser: its item is selected
// there, its results are shown and the log's tab comes to the front, even from the raw view's tab;
// a game that the log's filters hide is still shown, with nothing selected in the log's tree.
TEST_F(TeamPlayWindowTest, DoubleClickingAGameShowsItInTheLogBrowser) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    frame.resize(1200, 800);
    frame.show();
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    ASSERT_EQ(Window()->GamesModel()->rowCount(), 2);
    frame.LogPage()->Tabs()->setCurrentIndex(CLogDlg::kFileTab);
    frame.ActivateChild(CMainFrame::kTeamPlayChild);
    QTreeView* games = Window()->GamesTree()->Tree();
    QTreeView* logTree = frame.LogPage()->TreePane()->Tree();
    CLogTreeModel* logModel = frame.LogPage()->Model();

    auto doubleClick = [&](int row) {
        const QModelIndex index = Window()->GamesModel()->index(row, 0);
        const QPoint at = games->visualRect(index).center();
        QTest::mouseClick(games->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(games->viewport(), Qt::LeftButton, {}, at);
        return index.data().toString();
    };
    for (int row : {1, 0}) {
        SCOPED_TRACE(row);
        frame.ActivateChild(CMainFrame::kTeamPlayChild);
        const QString lake = doubleClick(row);
        EXPECT_EQ(frame.Tabs()->currentIndex(), CMainFrame::kLogChild);
        EXPECT_EQ(frame.LogPage()->Tabs()->currentIndex(), CLogDlg::kBrowserTab);
        EXPECT_EQ(logTree->currentIndex().data().toString(), lake);
        const int node = logModel->NodeOf(logTree->currentIndex());
        ASSERT_GE(node, 0);
        EXPECT_EQ(logModel->Tree().CompetitionAt(node),
                  Window()->GamesModel()->Tree().CompetitionAt(
                      Window()->GamesModel()->NodeOf(Window()->GamesModel()->index(row, 0))));
        EXPECT_EQ(frame.LogPage()->CompetitionWindow()->Competition(), logModel->Tree().CompetitionAt(node));
    }

    // The log's player filter hides both games.
    frame.LogPage()->Search()->List(0)->setEditText(QStringLiteral("nobody"));
    frame.LogPage()->ApplyFilters();
    ASSERT_EQ(logModel->rowCount(), 0);
    frame.ActivateChild(CMainFrame::kTeamPlayChild);
    doubleClick(1);
    EXPECT_EQ(frame.Tabs()->currentIndex(), CMainFrame::kLogChild);
    EXPECT_FALSE(logTree->currentIndex().isValid());
    EXPECT_EQ(frame.LogPage()->CompetitionWindow()->Competition(),
              Window()->GamesModel()->Tree().CompetitionAt(
                  Window()->GamesModel()->NodeOf(Window()->GamesModel()->index(1, 0))));
}

// With the live page on in the settings, the window serves the standings while a team play runs,
// shows the page's address, and closes the page's connections when the team play stops.
TEST_F(TeamPlayWindowTest, TheLivePageIsServedWhileATeamPlayRunsWhenTheSettingsSaySo) {
    CMainFrame& frame = Open(Evening());
    CLivePageSettings& page = Rules().GetLivePage();
    page.SetServe(true);
    page.SetPort(0);
    page.SetStyleSheetFile(test::SourceTreePath("data/data/liveoverlay.css").wstring());
    SetRules();
    CLiveStandings* live = Window()->LiveStandings();
    ASSERT_NE(live, nullptr);
    EXPECT_FALSE(live->IsServing());
    EXPECT_TRUE(Window()->LiveAddressLine()->isHidden());

    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    ASSERT_TRUE(live->IsServing());
    EXPECT_FALSE(Window()->LiveAddressLine()->isHidden());
    EXPECT_NE(Window()->LiveAddressLine()->text().indexOf(QString::fromStdString(live->OverlayAddress())), -1);
    const unsigned port = live->Port();
    // The snapshot of the counted games follows once the window thread is back in its event loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return test::HttpGet(port, "/standings.json").body == StandingsJsonText(frame.TeamPlay()); }, 5000))
        << test::HttpGet(port, "/standings.json").body;
    EXPECT_NE(StandingsJsonText(frame.TeamPlay()).find("\"games\":2"), std::string::npos);
    test::EventStreamClient stream(port);
    ASSERT_TRUE(stream.NextEvent(std::chrono::seconds(2)));

    frame.OnCommand(cmd::kTeamPlay);
    EXPECT_FALSE(Window()->IsRunning());
    EXPECT_FALSE(live->IsServing());
    EXPECT_TRUE(Window()->LiveAddressLine()->isHidden());
    EXPECT_TRUE(stream.EndsWithin(std::chrono::seconds(1)));
    EXPECT_EQ(test::HttpGet(port, "/overlay").status, 0);
}

// An overlay style sheet setting that names a device is refused when the page would start: the
// window says why in its status line, nothing reads the device, and the team play runs without the page.
TEST_F(TeamPlayWindowTest, ALiveStyleSheetThatCannotBeServedIsSaidAndTheTeamPlayRunsOn) {
    CMainFrame& frame = Open(Evening());
    CLivePageSettings& page = Rules().GetLivePage();
    page.SetServe(true);
    page.SetPort(0);
    page.SetStyleSheetFile(L"/dev/zero");
    SetRules();
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    EXPECT_FALSE(Window()->LiveStandings()->IsServing());
    EXPECT_TRUE(Window()->LiveAddressLine()->isHidden());
    EXPECT_NE(Window()->StatusLine()->text().indexOf(QStringLiteral(
                  "the overlay's style sheet /dev/zero cannot be used: Is a device, not a regular file")),
              -1)
        << Window()->StatusLine()->text().toStdString();
}

// The live page's own settings page: ticking it while a team play runs serves the standings at
// once on the port typed there, a new port moves the page, and unticking it closes the page.
TEST_F(TeamPlayWindowTest, TheLivePageIsSwitchedAndMovedFromItsSettingsPage) {
    CMainFrame& frame = Open(Evening());
    Rules().GetLivePage().SetStyleSheetFile(test::SourceTreePath("data/data/liveoverlay.css").wstring());
    SetRules();
    CTPLivePage* page = Window()->SettingsSheet()->LivePage();
    ASSERT_NE(page, nullptr);
    page->FillFromSettings();
    EXPECT_FALSE(page->Serve()->isChecked());
    EXPECT_FALSE(page->Port()->isEnabled());
    EXPECT_EQ(page->Port()->value(), 8479);

    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    CLiveStandings* live = Window()->LiveStandings();
    EXPECT_FALSE(live->IsServing());

    page->Port()->setValue(0);
    page->Address()->setText(QStringLiteral(" 127.0.0.1 "));
    emit page->Address()->editingFinished();
    page->Serve()->setChecked(true);
    EXPECT_TRUE(page->Port()->isEnabled());
    EXPECT_TRUE(Rules().GetLivePage().GetServe());
    EXPECT_EQ(Rules().GetLivePage().GetPort(), 0u);
    EXPECT_EQ(Rules().GetLivePage().GetAddress(), L"127.0.0.1");
    ASSERT_TRUE(live->IsServing());
    const unsigned firstPort = live->Port();
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::HttpGet(firstPort, "/standings.json").status == 200; }, 5000));
    EXPECT_FALSE(Window()->LiveAddressLine()->isHidden());

    // Another port: the page moves there.
    const unsigned newPort = [] {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return static_cast<unsigned>(probe.serverPort());
    }();
    page->Port()->setValue(static_cast<int>(newPort));
    ASSERT_TRUE(live->IsServing());
    EXPECT_EQ(live->Port(), newPort);
    EXPECT_TRUE(QTest::qWaitFor([&] { return test::HttpGet(newPort, "/standings.json").status == 200; }, 5000));

    page->Serve()->setChecked(false);
    EXPECT_FALSE(live->IsServing());
    EXPECT_TRUE(Window()->LiveAddressLine()->isHidden());
    EXPECT_TRUE(Window()->IsRunning());
}

TEST_F(TeamPlayWindowTest, StartingWithoutTeamsShowsWhyOnTheSettingsTab) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    Rules().SetTeamNames({});
    Window()->Tabs()->setCurrentIndex(CTeamPlayDlg::kStandingsTab);
    frame.OnCommand(cmd::kTeamPlay);
    EXPECT_FALSE(Window()->IsRunning());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_.front().startsWith(QStringLiteral("Yhtään tiimiä ei ole määritetty")));
    EXPECT_EQ(Window()->Tabs()->currentIndex(), CTeamPlayDlg::kSettingsTab);
}

TEST_F(TeamPlayWindowTest, ClosingTheProgramDuringATeamPlayAsksFirst) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    frame.show();
    frame.OnCommand(cmd::kTeamPlay);
    ASSERT_TRUE(Window()->IsRunning());
    EXPECT_EQ(frame.Action(cmd::kTeamPlay)->toolTip().toStdWString(), L"Lopeta tiimipeli");

    answer_ = false;
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(Window()->IsRunning());
    ASSERT_FALSE(messages_.empty());
    EXPECT_TRUE(messages_.back().startsWith(QStringLiteral("Tiimipeli on käynnissä")));

    answer_ = true;
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(Window()->IsRunning());
}

TEST_F(TeamPlayWindowTest, StandingsGoToAChosenFileAsAPageOrASpreadsheetByItsExtension) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(false, 1);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    EXPECT_EQ(frame.TeamPlay().Competitions().size(), 1u);

    struct Case {
        const char* chosen;
        const char* written;
        const char* starts;
    };
    for (const Case& c : {Case{"sivu.HTM", "sivu.HTM", "<"}, Case{"taulukko.odf", "taulukko.ods", "PK"},
                          Case{"ilman", "ilman.ods", "PK"}}) {
        SCOPED_TRACE(c.chosen);
        EXPECT_TRUE(Window()->SaveResultsTo(QString::fromStdString((folder_.Path() / c.chosen).string())));
        const std::string written = ReadAll(folder_.Path() / c.written);
        EXPECT_TRUE(written.starts_with(c.starts));
    }
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(Window()->SaveResultsTo(QString::fromStdString((folder_.Path() / "puuttuu" / "x.html").string())));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(kinds_.back(), MessageKind::Error);
}

// A first start finds the log in the game's folder; saving the settings then (which stores that
// path) must not read the log again, which would end the evening's team play.
TEST_F(TeamPlayWindowTest, SavingTheSettingsDuringATeamPlayOverAFoundLogKeepsTheTeamPlay) {
    CMainFrame& frame = OpenFound(Evening());
    SetRules();
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    const int rows = Window()->Standings()->RowCount();
    ASSERT_GT(rows, 0);

    frame.OnCommand(cmd::kSaveSettings);
    QTest::qWait(300);
    EXPECT_FALSE(frame.Run().IsRunning());
    EXPECT_TRUE(Window()->IsRunning());
    EXPECT_EQ(Window()->Standings()->RowCount(), rows);
    EXPECT_EQ(frame.TeamPlay().Competitions().size(), 2u);
    EXPECT_NE(ReadAll(settingsFile_).find("<sk2logfile>" + log_.string() + "</sk2logfile>"), std::string::npos);
}

// The organiser may be looking at the log while an upload fails: the team play pane of the status
// bar says so until the next team play.
TEST_F(TeamPlayWindowTest, AFailedUploadShowsInTheMainWindowsTeamPlayPane) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    Rules().SetUpload(true);
    Rules().SetUploadFrequent(true);
    Rules().GetServer().SetHost(L"127.0.0.1");
    Rules().GetServer().SetPort(1);  // nothing listens there: refused at once
    Rules().GetServer().SetFileName(L"tulokset.html");
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    frame.ActivateChild(CMainFrame::kLogChild);

    const QString failure = QStringLiteral("Tulosten lataus palvelimelle epäonnistui");
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.PaneText(5).contains(failure); }, 15000)) << frame.PaneText(5).toStdString();
    EXPECT_TRUE(frame.PaneText(5).startsWith(QStringLiteral("Tiimipeli käynnissä"))) << frame.PaneText(5).toStdString();

    frame.OnCommand(cmd::kTeamPlay);  // stop
    ASSERT_FALSE(Window()->IsRunning());
    EXPECT_FALSE(frame.PaneText(5).contains(failure));
}

// The results folder stops taking files in the middle of the evening while the uploads still work:
// the window's status line keeps saying that the file on disk was not saved, also after the
// upload's news, and the main window's team play pane marks it, until a save works again. (A
// folder made read-only would not stop the super-user, so the folder is replaced by a plain file.)
TEST_F(TeamPlayWindowTest, AFailedSaveStaysOnShowBesideTheUploadsNews) {
    test::FtpServer server;
    CMainFrame& frame = Open(Evening());
    SetRules();
    const fs::path site = folder_.Path() / "site";
    fs::create_directories(site);
    Rules().SetTargetFile(FromUtf8((site / "tulokset.html").string()));
    Rules().SetUpload(true);
    Rules().SetUploadFrequent(true);
    Rules().GetServer().CopyFrom(server.Settings(L"liiga", L"tulokset.html"));
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    const QString uploaded = QStringLiteral("Tulokset ladattu palvelimelle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->StatusLine()->text() == uploaded; }, 15000))
        << Window()->StatusLine()->text().toStdString();
    const std::string saved = ReadAll(site / "tulokset.html");
    ASSERT_NE(saved.find("Pikku lampi"), std::string::npos);

    fs::rename(site, folder_.Path() / "site.siirretty");
    folder_.Write("site", "ei kansio");
    frame.ActivateChild(CMainFrame::kLogChild);
    frame.StartTracking();
    std::ofstream(log_, std::ios::app) << AnotherGame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.TeamPlay().Competitions().size() == size_t{3}; }, 5000));
    const QString failure = QStringLiteral("Tiimipelin tulostiedoston kirjoitus epäonnistui: ") +
                            QString::fromStdString((site / "tulokset.html").string()) +
                            QStringLiteral(" (Not a directory)");
    // The upload of the same standings goes on and ends well; the failed save is still first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Window()->StatusLine()->text() == failure + QStringLiteral(" | ") + uploaded; }, 15000))
        << Window()->StatusLine()->text().toStdString();
    EXPECT_TRUE(frame.PaneText(5).startsWith(QStringLiteral("Tiimipeli käynnissä"))) << frame.PaneText(5).toStdString();
    EXPECT_TRUE(frame.PaneText(5).contains(QStringLiteral("Tiimipelin tulostiedoston kirjoitus epäonnistui")))
        << frame.PaneText(5).toStdString();
    EXPECT_FALSE(frame.PaneText(5).contains(QStringLiteral("Tulosten lataus palvelimelle epäonnistui")));

    // Once the folder is back, the next game's save clears both marks.
    fs::remove(site);
    fs::rename(folder_.Path() / "site.siirretty", site);
    PlaylogBuilder fourth;
    fourth.NetworkGameBetween("[OWL]Matti", 500, "[ICE]Pekka", 400, 30, "Uusi lampi", "01.03.2011 19:55");
    std::ofstream(log_, std::ios::app) << fourth.Text();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.TeamPlay().Competitions().size() == size_t{4}; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->StatusLine()->text() == uploaded; }, 15000))
        << Window()->StatusLine()->text().toStdString();
    EXPECT_FALSE(frame.PaneText(5).contains(QStringLiteral("Tiimipelin tulostiedoston kirjoitus epäonnistui")));
    EXPECT_NE(ReadAll(site / "tulokset.html").find("Uusi lampi"), std::string::npos);
}

// The log replaced during a team play (the game reinstalled, a log copied over it): the team play
// ends, and the organiser is told so and that the results file on disk was kept, as it is.
TEST_F(TeamPlayWindowTest, AReplacedLogEndsTheTeamPlayWithAWord) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    SelectInLog(QStringLiteral("Iso lampi"));
    AnswerCountDialog(true, 0);
    frame.LogPage()->HandleCommand(cmd::kStartTeamPlayHere);
    ASSERT_TRUE(Window()->IsRunning());
    const fs::path results = folder_.Path() / "tulokset.html";
    const std::string page = ReadAll(results);
    ASSERT_NE(page.find("Pikku lampi"), std::string::npos);
    messages_.clear();

    frame.StartTracking();
    PlaylogBuilder other;
    other.SessionStart("05.03.2011 18:00");
    fs::rename(folder_.Write("playlog.uusi", other.Text()), log_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window()->IsRunning(); }, 5000));
    const QString told = QStringLiteral(
                             "Tiimipeli päättyi, koska Selmikko 2 logi luettiin uudelleen alusta!!!\n"
                             "Näin käy, kun logi korvataan toisella tai lyhenee, tai kun se parsitaan uudelleen.\n"
                             "Tulostiedosto jäi levylle sellaisenaan: ") +
                         QString::fromStdString(results.string());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::find(messages_.begin(), messages_.end(), told) != messages_.end(); }, 5000));
    EXPECT_EQ(kinds_[static_cast<size_t>(std::find(messages_.begin(), messages_.end(), told) - messages_.begin())],
              MessageKind::Warning);
    EXPECT_EQ(Window()->Standings()->RowCount(), 0);
    EXPECT_EQ(ReadAll(results), page);
}

// A team play another process runs on the same log (here: a lock this test holds) keeps the
// window's start back, with a word naming that process.
TEST_F(TeamPlayWindowTest, AStartIsRefusedWhileAnotherProcessRunsATeamPlayOnTheLog) {
    CMainFrame& frame = Open(Evening());
    SetRules();
    CFileLock otherTeamPlay;
    ASSERT_EQ(otherTeamPlay.TryLock(log_).outcome, LockAttempt::Outcome::Taken);
    frame.OnCommand(cmd::kTeamPlay);
    EXPECT_FALSE(Window()->IsRunning());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_.front().startsWith(
        QStringLiteral("Tiimipeliä ei voi käynnistää, koska toinen tiimipeli seuraa jo samaa Selmikko 2 logia!!!")));
    EXPECT_NE(messages_.front().indexOf(QStringLiteral("(prosessi %1)").arg(::getpid())), -1)
        << messages_.front().toStdString();
    EXPECT_FALSE(fs::exists(folder_.Path() / "tulokset.html"));

    otherTeamPlay.Release();
    frame.OnCommand(cmd::kTeamPlay);
    EXPECT_TRUE(Window()->IsRunning());
}

// The log's last team play has its start marker and no end (its program was killed after the
// first of its two games; a game before the marker is not its own). Starting asks: continue it,
// start a new one, or cancel.
class TeamPlayUnfinishedWindowTest : public TeamPlayWindowTest, public testing::WithParamInterface<Choice> {
protected:
    static std::string UnfinishedEvening() {
        PlaylogBuilder log;
        log.SessionStart("01.03.2011 18:00");
        log.NetworkGameBetween("[ICE]Pekka", 900, "[OWL]Matti", 400, 30, "Iso lampi", "01.03.2011 18:05");
        log.Network(30, "Pikku lampi", "01.03.2011 18:40");
        std::string text = log.Text() + "\r\nNew teamplay started [Talviliiga] [01.03.2011 18:40:00]\r\n";
        PlaylogBuilder rest;
        rest.ResultsHeader();
        rest.Result(1, "[OWL]Matti", 700, true);
        rest.Result(2, "[ICE]Pekka", 300);
        rest.OwnFish();
        rest.Species("ahven", 1, 700, 700);
        rest.BiggestFishHeader();
        rest.BiggestFish("Matti", "ahven", 700);
        return text + rest.Text();
    }
};

TEST_P(TeamPlayUnfinishedWindowTest, StartingOverAnUnfinishedTeamPlayAsksWhetherToContinueIt) {
    const Choice choice = GetParam();
    const fs::path results = folder_.Path() / "tulokset.html";
    CMainFrame& frame = Open(UnfinishedEvening());
    SetRules();
    // The killed team play's page, with its one game.
    {
        CTeamPlay counted(&Rules());
        for (const auto& game : frame.Run().Games().Games())
            for (CCompetition* c : game->competitions.Items())
                if (c->lake && c->lake->name == L"Pikku lampi") counted.AddCompetition(c);
        ASSERT_EQ(counted.Competitions().size(), 1u);
        ASSERT_TRUE(CreateTeamPlayWriter(CTeamPlaySettings::kHtml)->WriteResults(results, counted, Rules()));
    }
    const std::string killedPage = ReadAll(results);
    // Before any start the window says what the log shows.
    EXPECT_EQ(Window()->StatusLine()->text(), QStringLiteral("Logissa on kesken jäänyt tiimipeli: Talviliiga"));
    std::vector<QString> asked;
    SetChoiceHandler([&](const QString& text) {
        asked.push_back(text);
        return choice;
    });
    frame.OnCommand(cmd::kTeamPlay);
    SetChoiceHandler(nullptr);

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front(),
              QStringLiteral("Logissa on kesken jäänyt tiimipeli: Talviliiga (aloitettu 01.03.2011 18:40:00)!!!\n"
                             "Sen aloitusmerkinnän jälkeen päättyneitä pelejä: 1.\n\n"
                             "Jatketaanko sitä laskien pelit sen aloitusmerkinnästä alkaen, vai aloitetaanko "
                             "uusi tiimipeli?\n"
                             "Uusi tiimipeli säilyttää ensin edellisen tulostiedoston päivätyllä nimellä."));
    const fs::path kept = folder_.Path() / "tulokset-2011-03-01.html";
    switch (choice) {
        case Choice::Yes:  // continue: the game after the marker counts, the one before does not
            ASSERT_TRUE(Window()->IsRunning());
            EXPECT_EQ(frame.TeamPlay().Competitions().size(), 1u);
            EXPECT_EQ(Window()->GamesModel()->rowCount(), 1);
            EXPECT_EQ(ReadAll(results), killedPage);
            EXPECT_FALSE(fs::exists(kept));
            break;
        case Choice::No:  // a new one: the killed one's page is kept first
            ASSERT_TRUE(Window()->IsRunning());
            EXPECT_EQ(frame.TeamPlay().Competitions().size(), 0u);
            EXPECT_EQ(ReadAll(kept), killedPage);
            EXPECT_NE(ReadAll(results), killedPage);
            break;
        case Choice::Cancel:
            EXPECT_FALSE(Window()->IsRunning());
            EXPECT_EQ(ReadAll(results), killedPage);
            EXPECT_FALSE(fs::exists(kept));
            // Cancelled, the start holds no lock on the log.
            CFileLock next;
            EXPECT_EQ(next.TryLock(log_).outcome, LockAttempt::Outcome::Taken);
            break;
    }
    EXPECT_EQ(Window()->Standings()->RowCount(), choice == Choice::Yes ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, TeamPlayUnfinishedWindowTest,
                         testing::Values(Choice::Yes, Choice::No, Choice::Cancel));

// OK counts to the end at once when ticked, takes any number but 0 otherwise, and keeps the dialog
// open with the warning for an empty field or 0.
TEST_F(TeamPlayWindowTest, TheCountDialogTakesANumberOtherThanZeroOrTheEndOfTheLog) {
    struct Case {
        const char* typed;
        bool toTheEnd;
        bool accepted;
        unsigned count;
    };
    for (const Case& c : {Case{"5", false, true, 5}, Case{"007", false, true, 7}, Case{"0", false, false, 0},
                          Case{"", false, false, 0}, Case{"", true, true, 0}, Case{"12", true, true, 0}}) {
        SCOPED_TRACE(std::string("'") + c.typed + "' to the end " + (c.toTheEnd ? "yes" : "no"));
        messages_.clear();
        CCountDialog dialog(0);
        EXPECT_EQ(dialog.NumberField()->text(), QStringLiteral("3"));
        EXPECT_EQ(dialog.NumberField()->selectedText(), QStringLiteral("3"));
        dialog.show();
        dialog.NumberField()->setText(QString::fromUtf8(c.typed));
        dialog.ToEndBox()->setChecked(c.toTheEnd);
        EXPECT_EQ(dialog.NumberField()->isEnabled(), !c.toTheEnd);
        dialog.accept();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dialog.isVisible(), !c.accepted);
        if (c.accepted) {
            EXPECT_EQ(dialog.Count(), c.count);
            EXPECT_TRUE(messages_.empty());
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_.front(), QStringLiteral("Syötä kelveollinen tiimipelien lukumäärä"));
        }
    }
    // Letters never reach the field.
    CCountDialog dialog(4);
    QTest::keyClicks(dialog.NumberField(), QStringLiteral("x9-"));
    EXPECT_EQ(dialog.NumberField()->text(), QStringLiteral("9"));
}

}  // namespace
}  // namespace norvalo
