#include "core/game/controls.h"

#include "core/game/game.h"
#include "core/world/records.h"

namespace quorvex {
namespace {

// The selection key held now: -j for spell key j, j for weapon key j, 0 for
// none. Later keys win: weapon keys beat spell keys, higher numbers lower ones.
int32_t SelectionKey(const KeyboardState& keys, const KeyBindings& bindings) {
  int32_t s = 0;
  for (size_t j = 0; j < bindings.SpellKeys.size(); ++j) {
    if (KeyHeld(keys, bindings.SpellKeys[j])) s = -static_cast<int32_t>(j + 1);
  }
  for (size_t j = 0; j < bindings.WeaponKeys.size(); ++j) {
    if (KeyHeld(keys, bindings.WeaponKeys[j])) s = static_cast<int32_t>(j + 1);
  }
  return s;
}

// The highest-numbered held direction key other than `except`, -1 for none.
int32_t HighestDirection(const KeyboardState& keys, const KeyBindings& bindings, int32_t except) {
  int32_t d = -1;
  for (size_t i = 0; i < bindings.DirectionKeys.size(); ++i) {
    if (static_cast<int32_t>(i) != except && KeyHeld(keys, bindings.DirectionKeys[i])) {
      d = static_cast<int32_t>(i);
    }
  }
  return d;
}

// The direction to go: a newly pressed direction overrides the one held
// before it for as long as both are held; releasing it goes back to the
// older one.
int32_t ReadDirection(Controls& c, const KeyBindings& bindings) {
  int32_t& held = c.HeldDirection;
  if (held >= 0 && (held >= static_cast<int32_t>(bindings.DirectionKeys.size()) ||
                    !KeyHeld(c.keyboard, bindings.DirectionKeys[held]))) {
    held = -1;
  }
  if (held == -1) {
    held = HighestDirection(c.keyboard, bindings, -1);
    return held;
  }
  const int32_t other = HighestDirection(c.keyboard, bindings, held);
  return other >= 0 ? other : held;
}

// A key press updates the selection: with no direction held a selection key
// toggles its selection and any other key clears it; with a direction held a
// selection key selects, and a repeated one clears while the host's figure
// keeps acting.
void UpdateSelection(const Game& g, TPlayer& p, int32_t s, int32_t d) {
  if (d == -1) {
    p.selected = s != 0 && p.selected != s ? s : 0;
  } else if (s != 0) {
    if (p.selected != s) {
      p.selected = s;
    } else if (g.machine.ActionStreak > 0) {
      p.selected = 0;
    }
  }
}

// The weapon kind of the selection; -1 (move only) for none. A selection
// outside the ten weapon keys and five spell slots (a script may set any
// number) selects nothing.
int32_t SelectedKind(const TPlayer& p) {
  if (p.selected >= 1 && p.selected <= static_cast<int32_t>(p.weapon_slots.size())) {
    return p.weapon_slots[p.selected - 1];
  }
  if (p.selected >= -5 && p.selected <= -1) return p.Wand(-p.selected);
  return -1;
}

}  // namespace

void PressKey(KeyboardState& keys, int vk) {
  if (vk >= 1 && vk <= 255) keys.down[vk] = true;
}

void ReleaseKey(KeyboardState& keys, int vk) {
  if (vk >= 1 && vk <= 255) keys.down[vk] = false;
}

void ReleaseAllKeys(KeyboardState& keys) { keys.down.fill(false); }

bool KeyHeld(const KeyboardState& keys, uint16_t shortcut) {
  return shortcut >= 1 && shortcut <= 255 && keys.down[shortcut];
}

KeyResult ReadKeys(Game& g, Controls& controls, const KeyBindings& bindings, KeyCall call,
                   bool clientConnected) {
  KeyResult result;
  TPlayer* p = g.LocalPlayer;
  if (p == nullptr || !g.GameRunning) return result;
  result.consumed = true;
  TMazeObject* figure = g.objects.Get(p->obj);
  if (figure == nullptr || figure->act == act_destroy) return result;

  // The keyboard state is kept up to date by the window's key events, so
  // there is nothing to refresh here.
  const int32_t s = SelectionKey(controls.keyboard, bindings);
  const int32_t d = ReadDirection(controls, bindings);

  if (g.IsHost && g.machine.ActionStreak > 0) figure->act = act_none;
  if (call == KeyCall::Press) {
    UpdateSelection(g, *p, s, d);
    // The host's input word is built by the timer's poll.
    if (g.IsHost) return result;
  }

  const int32_t w = p->selected == 0 ? -1 : SelectedKind(*p);
  figure->dir = d;
  figure->w = w;
  result.word = MakeInputWord(w & InputMoveOnly, d);
  p->input = static_cast<int16_t>(result.word);

  if (call == KeyCall::TimerPoll && clientConnected) {
    result.send = (d >= 0 && d <= InPlaceDirection) || int64_t{g.TickCount} % 100 == 0;
  }
  return result;
}

}  // namespace quorvex
