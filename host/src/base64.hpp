// Bytes the page hands over in base64: the channel between page and host
// carries strings only, so a file's bytes and a piece of rendered samples
// cross it in that form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zendula {

// The bytes of standard base64 (RFC 4648's alphabet, "=" padding), or
// nullopt for text that is not well formed: characters outside the
// alphabet, a length not a multiple of four, padding anywhere but at the
// end. Nothing is made of text that fails part-way.
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace zendula
