// Answers a request of the private scheme from a bundle: status, type, body.
#pragma once

#include <string>
#include <string_view>

#include "bundle.hpp"

namespace zendula {

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
};

AssetResponse resolve_asset(const Bundle& bundle, std::string_view uri, std::string_view scheme);

// The answer when resolving `uri` gave none at all (it failed, for instance
// out of memory): the page is told, rather than left waiting.
AssetResponse unanswered_response(std::string_view uri);

}  // namespace zendula
