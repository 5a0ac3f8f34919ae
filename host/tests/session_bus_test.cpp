#include "session_bus.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zendula {
namespace {

struct Case {
  const char* what;
  std::optional<std::string_view> address;
  std::optional<std::string_view> runtime_dir;
  std::optional<std::string_view> socket;  // the one path that is a socket, if any
  std::optional<std::string> expected;     // nothing: run without a bus
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class SessionBusAddress : public testing::TestWithParam<Case> {};

TEST_P(SessionBusAddress, IsTheGivenOneOrTheUserBusOrNone) {
  const Case& c = GetParam();
  std::vector<std::string> looked_at;
  const auto is_socket = [&](const std::string& path) {
    looked_at.push_back(path);
    return c.socket && path == *c.socket;
  };
  EXPECT_EQ(session_bus_address({c.address, c.runtime_dir}, is_socket), c.expected);
  // A given address is used without looking for the user bus.
  if (c.address && !c.address->empty()) {
    EXPECT_TRUE(looked_at.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Environments, SessionBusAddress,
    testing::Values(Case{"given address", "unix:path=/run/user/1000/bus", "/run/user/1000",
                         "/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
                    // Used as given, even when nothing listens there: connecting then
                    // fails and the program runs without a bus.
                    Case{"given address of a missing socket", "unix:path=/tmp/none",
                         "/run/user/1000", std::nullopt, "unix:path=/tmp/none"},
                    Case{"no address, user bus socket", std::nullopt, "/run/user/1000",
                         "/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
                    Case{"empty address, user bus socket", "", "/run/user/1000",
                         "/run/user/1000/bus", "unix:path=/run/user/1000/bus"},
                    Case{"runtime directory that needs escaping", std::nullopt, "/tmp/my dir,x=1",
                         "/tmp/my dir,x=1/bus", "unix:path=/tmp/my%20dir%2cx%3d1/bus"},
                    // Where GLib or libdbus would start a bus through dbus-launch.
                    Case{"no address, no socket in the runtime directory", std::nullopt,
                         "/run/user/1000", std::nullopt, std::nullopt},
                    Case{"empty address, no runtime directory", "", std::nullopt, std::nullopt,
                         std::nullopt},
                    Case{"no address, no runtime directory", std::nullopt, std::nullopt,
                         std::nullopt, std::nullopt},
                    Case{"no address, relative runtime directory", std::nullopt, "run/user",
                         "run/user/bus", std::nullopt}));

}  // namespace
}  // namespace zendula
