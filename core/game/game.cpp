/*
 * Looks up maps, levels and players by index, answering nullptr for an index out of range so that
 * callers test the pointer, and seeds the instance's random generator from the host's clock.
 */
#include "core/game/game.h"

namespace quorvex {

Game::Game(std::shared_ptr<const Catalogue> cat, Host& h) {
  catalogue = std::move(cat);
  host = &h;
}

Game::~Game() = default;

TMazeMaps* CurrentMap(Game& g) {
  if (g.CurrentMapIndex < 0 || g.CurrentMapIndex >= static_cast<int32_t>(g.Maps.size())) {
    return nullptr;
  }
  return &g.Maps[g.CurrentMapIndex];
}

TMazeLevel* CurrentLevel(Game& g) {
  TMazeMaps* map = CurrentMap(g);
  // LevelIndex is checked against the map the game was started on, not against Maps[MapIndex].
  if (map == nullptr || g.LevelIndex < 0 || g.LevelIndex >= map->level_count()) return nullptr;
  return &map->levels[g.LevelIndex];
}

TMazeLevel* FindLevel(Game& g, int64_t mp, int64_t lv) {
  if (mp < 0 || mp >= static_cast<int64_t>(g.Maps.size())) return nullptr;
  TMazeMaps& map = g.Maps[mp];
  if (lv < 0 || lv >= map.level_count()) return nullptr;
  return &map.levels[lv];
}

void Reseed(Game& g) {
  const TimeOfDay t = g.host->UtcTimeOfDay();
  g.rng.seed = SeedFromTimeOfDay(t.hour, t.minute, t.second, t.msec);
}

TPlayer* FindPlayer(Game& g, int64_t slot) {
  if (slot < 0 || slot >= static_cast<int64_t>(g.Players.size())) return nullptr;
  return g.Players[slot].get();
}

}  // namespace quorvex
