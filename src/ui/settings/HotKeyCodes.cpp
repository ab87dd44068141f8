#include "ui/settings/HotKeyCodes.h"

#include <utility>

namespace norvalo {
namespace {

constexpr uint8_t kShift = 1, kControl = 2, kAlt = 4;

// Keys whose virtual-key code is not their character.
constexpr std::pair<int, uint8_t> kNamedKeys[] = {
    {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},     {Qt::Key_Return, 0x0D},   {Qt::Key_Enter, 0x0D},
    {Qt::Key_Pause, 0x13},     {Qt::Key_Escape, 0x1B},  {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},
    {Qt::Key_PageDown, 0x22},  {Qt::Key_End, 0x23},     {Qt::Key_Home, 0x24},     {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},        {Qt::Key_Right, 0x27},   {Qt::Key_Down, 0x28},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},  {Qt::Key_ScrollLock, 0x91},
};

uint8_t VirtualKeyOf(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<uint8_t>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<uint8_t>(0x70 + (key - Qt::Key_F1));
    for (const auto& [qtKey, virtualKey] : kNamedKeys)
        if (qtKey == key) return virtualKey;
    return 0;
}

int QtKeyOf(uint8_t virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return virtualKey;
    if (virtualKey >= 0x70 && virtualKey <= 0x87) return Qt::Key_F1 + (virtualKey - 0x70);
    for (const auto& [qtKey, code] : kNamedKeys)
        if (code == virtualKey) return qtKey;
    return 0;
}

}  // namespace

uint16_t HotKeyCodeOf(const QKeySequence& sequence) {
    if (sequence.isEmpty()) return 0;
    const QKeyCombination combination = sequence[0];
    const uint8_t virtualKey = VirtualKeyOf(combination.key());
    if (virtualKey == 0) return 0;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    uint8_t flags = 0;
    if (modifiers & Qt::ShiftModifier) flags |= kShift;
    if (modifiers & Qt::ControlModifier) flags |= kControl;
    if (modifiers & Qt::AltModifier) flags |= kAlt;
    return static_cast<uint16_t>(flags << 8 | virtualKey);
}

QKeySequence KeySequenceOf(uint16_t code) {
    const int key = QtKeyOf(static_cast<uint8_t>(code & 0xFF));
    if (key == 0) return {};
    const uint8_t flags = static_cast<uint8_t>(code >> 8);
    Qt::KeyboardModifiers modifiers;
    if (flags & kShift) modifiers |= Qt::ShiftModifier;
    if (flags & kControl) modifiers |= Qt::ControlModifier;
    if (flags & kAlt) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

}  // namespace norvalo
