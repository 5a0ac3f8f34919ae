#include "motion.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include "numeric.hpp"

namespace core {
namespace {

TEST(Motion, RestsAtHomeUntilTheFirstBeatThenSwingsBeatToBeat) {
  const Motion m(120, 10.0, 0.5);  // period 0.5 s
  struct Case {
    double t;
    double angle;
  };
  // At 10.125 a quarter of the 0.5 s period has passed, so the angle is 0.5 * cos(pi / 4).
  const Case cases[] = {
      {-1e9, 0.5},
      {9.0, 0.5},
      {10.0, 0.5},
      {10.5, -0.5},
      {11.0, 0.5},
      {11.5, -0.5},
      {10.125, 0.5 * cos(3.141592653589793 / 4)},
  };
  for (const Case& c : cases) EXPECT_NEAR(m.angle_at(c.t), c.angle, 1e-12) << "t = " << c.t;
  EXPECT_EQ(m.angle_at(10.0), 0.5);            // exactly home, not a cosine of 0
  EXPECT_NEAR(m.angle_at(10.25), 0.0, 1e-15);  // straight down halfway between beats
}

TEST(Motion, PeriodFollowsTheClampedTempo) {
  struct Case {
    double tempo;
    double period;
  };
  // The period is 60 / tempo with the tempo held to 1..300, so 1000 gives 60 / 300 = 0.2 s and -30
  // gives 60 s.
  const Case cases[] = {{0, 60}, {-30, 60}, {1, 60}, {120, 0.5}, {300, 0.2}, {1000, 0.2}};
  for (const Case& c : cases) {
    const Motion m(c.tempo, 0.0, 0.3);
    EXPECT_DOUBLE_EQ(m.period(), c.period) << c.tempo;
    EXPECT_NEAR(m.angle_at(c.period), -0.3, 1e-12) << c.tempo;
    EXPECT_NEAR(m.angle_at(2 * c.period), 0.3, 1e-12) << c.tempo;
  }
}

TEST(Motion, HalfAPeriodAfterStartIsPracticallyStraightDown) {
  const Motion m(60, 2.0, 1.0);
  // The cosine of a rounded pi / 2 is about 6e-17 rather than 0, hence a bound instead of
  // equality.
  EXPECT_LT(fabs(m.angle_at(2.5)), 1e-15);
}

TEST(Motion, ZeroHomeAngleStaysDownAndNegativeStartsLeft) {
  const Motion still(200, 0.0, 0.0);
  for (double t : {-1.0, 0.0, 0.1, 0.15, 7.3}) EXPECT_EQ(still.angle_at(t), 0.0) << t;
  const Motion left(60, 0.0, -0.4);
  EXPECT_EQ(left.angle_at(0.0), -0.4);
  EXPECT_NEAR(left.angle_at(1.0), 0.4, 1e-12);
}

// The stage draws whatever angle comes back, so each is a finite angle
// within a quarter turn, whatever the numbers the swing was made with.
TEST(Motion, InputsThatAreNotNumbersLeaveTheBallAtHome) {
  struct Case {
    const char* what;
    double tempo, start, home, t, angle;
  };
  // In the overflow case both numbers are finite, but their difference of 3.4e308 exceeds the
  // largest double and becomes infinite.
  const Case cases[] = {
      {"NaN tempo, after the start", NAN, 0.0, 0.5, 1.0, 0.5},
      {"NaN tempo, before the start", NAN, 0.0, 0.5, -1.0, 0.5},
      {"NaN time", 60, 0.0, 0.5, NAN, 0.5},
      {"infinite time", 60, 0.0, 0.5, INFINITY, 0.5},
      {"NaN start", 60, NAN, 0.5, 1.0, 0.5},
      {"a distance that overflows", 60, -1.7e308, 0.5, 1.7e308, 0.5},
      {"NaN home angle", 60, 0.0, NAN, 0.5, 0.0},
      {"a home angle past a quarter turn", 60, 0.0, 2.08, 0.0, kHalfPi},
      {"an infinite home angle", 60, 0.0, -INFINITY, 2.0, -kHalfPi},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Motion(c.tempo, c.start, c.home).angle_at(c.t), c.angle) << c.what;
  }
}

// The stage draws a thread within a quarter turn of straight down, so the
// easing width must never pass its end, not even by the last bit.
TEST(Motion, AWidthEasedToAQuarterTurnNeverPassesIt) {
  BeatClock clock(60, 0.0);
  clock.change_at_phase(1e12, 60);  // the ease then ends a beat after it
  Motion m(60, 0.0, 0.0);
  m.follow(clock, kHalfPi, 0.0);
  double widest = 0;
  // On the beats, where the swing is at its ends: the width itself.
  for (double t = 1e12 - 2e5; t <= 1e12 + 2; t += 1) widest = fmax(widest, fabs(m.angle_at(t)));
  EXPECT_LE(widest, kHalfPi);
  EXPECT_EQ(fabs(m.angle_at(1e12 + 2)), kHalfPi);
}

}  // namespace
}  // namespace core
