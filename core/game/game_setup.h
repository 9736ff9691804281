// The lobby's slot table as a game starts with it: the same on every machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvex {

// One lobby slot as the game setup gives it; the same on every machine.
struct LobbySlot {
  std::string name;        // at most 16 characters, Windows-1251
  int32_t side = 0;        // 0 = empty slot, 1..8 = a side
  int32_t character = 0;   // kind in catalogue group 0
  int32_t socket = -1;     // on the host: the slot's connection id, -1 none
};

struct GameSetup {
  std::vector<LobbySlot> roster;  // one entry per slot: slot count = size, 1..16
  int32_t ownSlot = 0;           // this machine's slot
};

}  // namespace quorvex
