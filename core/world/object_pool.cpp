#include "core/world/object_pool.h"

#include <cassert>

namespace quorvex {

void ObjectPool::AddSlot() {
  if (nearCount_ < MaxObjects) {
    if (near_.capacity() < MaxObjects) near_.reserve(MaxObjects);
    near_.emplace_back();
    nearCount_ = static_cast<uint32_t>(near_.size());
    nearData_ = near_.data();
  } else {
    far_.emplace_back();
  }
}

ObjectPool::Slot* ObjectPool::FarSlot(uint32_t index) const {
  if (index < MaxObjects || index - MaxObjects >= far_.size()) return nullptr;
  return const_cast<Slot*>(&far_[index - MaxObjects]);
}

TMazeObject& ObjectPool::New() {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = SlotTotal();
    AddSlot();
  }
  Slot& slot = At(index);
  assert(!slot.Live());
  slot.object = TMazeObject{};
  slot.tag = LiveTag(slot.Generation());
  slot.object.self = ObjRef{index, slot.Generation()};
  ++live_;
  CensusMade(slot.object);
  return slot.object;
}

namespace {

// The next generation of a slot; 0 is reserved for "none", so it wraps past it.
uint32_t NextGeneration(uint32_t generation) { return generation + 1 == 0 ? 1 : generation + 1; }

}  // namespace

void ObjectPool::Free(ObjRef ref) {
  if (Get(ref) == nullptr) return;
  Slot& slot = At(ref.index);
  CensusFreed(slot.object);
  slot.object = TMazeObject{};  // blank; the slot keeps the room its texts took for its next object
  slot.tag = NextGeneration(slot.Generation());
  free_.push_back(ref.index);
  --live_;
}

void ObjectPool::Clear() {
  // Slots are kept with their generations, so that a handle from before the
  // clear can never name an object made after it.
  census_.taken = false;
  free_.clear();
  for (uint32_t i = SlotTotal(); i-- > 0;) {
    Slot& slot = At(i);
    if (slot.Live()) {
      slot.object = TMazeObject{};
      slot.tag = NextGeneration(slot.Generation());
    }
    free_.push_back(i);
  }
  live_ = 0;
}

void ObjectPool::CopyFrom(const ObjectPool& other) {
  if (this == &other) return;
  census_.taken = false;
  while (SlotTotal() < other.SlotTotal()) AddSlot();
  while (SlotTotal() > other.SlotTotal()) {
    if (!far_.empty()) {
      far_.pop_back();
    } else {
      near_.pop_back();
      nearCount_ = static_cast<uint32_t>(near_.size());
    }
  }
  for (uint32_t i = 0; i < SlotTotal(); ++i) {
    const Slot& from = other.At(i);
    Slot& to = At(i);
    to.tag = from.tag;
    to.object = from.Live() ? from.object : TMazeObject{};
  }
  free_ = other.free_;
  live_ = other.live_;
}

TMazeObject* LastInChain(const ObjectPool& pool, ObjRef head) {
  TMazeObject* last = nullptr;
  ForEachInChain(pool, head, [&](TMazeObject& o) { last = &o; });
  return last;
}

void FreeChain(ObjectPool& pool, ObjRef head) {
  // Collect first: freeing while walking would let a cycle revisit a slot
  // that has been reused.
  std::vector<ObjRef> chain;
  ForEachInChain(pool, head, [&](TMazeObject& o) { chain.push_back(o.self); });
  for (ObjRef ref : chain) pool.Free(ref);
}

void LinkAfter(TMazeObject& prev, TMazeObject& obj) {
  obj.next = prev.next;
  prev.next = obj.self;
}

void LinkAtHead(ObjRef& head, TMazeObject& obj) {
  obj.next = head;
  head = obj.self;
}

void AppendToChain(ObjectPool& pool, ObjRef& head, TMazeObject& obj) {
  if (TMazeObject* last = LastInChain(pool, head)) {
    LinkAfter(*last, obj);
  } else {
    LinkAtHead(head, obj);
  }
}

}  // namespace quorvex
