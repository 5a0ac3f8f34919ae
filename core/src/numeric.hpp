// Small numeric helpers shared by the gesture, the motion and the schedule.
// The core is built for wasm32 without a C++ standard library, so only C
// headers are used here.
#pragma once

namespace core {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kTwoPi = 6.283185307179586;

// Two comparisons, low bound first. A NaN value fails both and passes
// through unchanged, which keeps a bad input visible in the results.
constexpr double clamp(double value, double low, double high) {
  if (value < low) value = low;
  if (value > high) value = high;
  return value;
}

}  // namespace core
