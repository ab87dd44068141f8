/*
 * Tests the team play settings pages (start, screen shot, save and server) by driving their
 * widgets and checking both the widget and the fixture's CTeamPlaySettings at once. Each test
 * binds a page to the settings with SetSettings; edits then reach the settings object straight
 * away, sometimes only after processEvents, and switches enable or disable the controls that
 * depend on them. Message boxes are replaced in SetUp by a handler that records each kind and text
 * in order, so a test counts and reads them without any dialog, and TearDown removes it.
 * Connection tests run against a local FTP server and wait on TestFinished, whose first argument
 * is the outcome.
 */
#include "ui/teamplay/TeamPlaySettingsPages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include "publish/ServerSettings.h"
#include "support/FtpServer.h"
#include "support/TlsCertificate.h"
#include "support/QtTestApplication.h"
#include "teamplay/TeamPlaySettings.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SharedControls.h"
#include "ui/settings/RuleSpinBox.h"

namespace norvalo {
namespace {

// Types into a number field and leaves it, as the user would.
QString TypeAndLeave(QSpinBox* field, const QString& typed) {
    // Focus and selectAll make the typed text replace the whole value instead of being added to
    // it.
    field->setFocus();
    field->selectAll();
    // An empty entry is made with Delete, which clears the selected text.
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    else
        QTest::keyClicks(field, typed);
    // The focus-out is sent by hand, so the page's correction on leaving runs without depending on
    // real window focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &leave);
    // Returns the text after that correction, which is what the cases compare.
    return field->text();
}

class TeamPlaySettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every message is recorded, so a test sees the exact count, order and kind of boxes the
        // page would show.
        SetMessageHandler([this](MessageKind kind, const QString& text) {
            messages_.push_back({kind, text});
            return true;
        });
    }
    // Clearing the handler keeps this test's lambda, which captures this, from outliving the
    // fixture.
    void TearDown() override { SetMessageHandler(nullptr); }

    std::vector<std::pair<MessageKind, QString>> messages_;
    // A fresh default settings object for each test; pages edit it through the pointer given to
    // SetSettings.
    CTeamPlaySettings settings_;
};

TEST_F(TeamPlaySettingsPagesTest, PlayersPerTeamAndDelayAreCorrectedWhenTheFieldIsLeft) {
    CTPStartSettingsDlg start;
    start.SetSettings(&settings_);
    start.show();
    struct Case {
        const char* typed;
        unsigned players;
    };
    // Cases run in order on the same field: "1" is raised to 2, "x" is not a number and gives 2,
    // "40" is cut to 31, "7" is kept; each time the point count in the settings follows the field.
    for (const Case& c : {Case{"1", 2}, Case{"x", 2}, Case{"40", 31}, Case{"7", 7}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypeAndLeave(start.PlayersPerTeam(), QString::fromUtf8(c.typed)), QString::number(c.players));
        EXPECT_EQ(settings_.GetPointCount(), c.players);
    }

    CTPScreenShotPage screenShots;
    screenShots.SetSettings(&settings_);
    screenShots.show();
    // Screen shots are ticked before the delay is typed.
    screenShots.TakeScreenShot()->setChecked(true);
    struct DelayCase {
        const char* typed;
        unsigned delay;
    };
    // "25" is cut to 10, an empty field gives 0, and "3" is kept; the settings' delay follows
    // each.
    for (const DelayCase& c : {DelayCase{"25", 10}, DelayCase{"", 0}, DelayCase{"3", 3}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypeAndLeave(screenShots.Delay(), QString::fromUtf8(c.typed)), QString::number(c.delay));
        EXPECT_EQ(settings_.GetScreenShot().GetDelay(), c.delay);
    }
}

