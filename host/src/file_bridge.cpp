/*
 * Holds the rules for files passing between the page and the disk, as plain functions without
 * state or GTK. FileChooser uses them to recognise a request, pick a filter, decode what is to be
 * saved and refuse what may not be opened.
 */
#include "file_bridge.hpp"

#include "base64.hpp"

namespace zendula {

std::optional<FileRequest> file_request(std::string_view type) {
  if (type == kFileSaveMessage) return FileRequest::Save;
  if (type == kFileOpenMessage) return FileRequest::Open;
  return std::nullopt;
}

FileKind file_kind(std::string_view suggested_name) {
  constexpr std::string_view csv = ".csv";
  // Something must stand before the ending, and case counts: ".csv" and "log.CSV" both give JSON.
  const bool is_csv = suggested_name.size() > csv.size() &&
                      suggested_name.substr(suggested_name.size() - csv.size()) == csv;
  if (is_csv) return {"CSV", "*.csv"};
  return {"JSON", "*.json"};
}

std::optional<std::string_view> size_refusal(std::uintmax_t size) {
  if (size > kFileReadLimitBytes) return "tooLarge";
  return std::nullopt;
}

std::optional<std::string_view> content_refusal(std::string_view bytes) {
  // Repeated on the bytes really read, since the size asked for earlier may be missing or out of
  // date.
  if (auto too_large = size_refusal(bytes.size())) return too_large;
  // JSON never holds a NUL, and a string handed across would end at one.
  if (!is_utf8(bytes) || bytes.find('\0') != std::string_view::npos) return "notText";
  return std::nullopt;
}

std::optional<std::string> decode_content(std::string_view encoding, std::string_view content) {
  if (encoding.empty()) return std::string(content);
  if (encoding == "base64") return decode_base64(content);
  return std::nullopt;
}

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
      // least is the smallest code that needs this many bytes; C0 80 decodes to 0, below 0x80, and
      // is refused as overlong.
      length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off at the end is refused before its missing bytes are read.
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // E2 82 AC gives 0x2, 0x82, then 0x20AC: above 0x800 and no surrogate, so it passes.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

}  // namespace zendula
