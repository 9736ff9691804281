// The check before saving: what in a campaign would keep a map from starting
// or leaves an author's intent unmet, each with the place to jump to.
#pragma once

#include <QString>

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
// off the level; passages to levels the map does not have.
std::vector<Problem> Validate(const CampaignData& data, const Catalogue& catalogue);

// Whether a campaign can place objects of group t: the players' figures come
// from the lobby (the game reads a group 0 object as a monster), and blasts
// are what explosions leave behind for a moment.
bool CampaignCanPlace(int t);

}  // namespace quorvex::editor
