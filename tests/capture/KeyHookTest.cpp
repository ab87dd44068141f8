// The hot key registrations: what is logged, what the desktop is asked to grab, what the user is told
// when a combination cannot be had, a press reaching the key's listener, and every key given up when
// the hook goes. The desktop's key grabber is a fake that records calls and can refuse.
#include "capture/KeyHook.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AppSettingsException.h"
#include "support/LogCapture.h"

namespace norvalo {
namespace {

// Stands in for the desktop's key grabber. Each call is recorded as text, and a non-empty refusal
// makes every grab fail with that text as the error. The press handler the hook installs is kept,
// so a test can fire a press by id.
class FakeGrabber : public IKeyGrabber {
public:
    bool Grab(int id, uint8_t virtualKey, uint8_t modifiers, std::wstring& error) override {
        calls.push_back("grab " + std::to_string(id) + " " + std::to_string(virtualKey) + "/" + std::to_string(modifiers));
        if (!refusal.empty()) error = refusal;
        return refusal.empty();
    }
    void Release(int id) override { calls.push_back("release " + std::to_string(id)); }
    void SetPressHandler(std::function<void(int)> handler) override { press = std::move(handler); }

    std::vector<std::string> calls;
    std::wstring refusal;
    std::function<void(int)> press;
};

// Collects the codes of pressed keys in the order they were pressed.
class RecordingListener : public IHotKeyListener {
public:
    void OnHotKey(CHotKey& hotKey) override { pressed.push_back(hotKey.GetCode()); }
    std::vector<unsigned> pressed;
};

class KeyHookTest : public testing::Test {
protected:
    // Makes the hook the registrar behind the free RegisterHotKey and UnregisterHotKey calls.
    // TearDown clears it so no later test reaches a destroyed hook.
    void SetUp() override { SetHotKeyRegistrar(hook_.get()); }
    void TearDown() override { SetHotKeyRegistrar(nullptr); }

    // The log entries about hot keys.
    std::vector<std::wstring> HotKeyLines() const {
        std::vector<std::wstring> lines;
        // Searching for "otkey" without its first letter matches both the "Hotkey" and the
        // "hotkey" lines.
        for (auto& line : log_.Entries())
            if (line.find(L"otkey") != std::wstring::npos) lines.push_back(line);
        return lines;
    }

