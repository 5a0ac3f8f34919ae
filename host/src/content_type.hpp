// Chooses the Content-Type of an asset from its bytes, then its path.
#pragma once

#include <string_view>

namespace zendula {

// `path` is the requested path (not the key of a fallback that served it).
// Content is recognised by its leading bytes unless the path ends with
// ".svg"; when nothing is recognised the path's ending decides, and any
// other ending gives "text/html".
std::string_view content_type_for(std::string_view bytes, std::string_view path);

}  // namespace zendula
