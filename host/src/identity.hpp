// The program's fixed identity and window configuration.
#pragma once

#include <string_view>

namespace zendula {

inline constexpr std::string_view kProductName = "Zendula";
// The version is set once, by project() in the top CMakeLists.txt.
inline constexpr std::string_view kVersion = ZENDULA_VERSION;
inline constexpr std::string_view kIdentifier = "com.quillbrook.zendula";

// The private URI scheme the web view loads the front-end from; the host
// name is fixed so the page's origin (and so its local storage) is stable.
inline constexpr std::string_view kScheme = "zendula";
inline constexpr std::string_view kOrigin = "zendula://localhost";
inline constexpr std::string_view kStartUri = "zendula://localhost/";

struct WindowConfig {
  std::string_view label = "main";
  std::string_view title = "ZEN:DULA";
  int width = 1280;
  int height = 800;
  int min_width = 360;
  int min_height = 640;
};

inline constexpr WindowConfig kMainWindow{};

}  // namespace zendula
