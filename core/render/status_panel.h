// The texts of the status panel on the left of the main window (Panel1):
// the local player's counters, the respawn or invisibility time, the held
// wand with its spells, and the inventory of ammunition, keys and items.
// After every world step on a machine with a local player, the window
// rewrites its labels LArmor .. LRes from StatusPanel(g, Timer1's interval).
// (LPrepare, the selected weapon, comes from the paint: level_view.h.)
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvex {

struct Game;
struct TPlayer;

// One text per label, in Windows-1251 with CR LF line breaks.
struct StatusPanelTexts {
  std::string LArmor;  // "Броня: 5"
  std::string LMana;   // "Мана: 3"
  std::string LGold;   // "Золото: 10"
  std::string LDef;    // "Инструменты: 2"
  std::string LOxy;    // "Кислород: 0"
  // "Респаун через: 9.80 сек" while the figure is destroyed, else "Невидимость: 1.05 сек"
  std::string LInvis;
  std::string LWand;  // the held wand and its spell slots; empty without a wand
  std::string LRes;   // "Боеприпасы:", "Ключи:" and "Предметы:" with their lists
};

// The panel texts of player p; intervalMs is the game timer's interval, which
// turns the tick counts of the respawn wait and of invisibility into seconds.
// Names come from the game's catalogue (groups 2, 20, 23, 26); a kind the
// catalogue lacks gets an empty name. Seconds are printed with a point
// whatever the locale.
StatusPanelTexts StatusPanelFor(const Game& g, const TPlayer& p, int32_t intervalMs);

// The panel texts of LocalPlayer; nothing on a machine without one (a
// dedicated server, or between campaigns), where the labels stay as they are.
std::optional<StatusPanelTexts> StatusPanel(const Game& g, int32_t intervalMs);

}  // namespace quorvex
