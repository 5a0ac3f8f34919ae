// Fuzz target: which session bus the program talks to, decided from its
// environment, and the names under which the single instance is reached.
// GIO, which parses the address and checks the names at run time, is the
// reference for what D-Bus accepts.
//
// Input: one byte whose low three bits say whether DBUS_SESSION_BUS_ADDRESS
// is set, whether XDG_RUNTIME_DIR is set and whether "$XDG_RUNTIME_DIR/bus"
// is a socket; then three lines: the address, the runtime directory and a
// bus name. Environment values end at a NUL, as in a real environment.
#include <gio/gio.h>
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bus_names.hpp"
#include "session_bus.hpp"

namespace {

void check(bool ok, const char* what, std::string_view value) {
  if (ok) return;
  std::fprintf(stderr, "broken: %s\nvalue: %.*s\n", what, static_cast<int>(value.size()),
               value.data());
  std::abort();
}

std::string_view until_nul(std::string_view text) { return text.substr(0, text.find('\0')); }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value back from its escaped form, or nothing when an escape is cut off.
std::optional<std::string> unescape(std::string_view value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '%') {
      out += value[i];
      continue;
    }
    if (i + 2 >= value.size()) return std::nullopt;
    const int h = hex_value(value[i + 1]), l = hex_value(value[i + 2]);
    if (h < 0 || l < 0) return std::nullopt;
    out += static_cast<char>(h * 16 + l);
    i += 2;
  }
  return out;
}

// D-Bus lets an escape stand for any byte and the hex be in either case,
// so GIO's escaping is compared by the value it stands for: both must give
// the value back, and ours must keep only the bytes it may leave unescaped.
void check_escape(std::string_view value) {
  const std::string escaped = zendula::escape_bus_address_value(value);
  const std::string text(value);
  check(unescape(escaped) == text, "the escaped value unescapes to the value", value);
  gchar* reference = g_dbus_address_escape_value(text.c_str());
  check(unescape(reference) == unescape(escaped), "GIO's escaping stands for the same value",
        value);
  g_free(reference);
  for (size_t i = 0; i < escaped.size(); ++i) {
    const char c = escaped[i];
    const bool plain =
        g_ascii_isalnum(c) || std::string_view("-_/.\\*").find(c) != std::string_view::npos;
    check(plain || c == '%', "only the bytes D-Bus allows are left unescaped", escaped);
  }
  if (escaped.empty()) return;
  const std::string address = "unix:path=" + escaped;
  check(g_dbus_is_address(address.c_str()), "an address with the value is one D-Bus parses",
        address);
}

void check_address(uint8_t flags, std::string_view address, std::string_view runtime_dir) {
  zendula::BusEnvironment environment;
  if (flags & 1) environment.address = address;
  if (flags & 2) environment.runtime_dir = runtime_dir;
  const bool socket_there = flags & 4;
  std::vector<std::string> looked_at;
  const auto is_socket = [&](const std::string& path) {
    looked_at.push_back(path);
    return socket_there;
  };
  const auto result = zendula::session_bus_address(environment, is_socket);

  if ((flags & 1) && !address.empty()) {
    check(result == address, "a given address is used as it is", address);
    check(looked_at.empty(), "a given address is used without looking for a socket", address);
    return;
  }
  const bool absolute = (flags & 2) && runtime_dir.starts_with('/');
  if (!absolute) {
    check(!result, "without an absolute runtime directory there is no bus", runtime_dir);
    check(looked_at.empty(), "nothing but the user bus is looked for", runtime_dir);
    return;
  }
  const std::string socket = std::string(runtime_dir) + "/bus";
  check(looked_at == std::vector<std::string>{socket}, "only the user bus socket is looked at",
        runtime_dir);
  if (!socket_there) {
    check(!result, "no socket, no bus", runtime_dir);
    return;
  }
  check(result.has_value(), "the user bus socket is used", runtime_dir);
  check(g_dbus_is_address(result->c_str()), "the address is one D-Bus parses", *result);
  constexpr std::string_view prefix = "unix:path=";
  check(result->starts_with(prefix), "the address is a unix socket path", *result);
  check(unescape(std::string_view(*result).substr(prefix.size())) == socket,
        "the address names the socket", *result);
}

void check_names(std::string_view name) {
  const std::string text(name);
  if (!g_dbus_is_name(text.c_str()) || g_dbus_is_unique_name(text.c_str())) return;
  const std::string path = zendula::single_instance_object_path(text);
  check(g_variant_is_object_path(path.c_str()), "a bus name gives a valid object path", text);
  const std::string instance = zendula::single_instance_bus_name(text);
  if (g_dbus_is_name(instance.c_str())) {
    const std::string instance_path = zendula::single_instance_object_path(instance);
    check(g_variant_is_object_path(instance_path.c_str()),
          "the single instance's name gives a valid object path", instance);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string_view lines[3];
  for (std::string_view& line : lines) {
    const size_t newline = rest.find('\n');
    line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
  }
  const std::string_view address = until_nul(lines[0]);
  const std::string_view runtime_dir = until_nul(lines[1]);

  check_escape(runtime_dir);
  check_address(flags, address, runtime_dir);
  check_names(until_nul(lines[2]));
  return 0;
}
