// The pool that owns every object of the loaded campaign.
//
// Level chains only link pooled objects through ObjRef handles; freeing an
// object bumps its slot's generation, so every handle to it (in a chain, a
// player record or a script variable) reads as none from then on. A script
// may relink `next` freely: nothing here can double-free or leak, and the
// chain walks below stop after as many steps as the pool has slots, so a
// cycle cannot make them loop forever.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "core/world/cell_census.h"
#include "core/world/records.h"

namespace quorvex {

// The most objects one game holds. The busy benchmark level holds about 340
// at its peak, and a beam's trail or spreading fire adds a few dozen; only a
// campaign or script that makes objects without end comes near this, and
// without a bound its game would grow until the machine runs out of memory,
// each step slower than the last.
// The rules and scripts ask before they make one (RoomForObject); loading a
// campaign does not.
inline constexpr size_t MaxObjects = 65536;

class ObjectPool {
 public:
  ObjectPool() = default;
  // Not copied or moved: nearData_ points into near_, and objects are held
  // by reference.
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // A new default object, owned by the pool; its `self` is set.
  TMazeObject& New();

  // The live object of a handle, or nullptr when the handle is none or stale.
  // (Every chain walk calls this for each link, and a walk is a chase from
  // one object to the next: the slots hold their objects, so the next object
  // is found from its index by arithmetic, with no pointer to read first;
  // the slots of the first MaxObjects objects lie side by side, and the
  // slot's generation and liveness are read as one word.)
  TMazeObject* Get(ObjRef ref) const {
    Slot* slot;
    if (ref.index < nearCount_) {
      slot = nearData_ + ref.index;
    } else {
      slot = FarSlot(ref.index);
      if (slot == nullptr) return nullptr;
    }
    return slot->tag == LiveTag(ref.generation) ? &slot->object : nullptr;
  }

  // Frees one object (not its chain). A stale handle is ignored.
  void Free(ObjRef ref);

  // Frees every object.
  void Clear();

  // Makes this pool an exact copy of `other`: the same objects in the same
  // slots, generations and reuse order, so that handles of either pool name
  // the same objects in both and both hand out the same slots from then on.
  // (Replays keep copies of the world to jump back in time.)
  void CopyFrom(const ObjectPool& other);

  // Calls f(TMazeObject&) for every live object, in slot order.
  template <class F>
  void ForEachLive(F&& f) {
    ForEachSlot([&](Slot& slot) {
      if (slot.Live()) f(slot.object);
    });
  }
  template <class F>
  void ForEachLive(F&& f) const {
    ForEachSlot([&](const Slot& slot) {
      if (slot.Live()) f(static_cast<const TMazeObject&>(slot.object));
    });
  }

