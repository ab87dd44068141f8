#pragma once
// What the screenshot hot key field does with a key the user pressed in it. The field behaves as a
// hot key control does: Backspace or Delete alone empties it, Esc alone leaves it as it was, and a
// combination becomes the hot key only when it can be stored and is fit to be grabbed from every
// program. The window only turns its key events into a press; the rules live here.
#include <cstdint>

namespace norvalo {

// A key pressed in the field, in the settings' terms.
struct HotKeyPress {
    uint8_t virtualKey = 0;      // the key's virtual-key code; 0 for a key the settings have no code for
    uint8_t modifiers = 0;       // the hot key control's flags held with it: 1 Shift, 2 Ctrl, 4 Alt
    bool otherModifier = false;  // a modifier the settings cannot store (the logo key) was held too
};

enum class HotKeyEntryAction {
    kClear,   // no hot key any more
    kKeep,    // the hot key stays as it is
    kRefuse,  // the hot key stays as it is, and the hint says why the key was not taken
    kStore,   // `code` becomes the hot key
};

struct HotKeyEntryDecision {
    HotKeyEntryAction action = HotKeyEntryAction::kKeep;
    uint16_t code = 0;              // with kStore: low byte the virtual key, high byte the flags
    const wchar_t* hint = nullptr;  // with kRefuse: the Finnish text, to be passed through the translator
};

HotKeyEntryDecision DecideHotKeyEntry(const HotKeyPress& press);

// The hints the field shows; every one has an English entry in the shipped translation.
inline constexpr const wchar_t* kHotKeyNeedsModifierHint =
    L"Valitse näppäin yhdessä Ctrl- tai Alt-näppäimen kanssa (F1–F24 käyvät yksinäänkin)";
inline constexpr const wchar_t* kHotKeyNotStorableHint = L"Tätä näppäinyhdistelmää ei voi käyttää pikanäppäimenä";

// Virtual-key codes the rules name.
inline constexpr uint8_t kVirtualKeyBackspace = 0x08;
inline constexpr uint8_t kVirtualKeyEscape = 0x1B;
inline constexpr uint8_t kVirtualKeyDelete = 0x2E;
inline constexpr uint8_t kVirtualKeyF1 = 0x70;
inline constexpr uint8_t kVirtualKeyF24 = 0x87;

}  // namespace norvalo