TEST_F(TeamPlaySettingsPagesTest, PortAndTimeoutAreCorrectedWhenTheFieldIsLeft) {
    CTPServerInfoPage server;
    server.SetSettings(&settings_);
    server.show();
    server.Upload()->setChecked(true);
    // A port of 0 is raised to 1, and 2121 passes unchanged into the server settings.
    EXPECT_EQ(TypeAndLeave(server.Port(), QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(TypeAndLeave(server.Port(), QStringLiteral("2121")), QStringLiteral("2121"));
    EXPECT_EQ(settings_.GetServer().GetPort(), 2121u);
    // A timeout that is not a number gives 5, 0 is raised to 1 and 45 is cut to 20.
    EXPECT_EQ(TypeAndLeave(server.Timeout(), QStringLiteral("x")), QStringLiteral("5"));
    EXPECT_EQ(TypeAndLeave(server.Timeout(), QStringLiteral("0")), QStringLiteral("1"));
    EXPECT_EQ(TypeAndLeave(server.Timeout(), QStringLiteral("45")), QStringLiteral("20"));
    EXPECT_EQ(settings_.GetServer().GetTimeout(), 20u);
}

TEST_F(TeamPlaySettingsPagesTest, APublicCompetitionDisablesTheTeamControlsAndUntickingEnablesThem) {
    CTPStartSettingsDlg start;
    start.SetSettings(&settings_);
    // Reads the four team controls in a fixed order, so one comparison checks them all.
    auto enabled = [&] {
        return std::vector<bool>{start.Internal()->isEnabled(), start.AllPlayers()->isEnabled(),
                                 start.Teams()->isEnabled(), start.PlayersPerTeam()->isEnabled()};
    };
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));
    // Ticking public sets the settings flag at once and disables all four controls; unticking
    // enables them again.
    start.Public()->setChecked(true);
    EXPECT_TRUE(settings_.IsPublicCompetition());
    EXPECT_EQ(enabled(), std::vector<bool>(4, false));
    start.Public()->setChecked(false);
    EXPECT_EQ(enabled(), std::vector<bool>(4, true));

    // The internal competition excludes the public one, and all players the count.
    start.Internal()->setChecked(true);
    // Only the pairwise exclusions are checked here, with public unticked beforehand.
    EXPECT_FALSE(start.Public()->isEnabled());
    start.AllPlayers()->setChecked(true);
    EXPECT_FALSE(start.PlayersPerTeam()->isEnabled());
}

TEST_F(TeamPlaySettingsPagesTest, PointListsFollowTheCountingModeAndTheExtraResultsCheck) {
    CTPStartSettingsDlg start;
    start.SetSettings(&settings_);
    struct Case {
        bool byWeight;
        bool extra;
        bool listsEnabled;
        const wchar_t* checkText;
    };
    // By position both point lists stay enabled; by weight they are enabled only with the extra
    // results ticked. The check box label changes with the counting mode, not with the tick.
    const Case cases[] = {
        {false, false, true, L"Laske tiimien tulokset myös painona"},
        {false, true, true, L"Laske tiimien tulokset myös painona"},
        {true, false, false, L"Laske tiimien tulokset myös pisteinä"},
        {true, true, true, L"Laske tiimien tulokset myös pisteinä"},
    };
    // The cases run in order, so each one switches from the state the previous case left.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.byWeight << c.extra);
        (c.byWeight ? start.ByWeight() : start.ByPosition())->setChecked(true);
        start.AdditionalInfo()->setChecked(c.extra);
        EXPECT_EQ(settings_.GetCountByPosition(), !c.byWeight);
        EXPECT_EQ(settings_.GetSaveAdditionalInfo(), c.extra);
        EXPECT_EQ(start.PlacingPoints()->isEnabled(), c.listsEnabled);
        EXPECT_EQ(start.FishPoints()->isEnabled(), c.listsEnabled);
        EXPECT_EQ(start.AdditionalInfo()->text().toStdWString(), c.checkText);
    }
}

