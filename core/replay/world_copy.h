// Copies of a whole game, for jumping about in a recording: the replay keeps
// one every few hundred ticks and steps on from the nearest.
#pragma once

namespace quorvex {

struct Game;

// Makes `to` the same game as `from`: world, players, generator, message
// log, script variables and functions and every counter the step reads, so
// that stepping `to` from here gives exactly what stepping `from` gives.
// References inside the copy (an object's player, the local player, the
// script's variables) point into `to`. `to` keeps its own host, sound
// listener, folders and script stack. Neither may be inside a script run.
void CopyGame(const Game& from, Game& to);

}  // namespace quorvex
