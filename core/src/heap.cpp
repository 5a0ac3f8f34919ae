/*
 * Serves memory requests from power-of-two blocks on wasm32, and from malloc and free elsewhere.
 * An allocation adds the header, picks a size class and pops that class's free list; only an empty
 * list makes it cut a block at top_, growing the source if needed. Release reads the class back
 * from the header and pushes the block, so the latest one freed is reused first and blocks are
 * neither split nor merged.
 */
#include "heap.hpp"

#include <stdlib.h>

namespace core {

namespace {

// Block header: the size class, and a mark that the block is handed out.
struct BlockHeader {
  uint32_t size_class;
  uint32_t in_use;
};
static_assert(sizeof(BlockHeader) == SizeClassHeap::kHeaderBytes);

// Rounds up to a power of two: 24 bytes plus the header make 32, class 5, while 25 make 33 and
// take class 6.
uint32_t class_for(uint64_t block_bytes) {
  uint32_t size_class = SizeClassHeap::kSmallestClass;
  while ((uint64_t{1} << size_class) < block_bytes) ++size_class;
  return size_class;
}

}  // namespace

void* SizeClassHeap::allocate(size_t bytes) {
  // Summed in 64 bits, so a huge request cannot wrap to a small one where size_t has 32.
  const uint64_t needed = static_cast<uint64_t>(bytes) + kHeaderBytes;
  if (bytes == 0 || needed > (uint64_t{1} << kLargestClass)) return nullptr;
  const uint32_t size_class = class_for(needed);

  BlockHeader* header;
  if (free_[size_class]) {
    FreeBlock* block = free_[size_class];
    free_[size_class] = block->next;
    header = reinterpret_cast<BlockHeader*>(block) - 1;
  } else {
    if (top_ == 0) {
      // Blocks start 16-byte aligned, and all sizes are multiples of 16.
      first_ = top_ = (source_.begin() + 15) & ~uint64_t{15};
    }
    const uint64_t block_bytes = uint64_t{1} << size_class;
    const uint64_t end = source_.end();
    // A failed grow returns before top_ moves, so a smaller request may still succeed later.
    if (top_ + block_bytes > end && !source_.grow(top_ + block_bytes - end)) return nullptr;
    header = reinterpret_cast<BlockHeader*>(static_cast<uintptr_t>(top_));
    top_ += block_bytes;
  }
  header->size_class = size_class;
  header->in_use = 1;
  return header + 1;
}

void SizeClassHeap::release(void* payload) {
  if (!payload) return;
  BlockHeader* header = static_cast<BlockHeader*>(payload) - 1;
  header->in_use = 0;
  // The link overwrites the payload's first bytes; the header stays intact for reuse.
  auto* block = static_cast<FreeBlock*>(payload);
  block->next = free_[header->size_class];
  free_[header->size_class] = block;
}

#if defined(__wasm__)

extern "C" char __heap_base;

namespace {

constexpr uint64_t kPageBytes = 65536;

uint64_t wasm_heap_begin() { return reinterpret_cast<uintptr_t>(&__heap_base); }

uint64_t wasm_memory_end() { return __builtin_wasm_memory_size(0) * kPageBytes; }

bool wasm_memory_grow(uint64_t at_least) {
  // Rounds up to whole pages: 65537 bytes ask for 2.
  const uint64_t pages = (at_least + kPageBytes - 1) / kPageBytes;
  return pages <= 65536 && __builtin_wasm_memory_grow(0, static_cast<size_t>(pages)) != SIZE_MAX;
}

constinit SizeClassHeap module_heap{{wasm_heap_begin, wasm_memory_end, wasm_memory_grow}};

}  // namespace

void* heap_allocate(size_t bytes) { return module_heap.allocate(bytes); }
void heap_release(void* block) { module_heap.release(block); }

#else

void* heap_allocate(size_t bytes) { return bytes ? malloc(bytes) : nullptr; }
void heap_release(void* block) { free(block); }

#endif

}  // namespace core
