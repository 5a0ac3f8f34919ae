/*
 * Compares the core's sine, cosine and cos_pi with the long double functions of the C library, and
 * with exact values where these are known. The random inputs come from fixed seeds, so a failure
 * repeats on the next run with the same standard library.
 */
#include "trig.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include <random>

namespace core {
namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;

// Distance in units of the last place of the reference value.
double ulps(double actual, long double reference) {
  // The spacing is taken at the rounded reference, but the error is measured from the unrounded
  // one, so errors below one ulp still show.
  const double nearest = static_cast<double>(reference);
  const double ulp = nextafter(fabs(nearest), INFINITY) - fabs(nearest);
  return static_cast<double>(fabsl(static_cast<long double>(actual) - reference)) / ulp;
}

TEST(Trig, SinAndCosAreWithinAnUlpOverAQuarterTurnEitherSide) {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> angle(-1.5707963267948966, 1.5707963267948966);
  double worst_sin = 0, worst_cos = 0;
  for (int i = 0; i < 200000; ++i) {
    // The first four inputs are pi/4, -pi/4, pi/2 and -pi/2, since random draws would hardly ever
    // hit these edges.
    const double x = i < 4 ? (i < 2 ? 0.7853981633974483 : 1.5707963267948966) * (i % 2 ? -1 : 1)
                           : angle(random);
    worst_sin = fmax(worst_sin, ulps(sine(x), sinl(x)));
    worst_cos = fmax(worst_cos, ulps(cosine(x), cosl(x)));
  }
  EXPECT_LE(worst_sin, 1.0);
  EXPECT_LE(worst_cos, 1.0);
}

TEST(Trig, SineAndCosineKeepTheirPrecisionFarOut) {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> far(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    const double x = far(random);
    // The bound is absolute because near a multiple of pi the sine is almost 0, where an ulp is
    // far smaller than 1e-15.
    ASSERT_NEAR(sine(x), sinl(x), 1e-15) << x;
    ASSERT_NEAR(cosine(x), cosl(x), 1e-15) << x;
  }
}

TEST(Trig, KnownValues) {
  EXPECT_EQ(sine(0), 0);
  EXPECT_EQ(cosine(0), 1);
  EXPECT_EQ(cosine(1.5707963267948966), 6.123233995736766e-17);  // the double nearest pi/2
  EXPECT_EQ(sine(-1.5707963267948966), -1);
  EXPECT_TRUE(isnan(sine(NAN)));
  EXPECT_TRUE(isnan(cosine(INFINITY)));
}

TEST(Trig, CosPiIsExactAtQuarterTurnsAndPeriodicInTwo) {
  struct Case {
    double x, value;
  };
  // 9007199254740993 has no double and rounds to the even 9007199254740992, hence 1;
  // 4503599627370497 is exact and odd, hence -1.
  const Case cases[] = {{0, 1},
                        {0.5, 0},
                        {1, -1},
                        {1.5, 0},
                        {2, 1},
                        {-1, -1},
                        {1e6 + 0.5, 0},
                        {1e6 + 1, -1},
                        {9007199254740993.0, 1},
                        {4503599627370497.0, -1}};
  for (const Case& c : cases) EXPECT_EQ(fabs(cos_pi(c.x) - c.value), 0) << c.x;
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> unit(0, 2);
  double worst = 0;
  for (int i = 0; i < 100000; ++i) {
    const double x = unit(random);
    worst = fmax(worst, fabs(cos_pi(x) - static_cast<double>(cosl(kPiL * x))));
    // Shifting by whole turns changes nothing, however far out.
    const double far = x + 2048.0;
    // Adding 2048 can round off low bits of x, so the comparison uses far - 2048.0, which is
    // exact, instead of x.
    ASSERT_EQ(cos_pi(far), cos_pi(far - 2048.0)) << x;
    ASSERT_EQ(cos_pi(-x), cos_pi(x)) << x;
  }
  EXPECT_LT(worst, 2.3e-16);
  EXPECT_TRUE(isnan(cos_pi(NAN)));
  EXPECT_TRUE(isnan(cos_pi(-INFINITY)));
}

}  // namespace
}  // namespace core
