// Handles for the objects that the front-end holds: a slot table whose
// handles carry the slot's generation, so a stale handle (its object
// released, the slot perhaps reused) or a made-up one is recognised and
// refused instead of reaching freed or foreign memory.
//
// Handle layout (unsigned 32-bit, never 0 for a live object):
//   bits  0..15  slot index + 1
//   bits 16..17  class tag (each class has its own table and tag, so a
//                gesture handle given to a schedule operation is refused)
//   bits 18..31  generation of the slot when the object was created
// Freed slots are reused oldest first, which leaves a released handle's
// bits unused for as long as possible. A slot whose generation is spent is
// retired rather than wrapped, so no handle is ever issued twice: that
// costs one slot header (a dozen bytes) per 16383 objects created in it.
//
// Slots live in fixed chunks that never move, so a table grows without
// copying.
#pragma once

#include <stdint.h>

#include "heap.hpp"

namespace core {

// Tag for constructing an object in storage from the heap; the core has no
// <new> on wasm32.
struct InSlot {};

}  // namespace core

inline void* operator new(size_t, void* where, core::InSlot) noexcept { return where; }

namespace core {

enum class HandleStatus : uint8_t { Ok, Null, Unknown, InUse, NoMemory };

template <typename T, uint32_t Tag>
class HandleTable {
  static_assert(__is_trivially_copyable(T), "slot objects are released without a destructor");

 public:
  static constexpr uint32_t kIndexBits = 16;
  static constexpr uint32_t kTagBits = 2;
  static constexpr uint32_t kMaxSlots = (1u << kIndexBits) - 1;
  static constexpr uint32_t kLastGeneration = (1u << (32 - kIndexBits - kTagBits)) - 1;
  static_assert(Tag > 0 && Tag < (1u << kTagBits));

  constexpr HandleTable() = default;
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

#if !defined(__wasm__)
  // The module's tables last as long as the module, so there the class
  // stays trivially destructible and costs no exit code. A table made
  // natively (the tests make one per case) gives back its objects and
  // slot chunks when it goes.
  ~HandleTable() {
    for (uint32_t index = 0; index < count_; ++index) heap_release(slot_at(index).object);
    for (Slot* chunk : chunks_) heap_release(chunk);
  }
#endif

  // Builds an object from `args` and returns its handle, or 0 (with
  // NoMemory) when the memory or the slots are exhausted.
  template <typename... Args>
  uint32_t emplace(HandleStatus& status, Args... args) {
    void* storage = heap_allocate(sizeof(T));
    const uint32_t index = storage ? take_slot() : kNoSlot;
    if (index == kNoSlot) {
      heap_release(storage);
      status = HandleStatus::NoMemory;
      return 0;
    }
    Slot& slot = slot_at(index);
    slot.object = new (storage, InSlot{}) T(args...);
    ++live_;
    status = HandleStatus::Ok;
    return (static_cast<uint32_t>(slot.generation) << (kIndexBits + kTagBits)) |
           (Tag << kIndexBits) | (index + 1);
  }

  // Marks the object in use for one operation; pair with give_back.
  T* borrow(uint32_t handle, HandleStatus& status) {
    Slot* slot = find(handle, status);
    if (!slot) return nullptr;
    if (slot->borrowed) {
      status = HandleStatus::InUse;
      return nullptr;
    }
    slot->borrowed = true;
    return slot->object;
  }

  void give_back(uint32_t handle) {
    Slot& slot = slot_at(index_of(handle));
    slot.borrowed = false;
    if (slot.doomed) destroy(index_of(handle));
  }

  // Mode 0 is the owner's release and fails on an object in use. Any
  // other mode is the garbage collector's: an object in use is then
  // released as soon as its operation gives it back.
  HandleStatus release(uint32_t handle, uint32_t mode) {
    HandleStatus status;
    Slot* slot = find(handle, status);
    if (!slot) return status;
    if (slot->borrowed) {
      if (mode == 0) return HandleStatus::InUse;
      slot->doomed = true;
      return HandleStatus::Ok;
    }
    destroy(index_of(handle));
    return HandleStatus::Ok;
  }

  uint32_t live_count() const { return live_; }
  uint32_t slot_count() const { return count_; }

 private:
  static constexpr uint32_t kNoSlot = 0xFFFFFFFFu;
  static constexpr uint32_t kChunkBits = 6;
  static constexpr uint32_t kChunkSlots = 1u << kChunkBits;

  struct Slot {
    T* object;           // nullptr while the slot is free
    uint32_t next_free;  // index + 1 of the next free slot, 0 at the end
    uint16_t generation;
    bool borrowed;
    bool doomed;
  };

  static uint32_t index_of(uint32_t handle) { return (handle & kMaxSlots) - 1; }

  Slot& slot_at(uint32_t index) { return chunks_[index >> kChunkBits][index & (kChunkSlots - 1)]; }

  Slot* find(uint32_t handle, HandleStatus& status) {
    if (handle == 0) {
      status = HandleStatus::Null;
      return nullptr;
    }
    const uint32_t index = index_of(handle);
    const uint32_t tag = (handle >> kIndexBits) & ((1u << kTagBits) - 1);
    const uint32_t generation = handle >> (kIndexBits + kTagBits);
    Slot* slot = index < count_ ? &slot_at(index) : nullptr;
    if (tag != Tag || !slot || !slot->object || slot->generation != generation) {
      status = HandleStatus::Unknown;
      return nullptr;
    }
    status = HandleStatus::Ok;
    return slot;
  }

  uint32_t take_slot() {
    if (free_head_ != 0) {
      const uint32_t index = free_head_ - 1;
      free_head_ = slot_at(index).next_free;
      if (free_head_ == 0) free_tail_ = 0;
      return index;
    }
    if (count_ == kMaxSlots) return kNoSlot;
    Slot*& chunk = chunks_[count_ >> kChunkBits];
    if (!chunk) {
      chunk = static_cast<Slot*>(heap_allocate(sizeof(Slot) * kChunkSlots));
      if (!chunk) return kNoSlot;
    }
    Slot& slot = chunk[count_ & (kChunkSlots - 1)];
    slot.object = nullptr;
    slot.next_free = 0;
    slot.generation = 0;
    slot.borrowed = false;
    slot.doomed = false;
    return count_++;
  }

  void destroy(uint32_t index) {
    Slot& slot = slot_at(index);
    heap_release(slot.object);
    slot.object = nullptr;
    slot.borrowed = false;
    slot.doomed = false;
    --live_;
    if (slot.generation == kLastGeneration) return;  // retired
    ++slot.generation;
    slot.next_free = 0;
    if (free_tail_ != 0) {
      slot_at(free_tail_ - 1).next_free = index + 1;
    } else {
      free_head_ = index + 1;
    }
    free_tail_ = index + 1;
  }

  Slot* chunks_[(kMaxSlots >> kChunkBits) + 1] = {};
  uint32_t count_ = 0;
  uint32_t free_head_ = 0;
  uint32_t free_tail_ = 0;
  uint32_t live_ = 0;
};

}  // namespace core
