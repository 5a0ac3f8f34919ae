#include "asset_path.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zendula {
namespace {

using namespace std::string_literals;

struct PathCase {
  std::string uri;
  std::string path;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.uri; }

class RequestPath : public testing::TestWithParam<PathCase> {};

TEST_P(RequestPath, MapsTheUriToADecodedPath) {
  EXPECT_EQ(request_path(GetParam().uri, "zendula"), GetParam().path);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, RequestPath,
    testing::Values(
        PathCase{"zendula://localhost", "index.html"},
        PathCase{"zendula://localhost/", "index.html"},
        PathCase{"zendula://localhost/index.html?x=1#top", "index.html"},
        PathCase{"zendula://localhost/a#frag?notquery", "a"},
        PathCase{"zendula://localhost/assets/", "assets"},
        PathCase{"zendula://localhost/samples/deep%2Dbell.wav", "samples/deep-bell.wav"},
        PathCase{"zendula://localhost/Samples/bell.wav", "Samples/bell.wav"},
        PathCase{"zendula://localhost/a%2Fb", "a/b"},
        // Only one leading slash is removed: the key keeps the second.
        PathCase{"zendula://localhost//x", "/x"},
        PathCase{"zendula://localhost/../etc/passwd", "../etc/passwd"},
        PathCase{"zendula://localhost/%C3%A9t%C3%A9", "\xC3\xA9t\xC3\xA9"},
        PathCase{"zendula://localhost/a%00b", "a\0b"s},
        // Invalid UTF-8: each maximal invalid subpart becomes one U+FFFD.
        PathCase{"zendula://localhost/%FF", "\xEF\xBF\xBD"},
        PathCase{"zendula://localhost/%E2%82x", "\xEF\xBF\xBDx"},
        PathCase{"zendula://localhost/%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        PathCase{"zendula://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        // A percent sign without two hex digits is kept as it is.
        PathCase{"zendula://localhost/100%", "100%"},
        PathCase{"zendula://localhost/%zz%4", "%zz%4"},
        // Another scheme or host leaves an empty path: the page.
        PathCase{"https://localhost/index.html", "index.html"},
        PathCase{"zendula://otherhost/x", "index.html"},
        // A host that merely starts like ours is another host.
        PathCase{"zendula://localhostb/roken.js", "index.html"},
        PathCase{"zendula://localhost:8080/about", "index.html"},
        // Two slashes are the root too, not an empty path.
        PathCase{"zendula://localhost//", "index.html"}));

TEST(CandidateKeys, TriesThePathThenHtmlThenIndexThenThePage) {
  const auto keys = candidate_keys("assets");
  EXPECT_EQ(keys[0], "/assets");
  EXPECT_EQ(keys[1], "/assets.html");
  EXPECT_EQ(keys[2], "/assets/index.html");
  EXPECT_EQ(keys[3], "/index.html");
  EXPECT_EQ(candidate_keys("/x")[0], "/x");
}

TEST(RequestPath, AVeryLongUriStaysAStringOperation) {
  const std::string long_path(200000, 'a');
  EXPECT_EQ(request_path("zendula://localhost/" + long_path + "/", "zendula"), long_path);
}

}  // namespace
}  // namespace zendula
