/*
 * Rebuilds, beside the replayed game, the message log of each player and the seen cells of each
 * side. Log text lies in one string, cut into lines that carry an addressee, and a player's log is
 * put together from them on request. Sight starts from the campaign's own marks and grows after
 * each step around the figures on levels that moved. BeforeStep and AfterStep must bracket the
 * same step, since the first leaves the list of moving levels for the second.
 */
#include "core/replay/replay_views.h"

#include <algorithm>
#include <cmath>

#include "core/game/game.h"
#include "core/world/cells.h"
#include "core/world/player_items.h"

namespace quorvex {
namespace {

// The map the game was started on, as CurrentMap finds it.
const TMazeMaps* StartedMap(const Game& g) {
  if (g.CurrentMapIndex < 0 || g.CurrentMapIndex >= static_cast<int32_t>(g.Maps.size())) return nullptr;
  return &g.Maps[static_cast<size_t>(g.CurrentMapIndex)];
}

}  // namespace

void ReplayViews::Message(const Game& g, const TPlayer* to, const std::string& line) {
  // A message for everybody or for the local player also advances logged_, so that LogChanged does
  // not take the same bytes for new text when they reach the game's log.
  ++logChanges_;
  const auto begin = static_cast<uint32_t>(text_.size());
  text_ += line;
  lines_.push_back(Line{begin, static_cast<uint32_t>(text_.size()),
                        static_cast<int16_t>(to != nullptr ? to->index : -1)});
  // The machine's own log takes it too.
  if (to == nullptr || to == g.LocalPlayer) logged_ += line.size();
}

void ReplayViews::LogChanged(const Game& g) {
  const std::string& log = g.log.text;
  // A log shorter than the bytes accounted for must have been emptied, so all lines go and
  // counting restarts at 0. Any text already in the new log is then picked up below.
  if (log.size() < logged_) {
    ++logChanges_;
    text_.clear();
    lines_.clear();
    logged_ = 0;
  }
  if (log.size() > logged_) {
    ++logChanges_;
    const auto begin = static_cast<uint32_t>(text_.size());
    // With 100 bytes accounted for and a log of 130, the last 30 become one line for everybody.
    text_.append(log, logged_, std::string::npos);
    lines_.push_back(Line{begin, static_cast<uint32_t>(text_.size()), -1});
    logged_ = log.size();
  }
}

std::string ReplayViews::LogOf(int32_t slot) const {
  std::string log;
  for (const Line& line : lines_) {
    if (line.to == -1 || line.to == slot) log.append(text_, line.begin, line.end - line.begin);
  }
  return log;
}

void ReplayViews::CampaignStarted(const Game& g) {
  sides_.clear();
  fromFile_.assign(g.Maps.size(), {});
  for (size_t mp = 0; mp < g.Maps.size(); ++mp) {
    const auto& levels = g.Maps[mp].levels;
    fromFile_[mp].resize(levels.size());
    for (size_t lv = 0; lv < levels.size(); ++lv) {
      for (int i = 0; i < CellCount; ++i) {
        if (IsSubset(CellSeen, levels[lv].cells[static_cast<size_t>(i)])) fromFile_[mp][lv].set(i);
      }
    }
  }
}

ReplayViews::Sight& ReplayViews::SightOf(int32_t side) {
  for (auto& [s, sight] : sides_) {
    if (s == side) return sight;
  }
  // A side met for the first time starts with a copy of the file's marks. The returned reference
  // lasts until another side is added, because that may move the vector's elements.
  return sides_.emplace_back(side, fromFile_).second;
}

// Levels that hold a player figure move in the step, and so do the levels
// where figures come back to life.
void ReplayViews::BeforeStep(const Game& g) {
  active_.clear();
  back_.clear();
  const TMazeMaps* map = StartedMap(g);
  if (map == nullptr) return;
  active_.assign(static_cast<size_t>(map->level_count()), false);
  for (const auto& p : g.Players) {
    if (!p) continue;
    const TMazeObject* o = g.objects.Get(p->obj);
    if (o == nullptr) continue;
    if (o->lv >= 0 && o->lv < map->level_count()) active_[static_cast<size_t>(o->lv)] = true;
    // The slot is noted rather than the level, because AfterStep reads the level where the figure
    // stands once the step is done.
    if (o->act == act_destroy && o->wait == 0) back_.push_back(p->index);
  }
}

// Each figure on a moving level lights the cells nearer than its sight
// radius for its whole side, as the step does for the local side.
void ReplayViews::AfterStep(const Game& g) {
  for (int32_t slot : back_) {
    const TPlayer* p = slot < static_cast<int32_t>(g.Players.size()) ? g.Players[static_cast<size_t>(slot)].get() : nullptr;
    const TMazeObject* o = p != nullptr ? g.objects.Get(p->obj) : nullptr;
    if (o != nullptr && o->lv >= 0 && o->lv < static_cast<int32_t>(active_.size())) {
      active_[static_cast<size_t>(o->lv)] = true;
    }
  }
  const TMazeMaps* map = StartedMap(g);
  if (map == nullptr) return;
  const auto mp = static_cast<size_t>(g.CurrentMapIndex);
  for (const auto& p : g.Players) {
    if (!p) continue;
    const TMazeObject* o = g.objects.Get(p->obj);
    // The level is checked against both sizes because active_ was sized before the step and the
    // map is read again after it. With no map before the step active_ is empty, and every figure
    // is skipped.
    if (o == nullptr || o->lv < 0 || o->lv >= static_cast<int32_t>(active_.size()) ||
        o->lv >= map->level_count() || !active_[static_cast<size_t>(o->lv)]) {
      continue;
    }
    const double radius = SightRadius(*p);
    if (!(radius > 0)) continue;
    // Cells count from 1, so the box is clamped to the level before the cast. A figure at x = 3
    // with radius 4.5 gives columns 1 to 8, and in its own row column 7 is lit (distance 4) but
    // column 8 is not (distance 5).
    auto clip = [](double v, int high) { return static_cast<int>(std::clamp(v, 1.0, static_cast<double>(high))); };
    const int x0 = clip(std::floor(o->x - radius), LevelWidth);
    const int x1 = clip(std::ceil(o->x + radius), LevelWidth);
    const int y0 = clip(std::floor(o->y - radius), LevelHeight);
    const int y1 = clip(std::ceil(o->y + radius), LevelHeight);
    Sight& sight = SightOf(p->side);
    // Maps or levels beyond those present at the campaign's start get their sets here, with no
    // cell seen.
    if (sight.size() <= mp) sight.resize(mp + 1);
    if (sight[mp].size() <= static_cast<size_t>(o->lv)) sight[mp].resize(static_cast<size_t>(o->lv) + 1);
    Cells& cells = sight[mp][static_cast<size_t>(o->lv)];
    for (int x = x0; x <= x1; ++x) {
      for (int y = y0; y <= y1; ++y) {
        if (radius > Distance(o->x, o->y, x, y)) cells.set(static_cast<size_t>(CellIndex(x, y)));
      }
    }
  }
}

bool ReplayViews::Seen(int32_t side, int32_t map, int32_t level, int index) const {
  // A side that has no sight of its own yet answers from the file's marks.
  const Sight* sight = &fromFile_;
  for (const auto& [s, seen] : sides_) {
    if (s == side) sight = &seen;
  }
  if (map < 0 || level < 0 || index < 0 || index >= CellCount) return false;
  if (static_cast<size_t>(map) >= sight->size()) return false;
  const auto& levels = (*sight)[static_cast<size_t>(map)];
  if (static_cast<size_t>(level) >= levels.size()) return false;
  return levels[static_cast<size_t>(level)].test(static_cast<size_t>(index));
}

size_t ReplayViews::Bytes() const {
  auto sightBytes = [](const Sight& sight) {
    size_t n = 0;
    for (const auto& levels : sight) n += levels.size() * sizeof(Cells);
    return n;
  };
  size_t n = sizeof(*this) + text_.capacity() + lines_.capacity() * sizeof(Line) + sightBytes(fromFile_);
  for (const auto& [side, sight] : sides_) n += sightBytes(sight);
  return n;
}

}  // namespace quorvex
