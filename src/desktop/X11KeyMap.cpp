/*
 * Translates a Windows virtual-key code into an X keysym: first by contiguous ranges for digits,
 * letters, keypad digits and function keys, then by lookup tables for the remaining keys. It also
 * turns the hot key control's modifier flags into an X modifier mask. The caller's nordicKeyboard
 * flag chooses which punctuation table is used.
 */
#include "desktop/X11KeyMap.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <xcb/xproto.h>

namespace norvalo {

namespace {

// One row of the tables below: a virtual-key code and the keysym it becomes.
struct KeyName {
    uint8_t virtualKey;
    uint32_t keySym;
};

// Keys whose code names the same key on every layout.
constexpr KeyName kFixedKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab}, {0x0C, XK_Clear}, {0x0D, XK_Return}, {0x13, XK_Pause},
    {0x14, XK_Caps_Lock}, {0x1B, XK_Escape}, {0x20, XK_space}, {0x21, XK_Prior}, {0x22, XK_Next},
    {0x23, XK_End}, {0x24, XK_Home}, {0x25, XK_Left}, {0x26, XK_Up}, {0x27, XK_Right}, {0x28, XK_Down},
    {0x29, XK_Select}, {0x2A, XK_Print}, {0x2B, XK_Execute}, {0x2C, XK_Print}, {0x2D, XK_Insert},
    {0x2E, XK_Delete}, {0x2F, XK_Help}, {0x5B, XK_Super_L}, {0x5C, XK_Super_R}, {0x5D, XK_Menu},
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6C, XK_KP_Separator}, {0x6D, XK_KP_Subtract},
    {0x6E, XK_KP_Decimal}, {0x6F, XK_KP_Divide}, {0x90, XK_Num_Lock}, {0x91, XK_Scroll_Lock},
    {0xA6, XF86XK_Back}, {0xA7, XF86XK_Forward}, {0xA8, XF86XK_Refresh}, {0xA9, XF86XK_Stop},
    {0xAA, XF86XK_Search}, {0xAB, XF86XK_Favorites}, {0xAC, XF86XK_HomePage}, {0xAD, XF86XK_AudioMute},
    {0xAE, XF86XK_AudioLowerVolume}, {0xAF, XF86XK_AudioRaiseVolume}, {0xB0, XF86XK_AudioNext},
    {0xB1, XF86XK_AudioPrev}, {0xB2, XF86XK_AudioStop}, {0xB3, XF86XK_AudioPlay}, {0xB4, XF86XK_Mail},
    {0xB5, XF86XK_AudioMedia}, {0xB6, XF86XK_MyComputer}, {0xB7, XF86XK_Calculator},
};

// The punctuation keys as Windows' US layout names them...
constexpr KeyName kUsPunctuation[] = {
    {0xBA, XK_semicolon}, {0xBB, XK_equal}, {0xBC, XK_comma}, {0xBD, XK_minus}, {0xBE, XK_period},
    {0xBF, XK_slash}, {0xC0, XK_grave}, {0xDB, XK_bracketleft}, {0xDC, XK_backslash},
    {0xDD, XK_bracketright}, {0xDE, XK_apostrophe}, {0xE2, XK_less},
};

// ...and as its Finnish and Swedish layout does (Ö, Ä and Å have codes of their own there).
constexpr KeyName kNordicPunctuation[] = {
    {0xBA, XK_dead_diaeresis}, {0xBB, XK_plus}, {0xBC, XK_comma}, {0xBD, XK_minus}, {0xBE, XK_period},
    {0xBF, XK_apostrophe}, {0xC0, XK_odiaeresis}, {0xDB, XK_dead_acute}, {0xDC, XK_section},
    {0xDD, XK_aring}, {0xDE, XK_adiaeresis}, {0xE2, XK_less},
};

// A linear search of a small table. It returns 0 when the code is absent, which callers read as
// "no key".
template <size_t N>
uint32_t Lookup(const KeyName (&table)[N], uint8_t virtualKey) {
    for (const KeyName& key : table)
        if (key.virtualKey == virtualKey) return key.keySym;
    return 0;
}

}  // namespace

// The ranges are tried before the tables, so a code in a range never reaches them. Example: 'C'
// (0x43) gives XK_a + 2, the keysym of c, and 0x74 gives XK_F1 + 4, the keysym of F5.
uint32_t KeySymOfVirtualKey(uint8_t virtualKey, bool nordicKeyboard) {
    if (virtualKey >= '0' && virtualKey <= '9') return XK_0 + (virtualKey - '0');
    if (virtualKey >= 'A' && virtualKey <= 'Z') return XK_a + (virtualKey - 'A');  // the key's own, unshifted symbol
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return XK_KP_0 + (virtualKey - 0x60);
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return XK_F1 + (virtualKey - 0x70);  // F1 to F24
    // A code missing from the fixed table falls to the punctuation table of the chosen layout. A
    // code in neither table gives 0.
    if (const uint32_t keySym = Lookup(kFixedKeys, virtualKey)) return keySym;
    return nordicKeyboard ? Lookup(kNordicPunctuation, virtualKey) : Lookup(kUsPunctuation, virtualKey);
}

// Only the three modifier flags are read; the extended flag and any other bit leave the mask
// unchanged. Example: Ctrl+Alt (flags 6) with Alt on Mod1 gives Control | Mod1.
uint16_t ModifierMaskOf(uint8_t modifierFlags, uint16_t altMask) {
    uint16_t mask = 0;
    if (modifierFlags & kHotKeyShift) mask |= XCB_MOD_MASK_SHIFT;
    if (modifierFlags & kHotKeyControl) mask |= XCB_MOD_MASK_CONTROL;
    if (modifierFlags & kHotKeyAlt) mask |= altMask;
    return mask;
}

}  // namespace norvalo
