// Which session bus the program talks to, decided once at start from the
// environment it was given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zendula {

struct BusEnvironment {
  std::optional<std::string_view> address;      // DBUS_SESSION_BUS_ADDRESS
  std::optional<std::string_view> runtime_dir;  // XDG_RUNTIME_DIR
};

// The session bus address to use, or nothing when there is no bus: the
// address given, else the user bus socket in the runtime directory when one
// exists there. Never a bus started for the occasion.
std::optional<std::string> session_bus_address(
    const BusEnvironment& environment, const std::function<bool(const std::string&)>& is_socket);

// A D-Bus address value with every byte outside [-0-9A-Za-z_/.\*] escaped as %xx.
std::string escape_bus_address_value(std::string_view value);

}  // namespace zendula
