// Serves the web view's requests of the private scheme from the bundle.
#pragma once

#include <webkit2/webkit2.h>

#include "bundle.hpp"

namespace zendula {

// Registers the scheme on `context` as secure and CORS-enabled. Each
// request is resolved on GLib's worker pool (lookup, decompression, type)
// and completed back on the main loop. `bundle` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const Bundle& bundle);

}  // namespace zendula
