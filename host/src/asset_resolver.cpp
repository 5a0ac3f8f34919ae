/*
 * Turns a request URI into a path, tries its candidate keys in order and answers with the first
 * asset that loads, else with status 500.
 */
#include "asset_resolver.hpp"

#include "asset_path.hpp"
#include "content_type.hpp"

namespace zendula {

AssetResponse resolve_asset(const Bundle& bundle, std::string_view uri, std::string_view scheme) {
  const std::string path = request_path(uri, scheme);
  for (const std::string& key : candidate_keys(path)) {
    if (auto bytes = bundle.load(key)) {
      AssetResponse response;
      // Needs the bytes, so it runs before they are moved into the body.
      response.content_type = std::string(content_type_for(*bytes, path));
      response.body = std::move(*bytes);
      return response;
    }
  }
  return {500, "text/plain", "asset not found: " + path};
}

AssetResponse unanswered_response(std::string_view uri) {
  return {500, "text/plain", "asset could not be served: " + std::string(uri)};
}

}  // namespace zendula
