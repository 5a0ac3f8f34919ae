// Maps a request URI of the private scheme to the bundle keys to try.
// Pure string work: the handler never touches the file system, so every
// path, however odd, ends up as nothing more than a key lookup.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace zendula {

// Steps 1-5 of the mapping: the decoded path, without its leading "/", or
// "index.html" for the root. `scheme` is e.g. "zendula".
std::string request_path(std::string_view uri, std::string_view scheme);

// The keys to look up, in order: the path itself, path + ".html",
// path + "/index.html", and finally "/index.html".
std::array<std::string, 4> candidate_keys(std::string_view path);

// Percent-decodes `text` and decodes the bytes as UTF-8; every maximal
// invalid byte sequence becomes U+FFFD. A '%' not followed by two hex
// digits stays as it is.
std::string percent_decode_lossy(std::string_view text);

}  // namespace zendula
