// The bundle table and the window's icons, whose bytes are linked in by
// embedded_blobs.S.
#include <array>
#include <cstdint>

#include "app_context.hpp"
#include "bundle.hpp"

// C linkage keeps these names unmangled, so they match the symbols the assembly file defines.
extern "C" const char zendula_bundle_blob[];
// The two symbols bracket one icon, so its length is the distance between them.
#define ZENDULA_WINDOW_ICON(size)                 \
  extern "C" const uint8_t zendula_icon_##size[]; \
  extern "C" const uint8_t zendula_icon_##size##_end[];
ZENDULA_WINDOW_ICON(16)
ZENDULA_WINDOW_ICON(32)
ZENDULA_WINDOW_ICON(48)
ZENDULA_WINDOW_ICON(64)
ZENDULA_WINDOW_ICON(128)
#undef ZENDULA_WINDOW_ICON

namespace zendula {
namespace {

struct Row {
  const char* key;
  uint32_t offset;
  uint32_t length;
};

constexpr Row kRows[] = {
#include "bundle_index.inc"
};

constexpr size_t kCount = sizeof(kRows) / sizeof(kRows[0]);

std::array<BundleEntry, kCount> make_entries() {
  std::array<BundleEntry, kCount> entries{};
  for (size_t i = 0; i < kCount; ++i) {
    // Each entry views the linked blob without copying: offset 100 and length 20 cover bytes 100
    // to 119.
    entries[i] = {kRows[i].key, {zendula_bundle_blob + kRows[i].offset, kRows[i].length}};
  }
  return entries;
}

}  // namespace

const Bundle& embedded_bundle() {
  // Built on the first call and kept until exit, entries before the bundle that is constructed
  // from them.
  static const std::array<BundleEntry, kCount> entries = make_entries();
  static const Bundle bundle(entries);
  return bundle;
}

std::span<const std::span<const uint8_t>> embedded_icons() {
  // Static, because the returned span only points at this array.
  static const std::span<const uint8_t> icons[] = {
      {zendula_icon_16, zendula_icon_16_end},   {zendula_icon_32, zendula_icon_32_end},
      {zendula_icon_48, zendula_icon_48_end},   {zendula_icon_64, zendula_icon_64_end},
      {zendula_icon_128, zendula_icon_128_end},
  };
  return icons;
}

}  // namespace zendula
