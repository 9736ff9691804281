/*
 * Plays the part of lobby and host for a game without either. Starting loads the campaign, fills a
 * roster from the setup, sets the counters and seed, then hands over to StartGame; afterwards the
 * caller builds one tick message per step, which depends only on its arguments.
 */
#include "core/play/headless_game.h"

#include <algorithm>

#include "core/game/game.h"
#include "core/rules/start.h"
#include "core/world/text.h"

namespace quorvex {

StepInputs NoInputs() {
  StepInputs inputs;
  inputs.fill(NoInput);
  return inputs;
}

void StartHeadlessGame(Game& g, const HeadlessSetup& setup) {
  g.IsHost = true;
  g.ServerMode = false;
  LoadCampaign(g);
  GameSetup game;
  const int32_t slots = std::clamp(setup.slots, 1, MaxSlots);
  for (int32_t i = 0; i < slots; ++i) {
    LobbySlot slot;
    slot.name = "Player" + std::to_string(i + 1);
    slot.side = i < static_cast<int32_t>(setup.sides.size()) ? setup.sides[i] : 1;
    slot.character = 0;
    // Every occupied slot has its client connected, as on a host.
    slot.socket = slot.side != 0 ? i + 1 : -1;
    g.SlotSockets[i] = slot.socket;
    game.roster.push_back(slot);
  }
  game.ownSlot = setup.local;
  g.MapIndex = setup.map;
  g.TickCount = 0;
  g.rng.seed = setup.seed;
  g.GameRunning = true;
  StartGame(g, game, false);
}

TickMessage HeadlessTick(const Game& g, const HeadlessSetup& setup, int32_t n, const StepInputs& inputs) {
  TickMessage message;
  message.flags = setup.friendlyFire ? TickFriendlyFire : 0;
  // Unsigned addition wraps: seed 0xFFFFFFFF gives 0 at step 1.
  message.seed = setup.seed + static_cast<uint32_t>(n);
  for (size_t i = 0; i < MaxSlots; ++i) {
    const bool player = i < g.Players.size() && g.Players[i] != nullptr;
    // The cast keeps the bits, so a word of 0xFFFF becomes -1, the value a slot without a player
    // gets.
    message.inputs[i] = player ? static_cast<int16_t>(inputs[i]) : int16_t{-1};
  }
  return message;
}

}  // namespace quorvex
