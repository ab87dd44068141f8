// Global hot keys on a real X server (a private Xvfb), with key presses made by the XTEST extension as
// if typed: a registered key reaches its listener whatever Num Lock and Caps Lock say, Alt and the
// extended-key flag are read as the Windows program stored them, the Finnish keys are found on a
// Finnish keyboard, a grab another program holds is detected (and ours keeps others out until given
// up), a missing display is reported, and a press takes the screenshot end to end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/AppSettingsException.h"
#include "platform/CodePage.h"
#include "capture/KeyHook.h"
#include "capture/ScreenShot.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestDesktop.h"
#include "support/Xvfb.h"
#include "desktop/DesktopPlatform.h"
#include "desktop/X11KeyGrabber.h"
#include "desktop/X11KeyMap.h"

// Xlib's macros (None, Bool, Status) last: the headers above use those names for their own.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace norvalo {
namespace {

// The presses come through the event loop of this thread.
QCoreApplication& Application() {
    // QCoreApplication keeps using argc and argv for as long as it lives, so they are statics; the
    // application is made on the first call only, and every later test reuses it.
    static int argc = 1;
    static char name[] = "desktop_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    return *application;
}

// A press on the local server arrives within milliseconds; one that does not come is waited for
// only briefly.
constexpr int kArrives = 3000;
// Only checks that expect no press wait this long, so each negative check costs 400 ms instead of
// the 3000 a positive one may take.
constexpr int kDoesNotArrive = 400;

// Runs the event loop in slices of up to 20 ms until `done` holds or the time is up; nothing is
// delivered to a listener outside these calls.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = kArrives) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The condition is checked once more after the loop, so a press handled in the last slice
    // still counts; false means it timed out.
    return done();
}

// Puts an environment variable back as it was.
class SavedVariable {
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as the string
    // literals used here do. An unset variable leaves `value_` empty, and the destructor then
    // unsets it again instead of setting it to an empty string.
    explicit SavedVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) value_ = value;
    }
    ~SavedVariable() {
        if (value_)
            ::setenv(name_, value_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> value_;
};

// A keyboard typed on through XTEST, as xdotool does.
class Keyboard {
public:
    // `XOpenDisplay(nullptr)` reads DISPLAY; members are built in declaration order, so in the
    // fixture `server_` is built before this connection opens.
    Keyboard() : display_(XOpenDisplay(nullptr)) {}
    ~Keyboard() {
        if (display_) XCloseDisplay(display_);
    }
    bool IsOpen() const { return display_ != nullptr; }

    // Holds the keys down in order and lets them go in reverse.
    void Type(std::initializer_list<KeySym> keys) {
        // Keys go down in the order given, so the modifiers listed first are already held when the
        // main key is pressed.
        for (KeySym key : keys) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        // Releasing in reverse lets the main key go up while its modifiers are still down, as a
        // person would type it.
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *key), False, CurrentTime);
        // Waits until the server has processed the fake events, so any delay seen afterwards is
        // only in delivering them to the grabber.
        XSync(display_, False);
    }
    // Presses a keycode directly. The Finnish test uses it for keys whose keysyms it has just
    // changed.
    void TypeKeycode(std::initializer_list<KeySym> modifiers, KeyCode keycode) {
        for (KeySym key : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
        XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
        for (KeySym key : modifiers) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
        XSync(display_, False);
    }
    // The lock modifiers that are on now. The tests find Num Lock as Mod2Mask and Caps Lock as
    // LockMask here.
    unsigned LockedModifiers() {
        XkbStateRec state{};
        XkbGetState(display_, XkbUseCoreKbd, &state);
        return state.locked_mods;
    }
    Display* Get() const { return display_; }

private:
    Display* display_;
};

// Records the code of each hot key that fires, in order, so a test can check both how many presses
// there were and which keys they came from.
class CountingListener : public IHotKeyListener {
public:
    void OnHotKey(CHotKey& hotKey) override { presses.push_back(hotKey.GetCode()); }
    std::vector<unsigned> presses;
};

