// Keys as the game stores them: Windows virtual-key codes (1..255), and the
// 16-bit shortcut values of setup.dat (virtual key + Shift 8192 + Ctrl 16384
// + Alt 32768). Qt reports keys its own way; this is the one translation.
#pragma once

#include <QKeyEvent>
#include <QString>

#include <cstdint>

namespace quorvex {

inline constexpr uint16_t ShortcutShift = 8192;
inline constexpr uint16_t ShortcutCtrl = 16384;
inline constexpr uint16_t ShortcutAlt = 32768;

// The virtual-key code of a Qt key, 0 when the key has none. Keypad digits
// and operators (KeypadModifier) get the numpad codes. `scanCode` is the
// native scan code on X11 (evdev code + 8) and lets letters and digits keep
// their virtual key under any keyboard layout; pass 0 elsewhere.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode);

// The virtual-key code of a key event (0 when it has none).
int VirtualKeyOf(const QKeyEvent& event);

// The shortcut value of a key event: its virtual key with the modifier bits
// held with it; 0 for a key without a code and for a lone modifier key.
uint16_t ShortcutOf(const QKeyEvent& event);

// How a shortcut value reads in a key box: "Shift+Ctrl+Alt+" prefixes and the
// key's name ("A", "7", "Стрелка вверх", "Пробел", "Num 5", "F9"...); "Нет"
// for 0.
QString ShortcutText(uint16_t shortcut);

}  // namespace quorvex
