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

}  // namespace zendula
