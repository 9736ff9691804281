// A 64-bit hash of the world: what every machine of a network game must agree
// on after each step.
#pragma once

#include <cstdint>

namespace quorvex {

struct Game;

// Hashes the cells of every level (without the `seen` flag, which follows the
// local player's sight), the start points, the objects of every level in
// chain order and the players, each with every field its list in
// core/world/record_fields.h marks as shared (not the animation frame, which
// advances with each paint, nor the connection, the idle counter, the pending
// input, the selected key and the weapon keys, which each machine keeps for
// itself), the map and tick counters and the random seed.
uint64_t WorldHash(const Game& g);

// The same without the random seed: what recordings keep. A window paints at
// the end of every step and whenever its system asks, and its paint draws the
// pauses of animations from the game's generator; the seed then differs from
// machine to machine (and from a replay, which paints nothing) until the next
// tick message sets it again.
uint64_t WorldHashWithoutSeed(const Game& g);

}  // namespace quorvex
