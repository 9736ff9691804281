// The key reader: turns the keyboard into the local player's input word
// (direction in bits 0..2, weapon kind in bits 3..15) and the weapon or spell
// selection. The window feeds the keyboard state from its key press and
// release events and calls the reader on every key press; the game tick calls
// it on every timer event and, on an ordinary host, at the start of the world
// step. The reader never sends anything itself: it says whether and what the
// caller sends over the client connection.
//
// Apart from the selection (`selected` of the local player), the reader only
// writes the local figure's `dir`, `w` and, on a host, `act`, and the local
// player's `input`; the world step overwrites the figure's fields from the
// tick message before it uses them, so every machine still steps alike.
#pragma once

#include <array>
#include <cstdint>

#include "core/settings/key_bindings.h"

namespace quorvex {

struct Game;

// Which virtual keys (1..255) are down, kept from key press and release
// events. Code 0 and codes above 255 are never down.
struct KeyboardState {
  std::array<bool, 256> down{};
};

// Records a press or a release of virtual key vk; other codes are ignored.
void PressKey(KeyboardState& keys, int vk);
void ReleaseKey(KeyboardState& keys, int vk);
// Forgets every key (the window lost the keyboard and will not see releases).
void ReleaseAllKeys(KeyboardState& keys);

// True when a bound key is held: its shortcut value lies in 1..255 (a value
// with modifier bits is never held) and that virtual key is down.
bool KeyHeld(const KeyboardState& keys, uint16_t shortcut);

// What the reader keeps between calls, for the life of the window: the
// keyboard and the index (0..4) of the direction key held since it was
// pressed, -1 for none. Survives from one game to the next.
struct Controls {
  KeyboardState keyboard;
  int32_t HeldDirection = -1;
};

// The three callers of the reader.
enum class KeyCall {
  Press,      // a key press in the main window
  TimerPoll,  // the game timer's event, on every machine
  WorldStep,  // an ordinary host's world step, before the inputs are applied
};

struct KeyResult {
  // A key press that goes no further in the window (a game runs for a local
  // player). Only meaningful for KeyCall::Press.
  bool consumed = false;
  // The caller sends `word` as the input message over the client connection.
  bool send = false;
  // The input word built by this call (the local player's `input` now);
  // 0xFFFF when the call built none.
  uint16_t word = 0xFFFF;
};

// Reads the keys for the local player (see the file comment). Without a
// local player or a running game nothing happens and a key press is not
// consumed. A destroyed local figure ignores the keys, but key presses are
// still consumed. clientConnected: the lobby's client connection is open;
// only a timer poll with an open connection sends, and then only when a
// direction is held or TickCount is a multiple of 100.
KeyResult ReadKeys(Game& g, Controls& controls, const KeyBindings& bindings, KeyCall call,
                   bool clientConnected);

}  // namespace quorvex
