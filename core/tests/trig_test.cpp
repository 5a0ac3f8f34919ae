#include "trig.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include <random>

namespace core {
namespace {

constexpr long double kPiL = 3.141592653589793238462643383279502884L;

// Distance in units of the last place of the reference value.
double ulps(double actual, long double reference) {
  const double nearest = static_cast<double>(reference);
  const double ulp = nextafter(fabs(nearest), INFINITY) - fabs(nearest);
  return static_cast<double>(fabsl(static_cast<long double>(actual) - reference)) / ulp;
}

TEST(Trig, SinAndCosAreWithinAnUlpOverAQuarterTurnEitherSide) {
  std::mt19937_64 random(1);
  std::uniform_real_distribution<double> angle(-1.5707963267948966, 1.5707963267948966);
  double worst_sin = 0, worst_cos = 0;
  for (int i = 0; i < 200000; ++i) {
    const double x = i < 4 ? (i < 2 ? 0.7853981633974483 : 1.5707963267948966) * (i % 2 ? -1 : 1)
                           : angle(random);
    const SinCos sc = sin_cos(x);
    worst_sin = fmax(worst_sin, ulps(sc.sin, sinl(x)));
    worst_cos = fmax(worst_cos, ulps(sc.cos, cosl(x)));
  }
  EXPECT_LE(worst_sin, 1.0);
  EXPECT_LE(worst_cos, 1.0);
}

TEST(Trig, SinCosKeepsItsPrecisionFarOut) {
  std::mt19937_64 random(2);
  std::uniform_real_distribution<double> far(-1e6, 1e6);
  for (int i = 0; i < 20000; ++i) {
    const double x = far(random);
    const SinCos sc = sin_cos(x);
    ASSERT_NEAR(sc.sin, sinl(x), 1e-15) << x;
    ASSERT_NEAR(sc.cos, cosl(x), 1e-15) << x;
  }
}

TEST(Trig, KnownValues) {
  EXPECT_EQ(sin_cos(0).sin, 0);
  EXPECT_EQ(sin_cos(0).cos, 1);
  EXPECT_EQ(sin_cos(1.5707963267948966).cos, 6.123233995736766e-17);
  EXPECT_EQ(sin_cos(-1.5707963267948966).sin, -1);
  EXPECT_TRUE(isnan(sin_cos(NAN).sin));
  EXPECT_TRUE(isnan(sin_cos(INFINITY).cos));
}

TEST(Trig, CosPiIsExactAtQuarterTurnsAndPeriodicInTwo) {
  struct Case {
    double x, value;
  };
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
    ASSERT_EQ(cos_pi(far), cos_pi(far - 2048.0)) << x;
    ASSERT_EQ(cos_pi(-x), cos_pi(x)) << x;
  }
  EXPECT_LT(worst, 2.3e-16);
  EXPECT_TRUE(isnan(cos_pi(NAN)));
  EXPECT_TRUE(isnan(cos_pi(-INFINITY)));
}

}  // namespace
}  // namespace core
