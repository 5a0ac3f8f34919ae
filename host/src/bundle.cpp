#include "bundle.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace zendula {

std::optional<std::string> brotli_decompress(std::string_view stream) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!state) return std::nullopt;

  // The buffer starts at the compressed size and doubles as needed.
  std::string out(std::max<size_t>(stream.size(), 64), '\0');
  size_t produced = 0;
  auto* next_in = reinterpret_cast<const uint8_t*>(stream.data());
  size_t avail_in = stream.size();
  for (;;) {
    auto* next_out = reinterpret_cast<uint8_t*>(out.data()) + produced;
    size_t avail_out = out.size() - produced;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        state.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    produced = out.size() - avail_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      if (avail_in != 0) return std::nullopt;
      out.resize(produced);
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    // An error, or input that ends before the stream does.
    return std::nullopt;
  }
}

std::optional<std::string> Bundle::load(std::string_view key) const {
  // A dozen entries: a straight scan is as fast as any index would be.
  for (const BundleEntry& entry : entries_) {
    if (entry.key == key) return brotli_decompress(entry.stream);
  }
  return std::nullopt;
}

}  // namespace zendula
