#include "asset_path.hpp"

#include <cstdint>

namespace zendula {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at `i`, or 0 when the bytes there do
// not start one. `bad` receives how many bytes form the maximal invalid
// subpart, so that each such subpart is replaced once (as browsers do).
size_t utf8_sequence(std::string_view s, size_t i, size_t& bad) {
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t b0 = byte(i);
  bad = 1;
  if (b0 < 0x80) return 1;
  size_t need = 0;
  uint8_t lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) return 0;
    const uint8_t b = byte(i + k);
    const uint8_t low = k == 1 ? lo : 0x80;
    const uint8_t high = k == 1 ? hi : 0xBF;
    if (b < low || b > high) return 0;
    bad = k + 1;
  }
  return need + 1;
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int h = hex_value(text[i + 1]), l = hex_value(text[i + 2]);
      if (h >= 0 && l >= 0) {
        bytes += static_cast<char>(h * 16 + l);
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }

  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    size_t bad = 1;
    const size_t n = utf8_sequence(bytes, i, bad);
    if (n > 0) {
      out.append(bytes, i, n);
      i += n;
    } else {
      out += kReplacement;
      i += bad;
    }
  }
  return out;
}

std::string request_path(std::string_view uri, std::string_view scheme) {
  uri = uri.substr(0, uri.find_first_of("?#"));

  std::string prefix(scheme);
  prefix += "://localhost";
  // The path starts right after the host, with its slash: a longer host
  // ("localhost.example", "localhost:8080") is another host, whose request
  // is served the page like that of any other.
  std::string_view path;
  if (uri.starts_with(prefix)) path = uri.substr(prefix.size());
  if (!path.empty() && !path.starts_with('/')) path = {};

  if (path.ends_with('/')) path.remove_suffix(1);

  std::string decoded = percent_decode_lossy(path);
  if (decoded.starts_with('/')) decoded.erase(0, 1);
  // Checked after the slash is gone, so that "//" is the root like "/".
  if (decoded.empty()) return "index.html";
  return decoded;
}

std::array<std::string, 4> candidate_keys(std::string_view path) {
  auto key = [](std::string p) { return p.starts_with('/') ? p : "/" + p; };
  const std::string p(path);
  return {key(p), key(p + ".html"), key(p + "/index.html"), key("index.html")};
}

}  // namespace zendula
