#pragma once
// Hot keys as the settings store them (a Windows virtual-key code in the low byte, the hot key
// control's modifier flags 1 Shift, 2 Ctrl, 4 Alt in the high byte) and as Qt's key fields show them.
#include <QKeySequence>

#include <cstdint>

#include "capture/HotKeyEntry.h"

namespace norvalo {

// A key pressed in the hot key field in the settings' terms: Shift, Ctrl and Alt become the flags,
// the logo key (Meta) marks a modifier the settings cannot store, and a key they have no code for
// (Ctrl+.) has virtual key 0. Keypad digits and operators keep the keypad's own codes.
HotKeyPress HotKeyPressOf(QKeyCombination combination);
// What the field shows for a stored code: empty for none.
QString HotKeyText(uint16_t code);

// 0 for an empty sequence or a key the settings cannot store (also with the logo key held).
uint16_t HotKeyCodeOf(const QKeySequence& sequence);
// The sequence a stored code shows as; empty for 0 or a code of no known key.
QKeySequence KeySequenceOf(uint16_t code);

}  // namespace norvalo
