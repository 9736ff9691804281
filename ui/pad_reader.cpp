#include "ui/pad_reader.h"

#include <cstdlib>

namespace quorvex {

int PadReader::KeyOfAction(int action) const {
  if (keys_ == nullptr || action < 0 || action >= PadNextWeapon) return 0;
  uint16_t shortcut = 0;
  if (action < PadFirstSpell) {
    shortcut = keys_->DirectionKeys[static_cast<size_t>(action)];
  } else if (action < PadFirstWeapon) {
    shortcut = keys_->SpellKeys[static_cast<size_t>(action - PadFirstSpell)];
  } else {
    shortcut = keys_->WeaponKeys[static_cast<size_t>(action - PadFirstWeapon)];
  }
  // A key with Shift, Ctrl or Alt is never held by the reader: nothing to press.
  return shortcut >= 1 && shortcut <= 255 ? shortcut : 0;
}

void PadReader::Hold(int vk) {
  if (vk == 0) return;
  if (holds_[static_cast<size_t>(vk)]++ == 0 && target_.key) target_.key(vk, true);
}

void PadReader::Release(int vk) {
  if (vk == 0 || holds_[static_cast<size_t>(vk)] == 0) return;
  if (--holds_[static_cast<size_t>(vk)] == 0 && target_.key) target_.key(vk, false);
}

void PadReader::Control(PadControl control, bool down) {
  const auto c = static_cast<size_t>(control);
  if (c >= held_.size() || held_[c] == down) return;
  held_[c] = down;
  if (!down) {
    Release(heldKey_[c]);
    heldKey_[c] = 0;
    return;
  }
  const int action = pad_.actions[c];
  if (action == PadNextWeapon || action == PadPreviousWeapon) {
    // The weapon key after (or before) the chosen one, round the ten; from
    // no weapon the first (or the last). Pressed and let go at once.
    const int32_t chosen = target_.selection ? target_.selection() : 0;
    int next = 0;
    if (chosen >= 1 && chosen <= 10) {
      next = action == PadNextWeapon ? chosen % 10 + 1 : (chosen + 8) % 10 + 1;
    } else {
      next = action == PadNextWeapon ? 1 : 10;
    }
    const int vk = KeyOfAction(PadFirstWeapon + next - 1);
    Hold(vk);
    Release(vk);
    return;
  }
  heldKey_[c] = KeyOfAction(action);
  Hold(heldKey_[c]);
}

void PadReader::Stick(int x, int y) {
  PadControl toward = PadControl::A;  // none
  bool any = false;
  if (std::abs(x) > StickDeadZone || std::abs(y) > StickDeadZone) {
    any = true;
    if (std::abs(x) > std::abs(y)) {
      toward = x > 0 ? PadControl::StickRight : PadControl::StickLeft;
    } else {
      toward = y > 0 ? PadControl::StickDown : PadControl::StickUp;
    }
  }
  // Let go of the old direction before taking the new one.
  for (const PadControl d : {PadControl::StickUp, PadControl::StickRight, PadControl::StickDown, PadControl::StickLeft}) {
    if (!any || d != toward) Control(d, false);
  }
  if (any) Control(toward, true);
}

void PadReader::Trigger(PadControl trigger, int value) { Control(trigger, value >= TriggerPoint); }

void PadReader::ReleaseAll() {
  for (int c = 0; c < PadControlCount; ++c) Control(static_cast<PadControl>(c), false);
}

}  // namespace quorvex