TEST_F(TeamPlaySettingsPagesTest, TeamAndPointListsEditTheSettingsInPlace) {
    settings_.SetTeamNames({L"ICE"});
    settings_.SetPlacingPoints({10, 8});
    CTPStartSettingsDlg start;
    start.SetSettings(&settings_);
    ASSERT_EQ(start.PlacingPoints()->List()->count(), 2);
    // The label pads the points to three columns: 10 takes one leading space, 8 takes two.
    EXPECT_EQ(start.PlacingPoints()->List()->item(0)->text().toStdWString(), L" 1 sija:  10 pistettä");

    start.Teams()->AddItem();
    QListWidgetItem* added = start.Teams()->List()->item(1);
    added->setText(QStringLiteral("Äijät"));
    // processEvents lets the item change reach the settings before they are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(settings_.GetTeamNames(), (std::vector<std::wstring>{L"ICE", L"Äijät"}));

    start.PlacingPoints()->List()->setCurrentRow(0);
    // Removing the first place moves the second up: its label now begins with place 1, and the
    // settings keep only 8.
    start.PlacingPoints()->RemoveItem();
    QCoreApplication::processEvents();
    EXPECT_EQ(settings_.GetPlacingPoints(), std::vector<unsigned>{8});
    EXPECT_EQ(start.PlacingPoints()->List()->item(0)->text().toStdWString(), L" 1 sija:   8 pistettä");
}