class X11HotKeyTest : public testing::Test {
protected:
    // The application exists before the grabber is made, because presses come through this
    // thread's event loop.
    void SetUp() override {
        Application();
        ASSERT_TRUE(server_.IsRunning()) << server_.Error();
        ASSERT_TRUE(keyboard_.IsOpen() && other_.IsOpen());
        // The hook is built on the grabber, so the grabber must outlive it; TearDown therefore
        // resets the hook first.
        grabber_ = std::make_unique<CX11KeyGrabber>();
        hook_ = std::make_unique<CKeyHook>(*grabber_);
        // From here on, RegisterHotKey and UnregisterHotKey act on this hook.
        SetHotKeyRegistrar(hook_.get());
    }
    void TearDown() override {
        hook_.reset();
        grabber_.reset();
    }

    // The listener is set before registering, so a press that arrives at once still reaches it.
    // The key stays registered while the caller holds the returned pointer.
    std::unique_ptr<CHotKey> Register(uint16_t code, const std::wstring& description) {
        auto key = std::make_unique<CHotKey>(code, description);
        key->SetListener(&listener_);
        RegisterHotKey(*key);
        return key;
    }

    // Whether another client may grab the key with exactly these modifiers.
    bool OtherClientCanGrab(KeySym key, uint16_t modifiers) {
        // `keyboard_` and `other_` talk to the same server, so a keycode looked up on one is valid
        // on the other.
        const xcb_keycode_t keycode = XKeysymToKeycode(keyboard_.Get(), key);
        // A checked grab returns its error synchronously: a BadAccess comes back when another
        // client already holds this key with exactly these modifiers. The error must be freed by
        // the caller.
        xcb_generic_error_t* error = xcb_request_check(
            other_.Connection(), xcb_grab_key_checked(other_.Connection(), 1, other_.Root(), modifiers, keycode,
                                                      XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool granted = error == nullptr;
        std::free(error);
        // A grab that was granted is released at once, so the probe leaves no grab behind to
        // change the next check.
        if (granted) xcb_ungrab_key(other_.Connection(), keycode, other_.Root(), modifiers);
        other_.Sync();
        return granted;
    }

    // Presses are counted before typing, so presses from earlier steps cannot satisfy the wait.
    bool PressReaches(std::initializer_list<KeySym> keys, int milliseconds = kArrives) {
        const size_t before = listener_.presses.size();
        keyboard_.Type(keys);
        return PumpUntil([&] { return listener_.presses.size() > before; }, milliseconds);
    }

    test::AppLogCapture log_;
    test::XvfbServer server_;
    Keyboard keyboard_;
    // A separate connection, so its grabs belong to another client as far as the server is
    // concerned.
    test::TestDesktop other_;  // another program on the desktop
    CountingListener listener_;
    std::unique_ptr<CX11KeyGrabber> grabber_;
    std::unique_ptr<CKeyHook> hook_;
};

// The same value as the 851 in the settings of the end-to-end test; its low byte 0x53 is the
// virtual key 'S'.
constexpr uint16_t kCtrlShiftS = 0x0353;

TEST_F(X11HotKeyTest, PressReachesTheListenerWhateverTheLockKeys) {
    const auto key = Register(kCtrlShiftS, L"Ctrl + Shift + S");
    EXPECT_TRUE(PressReaches({XK_Control_L, XK_Shift_L, XK_s}));

    // One press and release toggles Num Lock on; the assertion confirms the state before the hot
    // key is tried with it.
    keyboard_.Type({XK_Num_Lock});
    ASSERT_NE(keyboard_.LockedModifiers() & Mod2Mask, 0u) << "Num Lock is on";
    EXPECT_TRUE(PressReaches({XK_Control_L, XK_Shift_L, XK_s}));

    keyboard_.Type({XK_Caps_Lock});
    ASSERT_NE(keyboard_.LockedModifiers() & LockMask, 0u) << "Caps Lock is on";
    EXPECT_TRUE(PressReaches({XK_Control_L, XK_Shift_L, XK_s}));
    // Both locks are toggled off again, so the last check runs without any lock modifier.
    keyboard_.Type({XK_Num_Lock});
    keyboard_.Type({XK_Caps_Lock});

    // Ctrl without Shift on the same key must not fire: the grab matches the modifier set exactly,
    // not a subset of it.
    EXPECT_FALSE(PressReaches({XK_Control_L, XK_s}, kDoesNotArrive)) << "another combination of the same key";
    EXPECT_EQ(listener_.presses, (std::vector<unsigned>{kCtrlShiftS, kCtrlShiftS, kCtrlShiftS}));
    EXPECT_TRUE(log_.Contains("Registered hotkey pressed: Ctrl + Shift + S\r\n"));
}

TEST_F(X11HotKeyTest, AltAndTheExtendedKeyFlagAreReadAsStored) {
    const auto altF5 = Register(0x0474, L"Alt + F5");
    const auto ctrlHome = Register(0x0A24, L"Ctrl + Home");  // extended: Home beside the arrows
    EXPECT_TRUE(PressReaches({XK_Alt_L, XK_F5}));
    EXPECT_TRUE(PressReaches({XK_Control_L, XK_Home}));
    // Holding Super with Ctrl + Home must not fire the extended-key code.
    EXPECT_FALSE(PressReaches({XK_Control_L, XK_Super_L, XK_Home}, kDoesNotArrive)) << "the flag is not the Windows key";
    EXPECT_EQ(listener_.presses, (std::vector<unsigned>{0x0474, 0x0A24}));
}

TEST_F(X11HotKeyTest, FinnishKeysAreFoundOnAFinnishKeyboard) {
    // Make two keys Ö and Ä, as a Finnish layout has them beside L.
    const KeyCode oKey = XKeysymToKeycode(keyboard_.Get(), XK_semicolon);
    // The keycodes are found through their usual keysyms before those keysyms are replaced.
    const KeyCode aKey = XKeysymToKeycode(keyboard_.Get(), XK_apostrophe);
    KeySym o[] = {XK_odiaeresis, XK_Odiaeresis};
    KeySym a[] = {XK_adiaeresis, XK_Adiaeresis};
    // Each key gets two keysyms, lower and upper case, for one keycode.
    XChangeKeyboardMapping(keyboard_.Get(), oKey, 2, o, 1);
    XChangeKeyboardMapping(keyboard_.Get(), aKey, 2, a, 1);
    XSync(keyboard_.Get(), False);
    // The hook and grabber are made afresh after the mapping change, the hook torn down first
    // because it refers to the old grabber.
    hook_.reset();
    grabber_ = std::make_unique<CX11KeyGrabber>();
    hook_ = std::make_unique<CKeyHook>(*grabber_);
    SetHotKeyRegistrar(hook_.get());

    // 0xC0 with the Nordic layout is Ö, as the key map test below checks.
    const auto ctrlO = Register(0x02C0, L"Ctrl + Ö");  // VK_OEM_3 on the Finnish layout
    const size_t before = listener_.presses.size();
    // The keycode is typed directly because its old keysym no longer names it.
    keyboard_.TypeKeycode({XK_Control_L}, oKey);
    EXPECT_TRUE(PumpUntil([&] { return listener_.presses.size() > before; }));
}

TEST_F(X11HotKeyTest, AGrabAnotherProgramHoldsIsDetectedAndNothingIsKept) {
    // The other program holds the combination only with Num Lock on: we cannot have every state.
    const xcb_keycode_t s = XKeysymToKeycode(keyboard_.Get(), XK_s);
    const uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    // The other client grabs only Ctrl + Shift + S with Mod2, which is one of the lock states our
    // registration also needs.
    xcb_grab_key(other_.Connection(), 1, other_.Root(), ctrlShift | XCB_MOD_MASK_2, s, XCB_GRAB_MODE_ASYNC,
                 XCB_GRAB_MODE_ASYNC);
    other_.Sync();

    CHotKey key(kCtrlShiftS, L"Ctrl + Shift + S");
    // Registration must throw; reaching FAIL means it returned normally.
    try {
        RegisterHotKey(key);
        FAIL() << "no exception";
    } catch (const CAppSettingsException& error) {
        EXPECT_EQ(error.Message(), L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui\r\n"
                                   L"The key combination is already taken by another program (X11 BadAccess)");
    }
    // A failed registration leaves the key unregistered and the hook without any entry.
    EXPECT_FALSE(key.IsRegistered());
    EXPECT_EQ(hook_->Count(), 0u);
    EXPECT_TRUE(log_.Contains("ERROR: Failed to register hotkey\r\nThe key combination is already taken by another program"));
    // The states we had were given back.
    EXPECT_TRUE(OtherClientCanGrab(XK_s, ctrlShift));
    EXPECT_TRUE(OtherClientCanGrab(XK_s, ctrlShift | XCB_MOD_MASK_LOCK));
}

TEST_F(X11HotKeyTest, OurGrabKeepsOthersOutUntilItIsGivenUp) {
    const uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    auto key = Register(kCtrlShiftS, L"Ctrl + Shift + S");
    // Our registration also covers the combination with both lock modifiers on, so that one is
    // refused to others as well.
    EXPECT_FALSE(OtherClientCanGrab(XK_s, ctrlShift));
    EXPECT_FALSE(OtherClientCanGrab(XK_s, ctrlShift | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
    // Unregistering releases every lock variant, and after it a press no longer reaches the
    // listener.
    UnregisterHotKey(*key);
    EXPECT_TRUE(OtherClientCanGrab(XK_s, ctrlShift));
    EXPECT_TRUE(OtherClientCanGrab(XK_s, ctrlShift | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK));
    EXPECT_FALSE(PressReaches({XK_Control_L, XK_Shift_L, XK_s}, kDoesNotArrive));
}

TEST_F(X11HotKeyTest, TwoCodesForOneKeyShareTheGrab) {
    // With and without the extended flag both name Ctrl + Home; giving one up keeps the other working.
    auto plain = Register(0x0224, L"Ctrl + Home");
    // Both codes resolve to the same X grab; only the extended one is expected to reach the
    // listener after the plain one is given up.
    auto extended = Register(0x0A24, L"Ctrl + Home");
    UnregisterHotKey(*plain);
    EXPECT_TRUE(PressReaches({XK_Control_L, XK_Home}));
    EXPECT_EQ(listener_.presses, std::vector<unsigned>{0x0A24});
}

TEST(X11HotKeyWithoutDisplayTest, RegistrationFailsWithTheReason) {
    struct Case {
        const char* wayland;
        std::wstring reason;
    };
    const Case cases[] = {
        {nullptr, L"No X11 display: DISPLAY is not set; global hot keys need an X11 display"},
        {"wayland-0",
         L"No X11 display: DISPLAY is not set (a Wayland session without XWayland offers no X11 display); global hot keys "
         L"need an X11 display"},
    };
    // Both variables are restored when the test ends, so tests that run later still find the
    // display.
    const SavedVariable display("DISPLAY");
    const SavedVariable wayland("WAYLAND_DISPLAY");
    ::unsetenv("DISPLAY");
    for (const auto& c : cases) {
        if (c.wayland)
            ::setenv("WAYLAND_DISPLAY", c.wayland, 1);
        else
            ::unsetenv("WAYLAND_DISPLAY");
        // Each case builds a new grabber and hook, so each reads the environment as that case has
        // set it.
        CX11KeyGrabber grabber;
        CKeyHook hook(grabber);
        CHotKey key(kCtrlShiftS, L"Ctrl + Shift + S");
        try {
            hook.Register(key);
            ADD_FAILURE() << "no exception";
        } catch (const CAppSettingsException& error) {
            EXPECT_EQ(error.Message(), L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui\r\n" + c.reason);
        }
    }
}

TEST(X11KeyMapTest, VirtualKeysBecomeKeySyms) {
    struct Case {
        uint8_t virtualKey;
        bool nordic;
        uint32_t keySym;
    };
    // With `nordic`, the same virtual key can give another keysym; keys without a keysym give 0,
    // such as the mouse button 0x01.
    const Case cases[] = {
        {'S', false, XK_s},          {'7', false, XK_7},          {0x70, false, XK_F1},
        {0x87, false, XK_F24},       {0x2C, false, XK_Print},     {0x24, false, XK_Home},
        {0x60, false, XK_KP_0},      {0x6B, false, XK_KP_Add},    {0x13, false, XK_Pause},
        {0xC0, false, XK_grave},     {0xC0, true, XK_odiaeresis}, {0xDE, false, XK_apostrophe},
        {0xDE, true, XK_adiaeresis}, {0xDD, true, XK_aring},      {0xBF, true, XK_apostrophe},
        {0xBB, false, XK_equal},     {0xBB, true, XK_plus},       {0x01, false, 0},  // a mouse button
        {0x10, false, 0},            {0xFF, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.virtualKey));
        EXPECT_EQ(KeySymOfVirtualKey(c.virtualKey, c.nordic), c.keySym);
    }
}

TEST(X11KeyMapTest, ModifierFlagsBecomeModifierMasks) {
    struct Case {
        uint8_t flags;
        uint16_t altMask, mask;
    };
    // `altMask` says which modifier mask Alt maps to; the extended flag adds no mask of its own.
    const Case cases[] = {
        {kHotKeyShift, XCB_MOD_MASK_1, XCB_MOD_MASK_SHIFT},
        {kHotKeyControl, XCB_MOD_MASK_1, XCB_MOD_MASK_CONTROL},
        {kHotKeyAlt, XCB_MOD_MASK_1, XCB_MOD_MASK_1},
        {kHotKeyAlt, XCB_MOD_MASK_3, XCB_MOD_MASK_3},
        {kHotKeyShift | kHotKeyControl | kHotKeyAlt, XCB_MOD_MASK_1,
         XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1},
        {kHotKeyExtended, XCB_MOD_MASK_1, 0},
        {kHotKeyExtended | kHotKeyControl, XCB_MOD_MASK_1, XCB_MOD_MASK_CONTROL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        EXPECT_EQ(ModifierMaskOf(c.flags, c.altMask), c.mask);
    }
}

TEST(DesktopPlatformTest, AHotKeyPressTakesTheScreenshot) {
    Application();
    test::TempFolder folder;
    test::AppLogCapture log;
    test::XvfbServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Error();
    Keyboard keyboard;
    // Creating the platform installs the global registrar, screen capture and window finder;
    // resetting it must clear all three.
    std::unique_ptr<CDesktopPlatform> platform = std::make_unique<CDesktopPlatform>();
    ASSERT_EQ(GetHotKeyRegistrar(), &platform->KeyHook());
    ASSERT_NE(GetScreenCapture(), nullptr);
    ASSERT_NE(GetMainWindowFinder(), nullptr);

    tinyxml2::XMLDocument document;
    // Code 851 is 0x0353, Ctrl + Shift + S.
    const std::string settings = "<screenshot><hotkey><code>851</code><description>Ctrl + Shift + S</description></hotkey>"
                                 "<format>png</format><targetdir>" + folder.Path().string() +
                                 "</targetdir><filepattern>hotkey.png</filepattern></screenshot>";
    ASSERT_EQ(document.Parse(settings.c_str()), tinyxml2::XML_SUCCESS);
    CScreenShot screenShot;
    screenShot.Load(document.RootElement());
    // Activate registers the hot key, so the typed combination below triggers a screenshot into
    // the target folder.
    screenShot.Activate();
    ASSERT_NE(screenShot.GetHotKey(), nullptr);

    keyboard.Type({XK_Control_L, XK_Shift_L, XK_s});
    EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(folder.Path() / "hotkey.png"); }));
    EXPECT_TRUE(log.Contains("Screenshot successfully taken"));

    // Destroying the platform unregisters the hot key that was still held and clears the globals
    // it installed.
    platform.reset();
    EXPECT_FALSE(screenShot.GetHotKey()->IsRegistered());
    EXPECT_TRUE(log.Contains("Hotkey successfully unregistered"));
    EXPECT_EQ(GetHotKeyRegistrar(), nullptr);
    EXPECT_EQ(GetScreenCapture(), nullptr);
    EXPECT_EQ(GetMainWindowFinder(), nullptr);
}

}  // namespace
}  // namespace norvalo
