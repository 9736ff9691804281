/*
 * Each function takes the list of maps by value, changes its own copy and returns it, so the
 * caller's list is left alone unless it was moved in. A map or level number out of range gives the
 * list back unchanged, while an insert position is clamped. Level edits first work out where each
 * old level number ends up, then rearrange the levels, and last let Renumber carry the start
 * points and passages over. Map edits need no such step, since starts and passages hold level
 * numbers of their own map.
 */
#include "ui/editor/structure_edits.h"

#include <algorithm>

namespace quorvex::editor {
namespace {

// Renumbers the levels of a map whose levels were rearranged: newIndex[old]
// is the new number of old level `old`, or -1 when it is gone.
void Renumber(EdMap& map, const std::vector<int>& newIndex, int missing) {
  // The size is the level count before the edit, because the numbers being translated are old
  // ones.
  const auto count = static_cast<int>(newIndex.size());
  std::vector<EdStart> starts;
  for (EdStart s : map.starts) {
    // A start whose level was already out of range is kept as it is; one on a deleted level is
    // skipped and so dropped.
    if (s.level >= 0 && s.level < count) {
      if (newIndex[s.level] < 0) continue;
      s.level = newIndex[s.level];
    }
    starts.push_back(s);
  }
  map.starts = std::move(starts);
  for (EdLevel& level : map.levels) {
    for (EdObject& o : level.objects) {
      // Passages already pointing outside the old levels keep their number, as there is nothing to
      // translate.
      if (o.t != PassageGroup || o.v[0] < 0 || o.v[0] >= count) continue;
      o.v[0] = newIndex[o.v[0]] >= 0 ? newIndex[o.v[0]] : missing;
    }
  }
}

std::vector<int> Identity(int n) {
  std::vector<int> index(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) index[i] = i;
  return index;
}

bool Has(const std::vector<EdMap>& maps, int map) { return map >= 0 && map < static_cast<int>(maps.size()); }
bool Has(const EdMap& map, int level) { return level >= 0 && level < map.level_count(); }

}  // namespace

std::vector<EdMap> WithLevelAdded(std::vector<EdMap> maps, int map, int at, EdLevel level) {
  if (!Has(maps, map)) return maps;
  EdMap& m = maps[map];
  at = std::clamp(at, 0, m.level_count());
  std::vector<int> index = Identity(m.level_count());
  // With 3 levels and at = 1 the index becomes {0, 2, 3}: levels from the insert position on shift
  // up by one.
  for (int& i : index) i += i >= at ? 1 : 0;
  m.levels.insert(m.levels.begin() + at, std::move(level));
  Renumber(m, index, -1);
  return maps;
}

std::vector<EdMap> WithLevelDeleted(std::vector<EdMap> maps, int map, int level) {
  if (!Has(maps, map) || !Has(maps[map], level)) return maps;
  EdMap& m = maps[map];
  const int before = m.level_count();
  std::vector<int> index = Identity(before);
  index[level] = -1;
  // Deleting level 1 of 4 gives {0, -1, 1, 2}, so a passage to 3 becomes 2 and one to 1 becomes 4,
  // past the 3 levels left.
  for (int i = level + 1; i < before; ++i) index[i] = i - 1;
  m.levels.erase(m.levels.begin() + level);
  // A passage into the deleted level must not silently lead to its successor.
  Renumber(m, index, before);
  return maps;
}

std::vector<EdMap> WithLevelDuplicated(std::vector<EdMap> maps, int map, int level) {
  if (!Has(maps, map) || !Has(maps[map], level)) return maps;
  // The copy is taken before maps is moved from. Its passages are renumbered along with the rest
  // after the insert, so one leading to the original still does; start points stay with the
  // original alone.
  EdLevel copy = maps[map].levels[level];
  return WithLevelAdded(std::move(maps), map, level + 1, std::move(copy));
}

std::vector<EdMap> WithLevelMoved(std::vector<EdMap> maps, int map, int from, int to) {
  if (!Has(maps, map) || !Has(maps[map], from) || !Has(maps[map], to) || from == to) return maps;
  EdMap& m = maps[map];
  std::vector<int> order = Identity(m.level_count());  // order[new] = old
  order.erase(order.begin() + from);
  // Moving 0 to 2 among 4 levels gives order {1, 2, 0, 3} and, inverted below, index {2, 0, 1, 3}.
  // The order is a permutation, so each level is moved from exactly once and no index entry is -1.
  order.insert(order.begin() + to, from);
  std::vector<int> index(order.size());
  std::vector<EdLevel> levels;
  for (size_t n = 0; n < order.size(); ++n) {
    index[order[n]] = static_cast<int>(n);
    levels.push_back(std::move(m.levels[order[n]]));
  }
  m.levels = std::move(levels);
  Renumber(m, index, -1);
  return maps;
}

std::vector<EdMap> WithMapAdded(std::vector<EdMap> maps, int at, EdMap map) {
  at = std::clamp(at, 0, static_cast<int>(maps.size()));
  maps.insert(maps.begin() + at, std::move(map));
  return maps;
}

std::vector<EdMap> WithMapDeleted(std::vector<EdMap> maps, int map) {
  if (Has(maps, map)) maps.erase(maps.begin() + map);
  return maps;
}

std::vector<EdMap> WithMapDuplicated(std::vector<EdMap> maps, int map) {
  if (!Has(maps, map)) return maps;
  EdMap copy = maps[map];
  return WithMapAdded(std::move(maps), map + 1, std::move(copy));
}

std::vector<EdMap> WithMapMoved(std::vector<EdMap> maps, int from, int to) {
  if (!Has(maps, from) || !Has(maps, to) || from == to) return maps;
  EdMap moving = std::move(maps[from]);
  maps.erase(maps.begin() + from);
  // The target counts positions after the removal: moving 0 to 2 in A, B, C gives B, C, A.
  maps.insert(maps.begin() + to, std::move(moving));
  return maps;
}

}  // namespace quorvex::editor
