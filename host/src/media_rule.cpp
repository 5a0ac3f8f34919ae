#include "media_rule.hpp"

#include "identity.hpp"

namespace zendula {

bool allow_media(const MediaAsk& ask, std::string_view page_uri) {
  if (!ask.audio || ask.video || ask.display) return false;
  // The start URI ends with the slash after the host, so a look-alike host
  // ("localhost.example") does not pass.
  return page_uri.starts_with(kStartUri);
}

}  // namespace zendula
