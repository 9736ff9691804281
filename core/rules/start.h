// Loading a campaign into a game and putting the players into its world:
// game start, level changes, respawn.
#pragma once

#include <cstdint>
#include <string>

#include "core/game/game_setup.h"

namespace quorvex {

struct Game;

// Loads g.CampaignPath (found as FindCampaignFile says). Before reading it writes the statistics of the game
// that ends here into the log and throws away the players, the script state
// and the maps of the previous campaign (they stay gone if the load fails).
// Then it reads the maps, the script file and both digests and prepares the
// script. Throws GameError with the game's message.
void LoadCampaign(Game& g);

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
