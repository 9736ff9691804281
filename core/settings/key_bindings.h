// The player's keys, as setup.dat keeps them and the key reader uses them:
// 16-bit shortcut values (bits 0..7 the Windows virtual key, Shift 8192,
// Ctrl 16384, Alt 32768). A value outside 1..255 is never held.
#pragma once

#include <array>
#include <cstdint>

namespace quorvex {

struct KeyBindings {
  // Up, right, down, left and the in-place key (direction 4).
  std::array<uint16_t, 5> DirectionKeys{38, 39, 40, 37, 13};
  // Spell keys 1..5: Home, Page Up, Page Down, End, Insert.
  std::array<uint16_t, 5> SpellKeys{36, 33, 34, 35, 45};
  // Weapon keys 1..10: the digit keys 1..9 and 0.
  std::array<uint16_t, 10> WeaponKeys{49, 50, 51, 52, 53, 54, 55, 56, 57, 48};
};

}  // namespace quorvex
