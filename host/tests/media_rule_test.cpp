#include "media_rule.hpp"

#include <gtest/gtest.h>

namespace zendula {
namespace {

// The three flags of `ask` stand for microphone, camera and screen, in that order, as the rows
// below use them.
struct Case {
  const char* name;
  MediaAsk ask;
  const char* page;
  bool allowed;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class MediaRule : public testing::TestWithParam<Case> {};

TEST_P(MediaRule, AllowsOnlyTheMicrophoneToTheOwnPage) {
  const Case& c = GetParam();
  EXPECT_EQ(allow_media(c.ask, c.page), c.allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, MediaRule,
    testing::Values(
        Case{"the microphone, from the page", {true, false, false}, "zendula://localhost/", true},
        Case{"the microphone, from a page under it",
             {true, false, false},
             "zendula://localhost/web/index.html",
             true},
        Case{"the camera", {false, true, false}, "zendula://localhost/", false},
        Case{"microphone and camera", {true, true, false}, "zendula://localhost/", false},
        Case{"the screen", {false, false, true}, "zendula://localhost/", false},
        Case{"the screen with its sound", {true, false, true}, "zendula://localhost/", false},
        Case{"nothing at all", {false, false, false}, "zendula://localhost/", false},
        Case{"another site", {true, false, false}, "https://example.org/", false},
        Case{"a look-alike host", {true, false, false}, "zendula://localhost.example/", false},
        Case{"another host of the scheme", {true, false, false}, "zendula://other/", false},
        Case{"a local file", {true, false, false}, "file:///home/u/zendula.html", false},
        Case{"no page yet", {true, false, false}, "", false}));

}  // namespace
}  // namespace zendula
