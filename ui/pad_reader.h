// A game controller as a second keyboard: its buttons and stick press and
// release the player's bound keys, so the key reader turns them into the
// same input words as the keys themselves. Knows nothing of where the events
// come from (pad_input.h reads real controllers; tests feed it directly).
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "core/settings/key_bindings.h"
#include "core/settings/pad_bindings.h"

namespace quorvex {

class PadReader {
 public:
  struct Target {
    // Virtual key vk (1..255) goes down or up, as the keyboard's would.
    std::function<void(int vk, bool down)> key;
    // The local player's selection (1..10 a weapon key, else none), for
    // changing the weapon.
    std::function<int32_t()> selection;
  };

  // keys: the player's keys, not owned, must outlive the reader.
  PadReader(Target target, const KeyBindings* keys) : target_(std::move(target)), keys_(keys) {}

  void SetBindings(const PadBindings& pad) { pad_ = pad; }
  void SetKeys(const KeyBindings* keys) { keys_ = keys; }
  const PadBindings& Bindings() const { return pad_; }

  // A button goes down or up. Repeats of the same state change nothing.
  void Control(PadControl control, bool down);
  // The left stick at x, y (-32768..32767, y grows downwards): past the dead
  // zone its stronger axis holds one of the four stick directions.
  void Stick(int x, int y);
  // A trigger's travel (0..32767): pressed past half way.
  void Trigger(PadControl trigger, int value);
  // Every held control up (a controller went away).
  void ReleaseAll();

  static constexpr int StickDeadZone = 12000;
  static constexpr int TriggerPoint = 16384;

 private:
  // The virtual key of action 0..19 (a direction, spell or weapon key),
  // 0 when the key is not a plain virtual key.
  int KeyOfAction(int action) const;
  void Hold(int vk);
  void Release(int vk);

  Target target_;
  const KeyBindings* keys_;
  PadBindings pad_;
  std::array<bool, PadControlCount> held_{};
  std::array<int, PadControlCount> heldKey_{};  // what each held control pressed
  std::array<int, 256> holds_{};                // controls holding each key
};

}  // namespace quorvex
