#pragma once
// Hot keys as the settings store them (a Windows virtual-key code in the low byte, the hot key
// control's modifier flags 1 Shift, 2 Ctrl, 4 Alt in the high byte) and as Qt's key fields show them.
#include <QKeySequence>

#include <cstdint>

namespace norvalo {

// 0 for an empty sequence or a key the settings cannot store.
uint16_t HotKeyCodeOf(const QKeySequence& sequence);
// The sequence a stored code shows as; empty for 0 or a code of no known key.
QKeySequence KeySequenceOf(uint16_t code);

}  // namespace norvalo