  // ---- The cell census (cell_census.h, cell_census.cpp) ----
  // Opens the census for a world step: it is counted at its first question.
  void OpenCensus();
  // Closes it at the end of the step: every question answers "some may".
  void CloseCensus();
  // To be called after every write of o.x or o.y while the census is open.
  void Moved(const TMazeObject& o) {
    if (!census_.taken) return;
    const uint32_t index = o.self.index;
    if (index >= census_.filed.size() || census_.filed[index] == CellCensus::Unfiled) return;
    const uint16_t place = CensusPlace(o.x, o.y);
    if (place == census_.filed[index]) return;
    Unfile(index);
    File(index, place);
  }
  // Whether some live object o that matters(const TMazeObject&) accepts
  // may stand on a cell x0..x1, y0..y1 (the rectangle may reach off the
  // grid): false only when none does; always true while the census is
  // closed. `matters` must change nothing.
  template <class Matters>
  bool MayStandWithin(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Matters&& matters) const {
    if (!census_.open) return true;
    if (!census_.taken) TakeCensus();
    CheckCensus("a question");
    const auto inside = [&](const TMazeObject& o) {
      return o.x >= x0 && o.x <= x1 && o.y >= y0 && o.y <= y1;
    };
    const auto anyIn = [&](uint16_t place, bool checkCell) {
      for (uint32_t i = census_.first[place]; i != CellCensus::NoSlot; i = census_.nextIn[i]) {
        const TMazeObject& o = At(i).object;
        if ((!checkCell || inside(o)) && matters(o)) return true;
      }
      return false;
    };
    if ((x0 < 1 || y0 < 1 || x1 > LevelWidth || y1 > LevelHeight) && anyIn(CellCensus::OffGrid, true)) {
      return true;
    }
    const int64_t cx0 = x0 < 1 ? 1 : x0, cx1 = x1 > LevelWidth ? LevelWidth : x1;
    const int64_t cy0 = y0 < 1 ? 1 : y0, cy1 = y1 > LevelHeight ? LevelHeight : y1;
    for (int64_t x = cx0; x <= cx1; ++x) {
      for (int64_t y = cy0; y <= cy1; ++y) {
        if (anyIn(CensusPlace(x, y), false)) return true;
      }
    }
    for (ObjRef ref : census_.fresh) {
      const TMazeObject* o = Get(ref);
      if (o != nullptr && inside(*o) && matters(static_cast<const TMazeObject&>(*o))) return true;
    }
    CheckNoneWithin(x0, y0, x1, y1, [&](const TMazeObject& o) { return matters(o); });
    return false;
  }
  // The same for one cell and every object but `except` (may be nullptr).
  bool MayStandAt(int64_t x, int64_t y, const TMazeObject* except) const {
    return MayStandWithin(x, y, x, y, [except](const TMazeObject& o) { return &o != except; });
  }

  size_t LiveCount() const { return live_; }
  // Upper bound on the length of any chain without a cycle.
  size_t SlotCount() const { return SlotTotal(); }

 private:
  // A slot and the object it holds: a free slot holds a blank object. `tag`
  // is the generation in its low half and 1 in its high half while the slot
  // holds a live object, so that one comparison checks both. (Aligned so
  // that the tag and the object's first members share a cache line.)
  struct alignas(64) Slot {
    uint64_t tag = 1;  // generation 1, free
    TMazeObject object;

    uint32_t Generation() const { return static_cast<uint32_t>(tag); }
    bool Live() const { return (tag >> 32) != 0; }
  };
  static uint64_t LiveTag(uint32_t generation) { return uint64_t{1} << 32 | generation; }

  Slot& At(uint32_t index) { return index < nearCount_ ? nearData_[index] : far_[index - MaxObjects]; }
  const Slot& At(uint32_t index) const { return const_cast<ObjectPool*>(this)->At(index); }
  // A slot past the first MaxObjects, or nullptr past the last slot.
  Slot* FarSlot(uint32_t index) const;
  template <class F>
  void ForEachSlot(F&& f) const {
    for (uint32_t i = 0; i < nearCount_; ++i) f(nearData_[i]);
    for (const Slot& slot : far_) f(const_cast<Slot&>(slot));
  }
  uint32_t SlotTotal() const { return nearCount_ + static_cast<uint32_t>(far_.size()); }
  // Adds a free slot at the end.
  void AddSlot();
  static uint16_t CensusPlace(int64_t x, int64_t y) {
    return x >= 1 && x <= LevelWidth && y >= 1 && y <= LevelHeight
               ? static_cast<uint16_t>((x - 1) * LevelHeight + (y - 1))
               : CellCensus::OffGrid;
  }
  // Files every live object afresh.
  void TakeCensus() const;
  void File(uint32_t index, uint16_t place) const {
    const uint32_t first = census_.first[place];
    census_.nextIn[index] = first;
    census_.prevIn[index] = CellCensus::NoSlot;
    if (first != CellCensus::NoSlot) census_.prevIn[first] = index;
    census_.first[place] = index;
    census_.filed[index] = place;
  }
  void Unfile(uint32_t index) const {
    const uint32_t next = census_.nextIn[index], prev = census_.prevIn[index];
    if (prev != CellCensus::NoSlot) {
      census_.nextIn[prev] = next;
    } else {
      census_.first[census_.filed[index]] = next;
    }
    if (next != CellCensus::NoSlot) census_.prevIn[next] = prev;
    census_.filed[index] = CellCensus::Unfiled;
  }
  // The census's bookkeeping of a made and of a freed object.
  void CensusMade(const TMazeObject& o);
  void CensusFreed(const TMazeObject& o);
  // In checked builds: stops the program when the census disagrees with
  // the objects, or when an answer "none" is wrong.
  void CheckCensus(const char* where) const;
  template <class Matters>
  void CheckNoneWithin(int64_t x0, int64_t y0, int64_t x1, int64_t y1, Matters&& matters) const {
#ifdef QUORVEX_CHECK_CENSUS
    ForEachLive([&](const TMazeObject& o) {
      if (o.x >= x0 && o.x <= x1 && o.y >= y0 && o.y <= y1 && matters(o)) CensusFault(o);
    });
#else
    (void)x0, (void)y0, (void)x1, (void)y1, (void)matters;
#endif
  }
  [[noreturn]] static void CensusFault(const TMazeObject& o);

