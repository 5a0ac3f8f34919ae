/*
 * Checks how an application identifier becomes a bus name and then an object path. The path is
 * derived from the finished name rather than from the identifier, so the suffix appears in both.
 */
#include "bus_names.hpp"

#include <gtest/gtest.h>

namespace zendula {
namespace {

struct Case {
  const char* identifier;
  const char* bus_name;
  const char* object_path;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.identifier; }

class BusNames : public testing::TestWithParam<Case> {};

TEST_P(BusNames, DerivesNameAndPathFromTheIdentifier) {
  const Case& c = GetParam();
  // Hyphens survive in the name and change only in the path, so org.my-app.tool-2 tests the two
  // rules apart.
  const std::string name = single_instance_bus_name(c.identifier);
  EXPECT_EQ(name, c.bus_name);
  EXPECT_EQ(single_instance_object_path(name), c.object_path);
}

INSTANTIATE_TEST_SUITE_P(
    Identifiers, BusNames,
    testing::Values(Case{"com.quillbrook.zendula", "com.quillbrook.zendula.SingleInstance",
                         "/com/quillbrook/zendula/SingleInstance"},
                    // Hyphens are not allowed in object paths: they become underscores.
                    Case{"org.my-app.tool-2", "org.my-app.tool-2.SingleInstance",
                         "/org/my_app/tool_2/SingleInstance"}));

}  // namespace
}  // namespace zendula
