// Everything the window needs, fixed at build time: identity, window
// configuration, icons and the asset bundle.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bundle.hpp"
#include "identity.hpp"
#include "result.hpp"

namespace zendula {

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  WindowConfig window;
  // The window's icon as PNG images at several sizes, so that the window
  // manager need not scale one up or down.
  std::span<const std::span<const uint8_t>> icons;
  const Bundle* bundle = nullptr;
};

// Builds the context on a thread of its own with an 8 MiB stack and waits
// for it. Errors carry the complete line for standard error.
Result<AppContext> build_context_on_thread();

// The icons compiled into the executable, rendered from the icon source.
std::span<const std::span<const uint8_t>> embedded_icons();

}  // namespace zendula