    test::AppLogCapture log_;
    FakeGrabber grabber_;
    // Held by pointer so a test can destroy the hook partway through and check what closing it
    // does. It is built from grabber_, which is declared before it.
    std::unique_ptr<CKeyHook> hook_ = std::make_unique<CKeyHook>(grabber_);
};

TEST_F(KeyHookTest, RegisteringGrabsTheKeyAndLogsIt) {
    CHotKey withName(0x0353, L"Ctrl + Shift + S");
    CHotKey withoutName(0x0874, L"");
    RegisterHotKey(withName);
    RegisterHotKey(withoutName);
    EXPECT_TRUE(withName.IsRegistered());
    EXPECT_EQ(hook_->Count(), 2u);
    // Ids start at 1 and follow registration order. The grab gets the virtual key and the
    // modifiers split from the code, so 0x0353 becomes 83 with 3 and 0x0874 becomes 116 with 8.
    EXPECT_EQ(grabber_.calls, (std::vector<std::string>{"grab 1 83/3", "grab 2 116/8"}));
    // A key with an empty description is logged by its key code and modifiers instead of by name.
    EXPECT_EQ(HotKeyLines(), (std::vector<std::wstring>{L"Registering hotkey: Ctrl + Shift + S",
                                                        L"Hotkey successfully registered",
                                                        L"Registering hotkey: keycode=116, modifiers=8",
                                                        L"Hotkey successfully registered"}));
}

TEST_F(KeyHookTest, ACombinationTheDesktopRefusesIsReportedAndNotKept) {
    grabber_.refusal = L"The key combination is already taken by another program (X11 BadAccess)";
    CHotKey key(0x0353, L"Ctrl + Shift + S");
    try {
        RegisterHotKey(key);
        FAIL() << "no exception";
    } catch (const CAppSettingsException& error) {
        // The user's message is the registrar's own text, then CRLF, then the grabber's reason.
        // The log keeps an English form of the same failure.
        EXPECT_EQ(error.Message(), L"Pikanäppäinyhdistelmän rekisteröinti epäonnistui\r\n" + grabber_.refusal);
    }
    EXPECT_FALSE(key.IsRegistered());
    EXPECT_EQ(hook_->Count(), 0u);
    EXPECT_TRUE(log_.Contains("ERROR: Failed to register hotkey\r\nThe key combination is already taken by another "
                              "program (X11 BadAccess)\r\n"));
    EXPECT_FALSE(log_.Contains("Hotkey successfully registered"));
}

TEST_F(KeyHookTest, TheSameKeyTwiceIsRefused) {
    CHotKey key(0x0353, L"Ctrl + Shift + S");
    // Registering a key that is already registered throws before the grabber is asked, so only the
    // first grab is recorded. The key is unregistered at the end so the hook is left empty.
    hook_->Register(key);
    try {
        hook_->Register(key);
        FAIL() << "no exception";
    } catch (const CAppSettingsException& error) {
        EXPECT_EQ(error.Message(), L"Määritetty pikanäppäinyhdistelmä on jo rekisteröity");
    }
    EXPECT_EQ(hook_->Count(), 1u);
    EXPECT_EQ(grabber_.calls.size(), 1u);
    EXPECT_TRUE(log_.Contains("ERROR: Specified hotkey is already registered"));
    hook_->Unregister(key);
}

TEST_F(KeyHookTest, APressReachesTheKeysListener) {
    RecordingListener listener;
    CHotKey first(0x0353, L"Ctrl + Shift + S");
    CHotKey second(0x0450, L"Alt + P");
    first.SetListener(&listener);
    second.SetListener(&listener);
    RegisterHotKey(first);
    RegisterHotKey(second);

    // Ids 1 and 2 lead back to their own keys, and an id the hook never gave out is ignored.
    grabber_.press(2);
    grabber_.press(1);
    grabber_.press(99);  // not ours
    EXPECT_EQ(listener.pressed, (std::vector<unsigned>{0x0450, 0x0353}));
    EXPECT_TRUE(log_.Contains("Registered hotkey pressed: Alt + P\r\n"));

    // Once a key is unregistered, its id no longer reaches the listener.
    UnregisterHotKey(second);
    grabber_.press(2);
    EXPECT_EQ(listener.pressed.size(), 2u);
    UnregisterHotKey(first);
}

// A new id comes from a counter that only grows, not from the number of keys held. As a result,
// releasing one key never hands out an id that another registered key still uses.
TEST_F(KeyHookTest, IdsStayDistinctWhateverOrderKeysGoIn) {
    CHotKey a(0x0341, L"A"), b(0x0342, L"B"), c(0x0343, L"C");
    RegisterHotKey(a);
    RegisterHotKey(b);
    UnregisterHotKey(a);
    RegisterHotKey(c);  // the count rule would reuse 2, b's id
    UnregisterHotKey(b);
    UnregisterHotKey(c);
    EXPECT_EQ(grabber_.calls, (std::vector<std::string>{"grab 1 65/3", "grab 2 66/3", "release 1", "grab 3 67/3",
                                                        "release 2", "release 3"}));
}

TEST_F(KeyHookTest, UnregisteringLogsAndReleases) {
    CHotKey named(0x0353, L"Ctrl + Shift + S");
    CHotKey unnamed(0x0874, L"");
    RegisterHotKey(named);
    RegisterHotKey(unnamed);
    UnregisterHotKey(unnamed);
    UnregisterHotKey(named);
    EXPECT_EQ(hook_->Count(), 0u);
    const auto lines = HotKeyLines();
    // Only the last four lines are compared, since the registration lines come before them.
    const std::vector<std::wstring> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::wstring>{L"Unregistering hotkey: keycode=116, modifiers=8",
                                               L"Hotkey successfully unregistered",
                                               L"Unregistering hotkey: Ctrl + Shift + S",
                                               L"Hotkey successfully unregistered"}));
}

TEST_F(KeyHookTest, ClosingTheHookGivesUpEveryKeyFirstToLast) {
    CHotKey first(0x0353, L"Ctrl + Shift + S");
    CHotKey second(0x0450, L"Alt + P");
    RegisterHotKey(first);
    RegisterHotKey(second);
    grabber_.calls.clear();
    // Destroying the hook does several things. It releases every key still held, in registration
    // order, and marks each one unregistered. It also clears the global registrar and drops the
    // press handler it gave the grabber.
    hook_.reset();
    EXPECT_EQ(grabber_.calls, (std::vector<std::string>{"release 1", "release 2"}));
    EXPECT_FALSE(first.IsRegistered());
    EXPECT_FALSE(second.IsRegistered());
    EXPECT_EQ(GetHotKeyRegistrar(), nullptr);
    EXPECT_FALSE(grabber_.press);
    const auto lines = HotKeyLines();
    // Each release is logged with its own success line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), L"Hotkey successfully unregistered"), 2);
}

}  // namespace
}  // namespace norvalo
