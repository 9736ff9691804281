// Changes of a campaign's structure, as functions from the list of maps to a
// new one (EditMaps pushes the result). Levels are named by their number in
// the map, so when levels move or go, the start points and the passages
// (group 21, v0 = target level) of that map follow their levels: a start
// point on a deleted level goes with it, a passage into a deleted level is
// pointed at a level that does not exist (the check before saving lists it).
#pragma once

#include <vector>

#include "ui/editor/campaign_data.h"

namespace quorvex::editor {

inline constexpr int PassageGroup = 21;

std::vector<EdMap> WithLevelAdded(std::vector<EdMap> maps, int map, int at, EdLevel level);
std::vector<EdMap> WithLevelDeleted(std::vector<EdMap> maps, int map, int level);
// The copy goes right after the original.
std::vector<EdMap> WithLevelDuplicated(std::vector<EdMap> maps, int map, int level);
// Moves level `from` to position `to` (positions after the removal).
std::vector<EdMap> WithLevelMoved(std::vector<EdMap> maps, int map, int from, int to);

std::vector<EdMap> WithMapAdded(std::vector<EdMap> maps, int at, EdMap map);
std::vector<EdMap> WithMapDeleted(std::vector<EdMap> maps, int map);
std::vector<EdMap> WithMapDuplicated(std::vector<EdMap> maps, int map);
std::vector<EdMap> WithMapMoved(std::vector<EdMap> maps, int from, int to);

}  // namespace quorvex::editor
