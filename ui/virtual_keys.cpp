/*
 * Turns a Qt key event into a Windows virtual-key code, packs that code with the held modifiers
 * into a 16-bit shortcut, and turns such a shortcut back into Russian text for display. An event
 * passes through VirtualKeyOf, which adds the scan code on X11, into VirtualKeyFromQt, which tries
 * character ranges and tables first and the key's position last. ShortcutOf builds on that result,
 * and ShortcutText takes the packed value apart again. The tables are constants and no call leaves
 * state behind for the next.
 */
#include "ui/virtual_keys.h"

#include <QGuiApplication>

#include <array>
#include <utility>

namespace quorvex {
namespace {

// One row of the lookup tables. Several Qt keys may share a virtual key (Semicolon and Colon both
// give 0xBA), so the tables can be searched from Qt to virtual key but not back.
struct KeyCode {
  int qtKey;
  int vk;
};

// Keys whose virtual key does not follow from a character range. Shifted
// symbols keep the virtual key of the key they sit on (US layout).
constexpr std::array kNamedKeys{
    KeyCode{Qt::Key_Backspace, 8},   KeyCode{Qt::Key_Tab, 9},          KeyCode{Qt::Key_Backtab, 9},
    KeyCode{Qt::Key_Clear, 12},      KeyCode{Qt::Key_Return, 13},      KeyCode{Qt::Key_Enter, 13},
    KeyCode{Qt::Key_Shift, 16},      KeyCode{Qt::Key_Control, 17},     KeyCode{Qt::Key_Alt, 18},
    KeyCode{Qt::Key_Pause, 19},      KeyCode{Qt::Key_CapsLock, 20},    KeyCode{Qt::Key_Escape, 27},
    KeyCode{Qt::Key_Space, 32},      KeyCode{Qt::Key_PageUp, 33},      KeyCode{Qt::Key_PageDown, 34},
    KeyCode{Qt::Key_End, 35},        KeyCode{Qt::Key_Home, 36},        KeyCode{Qt::Key_Left, 37},
    KeyCode{Qt::Key_Up, 38},         KeyCode{Qt::Key_Right, 39},       KeyCode{Qt::Key_Down, 40},
    KeyCode{Qt::Key_Print, 44},      KeyCode{Qt::Key_Insert, 45},      KeyCode{Qt::Key_Delete, 46},
    KeyCode{Qt::Key_Meta, 91},       KeyCode{Qt::Key_Menu, 93},        KeyCode{Qt::Key_NumLock, 144},
    KeyCode{Qt::Key_ScrollLock, 145},
    KeyCode{Qt::Key_Exclam, 0x31},   KeyCode{Qt::Key_At, 0x32},        KeyCode{Qt::Key_NumberSign, 0x33},
    KeyCode{Qt::Key_Dollar, 0x34},   KeyCode{Qt::Key_Percent, 0x35},   KeyCode{Qt::Key_AsciiCircum, 0x36},
    KeyCode{Qt::Key_Ampersand, 0x37}, KeyCode{Qt::Key_Asterisk, 0x38}, KeyCode{Qt::Key_ParenLeft, 0x39},
    KeyCode{Qt::Key_ParenRight, 0x30},
    KeyCode{Qt::Key_Semicolon, 0xBA}, KeyCode{Qt::Key_Colon, 0xBA},    KeyCode{Qt::Key_Equal, 0xBB},
    KeyCode{Qt::Key_Plus, 0xBB},     KeyCode{Qt::Key_Comma, 0xBC},     KeyCode{Qt::Key_Less, 0xBC},
    KeyCode{Qt::Key_Minus, 0xBD},    KeyCode{Qt::Key_Underscore, 0xBD}, KeyCode{Qt::Key_Period, 0xBE},
    KeyCode{Qt::Key_Greater, 0xBE},  KeyCode{Qt::Key_Slash, 0xBF},     KeyCode{Qt::Key_Question, 0xBF},
    KeyCode{Qt::Key_QuoteLeft, 0xC0}, KeyCode{Qt::Key_AsciiTilde, 0xC0}, KeyCode{Qt::Key_BracketLeft, 0xDB},
    KeyCode{Qt::Key_BraceLeft, 0xDB}, KeyCode{Qt::Key_Backslash, 0xDC}, KeyCode{Qt::Key_Bar, 0xDC},
    KeyCode{Qt::Key_BracketRight, 0xDD}, KeyCode{Qt::Key_BraceRight, 0xDD}, KeyCode{Qt::Key_Apostrophe, 0xDE},
    KeyCode{Qt::Key_QuoteDbl, 0xDE},
};

// Keypad keys other than digits: with KeypadModifier they have codes of
// their own.
constexpr std::array kKeypadKeys{
    KeyCode{Qt::Key_Asterisk, 0x6A}, KeyCode{Qt::Key_Plus, 0x6B}, KeyCode{Qt::Key_Minus, 0x6D},
    KeyCode{Qt::Key_Period, 0x6E},   KeyCode{Qt::Key_Comma, 0x6E}, KeyCode{Qt::Key_Slash, 0x6F},
};

// X11 key codes (evdev + 8) of the letter and digit keys, by position, so
// that a Cyrillic layout still gives the Latin letter's virtual key.
constexpr std::array kX11Letters{
    std::pair{24, 'Q'}, std::pair{25, 'W'}, std::pair{26, 'E'}, std::pair{27, 'R'}, std::pair{28, 'T'},
    std::pair{29, 'Y'}, std::pair{30, 'U'}, std::pair{31, 'I'}, std::pair{32, 'O'}, std::pair{33, 'P'},
    std::pair{38, 'A'}, std::pair{39, 'S'}, std::pair{40, 'D'}, std::pair{41, 'F'}, std::pair{42, 'G'},
    std::pair{43, 'H'}, std::pair{44, 'J'}, std::pair{45, 'K'}, std::pair{46, 'L'}, std::pair{52, 'Z'},
    std::pair{53, 'X'}, std::pair{54, 'C'}, std::pair{55, 'V'}, std::pair{56, 'B'}, std::pair{57, 'N'},
    std::pair{58, 'M'},
};

}  // namespace

// The first match wins, so the order of the steps is part of the result: the keypad goes before
// the general table, and the position is asked only when the Qt key itself matched nothing. A key
// no step knows gives 0.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 scanCode) {
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // Key_7 gives 0x30 + 7 = 0x37 on the digit row and 0x60 + 7 = 0x67 on the keypad.
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return (keypad ? 0x60 : 0x30) + (qtKey - Qt::Key_0);
  // Must come before kNamedKeys, which also lists these symbols: there Asterisk is 0x38, the 8
  // key, while on the keypad it is 0x6A. Keypad keys missing from this table, such as Enter or the
  // arrows, fall through and get their ordinary codes.
  if (keypad) {
    for (const KeyCode& k : kKeypadKeys)
      if (k.qtKey == qtKey) return k.vk;
  }
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  // Function keys run without gaps from 0x70 to 0x87: F9 gives 0x70 + 8 = 0x78.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  for (const KeyCode& k : kNamedKeys)
    if (k.qtKey == qtKey) return k.vk;
  // The digit row by position: codes 10 to 18 are 1 to 9, and 19 is 0 because that key stands
  // after the 9. Code 12 gives '1' + 2 = '3'. A scan code of 0 matches neither this range nor
  // kX11Letters.
  if (scanCode >= 10 && scanCode <= 19) return scanCode == 19 ? '0' : '1' + static_cast<int>(scanCode - 10);
  // With a Cyrillic layout Qt reports the Cyrillic letter, which no step above knows; code 24 then
  // still gives 'Q'.
  for (const auto& [code, letter] : kX11Letters)
    if (static_cast<quint32>(code) == scanCode) return letter;
  return 0;
}

