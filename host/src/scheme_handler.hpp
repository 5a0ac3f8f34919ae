// Serves the web view's requests of a private scheme: the bundle's assets
// under the program's own scheme.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string_view>

#include "asset_resolver.hpp"
#include "bundle.hpp"

namespace zendula {

// Answers one request URI; runs on a worker thread, so it must be safe to
// call from several at once. Nothing when the request cannot be answered.
using Resolver = std::function<std::optional<AssetResponse>(std::string_view uri)>;

// Registers `scheme` on `context` as secure and CORS-enabled. Each request
// is resolved on GLib's worker pool and completed back on the main loop.
void register_uri_scheme(WebKitWebContext* context, std::string_view scheme, Resolver resolve);

// The program's scheme, answered from `bundle`, which must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const Bundle& bundle);

}  // namespace zendula
