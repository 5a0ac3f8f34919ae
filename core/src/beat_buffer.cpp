#include "beat_buffer.hpp"

#include "heap.hpp"

namespace core {

namespace {

// Placed right before the doubles; 8 bytes on wasm32 so the doubles stay
// 8-byte aligned behind it.
struct alignas(kBufferAlignment) Header {
  uint32_t seal;
  uint32_t bytes;
};

constexpr uint32_t kSeal = 0x5EA1B0A7u;

// Ties the seal to the address, so a stray copy of a header elsewhere in
// memory does not pass for a live list.
uint32_t seal_for(const void* address) {
  return kSeal ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

}  // namespace

double* allocate_doubles(uint32_t count) {
  const size_t bytes = static_cast<size_t>(count) * sizeof(double);
  if (count == 0 || bytes / sizeof(double) != count || bytes > UINT32_MAX) return nullptr;
  auto* header = static_cast<Header*>(heap_allocate(sizeof(Header) + bytes));
  if (!header) return nullptr;
  double* values = reinterpret_cast<double*>(header + 1);
  header->seal = seal_for(values);
  header->bytes = static_cast<uint32_t>(bytes);
  return values;
}

bool release_doubles(void* address, size_t bytes, size_t alignment) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  if (alignment != kBufferAlignment || at % kBufferAlignment != 0 || at < sizeof(Header)) {
    return false;
  }
  Header* header = static_cast<Header*>(address) - 1;
  if (header->seal != seal_for(address) || header->bytes != bytes) return false;
  header->seal = 0;
  heap_release(header);
  return true;
}

}  // namespace core
