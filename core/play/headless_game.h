// A game run without windows or network, as a host would run it: the
// simulator, the scenario tests and the benchmarks start and step games
// through these.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/game/tick_message.h"

namespace quorvex {

struct Game;

struct HeadlessSetup {
  int32_t slots = 1;             // lobby slots 1..16, players "Player1".."PlayerN", character 0
  std::vector<int32_t> sides;    // side per slot (missing entries: 1); 0 = empty slot
  int32_t local = 0;             // this machine's slot
  uint32_t seed = 1;             // the seed before the game starts; step n carries seed + n
  bool friendlyFire = false;
  int32_t map = 0;               // the map the game starts on (index in the campaign)
};

// Input words of one step, one per slot; NoInput where a slot sends nothing.
using StepInputs = std::array<uint16_t, MaxSlots>;
StepInputs NoInputs();

// Loads g.CampaignPath and starts its map setup.map as a host whose every
// occupied slot has a connected client. Throws GameError (the catalogue, the
// campaign or the start section failed).
void StartHeadlessGame(Game& g, const HeadlessSetup& setup);

// The tick message of step n (1 = the first step after the start).
TickMessage HeadlessTick(const Game& g, const HeadlessSetup& setup, int32_t n, const StepInputs& inputs);

}  // namespace quorvex
