// The screenshot hot key field typed into as a user does: Backspace and Delete empty it and give the
// key up, Esc leaves it, a letter alone or a key the settings cannot store is refused with a hint and
// the key before it kept, and the field shows the key that is registered whatever happened.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QTest>

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "base/Translator.h"
#include "capture/HotKey.h"
#include "capture/HotKeyEntry.h"
#include "capture/ImageEncoders.h"
#include "capture/KeyHook.h"
#include "capture/ScreenShot.h"
#include "platform/KeyGrabber.h"
#include "support/QtTestApplication.h"
#include "support/SourceTree.h"
#include "support/TempFolder.h"
#include "ui/controls/MessageBoxes.h"
#include "ui/controls/SharedControls.h"
#include "ui/settings/SettingsPages.h"

namespace norvalo {
namespace {

// Records what the desktop is asked to grab; another program holds F12.
class RecordingGrabber : public IKeyGrabber {
public:
    // Grab refuses virtual key 0x7B with an error text and records nothing, so a refused key
    // leaves both grabbed and calls as they were. Any other key is held under its id and logged as
    // "grab <virtual key>/<modifiers>"; Ctrl+Shift+S, code 0x0353, is logged as "grab 83/3" (0x53
    // is 83, high byte 3).
    bool Grab(int id, uint8_t virtualKey, uint8_t modifiers, std::wstring& error) override {
        if (virtualKey == 0x7B) {
            error = L"BadAccess";
            return false;
        }
        grabbed.push_back(id);
        calls.push_back("grab " + std::to_string(virtualKey) + "/" + std::to_string(modifiers));
        return true;
    }
    // Every entry with this id is dropped, and a bare "release" is logged, so the expected call
    // lists read as the new key's grab followed by the release of the key before it.
    void Release(int id) override {
        std::erase(grabbed, id);
        calls.push_back("release");
    }
    void SetPressHandler(std::function<void(int)>) override {}

    std::vector<int> grabbed;  // what is held now
    // Grabs and releases in the order they were asked for; the cases compare the whole list, so
    // the order matters as well as the count.
    std::vector<std::string> calls;
};

// Converts a portable key text into the native text that the field displays, so the expectations
// hold whatever spelling the platform uses for modifiers. An empty string gives an empty sequence
// and so an empty text.
QString Shown(const char* keys) {
    return QKeySequence(QString::fromLatin1(keys)).toString(QKeySequence::NativeText);
}

class HotKeyFieldTest : public ::testing::Test {
protected:
    // The table test also calls SetUp directly before each case, so every step here must be
    // repeatable. It sets a single BMP encoder, registers hot keys through the hook over the
    // recording grabber and routes each message to messages_ with the handler returning true.
    void SetUp() override {
        CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP", L"image/bmp"}});
        SetHotKeyRegistrar(&hook_);
        SetMessageHandler([this](MessageKind, const QString& text) {
            messages_.push_back(text);
            return true;
        });
        // Ctrl+Alt+K is the key before each case.
        settings_.GetScreenShot().SetHotKey((6 << 8) | 'K', L"Ctrl+Alt+K");
        // The key is set before the page is bound, so the field starts out showing Ctrl+Alt+K.
        page_.SetScreenShot(&settings_.GetScreenShot());
        // A hidden widget reports isVisible false whatever its own state, so the page is shown for
        // the hint checks. The field gets focus so that QTest key clicks are handled like typing.
        page_.show();
        page_.HotKey()->setFocus();
        // The grab made for the key before is cleared, so only what the typed key causes remains;
        // a refused or ignored key expects an empty list.
        grabber_.calls.clear();
    }
    // The stored hot key is cleared while the registrar is still set, and the registrar is
    // detached afterwards. The table test calls this after each case, pairing it with its own
    // SetUp call.
    void TearDown() override {
        SetMessageHandler(nullptr);
        settings_.GetScreenShot().SetHotKey(0, L"");
        SetHotKeyRegistrar(nullptr);
    }

    // 0 stands for "no hot key object stored", so an emptied field and a kept key can both be
    // checked against one expected number.
    unsigned StoredCode() const {
        const auto& hotKey = settings_.GetScreenShot().GetHotKey();
        return hotKey ? hotKey->GetCode() : 0;
    }