// The title goes into the game's log: the field takes no more than the settings allow and says so,
// and a longer title from a settings file is shown with the word that a team play won't start.
TEST_F(TeamPlaySettingsPagesTest, TheTitleFieldTakesNoMoreThanTheLongestTitleAndSaysSo) {
    CTPStartSettingsDlg start;
    start.SetSettings(&settings_);
    start.show();
    EXPECT_TRUE(start.TitleNote()->isHidden());

    // Typing 250 characters stores exactly kMaxTitleLength of them, so the stored title is never
    // too long, and the note appears once the field is full.
    start.Title()->setFocus();
    QTest::keyClicks(start.Title(), QString(250, QLatin1Char('x')));
    EXPECT_EQ(settings_.GetStoredTitle(), std::wstring(CTeamPlaySettings::kMaxTitleLength, L'x'));
    EXPECT_FALSE(settings_.IsTitleTooLong());
    EXPECT_FALSE(start.TitleNote()->isHidden());
    EXPECT_EQ(start.TitleNote()->text(), QStringLiteral("Nimen suurin sallittu pituus merkkeinä: 200."));
    // One character fewer hides the note again.
    QTest::keyClick(start.Title(), Qt::Key_Backspace);
    EXPECT_TRUE(start.TitleNote()->isHidden());

    settings_.SetTitle(std::wstring(10'000, L'y'));
    // FillFromSettings shows only the first 200 characters but leaves the stored 10 000 alone, and
    // the note then leads with the too-long message.
    start.FillFromSettings();
    EXPECT_EQ(start.Title()->text().size(), 200);
    EXPECT_EQ(settings_.GetStoredTitle().size(), 10'000u) << "only the user's own typing changes the settings";
    EXPECT_FALSE(start.TitleNote()->isHidden());
    EXPECT_EQ(start.TitleNote()->text(),
              QStringLiteral("Tiimipelin nimi on liian pitkä!!!\nNimen suurin sallittu pituus merkkeinä: 200."));
}

// Two places may earn the same points: what the list shows is what the settings keep.
TEST_F(TeamPlaySettingsPagesTest, RepeatedPointsStayInTheSettingsAndInTheList) {
    settings_.SetPlacingPoints({10, 8, 6});
    CTPStartSettingsDlg start;
    start.SetSettings(&settings_);
    // The third place edited to the second place's points, as the in-place field stores it.
    start.PlacingPoints()->List()->item(2)->setData(Qt::UserRole, 8u);
    QCoreApplication::processEvents();
    EXPECT_EQ(settings_.GetPlacingPoints(), (std::vector<unsigned>{10, 8, 8}));
    // Two new places start at 0 each.
    start.FishPoints()->AddItem();
    start.FishPoints()->AddItem();
    QCoreApplication::processEvents();
    // Each added place starts at 0, and repeats are kept here too.
    EXPECT_EQ(settings_.GetFishPoints(), (std::vector<unsigned>{0, 0}));

    // Filled again from the settings, the list still shows every place.
    start.SetSettings(&settings_);
    QListWidget* placing = start.PlacingPoints()->List();
    ASSERT_EQ(placing->count(), 3);
    EXPECT_EQ(placing->item(1)->text().toStdWString(), L" 2 sija:   8 pistettä");
    EXPECT_EQ(placing->item(2)->text().toStdWString(), L" 3 sija:   8 pistettä");
    EXPECT_EQ(start.FishPoints()->List()->count(), 2);
}

TEST_F(TeamPlaySettingsPagesTest, SavingAndUploadSwitchesEnableTheirControls) {
    CTPSaveInfoPage save;
    save.SetSettings(&settings_);
    // Unticking saving disables its frequency, target file and ODS choice; ticking it enables the
    // target file again.
    save.Save()->setChecked(false);
    EXPECT_FALSE(save.SaveFrequent()->isEnabled());
    EXPECT_FALSE(save.TargetFile()->isEnabled());
    EXPECT_FALSE(save.Ods()->isEnabled());
    save.Save()->setChecked(true);
    EXPECT_TRUE(save.TargetFile()->isEnabled());
    save.Ods()->setChecked(true);
    EXPECT_EQ(settings_.GetSaveFileType(), CTeamPlaySettings::kOds);
    // Unticking game results disables individual results.
    save.GameResults()->setChecked(false);
    EXPECT_FALSE(save.IndividualResults()->isEnabled());
    save.TargetFile()->SetText(QStringLiteral("/tmp/tulokset.ods"));
    EXPECT_EQ(settings_.GetTargetFile(), L"/tmp/tulokset.ods");

    CTPServerInfoPage server;
    server.SetSettings(&settings_);
    // The host field and the test button follow the upload switch.
    server.Upload()->setChecked(false);
    EXPECT_FALSE(server.Host()->isEnabled());
    EXPECT_FALSE(server.TestButton()->isEnabled());
    server.Upload()->setChecked(true);
    EXPECT_TRUE(server.Host()->isEnabled());
    EXPECT_TRUE(server.TestButton()->isEnabled());
    server.Host()->setText(QStringLiteral("ftp.example.fi"));
    // Host and password go into the server settings as typed; the password field hides its text.
    server.Password()->setText(QStringLiteral("salainen"));
    EXPECT_EQ(settings_.GetServer().GetHost(), L"ftp.example.fi");
    EXPECT_EQ(settings_.GetServer().GetPassword(), L"salainen");
    EXPECT_EQ(server.Password()->echoMode(), QLineEdit::Password);
}

TEST_F(TeamPlaySettingsPagesTest, AConnectionTestWithoutAHostOnlySaysSo) {
    CTPServerInfoPage server;
    server.SetSettings(&settings_);
    server.Upload()->setChecked(true);
    // A host of only spaces counts as none: the test finishes with false and one error box.
    server.Host()->setText(QStringLiteral("   "));
    QSignalSpy finished(&server, &CTPServerInfoPage::TestFinished);
    server.TestConnection();
    // TestFinished is emitted even for this refusal, so the wait does not time out.
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(finished.front().front().toBool());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front().first, MessageKind::Error);
    EXPECT_EQ(messages_.front().second, QStringLiteral("Palvelimen osoitetta ei ole määritetty"));
    // The fields are left as typed; the settings are not touched by the test.
    EXPECT_EQ(settings_.GetServer().GetHost(), L"   ");
}

TEST_F(TeamPlaySettingsPagesTest, TheConnectionTestRunsBesideTheWindowAndASecondPressIsTurnedDown) {
    test::FtpServer::Options silent;
    silent.silent = true;
    // A silent server with a 1-second timeout makes the test end in failure after the page has
    // waited on the connection.
    test::FtpServer server(silent);
    CTPServerInfoPage page;
    page.SetSettings(&settings_);
    page.Upload()->setChecked(true);
    page.Host()->setText(QStringLiteral("127.0.0.1"));
    page.Port()->setValue(server.Port());
    page.FileName()->setText(QStringLiteral("tulokset.html"));
    page.Timeout()->setValue(1);

    QSignalSpy finished(&page, &CTPServerInfoPage::TestFinished);
    QElapsedTimer clock;
    clock.start();
    page.TestConnection();
    // TestConnection returns in under 500 ms because the connection runs off the window thread.
    EXPECT_LT(clock.elapsed(), 500);  // the window thread is not held up
    EXPECT_TRUE(page.IsTestRunning());
    // A second press while the first runs adds only a notice and starts no second test.
    page.TestConnection();
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front().second, QStringLiteral("Yhteyden testaus on jo käynnissä."));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(finished.front().front().toBool());
    EXPECT_FALSE(page.IsTestRunning());
    // After the run one error box follows the notice, and the page no longer reports a test
    // running.
    ASSERT_EQ(messages_.size(), 2u);
    EXPECT_EQ(messages_.back().first, MessageKind::Error);
}

TEST_F(TeamPlaySettingsPagesTest, AConnectionTestToARealServerSendsAFileThatTheServerDeletes) {
    test::FtpServer server;
    CTPServerInfoPage page;
    page.SetSettings(&settings_);
    page.Upload()->setChecked(true);
    // Only the host, port, user and password are taken from these settings; the file name is typed
    // separately.
    const CServerSettings wanted = server.Settings(L"", L"tulokset.html", 5);
    page.Host()->setText(QString::fromStdWString(wanted.GetHost()));
    page.Port()->setValue(static_cast<int>(wanted.GetPort()));
    page.User()->setText(QString::fromStdWString(wanted.GetUser()));
    page.Password()->setText(QString::fromStdWString(wanted.GetPassword()));
    page.FileName()->setText(QStringLiteral("tulokset.html"));
    QSignalSpy finished(&page, &CTPServerInfoPage::TestFinished);
    page.TestConnection();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(finished.front().front().toBool());
    // The test server has no TLS: the connection worked, and the box warns what that meant.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front().first, MessageKind::Warning);
    EXPECT_EQ(messages_.front().second,
              QStringLiteral("Yhteys palvelimeen muodostettu\nSalaamaton FTP — salasana lähetettiin salaamattomana"));
    const std::string log = server.Log();
    // The log must show both a STOR and a DELE, and the server must end with no files, so the test
    // file is sent and then removed.
    EXPECT_NE(log.find("STOR"), std::string::npos) << log;
    EXPECT_NE(log.find("DELE"), std::string::npos) << log;
    EXPECT_TRUE(server.Files().empty());
}

// The file name field takes a name; a folder typed into it is refused by the test with the place
// where folders go, and the server never hears of it.
TEST_F(TeamPlaySettingsPagesTest, AConnectionTestWithAFolderInTheFileNameIsRefusedWithTheReason) {
    test::FtpServer server;
    CTPServerInfoPage page;
    page.SetSettings(&settings_);
    page.Upload()->setChecked(true);
    page.Host()->setText(QStringLiteral("127.0.0.1"));
    page.Port()->setValue(server.Port());
    // A name with a folder part is refused before logging in: no USER reaches the server and no
    // file is stored.
    page.FileName()->setText(QStringLiteral("../tulokset.html"));
    QSignalSpy finished(&page, &CTPServerInfoPage::TestFinished);
    page.TestConnection();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_FALSE(finished.front().front().toBool());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front().first, MessageKind::Error);
    EXPECT_EQ(messages_.front().second, QStringLiteral("Tiedoston nimessä ei voi olla kansiota: ../tulokset.html. "
                                                       "Kansio annetaan kohdassa Hakemisto palvelimella"));
    EXPECT_EQ(server.Log().find("USER"), std::string::npos) << server.Log();
    EXPECT_TRUE(server.Files().empty());
}

