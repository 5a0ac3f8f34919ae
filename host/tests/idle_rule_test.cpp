/*
 * Checks the decision table that compares the idle inhibition now held with the one wished for and
 * names the step between them. An inhibition is wanted only while both flags of the wish are true.
 * The reason text matters only when one is both held and still wanted.
 */
#include "idle_rule.hpp"

#include <gtest/gtest.h>

namespace zendula {
namespace {

struct Case {
  const char* name;
  bool held;
  const char* held_reason;
  // In the table its values are, in order, whether it swings, the reason to show, and whether the
  // window is shown.
  IdleWish wish;
  // Keep means no change, so it is also the answer when nothing is held and nothing is wanted.
  IdleStep step;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class IdleRule : public testing::TestWithParam<Case> {};

TEST_P(IdleRule, InhibitsOnlyWhileSwingingOnAShownWindow) {
  const Case& c = GetParam();
  EXPECT_EQ(idle_step(c.held, c.held_reason, c.wish), c.step);
}

INSTANTIATE_TEST_SUITE_P(
    Wishes, IdleRule,
    testing::Values(
        Case{"starts swinging", false, "", {true, "Swinging", true}, IdleStep::Inhibit},
        Case{"goes on swinging", true, "Swinging", {true, "Swinging", true}, IdleStep::Keep},
        Case{"comes to rest or pauses",
             true,
             "Swinging",
             {false, "Swinging", true},
             IdleStep::Release},
        Case{"is minimised while swinging",
             true,
             "Swinging",
             {true, "Swinging", false},
             IdleStep::Release},
        Case{"swings while minimised", false, "", {true, "Swinging", false}, IdleStep::Keep},
        Case{"is shown again, still swinging",
             false,
             "",
             {true, "Swinging", true},
             IdleStep::Inhibit},
        Case{"at rest, shown", false, "", {false, "Swinging", true}, IdleStep::Keep},
        Case{"speaks another language",
             true,
             "Swinging",
             {true, "Oscilando", true},
             IdleStep::Renew},
        Case{"another language at rest",
             true,
             "Swinging",
             {false, "Oscilando", true},
             IdleStep::Release}),
    [](const testing::TestParamInfo<Case>& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, and they must stay
      // unique after the replacement: "goes on swinging" becomes goes_on_swinging.
      std::string name = info.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace zendula