    test::TempFolder folder_;
    RecordingGrabber grabber_;
    // hook_ comes after grabber_ so that it is built over a constructed grabber, and settings_
    // comes after folder_, whose path it uses.
    CKeyHook hook_{grabber_};
    CAppSettings settings_{folder_.Path() / "Norvalo.settings"};
    CAppScreenShotSubPage page_;
    std::vector<QString> messages_;
};

// Each case starts from Ctrl+Alt+K held and sends one key click. For example, F5 alone stores
// 0x74, grabs "116/0" and only then releases Ctrl+Alt+K, so the new key is grabbed before the old
// one is let go.
TEST_F(HotKeyFieldTest, EachKeyTypedEditsRefusesOrBecomesTheHotKey) {
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        unsigned code;                   // registered afterwards; 0 for none
        const char* shown;               // what the field shows
        const wchar_t* hint;             // the hint under the field, or none
        std::vector<std::string> calls;  // asked of the desktop
    };
    const Case cases[] = {
        {"Backspace empties", Qt::Key_Backspace, Qt::NoModifier, 0, "", nullptr, {"release"}},
        {"Delete empties", Qt::Key_Delete, Qt::NoModifier, 0, "", nullptr, {"release"}},
        {"Esc leaves it", Qt::Key_Escape, Qt::NoModifier, (6 << 8) | 'K', "Ctrl+Alt+K", nullptr, {}},
        {"Ctrl+. cannot be stored",
         Qt::Key_Period,
         Qt::ControlModifier,
         (6 << 8) | 'K',
         "Ctrl+Alt+K",
         kHotKeyNotStorableHint,
         {}},
        {"the logo key cannot be stored",
         Qt::Key_S,
         Qt::MetaModifier | Qt::ControlModifier,
         (6 << 8) | 'K',
         "Ctrl+Alt+K",
         kHotKeyNotStorableHint,
         {}},
        {"a letter alone is refused",
         Qt::Key_A,
         Qt::NoModifier,
         (6 << 8) | 'K',
         "Ctrl+Alt+K",
         kHotKeyNeedsModifierHint,
         {}},
        {"Shift and a letter are refused",
         Qt::Key_A,
         Qt::ShiftModifier,
         (6 << 8) | 'K',
         "Ctrl+Alt+K",
         kHotKeyNeedsModifierHint,
         {}},
        {"Shift alone starts a combination",
         Qt::Key_Shift,
         Qt::ShiftModifier,
         (6 << 8) | 'K',
         "Ctrl+Alt+K",
         nullptr,
         {}},
        {"F5 alone", Qt::Key_F5, Qt::NoModifier, 0x74, "F5", nullptr, {"grab 116/0", "release"}},
        {"Ctrl+Shift+S",
         Qt::Key_S,
         Qt::ControlModifier | Qt::ShiftModifier,
         0x0353,
         "Ctrl+Shift+S",
         nullptr,
         {"grab 83/3", "release"}},
        {"Ctrl+Backspace is a key",
         Qt::Key_Backspace,
         Qt::ControlModifier,
         0x0208,
         "Ctrl+Backspace",
         nullptr,
         {"grab 8/2", "release"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The explicit SetUp and TearDown calls give each case the same start; the fixture's own
        // SetUp and TearDown still run once around the whole loop.
        SetUp();  // the page and the key as they were
        QTest::keyClick(page_.HotKey(), c.key, c.modifiers);
        EXPECT_EQ(StoredCode(), c.code);
        EXPECT_EQ(page_.HotKey()->text(), Shown(c.shown));
        // The hint must be visible exactly when a hint text is expected. Esc and Shift alone
        // expect neither a hint nor a change.
        EXPECT_EQ(page_.HotKeyHint()->isVisible(), c.hint != nullptr);
        EXPECT_EQ(page_.HotKeyHint()->text(), c.hint ? QString::fromWCharArray(c.hint) : QString());
        EXPECT_EQ(grabber_.calls, c.calls);
        // After any case, at most the one registered key may be held; a refused key must not leave
        // its grab behind.
        EXPECT_EQ(grabber_.grabbed.size(), c.code ? 1u : 0u) << "only the registered key is held";
        // No case raises a message. Refusals in these cases show only in the hint under the field.
        EXPECT_TRUE(messages_.empty());
        TearDown();
    }
}

// The refusal from Ctrl+. leaves the hint visible, and the next accepted key must hide it. Alt+F7
// is stored as (4 << 8) | 0x76, Alt being flag 4.
TEST_F(HotKeyFieldTest, AKeyTakenAfterARefusalClearsTheHint) {
    QTest::keyClick(page_.HotKey(), Qt::Key_Period, Qt::ControlModifier);
    ASSERT_TRUE(page_.HotKeyHint()->isVisible());
    QTest::keyClick(page_.HotKey(), Qt::Key_F7, Qt::AltModifier);
    EXPECT_EQ(StoredCode(), (4u << 8) | 0x76);
    EXPECT_FALSE(page_.HotKeyHint()->isVisible());
    EXPECT_EQ(page_.HotKey()->text(), Shown("Alt+F7"));
    // The stored description is the native text of the sequence, which is the same text the field
    // shows.
    EXPECT_EQ(settings_.GetScreenShot().GetHotKey()->GetDescription(), Shown("Alt+F7").toStdWString());
}

// Ctrl+F12 reaches the grabber, which refuses 0x7B. The refusal comes as one message, and the old
// key stays stored, shown and held. The call list stays empty: the refused grab is not logged, and
// the key before is never released.
TEST_F(HotKeyFieldTest, AKeyAnotherProgramHoldsIsRefusedAndTheOldOneStaysShownAndHeld) {
    QTest::keyClick(page_.HotKey(), Qt::Key_F12, Qt::ControlModifier);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_.front().startsWith(QStringLiteral("Pikanäppäinyhdistelmän rekisteröinti epäonnistui")));
    EXPECT_EQ(StoredCode(), (6u << 8) | 'K');
    EXPECT_EQ(page_.HotKey()->text(), Shown("Ctrl+Alt+K"));
    EXPECT_EQ(grabber_.grabbed.size(), 1u);
    EXPECT_TRUE(grabber_.calls.empty());
}

// A window-wide Ctrl+S action is added to the page. The same keys typed into the field must become
// the hot key (2 << 8) | 'S' without triggering the action.
TEST_F(HotKeyFieldTest, KeysTypedInTheFieldReachNoShortcutOfTheWindow) {
    int triggered = 0;
    // The action is parented to page_, so it is deleted with the fixture's page.
    auto* save = new QAction(&page_);
    save->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    save->setShortcutContext(Qt::WindowShortcut);
    page_.addAction(save);
    QObject::connect(save, &QAction::triggered, [&] { ++triggered; });
    QTest::keyClick(page_.HotKey(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered, 0);
    EXPECT_EQ(StoredCode(), (2u << 8) | 'S');
}

// Every text of the hot key in the shipped English: the hints, the empty field and the desktop's
// refusals the field passes on.
TEST_F(HotKeyFieldTest, TheHotKeyTextsReadEnglishWithTheEnglishTranslation) {
    // Before any translator is set, a letter alone gives the needs-modifier hint exactly as the
    // constant reads.
    QTest::keyClick(page_.HotKey(), Qt::Key_A);
    ASSERT_EQ(page_.HotKeyHint()->text(), QString::fromWCharArray(kHotKeyNeedsModifierHint));
    CTranslator translator(test::SourceTreePath("data/i18n"), {{L"EN_US", L"English (United States)"}});
    // The entry is listed as EN_US but looked up as en_US; the ASSERT requires the lookup to
    // select it.
    ASSERT_TRUE(translator.SelectTranslation(translator.FindTranslation(L"en_US")));
    SetTranslator(&translator);
    // ApplyTexts rereads every text, so the hint already shown changes language without another
    // key.
    page_.ApplyTexts();
    EXPECT_EQ(page_.HotKeyHint()->text(),
              QStringLiteral("Choose a key together with Ctrl or Alt (F1–F24 also work alone)"));
    // Emptying the field lets its placeholder show, and the placeholder is checked in English too.
    QTest::keyClick(page_.HotKey(), Qt::Key_Backspace);
    EXPECT_EQ(page_.HotKey()->placeholderText(), QStringLiteral("No hot key"));

    // Each Finnish text is a key passed to TranslateText, paired with the English text the shipped
    // translation must give for it.
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {kHotKeyNotStorableHint, L"This key combination cannot be used as a hot key"},
        {L"Määritetty pikanäppäinyhdistelmä on jo rekisteröity",
         L"The given hot key combination is already registered"},
        {L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui", L"Registering the hot key combination failed"},
    };
    for (const auto& [finnish, english] : texts) EXPECT_EQ(TranslateText(finnish), english);
    // The grabber's refusal of F12 reaches the message handler, and the message must now begin
    // with the translated failure text.
    QTest::keyClick(page_.HotKey(), Qt::Key_F12, Qt::ControlModifier);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_.front().startsWith(QStringLiteral("Registering the hot key combination failed")))
        << messages_.front().toStdString();
    // The global translator is cleared before the local one goes out of scope, so no later test
    // reads from a destroyed translator.
    SetTranslator(nullptr);
}

}  // namespace
}  // namespace norvalo
