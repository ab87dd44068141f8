// The rules of the screenshot hot key field, one pressed key at a time: which keys edit the field,
// which become the hot key and which are refused with a hint.
#include "capture/HotKeyEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace norvalo {
namespace {

// These are modifier bits as a press reports them. A stored code puts them in its high byte above
// the virtual key, so Ctrl (2) with 'S' (0x53) stores 0x0253, and Ctrl, Alt and Shift (7) with '9'
// (0x39) store 0x0739.
constexpr uint8_t kShift = 1, kCtrl = 2, kAlt = 4;

// One pressed key with the decision expected for it. The code is nonzero only when the key is
// stored, and the hint is null unless the key is refused.
struct EntryCase {
    const char* name;
    HotKeyPress press;
    HotKeyEntryAction action;
    uint16_t code;
    const wchar_t* hint;
};

// The cases fall into three groups: editing keys pressed alone (Backspace, Delete, Esc), keys that
// are stored, and refusals. A refusal says either that a modifier is needed or that the key cannot
// be stored at all. The third field of a press marks the logo key, which refuses even a key that
// would otherwise edit the field. Bit 8 in the modifiers is left out of the stored code, as the
// last case shows.
const EntryCase kCases[] = {
    {"Backspace alone empties the field", {0x08, 0}, HotKeyEntryAction::kClear, 0, nullptr},
    {"Delete alone empties the field", {0x2E, 0}, HotKeyEntryAction::kClear, 0, nullptr},
    {"Esc alone leaves the key as it was", {0x1B, 0}, HotKeyEntryAction::kKeep, 0, nullptr},
    {"a function key alone is a hot key", {0x74, 0}, HotKeyEntryAction::kStore, 0x74, nullptr},
    {"F24 alone too", {0x87, 0}, HotKeyEntryAction::kStore, 0x87, nullptr},
    {"Shift with a function key", {0x7B, kShift}, HotKeyEntryAction::kStore, 0x017B, nullptr},
    {"Ctrl with a letter", {'S', kCtrl}, HotKeyEntryAction::kStore, 0x0253, nullptr},
    {"Ctrl, Alt and Shift with a digit", {'9', kCtrl | kAlt | kShift}, HotKeyEntryAction::kStore, 0x0739, nullptr},
    {"Alt with Home", {0x24, kAlt}, HotKeyEntryAction::kStore, 0x0424, nullptr},
    {"Ctrl with Backspace is a key like any other", {0x08, kCtrl}, HotKeyEntryAction::kStore, 0x0208, nullptr},
    {"Ctrl with Delete likewise", {0x2E, kCtrl}, HotKeyEntryAction::kStore, 0x022E, nullptr},
    {"a letter alone is refused", {'A', 0}, HotKeyEntryAction::kRefuse, 0, kHotKeyNeedsModifierHint},
    {"Shift with a letter is refused", {'A', kShift}, HotKeyEntryAction::kRefuse, 0, kHotKeyNeedsModifierHint},
    {"Enter alone is refused", {0x0D, 0}, HotKeyEntryAction::kRefuse, 0, kHotKeyNeedsModifierHint},
    {"Shift with Esc is refused", {0x1B, kShift}, HotKeyEntryAction::kRefuse, 0, kHotKeyNeedsModifierHint},
    {"a key without a code is refused (Ctrl+.)", {0, kCtrl}, HotKeyEntryAction::kRefuse, 0, kHotKeyNotStorableHint},
    {"a key without a code alone is refused", {0, 0}, HotKeyEntryAction::kRefuse, 0, kHotKeyNotStorableHint},
    {"the logo key cannot be stored", {'S', kCtrl, true}, HotKeyEntryAction::kRefuse, 0, kHotKeyNotStorableHint},
    {"the logo key with Backspace does not empty the field",
     {0x08, 0, true},
     HotKeyEntryAction::kRefuse,
     0,
     kHotKeyNotStorableHint},
    {"the extended-key flag is no modifier the user holds",
     {'S', kCtrl | 8},
     HotKeyEntryAction::kStore,
     0x0253,
     nullptr},
};

// A single test walks every case so each failure names its case. A null hint compares as an empty
// string, so null against null passes while null against a text fails.
TEST(HotKeyEntryTest, DecidesEachPressedKey) {
    for (const EntryCase& c : kCases) {
        const HotKeyEntryDecision decision = DecideHotKeyEntry(c.press);
        EXPECT_EQ(decision.action, c.action) << c.name;
        EXPECT_EQ(decision.code, c.code) << c.name;
        EXPECT_EQ(decision.hint ? std::wstring(decision.hint) : std::wstring(),
                  c.hint ? std::wstring(c.hint) : std::wstring())
            << c.name;
    }
}

}  // namespace
}  // namespace norvalo
