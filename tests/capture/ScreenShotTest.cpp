// Screenshot settings: the encoder list, the reading rules of the `screenshot` element, its layout,
// the hot key's registration (with a registrar that records calls and can refuse), the team play
// variant's delay, and the comparison behind the unsaved-changes question.
#include "capture/ScreenShot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AppLog.h"
#include "base/AppSettingsException.h"
#include "base/SettingsXml.h"
#include "base/UserMessages.h"
#include "support/TempFolder.h"

namespace norvalo {
namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Records each registration by the key's full code. When refuse is set it throws after recording,
// so a refused registration still appears in calls.
class FakeRegistrar : public IHotKeyRegistrar {
public:
    void Register(CHotKey& hotKey) override {
        calls.push_back(L"register " + std::to_wstring(hotKey.GetCode()));
        if (refuse) throw CAppSettingsException(L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui");
    }
    void Unregister(CHotKey& hotKey) override { calls.push_back(L"unregister " + std::to_wstring(hotKey.GetCode())); }

    std::vector<std::wstring> calls;
    bool refuse = false;
};

// Collects the texts shown to the user instead of opening message boxes.
class FakeMessages : public IUserMessages {
public:
    void ShowError(const std::wstring& text) override { errors.push_back(text); }
    std::vector<std::wstring> errors;
};

class ScreenShotTest : public testing::Test {
protected:
    // The real log is opened in the temp folder so tests can read it back. Four encoders are
    // offered, including GIF, which the list leaves out.
    void SetUp() override {
        ASSERT_TRUE(CAppLog::GetInstance().OpenAt(folder_.Path() / "Norvalo.log"));
        CImageEncoderList::GetInstance().Set({{L"BMP", L"*.BMP;*.DIB", L"image/bmp"},
                                              {L"JPEG", L"*.JPG;*.JPEG", L"image/jpeg"},
                                              {L"GIF", L"*.GIF", L"image/gif"},
                                              {L"PNG", L"*.PNG", L"image/png"}});
        SetHotKeyRegistrar(&registrar_);
        SetUserMessages(&messages_);
    }
    // The registrar and messages are cleared before the fakes they point at are destroyed.
    void TearDown() override {
        SetHotKeyRegistrar(nullptr);
        SetUserMessages(nullptr);
        CAppLog::GetInstance().Close();
    }

    std::string Log() const { return folder_.Read("Norvalo.log"); }

    const XMLElement* Parse(const std::string& body) {
        // The body is wrapped in a screenshot element and the root is returned. The element lives
        // in document_, so it stays valid until the next Parse.
        EXPECT_EQ(document_.Parse(("<screenshot>" + body + "</screenshot>").c_str()), tinyxml2::XML_SUCCESS);
        return document_.RootElement();
    }

    // Every value away from its default: Ctrl + Shift + S, PNG, 800x600, 24 bits, client area.
    static void Configure(CScreenShot& screenShot, const std::wstring& pattern) {
        screenShot.SetHotKey(851, L"Ctrl + Shift + S");
        screenShot.SetFormat(CImageEncoderList::GetInstance().FindByFormat(L"PNG"));
        screenShot.SetTargetFolder(L"/home/kalle/kuvat");
        screenShot.SetFilePattern(pattern);
        screenShot.SetWidth(800);
        screenShot.SetHeight(600);
        screenShot.SetColors(1);
        screenShot.SetCaptureType(2);
    }

    // Save writes into the element of a fresh document, and the whole document is printed, so the
    // text includes indentation and CRLF line ends.
    static std::string Saved(CScreenShot& screenShot) {
        XMLDocument document;
        screenShot.Save(settingsxml::AddElement(&document, "screenshot"));
        return settingsxml::PrintDocument(document);
    }

