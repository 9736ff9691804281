// What each player of a replayed game saw beyond the world itself: the
// messages addressed to it (or to everybody), and the cells its side has
// seen. The recording machine kept only its own player's; every machine
// computes the same world, so the others' are worked out again as the
// recording is stepped: each message is noted with its addressee as the
// rules make it, and after each step the sight of every side is drawn as the
// step draws the local side's. None of it is part of the world: the world
// step, its hash and the recording's own log stay as they are.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "core/world/records.h"

namespace quorvex {

struct Game;

class ReplayViews {
 public:
  // A message as the rules make it, before the log keeps only the local
  // player's: `to` is its addressee, nullptr for everybody; `line` as the
  // log keeps it (CR LF at the end).
  void Message(const Game& g, const TPlayer* to, const std::string& line);
  // The game's message log has changed: text in it that no message brought
  // (the statistics lines) is everybody's; an emptied log (a game start)
  // empties every player's.
  void LogChanged(const Game& g);

  // The campaign has just been loaded and started: the cells marked seen in
  // its file are seen by every side, and nothing else is yet.
  void CampaignStarted(const Game& g);
  // Around each world step: which levels move in it, and after it the sight
  // of every player's figure on them, for every side.
  void BeforeStep(const Game& g);
  void AfterStep(const Game& g);

  // The message log that the machine of player `slot` kept (Windows-1251,
  // CR LF line ends).
  std::string LogOf(int32_t slot) const;
  // Counts the changes of the logs since the first start: along one
  // recording, equal counts mean equal logs (a window redraws a log only
  // when it moves).
  uint64_t LogChanges() const { return logChanges_; }
  // Whether players of `side` have seen cell `index` (see CellIndex) of level
  // `level` of map `map`.
  bool Seen(int32_t side, int32_t map, int32_t level, int index) const;

  // Bytes held (the snapshot of a replay holds a copy).
  size_t Bytes() const;

 private:
  using Cells = std::bitset<CellCount>;
  // Seen cells of every level of every map.
  using Sight = std::vector<std::vector<Cells>>;
  struct Line {
    uint32_t begin = 0, end = 0;  // in text_
    int16_t to = -1;              // slot, -1 everybody
  };

  Sight& SightOf(int32_t side);

  std::string text_;
  std::vector<Line> lines_;
  size_t logged_ = 0;  // bytes of the game's log that the lines account for
  uint64_t logChanges_ = 0;

  Sight fromFile_;  // seen cells as the campaign file marks them
  std::vector<std::pair<int32_t, Sight>> sides_;  // by side, in order of appearance
  std::vector<bool> active_;   // levels that move in the current step
  std::vector<int32_t> back_;  // slots whose figure comes back to life in it
};

}  // namespace quorvex
