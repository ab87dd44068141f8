/*
 * Drives the screenshot and common settings pages through their widgets and checks what reaches
 * CAppSettings. The cases cover spin boxes clamped to 10..2048 when focus leaves, radio buttons,
 * combo boxes and texts that write the screenshot settings, a hot key field that registers through
 * a CKeyHook, the conversion between key sequences and stored hot key codes, and the game log path
 * with its reminder. Each test binds a fresh page to the fixture's settings with SetScreenShot or
 * SetSettings. The encoder list is filled in SetUp, before any page exists, because the format
 * list is built from it. Messages are collected with their kind instead of being shown.
 */
#include "ui/settings/SettingsPages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "app/AppSettings.h"
#include "platform/KeyGrabber.h"
#include "capture/HotKey.h"
#include "capture/ImageEncoders.h"
#include "capture/KeyHook.h"
#include "capture/ScreenShot.h"
#include "support/QtTestApplication.h"
#include "support/TempFolder.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SharedControls.h"
#include "ui/settings/HotKeyCodes.h"

namespace norvalo {
namespace {

// selectAll makes the typed text replace the current value. The FocusOut event is what makes the
// page commit and clamp the value, and only then is the shown text read back.
QString TypeAndLeave(QSpinBox* field, const QString& typed) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    // sendEvent delivers the event synchronously, so the value returned on the next line is the
    // one after the page has handled leaving.
    QApplication::sendEvent(field, &leave);
    return field->text();
}

// Grabs every key but F12, which another program holds.
class FakeGrabber : public IKeyGrabber {
public:
    // Every key but virtual key 0x7B is accepted, and no state is kept. Release does nothing, so
    // these tests check only stored codes and messages, never what is held.
    bool Grab(int, uint8_t virtualKey, uint8_t, std::wstring& error) override {
        if (virtualKey != 0x7B) return true;
        error = L"BadAccess";
        return false;
    }
    void Release(int) override {}
    void SetPressHandler(std::function<void(int)>) override {}
};

class SettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The two encoders give the format list exactly two entries, with PNG at index 1.
        CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP", L"image/bmp"}, {L"PNG", L"*.PNG", L"image/png"}});
        SetHotKeyRegistrar(&hook_);
        // Each message is stored with its kind, so a refusal can be checked to be an Error.
        SetMessageHandler([this](MessageKind kind, const QString& text) {
            messages_.push_back({kind, text});
            return true;
        });
    }
    void TearDown() override {
        SetMessageHandler(nullptr);
        // The hot key is cleared while the registrar is still set, so a key registered by a test
        // is unregistered before the hook goes away.
        settings_.GetScreenShot().SetHotKey(0, L"");
        SetHotKeyRegistrar(nullptr);
    }

    test::TempFolder folder_;
    FakeGrabber grabber_;
    CKeyHook hook_{grabber_};
    CAppSettings settings_{folder_.Path() / "Norvalo.settings"};
    std::vector<std::pair<MessageKind, QString>> messages_;
};

