// The cell census of the object pool: during a world step it tells, without
// a walk along any chain, which objects stand in a few cells.
//
// Most movers step into empty cells and most blasts reach nothing but their
// own cell; a walk along the level's chain to learn that costs a step more
// than everything else together. The census files the live objects of the
// whole pool by cell (every level and map at once, linked or not), so it
// does not care which chain an object is in, what its `next` is or which
// level it names: only x and y. A rule asks whether any object that would
// matter to it stands in its cells; "none" spares the walk, "some may" sends
// the rule on its walk along the chain as before, so the census never
// changes which object a rule meets first or in what order.
//
// It is exact as long as every write of x or y of a live object during a
// step is followed by ObjectPool::Moved. Objects made during the step need
// no call: they are kept on a short list and looked at where they stand now.
// Outside a step (loading, editing, replays, tests stepping rules by hand)
// the census is closed and every question answers "some may".
// (The lists are kept in slot arrays rather than in the objects, so that
// the objects stay as the world holds them.)
//
// The census is not part of the world: the hash, the dump and saved files
// know nothing of it, and a copy of the pool takes it afresh.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/world/records.h"

namespace quorvex {

struct CellCensus {
  // A slot whose object is filed in no cell: a free slot, or an object made
  // since the census was taken (it is on `fresh`).
  static constexpr uint16_t Unfiled = 0xFFFF;
  // The one place of every object off the grid.
  static constexpr uint16_t OffGrid = CellCount;
  // The end of a place's list.
  static constexpr uint32_t NoSlot = 0xFFFFFFFF;
  // Made objects looked at one by one; past this many the census is taken
  // again at the next question.
  static constexpr size_t FreshLimit = 128;

  bool open = false;   // a world step is running
  bool taken = false;  // the lists hold the pool as it stands
  // Per place (the cells, then off the grid): the first slot filed there.
  // The slots of one place are linked both ways through nextIn and prevIn.
  std::array<uint32_t, CellCount + 1> first{};
  std::vector<uint32_t> nextIn, prevIn;
  std::vector<uint16_t> filed;  // per slot: the place it is filed in
  std::vector<ObjRef> fresh;    // made since the census was taken
};

}  // namespace quorvex
