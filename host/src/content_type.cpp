/*
 * Picks the MIME type of an asset from its leading bytes, falling back to the ending of its path.
 * The signatures of WebAssembly, WAV and PNG are tried first, then an opening HTML tag. Paths
 * ending in ".svg" skip the bytes, and a name without a known ending counts as HTML.
 */
#include "content_type.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace zendula {
namespace {

// Only `text` is folded, so `prefix` must already be in upper case.
bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    // The cast matters because toupper is undefined for negative values, which bytes from 0x80 up
    // can be as plain char.
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// The tags that open an HTML document, as browsers sniff them; each must be
// followed by a blank or '>' so that "<B" does not match "<BUTTON..." text.
constexpr std::array<std::string_view, 17> kHtmlTags = {"<!DOCTYPE HTML",
                                                        "<HTML",
                                                        "<HEAD",
                                                        "<SCRIPT",
                                                        "<IFRAME",
                                                        "<H1",
                                                        "<DIV",
                                                        "<FONT",
                                                        "<TABLE",
                                                        "<A",
                                                        "<STYLE",
                                                        "<TITLE",
                                                        "<B",
                                                        "<BODY",
                                                        "<BR",
                                                        "<P",
                                                        "<!--"};

bool looks_like_html(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' ||
                              bytes[i] == '\r' || bytes[i] == '\f')) {
    ++i;
  }
  const std::string_view rest = bytes.substr(i);
  for (std::string_view tag : kHtmlTags) {
    if (!starts_with_nocase(rest, tag)) continue;
    // The text ends right after the tag, so there is no next byte to read.
    if (rest.size() == tag.size()) return false;
    const char next = rest[tag.size()];
    // Any other byte moves on to the next tag: "<BODY>" fails as "<B" because of the "O", then
    // matches as "<BODY".
    if (next == ' ' || next == '>' || next == '\t' || next == '\n' || next == '\r' ||
        next == '\f') {
      return true;
    }
  }
  return false;
}

std::string_view sniff(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the embedded zero bytes; as a plain C string this prefix would be empty
  // and match everything.
  if (bytes.starts_with("\0asm\x01\0\0\0"sv)) return "application/wasm";
  // Bytes 4 to 7 hold the size and are skipped. The length check comes first because substr throws
  // when it starts past the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WAVE") {
    return "audio/x-wav";
  }
  if (bytes.starts_with("\x89PNG\r\n\x1A\n"sv)) return "image/png";
  if (looks_like_html(bytes)) return "text/html";
  return {};
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kByEnding = {{
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"html", "text/html"},
    {"wasm", "application/wasm"},
    {"wav", "audio/x-wav"},
    {"png", "image/png"},
}};

std::string_view by_ending(std::string_view path) {
  const size_t slash = path.rfind('/');
  // Only the last segment counts: "v1.2/about" has no ending and becomes HTML.
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return "text/html";
  const std::string_view ending = name.substr(dot + 1);
  for (const auto& [ext, type] : kByEnding) {
    if (ext == ending) return type;
  }
  return "text/html";
}

}  // namespace

std::string_view content_type_for(std::string_view bytes, std::string_view path) {
  // An SVG that opens with "<!-- " would otherwise be sniffed as HTML.
  if (!path.ends_with(".svg")) {
    const std::string_view sniffed = sniff(bytes);
    if (!sniffed.empty() && sniffed != "text/plain") return sniffed;
  }
  return by_ending(path);
}

}  // namespace zendula
