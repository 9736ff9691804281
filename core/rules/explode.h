// Explosions and chain reactions.
#pragma once

#include "core/world/records.h"

namespace quorvex {

struct Game;

// Turns a projectile (group 2), mine (10) or explosive barrel (25) into a
// blast (group 30) on its own cell and applies the blast to everything within
// its radius: OnDamage scripts, damage, chain explosions, weak boxes, barrels,
// and for kind 6 the shattering of what stands on its cell. Any other object,
// or one already destroyed, is left alone.
void Explode(Game& g, TMazeObject& self);

}  // namespace quorvex