int VirtualKeyOf(const QKeyEvent& event) {
  // The position numbers hold for X11 only. Other platforms number scan codes differently and
  // could hit a wrong letter, so they pass 0.
  const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
  return VirtualKeyFromQt(event.key(), event.modifiers(), x11 ? event.nativeScanCode() : 0);
}

uint16_t ShortcutOf(const QKeyEvent& event) {
  const int vk = VirtualKeyOf(event);
  // Shift, Ctrl and Alt pressed alone (16, 17, 18) make no shortcut; they count only as bits added
  // to another key.
  if (vk == 0 || vk == 16 || vk == 17 || vk == 18) return 0;
  // The codes fit into the low byte and the modifier bits start at 8192, so they never overlap.
  // Shift+Ctrl+A is 65 + 8192 + 16384 = 24641.
  uint16_t value = static_cast<uint16_t>(vk);
  if (event.modifiers().testFlag(Qt::ShiftModifier)) value |= ShortcutShift;
  if (event.modifiers().testFlag(Qt::ControlModifier)) value |= ShortcutCtrl;
  if (event.modifiers().testFlag(Qt::AltModifier)) value |= ShortcutAlt;
  return value;
}

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The names a Russian keyboard's player knows; keys whose caps carry the
// same Latin label everywhere (Tab, Esc, F1, Num Lock) keep it.
QString KeyName(int vk) {
  // For digits and Latin letters the virtual key equals the ASCII code, so the code itself is the
  // name.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return QString(QChar(vk));
  if (vk >= 0x60 && vk <= 0x69) return QStringLiteral("Num %1").arg(vk - 0x60);
  // Subtracts 0x6F, not 0x70, because the names count from 1: 0x78 reads F9.
  if (vk >= 0x70 && vk <= 0x87) return QStringLiteral("F%1").arg(vk - 0x6F);
  switch (vk) {
    case 8: return U("Забой");
    case 9: return QStringLiteral("Tab");
    case 12: return U("Сброс");
    case 13: return U("Ввод");
    case 19: return U("Пауза");
    case 20: return QStringLiteral("Caps Lock");
    case 27: return QStringLiteral("Esc");
    case 32: return U("Пробел");
    case 33: return U("Стр. вверх");
    case 34: return U("Стр. вниз");
    case 35: return U("Конец");
    case 36: return U("Начало");
    case 37: return U("Стрелка влево");
    case 38: return U("Стрелка вверх");
    case 39: return U("Стрелка вправо");
    case 40: return U("Стрелка вниз");
    case 44: return U("Печать экрана");
    case 45: return U("Вставка");
    case 46: return U("Удаление");
    case 0x6A: return QStringLiteral("Num *");
    case 0x6B: return QStringLiteral("Num +");
    case 0x6D: return QStringLiteral("Num -");
    case 0x6E: return U("Num Удаление");
    case 0x6F: return QStringLiteral("Num /");
    case 144: return QStringLiteral("Num Lock");
    case 145: return QStringLiteral("Scroll Lock");
    case 0xBA: return QStringLiteral(";");
    case 0xBB: return QStringLiteral("=");
    case 0xBC: return QStringLiteral(",");
    case 0xBD: return QStringLiteral("-");
    case 0xBE: return QStringLiteral(".");
    case 0xBF: return QStringLiteral("/");
    case 0xC0: return QStringLiteral("`");
    case 0xDB: return QStringLiteral("[");
    case 0xDC: return QStringLiteral("\\");
    case 0xDD: return QStringLiteral("]");
    case 0xDE: return QStringLiteral("'");
    // A code without a name stays visible as its number: 91, which VirtualKeyFromQt gives for
    // Key_Meta, reads "#91".
    default: return QStringLiteral("#%1").arg(vk);
  }
}

}  // namespace

QString ShortcutText(uint16_t shortcut) {
  if (shortcut == 0) return QString::fromUtf8("Нет");
  QString text;
  if (shortcut & ShortcutShift) text += QStringLiteral("Shift+");
  if (shortcut & ShortcutCtrl) text += QStringLiteral("Ctrl+");
  if (shortcut & ShortcutAlt) text += QStringLiteral("Alt+");
  // The low byte is the key, and the mask drops the modifier bits: 24641 & 0xFF = 65, so the text
  // is "Shift+Ctrl+A".
  return text + KeyName(shortcut & 0xFF);
}

}  // namespace quorvex