    test::TempFolder folder_;
    XMLDocument document_;
    FakeRegistrar registrar_;
    FakeMessages messages_;
};

// GIF is dropped even though it was offered, and the rest keep their order with BMP first. Lookup
// ignores case, and an empty name finds nothing.
TEST_F(ScreenShotTest, EncoderListLeavesGifOutAndFindsFormatsIgnoringCase) {
    const auto& encoders = CImageEncoderList::GetInstance();
    std::vector<std::wstring> formats;
    for (const auto& entry : encoders.Entries()) formats.push_back(entry->formatDescription);
    EXPECT_EQ(formats, (std::vector<std::wstring>{L"BMP", L"JPEG", L"PNG"}));
    EXPECT_EQ(encoders.First()->formatDescription, L"BMP");
    ASSERT_NE(encoders.FindByFormat(L"jpeg"), nullptr);
    EXPECT_EQ(encoders.FindByFormat(L"jpeg")->mimeType, L"image/jpeg");
    EXPECT_EQ(encoders.FindByFormat(L"Gif"), nullptr);
    EXPECT_EQ(encoders.FindByFormat(L""), nullptr);
}

// The defaults are width 640, height 480, colours and type 0, the first encoder as format, no hot
// key, inactive and unchanged.
TEST_F(ScreenShotTest, DefaultsTakeTheFirstFormat) {
    CScreenShot screenShot;
    EXPECT_EQ(screenShot.GetCaptureType(), 0u);
    EXPECT_EQ(screenShot.GetWidth(), 640u);
    EXPECT_EQ(screenShot.GetHeight(), 480u);
    EXPECT_EQ(screenShot.GetColors(), 0u);
    ASSERT_NE(screenShot.GetFormat(), nullptr);
    EXPECT_EQ(screenShot.GetFormat()->formatDescription, L"BMP");
    EXPECT_EQ(screenShot.GetHotKey(), nullptr);
    EXPECT_FALSE(screenShot.IsActive());
    EXPECT_FALSE(screenShot.IsChanged());
}

TEST_F(ScreenShotTest, NumbersAreKeptInTheirRanges) {
    struct Case {
        std::string body;
        unsigned width, height, colors, type;
    };
    // Width and height are clamped to 10..2048, and colours and type to at most 2. Text that is
    // not a number, an empty element or a missing element leaves the default. Loading never marks
    // the settings changed.
    const Case cases[] = {
        {"", 640, 480, 0, 0},
        {"<width>5</width><height>0</height><colors>1</colors><type>2</type>", 10, 10, 1, 2},
        {"<width>5000</width><height>2049</height><colors>3</colors><type>9</type>", 2048, 2048, 2, 2},
        {"<width>abc</width><height></height><colors>x</colors><type>-</type>", 640, 480, 0, 0},
        {"<width>1024</width><height>768</height>", 1024, 768, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        CScreenShot screenShot;
        // A valid format is added so the fallback warning stays out of these cases.
        screenShot.Load(Parse(c.body + "<format>PNG</format>"));
        EXPECT_EQ(screenShot.GetWidth(), c.width);
        EXPECT_EQ(screenShot.GetHeight(), c.height);
        EXPECT_EQ(screenShot.GetColors(), c.colors);
        EXPECT_EQ(screenShot.GetCaptureType(), c.type);
        EXPECT_FALSE(screenShot.IsChanged());
    }
}

TEST_F(ScreenShotTest, FormatIsFoundIgnoringCase) {
    CScreenShot screenShot;
    screenShot.Load(Parse("<format>png</format>"));
    EXPECT_EQ(screenShot.GetFormat()->formatDescription, L"PNG");
    EXPECT_EQ(Log().find("Screenshot format is not defined"), std::string::npos);
}

TEST_F(ScreenShotTest, UnknownFormatFallsBackToTheFirstWithOneWarningLine) {
    // GIF is not in the list, WEBP was never offered, and an empty body names no format. Each
    // falls back to the first encoder, with one warning line naming it.
    for (const std::string body : {"<format>gif</format>", "<format>WEBP</format>", ""}) {
        SCOPED_TRACE(body);
        ASSERT_TRUE(CAppLog::GetInstance().OpenAt(folder_.Path() / "Norvalo.log"));
        CScreenShot screenShot;
        screenShot.Load(Parse(body));
        EXPECT_EQ(screenShot.GetFormat()->formatDescription, L"BMP");
        const std::string log = Log();
        EXPECT_NE(log.find("] WARNING: Screenshot format is not defined. Using default format: BMP\r\n"),
                  std::string::npos)
            << log;
    }
}

TEST_F(ScreenShotTest, WithoutEncodersTheFormatStaysNone) {
    // With no encoders there is nothing to fall back to. The format stays null, the warning has no
    // default part, and Save writes an empty format element.
    CImageEncoderList::GetInstance().Set({});
    CScreenShot screenShot;
    screenShot.Load(Parse("<format>BMP</format>"));
    EXPECT_EQ(screenShot.GetFormat(), nullptr);
    EXPECT_NE(Log().find("WARNING: Screenshot format is not defined\r\n"), std::string::npos);
    EXPECT_EQ(Log().find("Using default format"), std::string::npos);
    EXPECT_NE(Saved(screenShot).find("<format/>"), std::string::npos);
}

TEST_F(ScreenShotTest, LoadRegistersTheHotKey) {
    CScreenShot screenShot;
    // Code 851 is 0x0353: the high byte 3 holds the modifiers and the low byte 0x53 the virtual
    // key. Loading registers it once and does not count as a change.
    screenShot.Load(Parse("<hotkey><code>851</code><description>Ctrl + Shift + S</description></hotkey>"));
    ASSERT_NE(screenShot.GetHotKey(), nullptr);
    EXPECT_EQ(screenShot.GetHotKey()->GetCode(), 851u);
    EXPECT_EQ(screenShot.GetHotKey()->GetVirtualKey(), 0x53u);
    EXPECT_EQ(screenShot.GetHotKey()->GetModifiers(), 3u);
    EXPECT_EQ(screenShot.GetHotKey()->GetDescription(), L"Ctrl + Shift + S");
    EXPECT_TRUE(screenShot.GetHotKey()->IsRegistered());
    EXPECT_EQ(registrar_.calls, std::vector<std::wstring>{L"register 851"});
    EXPECT_FALSE(screenShot.IsChanged());
}

TEST_F(ScreenShotTest, HotKeyCodesThatNameNoKeyAreLeftOut) {
    // Zero, empty, text and 65536 (too large for 16 bits) each give no key and no registration.
    for (const std::string code : {"0", "", "abc", "65536"}) {
        SCOPED_TRACE(code);
        CScreenShot screenShot;
        screenShot.Load(Parse("<hotkey><code>" + code + "</code><description>x</description></hotkey>"));
        EXPECT_EQ(screenShot.GetHotKey(), nullptr);
    }
    EXPECT_TRUE(registrar_.calls.empty());
}

// Files written while the field still took any key may name one that would swallow typing in every
// program; such a key is not grabbed.
TEST_F(ScreenShotTest, AStoredKeyUnfitToTakeFromEveryProgramIsNotGrabbed) {
    struct Case {
        unsigned code;
        bool used;
    };
    // Stored codes go through the same rules as the entry field. Keys the field uses for editing,
    // and keys that need a modifier, are skipped with a log line, while function keys and keys
    // with Ctrl or Alt are registered. Bit 8 in the high byte does not count as a modifier, so
    // Enter with it is still skipped and Ctrl+Home with it is kept.
    const Case cases[] = {
        {0x08, false},   {0x2E, false},  {0x1B, false},  {'A', false},   {0x0141, false},  // Shift+A
        {0x080D, false},                                                                   // Enter, extended
        {0x74, true},    {0x0353, true}, {0x0208, true}, {0x0A24, true},                   // Ctrl+Home, extended
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        registrar_.calls.clear();
        CScreenShot screenShot;
        screenShot.Load(
            Parse("<hotkey><code>" + std::to_string(c.code) + "</code><description>k</description></hotkey>"));
        EXPECT_EQ(screenShot.GetHotKey() != nullptr, c.used);
        EXPECT_EQ(registrar_.calls.size(), c.used ? 1u : 0u);
        EXPECT_EQ(
            Log().find("Screenshot hotkey is not used: k (code " + std::to_string(c.code) + ")") != std::string::npos,
            !c.used)
            << Log();
    }
    // Skipped keys are only logged and never shown to the user.
    EXPECT_TRUE(messages_.errors.empty());
}

TEST_F(ScreenShotTest, RefusedHotKeyIsShownToTheUserAndTheRestIsRead) {
    // The refusal is shown through the messages interface, the key is dropped, and reading goes on
    // with the elements after it.
    registrar_.refuse = true;
    CScreenShot screenShot;
    screenShot.Load(Parse("<hotkey><code>851</code><description>Ctrl + Shift + S</description></hotkey>"
                          "<width>800</width><targetdir>/home/kalle/kuvat</targetdir>"));
    EXPECT_EQ(screenShot.GetHotKey(), nullptr);
    EXPECT_EQ(messages_.errors, std::vector<std::wstring>{L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui"});
    EXPECT_EQ(screenShot.GetWidth(), 800u);
    EXPECT_EQ(screenShot.GetTargetFolder(), L"/home/kalle/kuvat");
}

TEST_F(ScreenShotTest, RefusedHotKeyWithoutMessageBoxesIsLogged) {
    // Without a messages interface the refusal goes to the log as an error. The search runs on the
    // log's raw bytes, so the letters outside ASCII are written as escapes.
    SetUserMessages(nullptr);
    registrar_.refuse = true;
    CScreenShot screenShot;
    screenShot.Load(Parse("<hotkey><code>851</code></hotkey>"));
    EXPECT_NE(Log().find("ERROR: Pikan\xE4pp\xE4inyhdistelm\xE4n rekister\xF6inti ep\xE4onnistui"), std::string::npos);
}

TEST_F(ScreenShotTest, WithoutRegistrarTheHotKeyIsOnlyRemembered) {
    // With no registrar the key is kept and reports itself registered, and clearing it needs no
    // unregister.
    SetHotKeyRegistrar(nullptr);
    CScreenShot screenShot;
    screenShot.SetHotKey(851, L"Ctrl + Shift + S");
    ASSERT_NE(screenShot.GetHotKey(), nullptr);
    EXPECT_TRUE(screenShot.GetHotKey()->IsRegistered());
    screenShot.SetHotKey(0, L"");
    EXPECT_EQ(screenShot.GetHotKey(), nullptr);
    EXPECT_TRUE(registrar_.calls.empty());
}

// A code equal to the current one is ignored, description included, and marks no change. A new key
// is registered before the old one is unregistered, so when the new key is refused the old one
// stays registered and in place.
TEST_F(ScreenShotTest, SetHotKeyReplacesUnregistersAndKeepsTheOldKeyWhenRefused) {
    CScreenShot screenShot;
    screenShot.SetHotKey(851, L"Ctrl + Shift + S");
    EXPECT_TRUE(screenShot.IsChanged());
    const auto first = screenShot.GetHotKey();

    screenShot.SetChanged(false);
    screenShot.SetHotKey(851, L"other description");  // same code: nothing changes
    EXPECT_EQ(screenShot.GetHotKey(), first);
    EXPECT_FALSE(screenShot.IsChanged());

    screenShot.SetHotKey(0x0450, L"Alt + P");
    EXPECT_TRUE(screenShot.IsChanged());
    EXPECT_FALSE(first->IsRegistered());
    EXPECT_EQ(screenShot.GetHotKey()->GetCode(), 0x0450u);

    registrar_.refuse = true;
    EXPECT_THROW(screenShot.SetHotKey(0x0251, L"Ctrl + Q"), CAppSettingsException);
    ASSERT_NE(screenShot.GetHotKey(), nullptr);
    EXPECT_EQ(screenShot.GetHotKey()->GetCode(), 0x0450u);
    EXPECT_TRUE(screenShot.GetHotKey()->IsRegistered());
    registrar_.refuse = false;

    screenShot.SetHotKey(0, L"");
    EXPECT_EQ(screenShot.GetHotKey(), nullptr);
    // 1104 and 593 are 0x0450 and 0x0251 in decimal, since the fake records codes that way.
    EXPECT_EQ(registrar_.calls, (std::vector<std::wstring>{L"register 851", L"register 1104", L"unregister 851",
                                                           L"register 593", L"unregister 1104"}));
}

TEST_F(ScreenShotTest, ResetAndDestructionUnregisterTheHotKey) {
    {
        // Reset gives the key up at once. The key set afterwards is given up when the screenshot
        // is destroyed.
        CScreenShot screenShot;
        screenShot.SetHotKey(851, L"Ctrl + Shift + S");
        screenShot.Reset();
        EXPECT_EQ(screenShot.GetHotKey(), nullptr);
        screenShot.SetHotKey(0x0450, L"Alt + P");
    }
    EXPECT_EQ(registrar_.calls, (std::vector<std::wstring>{L"register 851", L"unregister 851", L"register 1104",
                                                           L"unregister 1104"}));
}

TEST_F(ScreenShotTest, KeyOfARegistrarThatWentAwayIsNotUnregisteredThere) {
    CScreenShot screenShot;
    screenShot.SetHotKey(851, L"Ctrl + Shift + S");
    // The key was registered with a registrar that is no longer set, so clearing it calls nobody.
    SetHotKeyRegistrar(nullptr);
    screenShot.SetHotKey(0, L"");
    EXPECT_EQ(registrar_.calls, std::vector<std::wstring>{L"register 851"});
}

TEST_F(ScreenShotTest, TeamPlayVariantHasNoHotKeyAndReadsTheDelay) {
    struct Case {
        std::string body;
        unsigned delay;
    };
    // The delay is clamped to at most 10 seconds, and text that is not a number or a missing
    // element gives 0. The team play variant ignores the hotkey element.
    const Case cases[] = {{"<delay>25</delay>", 10}, {"<delay>3</delay>", 3}, {"<delay>x</delay>", 0}, {"", 0}};
    for (const auto& c : cases) {
        CTeamPlayScreenShot screenShot;
        screenShot.Load(Parse("<hotkey><code>851</code><description>S</description></hotkey>" + c.body));
        EXPECT_EQ(screenShot.GetDelay(), c.delay);
        EXPECT_EQ(screenShot.GetHotKey(), nullptr);
        EXPECT_FALSE(screenShot.IsChanged());
    }
    CTeamPlayScreenShot missing;
    missing.SetDelay(7);
    // Loading from a null element sets the delay back to 0 rather than keeping the earlier value.
    missing.Load(nullptr);
    EXPECT_EQ(missing.GetDelay(), 0u);
    EXPECT_TRUE(registrar_.calls.empty());
}

TEST_F(ScreenShotTest, SaveWritesTheLayout) {
    CScreenShot screenShot;
    Configure(screenShot, L"shot_%Y%m%d_%H%M%S.png");
    // A comment line comes before each setting, with four-space indentation and CRLF line ends.
    // Colours and type are written as numbers.
    const std::string expected =
        "<screenshot>\r\n"
        "    <!-- Screenshot HotKey definition -->\r\n"
        "    <hotkey>\r\n"
        "        <code>851</code>\r\n"
        "        <description>Ctrl + Shift + S</description>\r\n"
        "    </hotkey>\r\n"
        "    <!-- Screenshot image format -->\r\n"
        "    <!-- Application detects supported formats on startup and if specified format is not supported, BMP will be used -->\r\n"
        "    <format>PNG</format>\r\n"
        "    <!-- Target directory where screenshots will be saved -->\r\n"
        "    <targetdir>/home/kalle/kuvat</targetdir>\r\n"
        "    <!-- Filename pattern -->\r\n"
        "    <filepattern>shot_%Y%m%d_%H%M%S.png</filepattern>\r\n"
        "    <!-- Image width (px) -->\r\n"
        "    <width>800</width>\r\n"
        "    <!-- Image height (px) -->\r\n"
        "    <height>600</height>\r\n"
        "    <!-- Colors: 0=16bit, 1=24bit, 2=32bit -->\r\n"
        "    <colors>1</colors>\r\n"
        "    <!-- Capture type: 0=Full screen, 1=Active window, 2=Client area of active window -->\r\n"
        "    <type>2</type>\r\n"
        "</screenshot>\r\n";
    EXPECT_EQ(Saved(screenShot), expected);
    EXPECT_FALSE(screenShot.IsChanged());
}

TEST_F(ScreenShotTest, SaveWithoutHotKeyAndInTheTeamPlayVariant) {
    CScreenShot screenShot;
    const std::string saved = Saved(screenShot);
    // Without a hot key the element is still written, with an empty code and description.
    EXPECT_NE(saved.find("    <hotkey>\r\n        <code/>\r\n        <description/>\r\n    </hotkey>\r\n"),
              std::string::npos)
        << saved;

    CTeamPlayScreenShot teamPlay;
    teamPlay.SetDelay(4);
    const std::string tp = Saved(teamPlay);
    // The team play variant writes neither the hot key element nor its comment, so both spellings
    // are checked. The delay and its comment come last, after the type.
    EXPECT_EQ(tp.find("hotkey"), std::string::npos);
    EXPECT_EQ(tp.find("HotKey"), std::string::npos);
    const std::string tail =
        "    <type>0</type>\r\n"
        "    <!-- Delay (in seconds) before teamplay screenshot will be taken -->\r\n"
        "    <delay>4</delay>\r\n"
        "</screenshot>\r\n";
    ASSERT_GE(tp.size(), tail.size());
    EXPECT_EQ(tp.substr(tp.size() - tail.size()), tail);
}

TEST_F(ScreenShotTest, SaveReplacesWhatTheElementHeld) {
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "screenshot");
    // Save clears what the element held before writing, so the stale child goes and saving twice
    // leaves one of each.
    settingsxml::AddText(element, "stale", L"x");
    CScreenShot screenShot;
    screenShot.Save(element);
    screenShot.Save(element);
    EXPECT_EQ(element->FirstChildElement("stale"), nullptr);
    int widths = 0;
    for (auto* w = element->FirstChildElement("width"); w; w = w->NextSiblingElement("width")) ++widths;
    EXPECT_EQ(widths, 1);
}

TEST_F(ScreenShotTest, EverySettingSurvivesSaveAndLoad) {
    CTeamPlayScreenShot original;
    original.SetFormat(CImageEncoderList::GetInstance().FindByFormat(L"JPEG"));
    // The folder contains letters outside ASCII to show that they survive the round trip. The
    // element is named differently from screenshot, and loading from it still works.
    original.SetTargetFolder(L"/home/kalle/Kuvat ÄÖ");
    original.SetFilePattern(L"tp_%d.%m.%Y_%H%M.jpg");
    original.SetWidth(1920);
    original.SetHeight(1080);
    original.SetColors(2);
    original.SetCaptureType(1);
    original.SetDelay(5);
    XMLDocument document;
    auto* element = settingsxml::AddElement(&document, "tpscreenshot");
    original.Save(element);
    CTeamPlayScreenShot loaded;
    loaded.Load(element);
    EXPECT_TRUE(loaded.IsEqual(original));
    EXPECT_EQ(loaded.GetDelay(), 5u);
    EXPECT_EQ(loaded.GetTargetFolder(), L"/home/kalle/Kuvat ÄÖ");

    CScreenShot withKey;
    withKey.SetHotKey(851, L"Ctrl + Shift + S");
    XMLDocument keyDocument;
    auto* keyElement = settingsxml::AddElement(&keyDocument, "screenshot");
    withKey.Save(keyElement);
    withKey.Reset();  // gives the combination up, as a reload does
    CScreenShot reloaded;
    // The reload registers the key again from the saved code and description.
    reloaded.Load(keyElement);
    ASSERT_NE(reloaded.GetHotKey(), nullptr);
    EXPECT_EQ(reloaded.GetHotKey()->GetCode(), 851u);
    EXPECT_EQ(reloaded.GetHotKey()->GetDescription(), L"Ctrl + Shift + S");
}

TEST_F(ScreenShotTest, CopyAndEquality) {
    CScreenShot original;
    Configure(original, L"shot_%m.png");
    original.Activate();

    CScreenShot copy;
    // Assignment copies the settings but shares the hot key object instead of registering a second
    // one, and leaves the copy inactive. Equality does not look at activity.
    copy = original;
    EXPECT_TRUE(copy.IsEqual(original));
    EXPECT_FALSE(copy.IsDifferent(original));
    EXPECT_EQ(copy.GetHotKey(), original.GetHotKey());  // shared, not registered twice
    EXPECT_FALSE(copy.IsActive());
    EXPECT_EQ(registrar_.calls.size(), 1u);

    // Each change touches a single setting. Every one must both mark the copy changed and make it
    // differ from the original; the format change picks BMP, the first encoder, against the
    // configured PNG.
    const std::vector<void (*)(CScreenShot&)> changes = {
        [](CScreenShot& s) { s.SetCaptureType(0); },
        [](CScreenShot& s) { s.SetHotKey(0x0450, L"Alt + P"); },
        [](CScreenShot& s) { s.SetFilePattern(L"shot_%M.png"); },  // minutes, not months
        [](CScreenShot& s) { s.SetTargetFolder(L"/home/kalle/Kuvat"); },
        [](CScreenShot& s) { s.SetWidth(801); },
        [](CScreenShot& s) { s.SetHeight(601); },
        [](CScreenShot& s) { s.SetFormat(CImageEncoderList::GetInstance().First()); },
        [](CScreenShot& s) { s.SetColors(2); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        CScreenShot changed;
        changed.CopyFrom(original);
        changed.SetChanged(false);
        changes[i](changed);
        EXPECT_TRUE(changed.IsChanged());
        EXPECT_TRUE(changed.IsDifferent(original));
    }

    // The team play comparison includes the delay, and CopyFrom carries it over.
    CTeamPlayScreenShot a, b;
    a.SetDelay(3);
    EXPECT_FALSE(b.IsEqual(a));
    b.CopyFrom(a);
    EXPECT_EQ(b.GetDelay(), 3u);
    EXPECT_TRUE(b.IsEqual(a));
}

// The setters clamp the same way loading does: width at least 10, height at most 2048, colours and
// type at most 2, and delay at most 10.
TEST_F(ScreenShotTest, SettersKeepValuesInRange) {
    CScreenShot screenShot;
    screenShot.SetWidth(5);
    screenShot.SetHeight(5000);
    screenShot.SetColors(7);
    screenShot.SetCaptureType(7);
    EXPECT_EQ(screenShot.GetWidth(), 10u);
    EXPECT_EQ(screenShot.GetHeight(), 2048u);
    EXPECT_EQ(screenShot.GetColors(), 2u);
    EXPECT_EQ(screenShot.GetCaptureType(), 2u);
    CTeamPlayScreenShot teamPlay;
    teamPlay.SetDelay(25);
    EXPECT_EQ(teamPlay.GetDelay(), 10u);
}

TEST_F(ScreenShotTest, DisplayNames) {
    EXPECT_EQ(CScreenShot::CaptureTypeName(0), L"Kokoruutu");
    EXPECT_EQ(CScreenShot::CaptureTypeName(1), L"Aktiivinen ikkuna");
    EXPECT_EQ(CScreenShot::CaptureTypeName(2), L"Aktiivisen ikkunan asiakasalue");
    // Numbers outside 0..2 have an empty name.
    EXPECT_EQ(CScreenShot::CaptureTypeName(3), L"");
    EXPECT_EQ(CScreenShot::ColorsName(0), L"65536 väriä (16bit)");
    EXPECT_EQ(CScreenShot::ColorsName(1), L"16,7 milj. väriä (24bit)");
    EXPECT_EQ(CScreenShot::ColorsName(2), L"True Color (32bit)");
    EXPECT_EQ(CScreenShot::ColorsName(3), L"");
}

}  // namespace
}  // namespace norvalo
