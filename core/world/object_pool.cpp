#include "core/world/object_pool.h"

#include <cassert>

namespace quorvex {

TMazeObject& ObjectPool::New() {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    slotCount_ = static_cast<uint32_t>(slots_.size());
    slotData_ = slots_.data();
  }
  Slot& slot = slots_[index];
  assert(!slot.object);
  slot.object = std::make_unique<TMazeObject>();
  slot.object->self = ObjRef{index, slot.generation};
  ++live_;
  return *slot.object;
}

void ObjectPool::Free(ObjRef ref) {
  if (Get(ref) == nullptr) return;
  Slot& slot = slots_[ref.index];
  slot.object.reset();
  // Generation 0 is reserved for "none"; wrap past it.
  if (++slot.generation == 0) slot.generation = 1;
  free_.push_back(ref.index);
  --live_;
}

void ObjectPool::Clear() {
  // Slots are kept with their generations, so that a handle from before the
  // clear can never name an object made after it.
  free_.clear();
  for (size_t i = slots_.size(); i-- > 0;) {
    Slot& slot = slots_[i];
    if (slot.object) {
      slot.object.reset();
      if (++slot.generation == 0) slot.generation = 1;
    }
    free_.push_back(static_cast<uint32_t>(i));
  }
  live_ = 0;
}

void ObjectPool::CopyFrom(const ObjectPool& other) {
  if (this == &other) return;
  slots_.resize(other.slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    const Slot& from = other.slots_[i];
    Slot& to = slots_[i];
    to.generation = from.generation;
    if (!from.object) {
      to.object.reset();
    } else if (to.object) {
      *to.object = *from.object;
    } else {
      to.object = std::make_unique<TMazeObject>(*from.object);
    }
  }
  slotCount_ = static_cast<uint32_t>(slots_.size());
  slotData_ = slots_.data();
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
