// Memory for the core's objects and beat lists.
//
// On wasm32 the core brings its own small allocator instead of the C
// library's general one, which would make up a third of the module: blocks
// come in power-of-two sizes with one free list per size, so the few sizes
// the core uses (three object kinds, slot chunks, the one- or two-beat
// lists of the steady state) are recycled at once and memory stays flat
// however many objects come and go. Fresh blocks are cut from the top of
// the heap, and the linear memory grows when the top reaches its end.
// Natively the same calls go to malloc and free.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace core {

void* heap_allocate(size_t bytes);
void heap_release(void* block);

// Where fresh memory comes from: on wasm32 the linear memory above the
// static data; in tests a fixed buffer.
struct MemorySource {
  uint64_t (*begin)();              // first address the heap may use
  uint64_t (*end)();                // end of the memory available now
  bool (*grow)(uint64_t at_least);  // makes at least that many more bytes available
};

class SizeClassHeap {
 public:
  // Every block is a power of two of at least 16 bytes, its 8-byte header
  // first; the payload is 8-byte aligned.
  static constexpr size_t kHeaderBytes = 8;
  static constexpr uint32_t kSmallestClass = 4;
  static constexpr uint32_t kLargestClass = 31;

  explicit constexpr SizeClassHeap(MemorySource source) : source_(source) {}

  // nullptr when `bytes` is 0, too large or the memory cannot grow.
  void* allocate(size_t bytes);
  // Accepts nullptr; any other pointer must come from allocate.
  void release(void* payload);

  // Total bytes cut from the memory so far (free blocks included).
  uint64_t used_bytes() const { return top_ - first_; }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };

  MemorySource source_;
  uint64_t first_ = 0;
  uint64_t top_ = 0;
  FreeBlock* free_[kLargestClass + 1] = {};
};

}  // namespace core
