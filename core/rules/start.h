// Putting the players into the world: game start, level changes, respawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvex {

struct Game;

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

// Places all players on Maps[MapIndex]. keepPlayers = false creates the
// players from the setup's slots; true keeps them (a new map of the same
// game). Does nothing unless GameRunning. Stops the game timer, hands out
// start points with the shared generator, shows the map description on a
// non-dedicated host, saves and clears the log, sets the caption, runs the
// script's start section and starts the game timer. Throws GameError ("Карта
// не содержит точки старта.", "Не установлены необходимые точки старта.",
// or an error of the start section).
void StartGame(Game& g, const GameSetup& setup, bool keepPlayers);

// Moves the figure of player slot `player` to `level` of the current map by
// leaving an emptied copy behind; or, when MapIndex has changed since the map
// was started, starts the new map for every player.
void ContinueGame(Game& g, int32_t player, int32_t level);

// Clears `used` on every start point of the current map; true when at least
// one had been set.
bool ClearStartPoints(Game& g);

// "Quorvex v0.15 - map (уровень n)" for the level shown on this machine.
std::string LevelCaption(Game& g);

}  // namespace quorvex
