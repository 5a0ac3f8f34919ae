/*
 * Derives a bus name from an identifier, and an object path from a bus name.
 */
#include "bus_names.hpp"

namespace zendula {

std::string single_instance_bus_name(std::string_view identifier) {
  std::string name(identifier);
  name += ".SingleInstance";
  return name;
}

std::string single_instance_object_path(std::string_view bus_name) {
  std::string path = "/";
  path.reserve(bus_name.size() + 1);
  // D-Bus allows no '-' in object paths: "a.b-c" becomes "/a/b_c".
  for (char c : bus_name) {
    if (c == '.') {
      path += '/';
    } else if (c == '-') {
      path += '_';
    } else {
      path += c;
    }
  }
  return path;
}

}  // namespace zendula
