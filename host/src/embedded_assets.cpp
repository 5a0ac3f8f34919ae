// The bundle table and the icon, whose bytes are linked in by embedded_blobs.S.
#include <array>
#include <cstdint>

#include "app_context.hpp"
#include "bundle.hpp"

extern "C" const char zendula_bundle_blob[];
extern "C" const uint8_t zendula_icon_rgba[];
extern "C" const uint8_t zendula_icon_rgba_end[];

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
    entries[i] = {kRows[i].key, {zendula_bundle_blob + kRows[i].offset, kRows[i].length}};
  }
  return entries;
}

}  // namespace

const Bundle& embedded_bundle() {
  static const std::array<BundleEntry, kCount> entries = make_entries();
  static const Bundle bundle(entries);
  return bundle;
}

std::span<const uint8_t> embedded_icon() {
  return {zendula_icon_rgba, static_cast<size_t>(zendula_icon_rgba_end - zendula_icon_rgba)};
}

}  // namespace zendula
