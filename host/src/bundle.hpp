// The front-end assets, each stored as a brotli stream under its absolute
// path. Read-only after construction, so worker threads share it freely.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zendula {

struct BundleEntry {
  std::string_view key;     // e.g. "/index.html"; compared exactly, case included
  std::string_view stream;  // the compressed bytes
};

class Bundle {
 public:
  explicit Bundle(std::span<const BundleEntry> entries) : entries_(entries) {}

  // The decompressed asset, or nothing when the key is missing or its stream
  // does not decode completely (a corrupt asset counts as missing).
  std::optional<std::string> load(std::string_view key) const;

  size_t size() const { return entries_.size(); }

 private:
  std::span<const BundleEntry> entries_;
};

// Decompresses a whole brotli stream into memory; nothing on any error,
// including trailing bytes after the end of the stream.
std::optional<std::string> brotli_decompress(std::string_view stream);

// The bundle compiled into this executable.
const Bundle& embedded_bundle();

}  // namespace zendula
