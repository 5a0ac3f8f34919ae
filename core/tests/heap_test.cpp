#include "heap.hpp"

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

namespace core {
namespace {

// A stand-in for the linear memory: 4 MiB that become available 64 KiB at
// a time, as wasm pages do.
constexpr uint64_t kPage = 65536;
alignas(16) unsigned char arena[64 * kPage];
uint64_t available = 0;
int grow_calls = 0;

uint64_t arena_begin() { return reinterpret_cast<uintptr_t>(arena) + 40; }  // unaligned on purpose
uint64_t arena_end() { return reinterpret_cast<uintptr_t>(arena) + available; }
bool arena_grow(uint64_t at_least) {
  ++grow_calls;
  const uint64_t pages = (at_least + kPage - 1) / kPage;
  if (available + pages * kPage > sizeof(arena)) return false;
  available += pages * kPage;
  return true;
}

SizeClassHeap fresh_heap() {
  available = kPage;
  grow_calls = 0;
  return SizeClassHeap({arena_begin, arena_end, arena_grow});
}

TEST(SizeClassHeap, BlocksAreAlignedAndDoNotOverlap) {
  SizeClassHeap heap = fresh_heap();
  std::vector<std::pair<unsigned char*, size_t>> blocks;
  for (size_t bytes : {1, 8, 9, 24, 100, 136, 1000, 4096, 70000, 3}) {
    auto* p = static_cast<unsigned char*>(heap.allocate(bytes));
    ASSERT_NE(p, nullptr) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << bytes;
    memset(p, static_cast<int>(blocks.size() + 1), bytes);
    blocks.push_back({p, bytes});
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    for (size_t j = 0; j < blocks[i].second; ++j) {
      ASSERT_EQ(blocks[i].first[j], i + 1) << "block " << i << " overwritten at " << j;
    }
  }
  EXPECT_GE(grow_calls, 1);  // the 70000-byte block needed more than the first page
}

TEST(SizeClassHeap, ReleasedBlocksAreReusedSoMemoryStaysFlat) {
  SizeClassHeap heap = fresh_heap();
  void* keep = heap.allocate(100);
  void* first = heap.allocate(24);
  heap.release(first);
  const uint64_t used = heap.used_bytes();
  for (int i = 0; i < 10000; ++i) {
    void* a = heap.allocate(24);
    void* b = heap.allocate(130);
    EXPECT_EQ(a, first);
    heap.release(b);
    heap.release(a);
  }
  EXPECT_LE(heap.used_bytes(), used + 256);
  heap.release(keep);
}

TEST(SizeClassHeap, RefusesZeroTooLargeAndWhatTheMemoryCannotHold) {
  SizeClassHeap heap = fresh_heap();
  EXPECT_EQ(heap.allocate(0), nullptr);
  EXPECT_EQ(heap.allocate(size_t{1} << 31), nullptr);
  EXPECT_EQ(heap.allocate(sizeof(arena)), nullptr);  // the memory cannot grow that far
  void* small = heap.allocate(32);
  EXPECT_NE(small, nullptr);  // and the heap still serves what fits
  heap.release(nullptr);
}

}  // namespace
}  // namespace core