TEST_F(TeamPlaySettingsPagesTest, TheProtectionChoiceAndTheTrustedCertificateEditTheSettings) {
    settings_.GetServer().SetSecurity(FtpSecurity::TlsRequired);
    settings_.GetServer().SetTrustedCertificateFile(L"/etc/seura.pem");
    CTPServerInfoPage page;
    page.SetSettings(&settings_);
    page.Upload()->setChecked(true);
    // The choices are in this order: TLS when offered, TLS required, plain FTP; index 1 is the
    // required setting bound here.
    ASSERT_EQ(page.Security()->count(), 3);
    EXPECT_EQ(page.Security()->currentIndex(), 1);
    EXPECT_EQ(page.Security()->currentText(), QStringLiteral("Vain TLS (salaamaton yhteys on virhe)"));
    EXPECT_EQ(page.TrustedCertificate()->Text(), QStringLiteral("/etc/seura.pem"));

    // Choosing plain FTP writes it to the settings at once and disables the certificate field;
    // choosing TLS when offered enables it again.
    page.Security()->setCurrentIndex(2);
    EXPECT_EQ(settings_.GetServer().GetSecurity(), FtpSecurity::Plain);
    EXPECT_FALSE(page.TrustedCertificate()->isEnabled()) << "plain FTP checks no certificate";
    page.Security()->setCurrentIndex(0);
    EXPECT_EQ(settings_.GetServer().GetSecurity(), FtpSecurity::TlsWhenOffered);
    EXPECT_TRUE(page.TrustedCertificate()->isEnabled());
    page.TrustedCertificate()->SetText(QStringLiteral("/home/kalle/palvelin.pem"));
    EXPECT_EQ(settings_.GetServer().GetTrustedCertificateFile(), L"/home/kalle/palvelin.pem");

    // An SFTP host is always encrypted and checks a host key: neither choice applies.
    page.Host()->setText(QStringLiteral("sftp://ssh.example.fi"));
    EXPECT_FALSE(page.Security()->isEnabled());
    EXPECT_FALSE(page.TrustedCertificate()->isEnabled());
    page.Host()->setText(QStringLiteral("ftp.example.fi"));
    EXPECT_TRUE(page.Security()->isEnabled());
}

