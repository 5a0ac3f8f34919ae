// Storage for the lists of doubles that the module hands to the front-end.
// The front-end copies a list out and returns it with free_buffer(address,
// byte size, alignment). Each list carries a small header that records
// its byte size, so a release with the wrong address or size, or a second
// release, is refused instead of corrupting the heap.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace core {

inline constexpr size_t kBufferAlignment = 8;

// A list of exactly `count` doubles (count > 0), or nullptr when the
// memory is exhausted.
double* allocate_doubles(uint32_t count);

// Returns a list from allocate_doubles. False, with nothing released, when
// `address` is not a live list of exactly `bytes` bytes or `alignment` is
// not that of a double.
bool release_doubles(void* address, size_t bytes, size_t alignment);

}  // namespace core
