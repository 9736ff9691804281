#include "ui/virtual_keys.h"

#include <gtest/gtest.h>

namespace quorvex {
namespace {

struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  quint32 scanCode;
  int vk;
};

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
  const QKeyEvent loneShift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(ShortcutOf(loneShift), 0);
}

TEST(VirtualKeys, ShortcutTexts) {
  EXPECT_EQ(ShortcutText(8230), QStringLiteral("Shift+Up"));
  EXPECT_EQ(ShortcutText(49), QStringLiteral("1"));
  EXPECT_EQ(ShortcutText(0x65), QStringLiteral("Num 5"));
  EXPECT_EQ(ShortcutText(0), QString::fromUtf8("Нет"));
  EXPECT_EQ(ShortcutText(65 + 16384 + 32768), QStringLiteral("Ctrl+Alt+A"));
}

}  // namespace
}  // namespace quorvex
