// The tick message of the lockstep: the host's seed and every player's input
// word for one world step. Every machine steps its world once per message.
#pragma once

#include <array>
#include <cstdint>

#include "core/world/records.h"

namespace quorvex {

// Bits of TickMessage::flags.
inline constexpr uint32_t TickRestart = 1;        // the host restarts the game
inline constexpr uint32_t TickFriendlyFire = 2;   // team-mates hurt each other

struct TickMessage {
  uint32_t flags = 0;
  uint32_t seed = 0;
  std::array<int16_t, MaxSlots> inputs{-1, -1, -1, -1, -1, -1, -1, -1,
                                       -1, -1, -1, -1, -1, -1, -1, -1};
};

}  // namespace quorvex