// The page's own fields, not the stored settings, go to the test: TLS required and the certificate
// chosen on the page reach a TLS server, and the box says what protected the password.
TEST_F(TeamPlaySettingsPagesTest, AConnectionTestOverTlsSaysSo) {
    const test::TlsCertificate certificate;
    test::FtpServer::Options options;
    options.tlsCertificate = certificate.Certificate();
    options.tlsKey = certificate.Key();
    const test::FtpServer server(options);
    CTPServerInfoPage page;
    page.SetSettings(&settings_);
    page.Upload()->setChecked(true);
    page.Host()->setText(QStringLiteral("127.0.0.1"));
    page.Port()->setValue(server.Port());
    page.User()->setText(QString::fromStdString(server.User()));
    page.Password()->setText(QString::fromStdString(server.Password()));
    page.FileName()->setText(QStringLiteral("tulokset.html"));
    // The cast relies on the enum's values matching the combo's order shown above.
    page.Security()->setCurrentIndex(static_cast<int>(FtpSecurity::TlsRequired));
    // The certificate is set on the page only, so the test reaches the TLS server with the page's
    // fields, not the stored settings.
    page.TrustedCertificate()->SetText(QString::fromStdString(certificate.Certificate().string()));
    QSignalSpy finished(&page, &CTPServerInfoPage::TestFinished);
    page.TestConnection();
    ASSERT_TRUE(finished.wait(15000));
    EXPECT_TRUE(finished.front().front().toBool());
    ASSERT_EQ(messages_.size(), 1u);
    // With TLS the box is Information rather than the Warning given for plain FTP.
    EXPECT_EQ(messages_.front().first, MessageKind::Information);
    EXPECT_EQ(messages_.front().second, QStringLiteral("Yhteys palvelimeen muodostettu\nSalattu yhteys: FTP over TLS"));
    EXPECT_TRUE(server.Files().empty());
}

}  // namespace
}  // namespace norvalo
