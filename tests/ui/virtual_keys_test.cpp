/*
 * Checks the steps from a key press to its name on screen: a Qt key becomes a Windows virtual key
 * code, a key event becomes that code plus modifier bits, and the combined number becomes a
 * display text. The tests share no state and open no window. The settings file stores the same
 * combined numbers, so a changed code would change what saved shortcuts mean.
 */
#include "ui/virtual_keys.h"

#include <gtest/gtest.h>

#include <utility>

namespace quorvex {
namespace {

struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  int vk;
};

// Modifiers can decide the code itself: keypad Plus is 0x6B, the other Plus 0xBB. Shift with
// Exclam gives 49, the code of the 1 key. The scan code helps where the Qt key does not: 0x0419
// with scan code 24 gives 81, the code of Q, and without one gives 0.
TEST(VirtualKeys, QtKeysBecomeWindowsCodes) {
  const KeyCase cases[] = {
      {Qt::Key_Up, Qt::NoModifier, 0, 38},         {Qt::Key_Right, Qt::NoModifier, 0, 39},
      {Qt::Key_Down, Qt::NoModifier, 0, 40},       {Qt::Key_Left, Qt::NoModifier, 0, 37},
      {Qt::Key_Return, Qt::NoModifier, 0, 13},     {Qt::Key_Enter, Qt::KeypadModifier, 0, 13},
      {Qt::Key_Home, Qt::NoModifier, 0, 36},       {Qt::Key_PageUp, Qt::NoModifier, 0, 33},
      {Qt::Key_PageDown, Qt::NoModifier, 0, 34},   {Qt::Key_End, Qt::NoModifier, 0, 35},
      {Qt::Key_Insert, Qt::NoModifier, 0, 45},     {Qt::Key_1, Qt::NoModifier, 0, 49},
      {Qt::Key_0, Qt::NoModifier, 0, 48},          {Qt::Key_Q, Qt::NoModifier, 0, 81},
      {Qt::Key_Z, Qt::ShiftModifier, 0, 90},       {Qt::Key_F1, Qt::NoModifier, 0, 112},
      {Qt::Key_F9, Qt::NoModifier, 0, 120},        {Qt::Key_5, Qt::KeypadModifier, 0, 0x65},
      {Qt::Key_Plus, Qt::KeypadModifier, 0, 0x6B}, {Qt::Key_Plus, Qt::ShiftModifier, 0, 0xBB},
      {Qt::Key_Exclam, Qt::ShiftModifier, 0, 49},  {Qt::Key_Space, Qt::NoModifier, 0, 32},
      // A Cyrillic letter (Й) on the Q key and an unknown key with no scan code.
      {0x0419, Qt::NoModifier, 24, 81},            {0x0419, Qt::NoModifier, 0, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(VirtualKeyFromQt(c.qtKey, c.modifiers, c.scanCode), c.vk) << "Qt key 0x" << std::hex << c.qtKey;
  }
}

TEST(VirtualKeys, ShortcutsCarryModifierBits) {
  const QKeyEvent shiftUp(QEvent::KeyPress, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_EQ(ShortcutOf(shiftUp), 8230);
  const QKeyEvent ctrlAltA(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_EQ(ShortcutOf(ctrlAltA), 65 + 16384 + 32768);
  // Shift is both the key and the modifier of this event, yet the result is 0 and not a bare 8192.
  const QKeyEvent loneShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(ShortcutOf(loneShift), 0);
}

TEST(VirtualKeys, ShortcutTextsNameTheKeysInRussian) {
  // The numbers are taken apart again: 8230 is 8192 for Shift plus 38 for Up.
  const std::pair<uint16_t, const char*> cases[] = {
      {8230, "Shift+Стрелка вверх"}, {37, "Стрелка влево"},  {39, "Стрелка вправо"}, {40, "Стрелка вниз"},
      {32, "Пробел"},                {13, "Ввод"},           {8, "Забой"},          {19, "Пауза"},
      {33, "Стр. вверх"},            {34, "Стр. вниз"},      {36, "Начало"},        {35, "Конец"},
      {45, "Вставка"},               {46, "Удаление"},       {49, "1"},             {0x65, "Num 5"},
      {0x78, "F9"},                  {27, "Esc"},            {0, "Нет"},            {65 + 16384 + 32768, "Ctrl+Alt+A"},
  };
  for (const auto& [shortcut, text] : cases) {
    EXPECT_EQ(ShortcutText(shortcut), QString::fromUtf8(text)) << shortcut;
  }
}

}  // namespace
}  // namespace quorvex
