// The check before saving: what in a campaign would keep a map from starting
// or leaves an author's intent unmet, each with the place to jump to.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "ui/editor/campaign_data.h"

namespace quorvex {
struct Catalogue;
}

namespace quorvex::editor {

struct Problem {
  QString text;
  int map = -1;
  int level = -1;  // -1: the map as a whole
  int x = 0, y = 0;  // 0: no cell
};

// Problems in map order, then level order: a campaign without maps; start
// points on walls, on water, on missing levels or off the level; maps
// without levels, without start points or without a name (a map whose header is empty ends the campaign there); objects of a
// group or kind the catalogue lacks, of a group a campaign cannot place, or
// off the level; passages to levels the map does not have. Then what would
// keep a map from being played through: a map without a goal (but the only
// map of a campaign, an arena, may have none); a side that has start points
// on some map but none on a map without points open to every side; a door
// whose kind of key is nowhere on its map or an earlier one, or lies only
// where no walk from a start point leads; passages and teleports that land
// on a wall, in water or off the level, and teleports without a partner.
// script is the campaign's script (Windows-1251): a goal or key the script
// could make or give raises no alarm. The walk is generous: it crosses
// water, doors, obstacles and objects, follows passages and teleports, and
// only walls stop it, so a key it cannot reach is out of every player's way.
std::vector<Problem> Validate(const CampaignData& data, const Catalogue& catalogue,
                              const std::string& script = std::string());

// The cells of map `map` a player could reach from its start points, by
// level (CellIndex order), walking as Validate walks.
std::vector<std::vector<bool>> ReachableCells(const EdMap& map);

// Whether a campaign can place objects of group t: the players' figures come
// from the lobby (the game reads a group 0 object as a monster), and blasts
// are what explosions leave behind for a moment.
bool CampaignCanPlace(int t);

}  // namespace quorvex::editor
