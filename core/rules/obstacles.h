// The movable and switchable pieces of a level: boxes and barrels, obstacles,
// switches, one-way gates and latent obstacles.
#pragma once

#include "core/world/groups.h"
#include "core/world/records.h"

namespace quorvex {

struct Game;

// A player figure pushes box or barrel `block` standing at (x, y). True when
// the block moved (the figure then steps into its former cell).
bool Push(Game& g, TMazeObject& mover, TMazeObject& block, int x, int y);

// mover meets obstacle (group 12) at (x, y); redFog for player figures. True
// when the obstacle lets the mover in.
bool ObstacleRule(Game& g, TMazeObject& mover, TMazeObject& obstacle, int x, int y, bool redFog);

// A player figure throws switch `lever` (group 13). Always false: the figure
// does not enter the switch's cell.
bool ThrowSwitch(Game& g, TMazeObject& mover, TMazeObject& lever);

// Only a player figure can be held back in its cell: for any other mover
// CanLeave is true and changes nothing.
inline bool CanBeHeldBack(const TMazeObject& mover) { return mover.t == GroupFigure; }

// mover is about to leave its cell in direction dir, where `other` stands.
// False when a one-way gate forbids it; counts down latent obstacles.
bool CanLeave(Game& g, TMazeObject& mover, TMazeObject& other, int dir);

}  // namespace quorvex
