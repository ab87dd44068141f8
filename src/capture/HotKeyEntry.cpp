#include "capture/HotKeyEntry.h"

namespace norvalo {

namespace {
constexpr uint8_t kShiftFlag = 1, kControlFlag = 2, kAltFlag = 4;
constexpr uint8_t kStorableFlags = kShiftFlag | kControlFlag | kAltFlag;

bool IsFunctionKey(uint8_t virtualKey) {
    return virtualKey >= kVirtualKeyF1 && virtualKey <= kVirtualKeyF24;
}

HotKeyEntryDecision Refuse(const wchar_t* hint) {
    return {HotKeyEntryAction::kRefuse, 0, hint};
}
}  // namespace

HotKeyEntryDecision DecideHotKeyEntry(const HotKeyPress& press) {
    const uint8_t flags = press.modifiers & kStorableFlags;
    // Editing keys pressed alone edit the field; with a modifier they are keys like any other.
    if (flags == 0 && !press.otherModifier) {
        if (press.virtualKey == kVirtualKeyBackspace || press.virtualKey == kVirtualKeyDelete)
            return {HotKeyEntryAction::kClear, 0, nullptr};
        if (press.virtualKey == kVirtualKeyEscape) return {HotKeyEntryAction::kKeep, 0, nullptr};
    }
    // Storing a part of what was pressed would grab another key than the user chose.
    if (press.virtualKey == 0 || press.otherModifier) return Refuse(kHotKeyNotStorableHint);
    // The key is taken from every program: without Ctrl or Alt it would swallow the user's typing
    // (a letter, Shift+letter, Enter) everywhere. The function keys type nothing.
    if ((flags & (kControlFlag | kAltFlag)) == 0 && !IsFunctionKey(press.virtualKey))
        return Refuse(kHotKeyNeedsModifierHint);
    return {HotKeyEntryAction::kStore, static_cast<uint16_t>(flags << 8 | press.virtualKey), nullptr};
}

}  // namespace norvalo
