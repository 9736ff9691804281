// The cell census of the object pool (cell_census.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/world/object_pool.h"

namespace quorvex {

void ObjectPool::OpenCensus() {
  census_.open = true;
  census_.taken = false;
}

void ObjectPool::CloseCensus() {
  CheckCensus("the end of a step");
  census_.open = false;
  census_.taken = false;
  census_.fresh.clear();
}

void ObjectPool::TakeCensus() const {
  census_.first.fill(CellCensus::NoSlot);
  census_.filed.assign(SlotTotal(), CellCensus::Unfiled);
  census_.nextIn.assign(SlotTotal(), CellCensus::NoSlot);
  census_.prevIn.assign(SlotTotal(), CellCensus::NoSlot);
  census_.fresh.clear();
  // Filed from the last slot down, so that each place lists its slots in
  // slot order (which nothing relies on, but it reads well in a debugger).
  for (uint32_t i = SlotTotal(); i-- > 0;) {
    const Slot& slot = At(i);
    if (slot.Live()) File(i, CensusPlace(slot.object.x, slot.object.y));
  }
  census_.taken = true;
}

void ObjectPool::CensusMade(const TMazeObject& o) {
  if (!census_.taken) return;
  // A reused slot was unfiled when its last object was freed; a new one lies
  // past `filed`. Either way the object is looked at where it stands.
  if (census_.fresh.size() < CellCensus::FreshLimit) {
    census_.fresh.push_back(o.self);
  } else {
    census_.taken = false;  // taken afresh at the next question
  }
}

void ObjectPool::CensusFreed(const TMazeObject& o) {
  if (!census_.taken) return;
  const uint32_t index = o.self.index;
  if (index >= census_.filed.size() || census_.filed[index] == CellCensus::Unfiled) return;
  Unfile(index);
}

void ObjectPool::CensusFault(const TMazeObject& o) {
  std::fprintf(stderr,
               "cell census: an object in slot %u (group %d) at (%d, %d) was not where the census "
               "had it (a write of x or y during the step was not followed by ObjectPool::Moved)\n",
               o.self.index, o.t, o.x, o.y);
  std::abort();
}

#ifdef QUORVEX_CHECK_CENSUS

void ObjectPool::CheckCensus(const char* where) const {
  if (!census_.open || !census_.taken) return;
  size_t listed = 0;
  for (uint16_t place = 0; place <= CellCensus::OffGrid; ++place) {
    uint32_t prev = CellCensus::NoSlot;
    for (uint32_t i = census_.first[place]; i != CellCensus::NoSlot; i = census_.nextIn[i]) {
      const Slot& slot = At(i);
      if (!slot.Live() || census_.filed[i] != place || census_.prevIn[i] != prev ||
          CensusPlace(slot.object.x, slot.object.y) != place || ++listed > SlotTotal()) {
        std::fprintf(stderr, "cell census: the lists disagree with the objects at %s\n", where);
        CensusFault(slot.object);
      }
      prev = i;
    }
  }
  for (uint32_t i = 0; i < SlotTotal(); ++i) {
    const Slot& slot = At(i);
    if (!slot.Live()) continue;
    const uint16_t filed = i < census_.filed.size() ? census_.filed[i] : CellCensus::Unfiled;
    const bool fresh = std::find(census_.fresh.begin(), census_.fresh.end(), slot.object.self) !=
                       census_.fresh.end();
    if (filed == CellCensus::Unfiled && !fresh) {
      std::fprintf(stderr, "cell census: an object is neither filed nor new at %s\n", where);
      CensusFault(slot.object);
    }
  }
}

#else

void ObjectPool::CheckCensus(const char*) const {}

#endif

}  // namespace quorvex
