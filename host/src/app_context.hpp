// Everything the window needs, fixed at build time: identity, window
// configuration, icon and the asset bundle.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bundle.hpp"
#include "identity.hpp"
#include "result.hpp"

namespace zendula {

inline constexpr int kIconSize = 32;

struct AppContext {
  std::string_view product_name;
  std::string_view version;
  std::string_view identifier;
  WindowConfig window;
  std::span<const uint8_t> icon_rgba;  // kIconSize x kIconSize, 4 bytes a pixel
  const Bundle* bundle = nullptr;
};

// Builds the context on a thread of its own with an 8 MiB stack and waits
// for it. Errors carry the complete line for standard error.
Result<AppContext> build_context_on_thread();

// The icon compiled into the executable.
std::span<const uint8_t> embedded_icon();

}  // namespace zendula
