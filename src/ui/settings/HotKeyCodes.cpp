/*
 * Converts between Qt key combinations and the stored 16-bit hot key code, which has the virtual
 * key in the low byte and the flags 1 Shift, 2 Control and 4 Alt in the high byte. HotKeyPressOf
 * maps a pressed combination to a HotKeyPress. HotKeyCodeOf packs the first combination of a
 * sequence into a code. KeySequenceOf and HotKeyText turn a code back into a sequence through
 * QtKeyOf. The two key tables serve both directions, so a key added to one table becomes both
 * storable and displayable.
 */
#include "ui/settings/HotKeyCodes.h"

#include <utility>

namespace norvalo {
namespace {

// These are the bits of the code's high byte; KeySequenceOf ignores any other bits.
constexpr uint8_t kShift = 1, kControl = 2, kAlt = 4;

// Keys whose virtual-key code is not their character.
constexpr std::pair<int, uint8_t> kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},     {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},  {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},     {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},   {Qt::Key_Down, 0x28},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},  {Qt::Key_ScrollLock, 0x91},
};

// The keypad's digits and operators have codes of their own: a hot key typed there is grabbed there.
constexpr std::pair<int, uint8_t> kKeypadKeys[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, 0x6B},  {Qt::Key_Minus, 0x6D},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Comma, 0x6E}, {Qt::Key_Slash, 0x6F},
};

uint8_t KeypadVirtualKeyOf(int key) {
    // Keypad digits map to 0x60..0x69, so Key_7 becomes 0x67. A key in neither the digits nor the
    // table gives 0, and the caller then falls back to VirtualKeyOf.
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint8_t>(0x60 + (key - Qt::Key_0));
    for (const auto& [qtKey, virtualKey] : kKeypadKeys)
        if (qtKey == key) return virtualKey;
    return 0;
}

uint8_t VirtualKeyOf(int key) {
    // Qt's codes for A–Z and 0–9 equal their ASCII values, which are also their virtual-key codes,
    // so the cast keeps the number unchanged.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<uint8_t>(key);
    // F1..F24 map to 0x70..0x87, so F5 becomes 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (key - Qt::Key_F1));
    for (const auto& [qtKey, virtualKey] : kNamedKeys)
        if (qtKey == key) return virtualKey;
    return 0;
}

int QtKeyOf(uint8_t virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
    // Keypad codes are matched before the F keys and named keys. Where a table gives one code to
    // two keys, the first entry wins: 0x6E gives Key_Period and 0x0D gives Key_Return.
    if (virtualKey >= 0x60 && virtualKey <= 0x69) return Qt::Key_0 + (virtualKey - 0x60);
    for (const auto& [qtKey, code] : kKeypadKeys)
        if (code == virtualKey) return qtKey;
    // This is the inverse of VirtualKeyOf's F-key range: 0x74 gives Key_F5.
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return Qt::Key_F1 + (virtualKey - 0x70);
    for (const auto& [qtKey, code] : kNamedKeys)
        if (code == virtualKey) return qtKey;
    return 0;
}

}  // namespace

HotKeyPress HotKeyPressOf(QKeyCombination combination) {
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    HotKeyPress press;
    // The keypad code is tried first. A keypad key missing from the keypad table, such as Enter,
    // gets 0 there and then finds its ordinary code below (0x0D).
    press.virtualKey = modifiers & Qt::KeypadModifier ? KeypadVirtualKeyOf(combination.key()) : 0;
    if (press.virtualKey == 0) press.virtualKey = VirtualKeyOf(combination.key());
    if (modifiers & Qt::ShiftModifier) press.modifiers |= kShift;
    if (modifiers & Qt::ControlModifier) press.modifiers |= kControl;
    if (modifiers & Qt::AltModifier) press.modifiers |= kAlt;
    // Meta has no flag bit, so it is kept apart and lets HotKeyCodeOf refuse the combination.
    press.otherModifier = (modifiers & Qt::MetaModifier) != 0;
    return press;
}

uint16_t HotKeyCodeOf(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return 0;
    // Only the first combination of a multi-key sequence counts.
    const HotKeyPress press = HotKeyPressOf(sequence[0]);
    if (press.virtualKey == 0 || press.otherModifier) return 0;
    // For example, Ctrl+Shift+F5 gives flags 2|1 = 3 and key 0x74, so the code is 0x0374.
    return static_cast<uint16_t>(press.modifiers << 8 | press.virtualKey);
}

QKeySequence KeySequenceOf(uint16_t code) {
    const int key = QtKeyOf(static_cast<uint8_t>(code & 0xFF));
    if (key == 0) return {};
    const uint8_t flags = static_cast<uint8_t>(code >> 8);
    Qt::KeyboardModifiers modifiers;
    if (flags & kShift) modifiers |= Qt::ShiftModifier;
    if (flags & kControl) modifiers |= Qt::ControlModifier;
    if (flags & kAlt) modifiers |= Qt::AltModifier;
    const uint8_t virtualKey = static_cast<uint8_t>(code & 0xFF);
    // The keypad modifier is restored only when the stored code is the key's keypad code. 0x67
    // gives Key_7, and KeypadVirtualKeyOf(Key_7) = 0x67, so it shows as the keypad 7. A plain '7'
    // (0x37) does not match 0x67 and shows without the keypad modifier.
    if (KeypadVirtualKeyOf(key) == virtualKey) modifiers |= Qt::KeypadModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

QString HotKeyText(uint16_t code) {
    // A code of no known key gives an empty sequence and therefore empty text.
    return KeySequenceOf(code).toString(QKeySequence::NativeText);
}

}  // namespace norvalo