  // The first MaxObjects slots: room for all of them is taken with the first
  // slot, so they never move (objects are held by reference across New) and
  // lie side by side; the pages of slots never used are never touched.
  std::vector<Slot> near_;
  // Slots past those (a campaign that loads more objects than a game may
  // make): a deque, which never moves what it holds either.
  std::deque<Slot> far_;
  // near_.size() and near_.data(), kept by AddSlot, the only place near_ grows.
  uint32_t nearCount_ = 0;
  Slot* nearData_ = nullptr;
  std::vector<uint32_t> free_;  // reused last-in first-out
  size_t live_ = 0;
  // Counted lazily by the questions, which are const.
  mutable CellCensus census_;
};

// Calls f(TMazeObject&) for each object of the chain that starts at head, in
// chain order. The walk ends at a none or stale link, or after SlotCount()
// steps (a cycle made by a script). f must not free objects of the chain.
template <class F>
void ForEachInChain(const ObjectPool& pool, ObjRef head, F&& f) {
  size_t steps = pool.SlotCount();
  for (TMazeObject* o = pool.Get(head); o != nullptr && steps > 0; --steps) {
    TMazeObject* next = pool.Get(o->next);
    f(*o);
    o = next;
  }
}

// The first object that match(const TMazeObject&) accepts, walking the chain
// from `from` on for at most `budget` links; nullptr when none is met. Every
// link passed, the accepted one included, is taken off `budget`. `match`
// must change nothing: the loop then calls nothing and keeps the pool's slots
// in registers, which makes a search along the chain about twice as fast as
// a walk that may call out at every link.
template <class Match>
TMazeObject* FindInChain(const ObjectPool& pool, ObjRef from, size_t& budget, Match&& match) {
  for (TMazeObject* o = pool.Get(from); o != nullptr && budget > 0; o = pool.Get(o->next)) {
    --budget;
    if (match(static_cast<const TMazeObject&>(*o))) return o;
  }
  return nullptr;
}

// The last object of a chain (nullptr for an empty chain), cycle-safe.
TMazeObject* LastInChain(const ObjectPool& pool, ObjRef head);

// Frees head and every object after it, cycle-safe.
void FreeChain(ObjectPool& pool, ObjRef head);

// Links obj directly after prev.
void LinkAfter(TMazeObject& prev, TMazeObject& obj);

// Links obj as the new head of a chain.
void LinkAtHead(ObjRef& head, TMazeObject& obj);

// Links obj at the end of the chain that starts at head.
void AppendToChain(ObjectPool& pool, ObjRef& head, TMazeObject& obj);

}  // namespace quorvex