TEST_F(SettingsPagesTest, WidthAndHeightAreKeptBetweenTenAnd2048) {
    CAppScreenShotSubPage page;
    page.SetScreenShot(&settings_.GetScreenShot());
    page.show();
    struct Case {
        const char* typed;
        unsigned shown;
    };
    // 5000 is lowered to 2048 and 9 is raised to 10. Letters leave 10, and 800 is kept. The field
    // and the stored width must both show the clamped value.
    for (const Case& c : {Case{"5000", 2048}, Case{"abc", 10}, Case{"9", 10}, Case{"800", 800}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(TypeAndLeave(page.Width(), QString::fromUtf8(c.typed)), QString::number(c.shown));
        EXPECT_EQ(settings_.GetScreenShot().GetWidth(), c.shown);
    }
    // Height has the same lower bound: 3 becomes 10.
    EXPECT_EQ(TypeAndLeave(page.Height(), QStringLiteral("3")), QStringLiteral("10"));
    EXPECT_EQ(settings_.GetScreenShot().GetHeight(), 10u);
}

// Whole screen stores 0, active window stores 1 and client area stores 2. The client area option
// is enabled only while a window capture is chosen, and it is disabled again when whole screen is
// picked.
TEST_F(SettingsPagesTest, CaptureOptionsColoursFormatAndTextsGoToTheScreenshotSettings) {
    CAppScreenShotSubPage page;
    page.SetScreenShot(&settings_.GetScreenShot());
    EXPECT_TRUE(page.WholeScreen()->isChecked());
    EXPECT_FALSE(page.ClientArea()->isEnabled());
    page.ActiveWindow()->setChecked(true);
    EXPECT_TRUE(page.ClientArea()->isEnabled());
    EXPECT_EQ(settings_.GetScreenShot().GetCaptureType(), 1u);
    page.ClientArea()->setChecked(true);
    EXPECT_EQ(settings_.GetScreenShot().GetCaptureType(), 2u);
    page.WholeScreen()->setChecked(true);
    EXPECT_EQ(settings_.GetScreenShot().GetCaptureType(), 0u);
    EXPECT_FALSE(page.ClientArea()->isEnabled());

    ASSERT_EQ(page.Colours()->count(), 3);
    // The colour index is stored as it stands: entry 2 stores 2.
    page.Colours()->setCurrentIndex(2);
    EXPECT_EQ(settings_.GetScreenShot().GetColors(), 2u);
    ASSERT_EQ(page.Formats()->count(), 2);
    // Index 1 is PNG, the second encoder set in SetUp; the stored format is checked by its
    // description.
    page.Formats()->setCurrentIndex(1);
    EXPECT_EQ(settings_.GetScreenShot().GetFormat()->formatDescription, L"PNG");

    // Leading and trailing spaces are trimmed before the pattern is stored.
    page.Pattern()->setText(QStringLiteral("  kuva_%Y.png "));
    EXPECT_EQ(settings_.GetScreenShot().GetFilePattern(), L"kuva_%Y.png");
    page.Folder()->SetText(QStringLiteral("/tmp/kuvat"));
    EXPECT_EQ(settings_.GetScreenShot().GetTargetFolder(), L"/tmp/kuvat");
}

// With no encoders and no stored format, the list stays empty and the page does not choose a
// format of its own.
TEST_F(SettingsPagesTest, WithoutImageEncodersTheFormatListIsEmptyAndNoFormatIsStored) {
    CImageEncoderList::GetInstance().Set({});
    settings_.GetScreenShot().SetFormat(nullptr);
    CAppScreenShotSubPage page;
    page.SetScreenShot(&settings_.GetScreenShot());
    EXPECT_EQ(page.Formats()->count(), 0);
    EXPECT_EQ(settings_.GetScreenShot().GetFormat(), nullptr);
}

TEST_F(SettingsPagesTest, AHotKeyIsRegisteredAsTypedAndARefusedOneLeavesTheOldKeyShown) {
    CAppScreenShotSubPage page;
    page.SetScreenShot(&settings_.GetScreenShot());
    // isVisibleTo is used because this page is never shown; it checks that the field would be
    // visible inside the page.
    ASSERT_TRUE(page.HotKey()->isVisibleTo(&page));
    // Ctrl+F9 is stored as (2 << 8) | 0x78, Ctrl being flag 2.
    QTest::keyClick(page.HotKey(), Qt::Key_F9, Qt::ControlModifier);
    ASSERT_NE(settings_.GetScreenShot().GetHotKey(), nullptr);
    EXPECT_EQ(settings_.GetScreenShot().GetHotKey()->GetCode(), (2 << 8) | 0x78);
    EXPECT_EQ(page.HotKey()->text(), QKeySequence(QStringLiteral("Ctrl+F9")).toString(QKeySequence::NativeText));
    EXPECT_TRUE(messages_.empty());

    // F12 alone is refused by the grabber, which produces one Error message with the failure text.
    // The Ctrl+F9 that was registered stays stored and shown.
    QTest::keyClick(page.HotKey(), Qt::Key_F12);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_.front().first, MessageKind::Error);
    EXPECT_TRUE(messages_.front().second.startsWith(QStringLiteral("Pikanäppäinyhdistelmän rekisteröinti epäonnistui")));
    // The key that could be had stays, and the field shows it.
    EXPECT_EQ(settings_.GetScreenShot().GetHotKey()->GetCode(), (2 << 8) | 0x78);
    EXPECT_EQ(page.HotKey()->text(), QKeySequence(QStringLiteral("Ctrl+F9")).toString(QKeySequence::NativeText));
}

