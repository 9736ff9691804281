// What the buttons and sticks of a game controller do. A controller drives
// the same key reader as the keyboard: each control stands for one of the
// player's 19 keys (held while the control is) or changes the weapon.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quorvex {

// The controls of a controller in the usual layout (A at the bottom of the
// four face buttons). The left stick is read as four directions.
enum class PadControl : uint8_t {
  A, B, X, Y,
  Back, Start,
  LeftStickPress, RightStickPress,
  LeftShoulder, RightShoulder,
  LeftTrigger, RightTrigger,
  DPadUp, DPadRight, DPadDown, DPadLeft,
  StickUp, StickRight, StickDown, StickLeft,
};
inline constexpr int PadControlCount = static_cast<int>(PadControl::StickLeft) + 1;

// What a control does: 0..4 the direction keys (up, right, down, left, in
// place), 5..9 the spell keys 1..5, 10..19 the weapon keys 1..10; or one of
// these.
inline constexpr int8_t PadNothing = -1;
inline constexpr int8_t PadNextWeapon = 20;      // the next weapon key after the chosen one
inline constexpr int8_t PadPreviousWeapon = 21;  // the one before it
inline constexpr int8_t PadFirstSpell = 5;
inline constexpr int8_t PadFirstWeapon = 10;
inline constexpr int8_t PadActionCount = 22;  // PadNothing aside

struct PadBindings {
  std::array<int8_t, PadControlCount> actions{
      4,  PadFirstWeapon + 2, PadFirstWeapon + 0, PadFirstWeapon + 1,  // A in place, B/X/Y weapons 3/1/2
      PadFirstSpell + 4, PadNothing,                                    // Back: spell 5
      PadFirstSpell + 2, PadFirstSpell + 3,                             // stick presses: spells 3, 4
      PadPreviousWeapon, PadNextWeapon,                                 // shoulders change the weapon
      PadFirstSpell + 0, PadFirstSpell + 1,                             // triggers: spells 1, 2
      0,  1,  2,  3,                                                    // the pad moves
      0,  1,  2,  3,                                                    // and so does the stick
  };
};

// The name of a control in the options file ("a", "dpup", "stickleft"...).
std::string_view PadControlName(PadControl control);

}  // namespace quorvex
