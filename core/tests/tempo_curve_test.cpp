/*
 * Pins the angle-to-tempo curve, its inverse and the beat length derived from a tempo, including
 * how each clamps input outside its range.
 */
#include "tempo_curve.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

constexpr double kDegree = 3.141592653589793 / 180.0;

TEST(TempoCurve, TempoRisesWithTheSquareOfTheAngleUpToSixtyDegrees) {
  struct Case {
    double degrees;
    double tempo;
  };
  // The values follow 1 + 299 * (degrees / 60)^2: 15 degrees gives 1 + 299 / 16 = 19.6875. Beyond
  // either end the tempo holds at 300 or 1.
  const Case cases[] = {{0, 1},    {15, 19.6875}, {30, 75.75}, {45, 169.1875},
                        {60, 300}, {75, 300},     {180, 300},  {-10, 1}};
  for (const Case& c : cases) {
    EXPECT_NEAR(tempo_for_angle(c.degrees * kDegree), c.tempo, 1e-9) << c.degrees << " degrees";
  }
  EXPECT_EQ(tempo_for_angle(kTopAngle), 300.0);
}

TEST(TempoCurve, AngleForTempoInvertsTheCurveWithinOneToThreeHundred) {
  EXPECT_NEAR(angle_for_tempo(120), 0.660642, 1e-6);
  EXPECT_EQ(angle_for_tempo(1), 0.0);
  EXPECT_EQ(angle_for_tempo(0), 0.0);
  EXPECT_EQ(angle_for_tempo(300), kTopAngle);
  EXPECT_EQ(angle_for_tempo(1000), kTopAngle);
  for (double tempo = 1; tempo <= 300; tempo += 7.25) {
    EXPECT_NEAR(tempo_for_angle(angle_for_tempo(tempo)), tempo, 1e-9) << tempo;
  }
}

TEST(TempoCurve, BeatSecondsUseTheClampedTempo) {
  EXPECT_EQ(beat_seconds(120), 0.5);
  EXPECT_EQ(beat_seconds(75), 0.8);
  // Tempo 0 is raised to 1, hence 60 seconds; 1000 is lowered to 300, hence 0.2.
  EXPECT_EQ(beat_seconds(0), 60.0);
  EXPECT_EQ(beat_seconds(-5), 60.0);
  EXPECT_EQ(beat_seconds(1000), 0.2);
}

}  // namespace
}  // namespace core