// Each sequence must map to a non-zero code and back to the same sequence, covering modifiers,
// function keys, Print and keypad keys.
TEST_F(SettingsPagesTest, HotKeyCodesRoundTripThroughTheKeyField) {
    for (const char* keys : {"Ctrl+Alt+S", "Shift+F1", "Print", "Ctrl+9", "Alt+Home", "Ctrl+Num+5", "Alt+Num+*"}) {
        const QKeySequence sequence(QString::fromLatin1(keys));
        const uint16_t code = HotKeyCodeOf(sequence);
        EXPECT_NE(code, 0) << keys;
        EXPECT_EQ(KeySequenceOf(code), sequence) << keys;
    }
    // Ctrl (2) and Alt (4) give 6 in the high byte, and the low byte is the letter, which gives
    // 0x0653.
    EXPECT_EQ(HotKeyCodeOf(QKeySequence(QStringLiteral("Ctrl+Alt+S"))), (6 << 8) | 'S');
    // An empty sequence gives 0, the value that stores no key.
    EXPECT_EQ(HotKeyCodeOf(QKeySequence()), 0);
    // A keypad digit is grabbed on the keypad, not on the row of digits.
    EXPECT_EQ(HotKeyCodeOf(QKeySequence(QStringLiteral("Ctrl+Num+5"))), (2 << 8) | 0x65);
    // The same digit on the row of digits keeps its character code, 0x35, while the keypad digit
    // gets 0x65.
    EXPECT_EQ(HotKeyCodeOf(QKeySequence(QStringLiteral("Ctrl+5"))), (2 << 8) | '5');
    // Keys the settings have no code for, and the logo key, store nothing rather than a part.
    EXPECT_EQ(HotKeyCodeOf(QKeySequence(QStringLiteral("Ctrl+."))), 0);
    EXPECT_EQ(HotKeyCodeOf(QKeySequence(QStringLiteral("Meta+S"))), 0);
}

// Setting the same path with different letter case must change nothing and raise no message. The
// path edit is read-only, so paths arrive only through SetText.
TEST_F(SettingsPagesTest, TheSameGameLogInAnotherCaseNeitherChangesNorReminds) {
    const auto log = folder_.Write("playlog.txt", "");
    settings_.SetGameLogFile(log.wstring());
    CAppCommonSubPage page;
    page.SetSettings(&settings_);
    EXPECT_EQ(page.GameLogPath()->Text(), QString::fromStdString(log.string()));
    EXPECT_TRUE(page.GameLogPath()->Edit()->isReadOnly());

    QString sameInCapitals = QString::fromStdString(log.string());
    sameInCapitals.replace(QStringLiteral("playlog"), QStringLiteral("PLAYLOG"));
    page.GameLogPath()->SetText(sameInCapitals);
    EXPECT_EQ(settings_.GetGameLogFile(), log.wstring());
    EXPECT_TRUE(messages_.empty());

    const auto other = folder_.Write("toinen.txt", "");
    // A different existing file is stored and gives exactly one reminder, whose full text is
    // checked below.
    page.GameLogPath()->SetText(QString::fromStdString(other.string()));
    EXPECT_EQ(settings_.GetGameLogFile(), other.wstring());
    ASSERT_EQ(messages_.size(), 1u);
    // The reminder says how the new log gets read: by saving, with the button it names.
    EXPECT_EQ(
        messages_.front().second,
        QStringLiteral("Selmikko 2 logitiedoston sijainti on muuttunut.\nMuista tallentaa asetukset: uusi "
                       "logitiedosto luetaan, kun painat työkalurivin painiketta \"Tallenna ohjelman asetukset\"."));

    // A file that cannot be opened leaves the path empty, without a message.
    page.GameLogPath()->SetText(QString::fromStdString((folder_.Path() / "puuttuu.txt").string()));
    // A path to a file that does not exist empties the stored path, and the message count stays at
    // the one reminder.
    EXPECT_EQ(settings_.GetGameLogFile(), L"");
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(SettingsPagesTest, ChecksSetTheirSettingsAndTheLogToolTipsAreReportedAtOnce) {
    CAppCommonSubPage page;
    page.SetSettings(&settings_);
    std::vector<bool> reported;
    // LogToolTipsChanged must fire on each change with the new state, in order, so reported
    // becomes {!shown, shown}.
    QObject::connect(&page, &CAppCommonSubPage::LogToolTipsChanged, [&](bool shown) { reported.push_back(shown); });
    const bool shown = page.LogToolTips()->isChecked();
    EXPECT_EQ(shown, settings_.GetShowLogToolTips());
    page.LogToolTips()->setChecked(!shown);
    EXPECT_EQ(settings_.GetShowLogToolTips(), !shown);
    page.LogToolTips()->setChecked(shown);
    EXPECT_EQ(reported, (std::vector<bool>{!shown, shown}));
    // Each check is toggled away from its stored value, and the stored value must follow the box.
    page.SafeParsing()->setChecked(!settings_.GetSafeParsing());
    EXPECT_EQ(settings_.GetSafeParsing(), page.SafeParsing()->isChecked());
    page.ToolTips()->setChecked(!settings_.GetShowToolTips());
    EXPECT_EQ(settings_.GetShowToolTips(), page.ToolTips()->isChecked());
    // EnableGameLogPath(false) disables the whole path control, not only its edit.
    page.EnableGameLogPath(false);
    EXPECT_FALSE(page.GameLogPath()->isEnabled());
}

}  // namespace
}  // namespace norvalo
