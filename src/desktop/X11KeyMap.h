#pragma once
// Hot keys as the settings store them (a Windows virtual-key code and the modifier flags of the hot
// key control) in X11's terms, so that a settings file written on Windows keeps its hot key here.
#include <cstdint>

namespace norvalo {

// The X keysym of a virtual-key code; 0 for a code no key of a keyboard gives (mouse buttons, the
// modifier keys themselves, unassigned codes). The punctuation keys (VK_OEM_*) are named by the
// Windows layout they were chosen on: the Finnish and Swedish one when the keyboard here has the Ö
// and Ä keys (`nordicKeyboard`), otherwise the US one.
uint32_t KeySymOfVirtualKey(uint8_t virtualKey, bool nordicKeyboard);

// The X modifier mask of the hot key control's flags: Shift and Ctrl as they are, Alt as the modifier
// the keyboard has Alt on (`altMask`). The extended-key flag (8) only says which of two keys with the
// same code was pressed (Home beside the arrows, not on the keypad); it is no modifier the user
// holds, so it adds nothing.
uint16_t ModifierMaskOf(uint8_t modifierFlags, uint16_t altMask);

inline constexpr uint8_t kHotKeyShift = 1;
inline constexpr uint8_t kHotKeyControl = 2;
inline constexpr uint8_t kHotKeyAlt = 4;
inline constexpr uint8_t kHotKeyExtended = 8;

}  // namespace norvalo
