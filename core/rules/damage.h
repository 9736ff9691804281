// Damage, death and scoring.
#pragma once

#include <cstdint>

#include "core/world/records.h"

namespace quorvex {

struct Game;

// victim (a player figure not yet destroyed, or a monster) takes `amount`
// from `source`, which carries the attribution (t, s, v1 shooter's monster
// kind, v3 owner's slot, v4 originating group). Decides deaths, credits
// kills, gold and counters, drops ammunition. May set source.v3 to -1 when
// its owner has left. Other victims are left alone.
void TakeDamage(Game& g, TMazeObject& victim, int32_t amount, TMazeObject& source);

}  // namespace quorvex
