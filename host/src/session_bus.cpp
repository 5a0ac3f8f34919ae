#include "session_bus.hpp"

#include <cstdio>

namespace zendula {
namespace {

bool kept_as_is(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
}

}  // namespace

std::string escape_bus_address_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (kept_as_is(c)) {
      out += static_cast<char>(c);
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02x", c);
      out += escaped;
    }
  }
  return out;
}

std::optional<std::string> session_bus_address(
    const BusEnvironment& environment, const std::function<bool(const std::string&)>& is_socket) {
  // An empty variable names no bus, as if it were not set.
  if (environment.address && !environment.address->empty())
    return std::string(*environment.address);
  // The runtime directory is an absolute path by definition; anything else
  // is not one.
  if (!environment.runtime_dir || !environment.runtime_dir->starts_with('/')) return std::nullopt;
  const std::string socket = std::string(*environment.runtime_dir) + "/bus";
  if (!is_socket(socket)) return std::nullopt;
  return "unix:path=" + escape_bus_address_value(socket);
}

}  // namespace zendula
