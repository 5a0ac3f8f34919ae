// Names under which the single running instance is reachable on the session bus.
#pragma once

#include <string>
#include <string_view>

namespace zendula {

inline constexpr std::string_view kSingleInstanceInterface = "org.SingleInstance.DBus";
inline constexpr std::string_view kSingleInstanceMethod = "ExecuteCallback";

// "<identifier>.SingleInstance"
std::string single_instance_bus_name(std::string_view identifier);

// "/" + the bus name with every '.' turned into '/' and every '-' into '_'.
std::string single_instance_object_path(std::string_view bus_name);

}  // namespace zendula
