// The game tick: the host's timer side and the world step.
//
// Every machine steps its world once per tick message (a dedicated server
// right after sending it). The step depends only on the message (seed and
// input words), TickCount and the world, so all machines stay in step.
#pragma once

#include <cstdint>
#include <string>

#include "core/game/tick_message.h"

namespace quorvex {

struct Game;

// The match limit, on the host's timer tick. Sets g.machine.Countdown to the ticks
// left (MatchTicks while a player of the game is connected, IdleMatchTicks
// otherwise, minus TickCount). True when the match is over: TickCount is then
// 0 and the caller restarts the game.
bool MatchOver(Game& g);

// The caption while a game runs: the level caption and, while the countdown
// runs, " (осталось m:ss)".
std::string TickCaption(Game& g);

// " (осталось m:du)" for `ticks` ticks of `speed` ms: m whole minutes, and
// with R the seconds rounded (halves to even), d = (R mod 60) div 10 and
// u = R mod 10. The lobby's countdown shows the same text.
std::string TimeLeftText(int64_t ticks, int32_t speed);

// The host's tick message: reseeds the generator from the clock and takes
// each existing player's latest input word (slots without a player send -1).
TickMessage BuildTickMessage(Game& g, uint32_t flags);

// Stores an input word that arrived for a player in this tick: the first
// word with a direction wins; a word without one is replaced.
void AcceptInput(int16_t& current, uint16_t word);

// The world step for one tick message: inputs, monsters, respawn, the object
// pass of every level that holds a player, the end-of-step player updates
// with OnDeath, and on machines with a view: sight, cave collapse, the single
// player's death and a repaint.
void WorldStep(Game& g, const TickMessage& message);

}  // namespace quorvex
