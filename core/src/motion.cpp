#include "motion.hpp"

#include <math.h>

#include "numeric.hpp"
#include "tempo_curve.hpp"
#include "trig.hpp"

namespace core {

// A thread hangs within a quarter turn either side of straight down; a home
// angle that is not a number hangs straight down.
Motion::Motion(double tempo, double start, double home_angle)
    : start_(start),
      period_(beat_seconds(tempo)),
      home_angle_(isnan(home_angle) ? 0.0 : clamp(home_angle, -kHalfPi, kHalfPi)) {}

double Motion::angle_at(double t) const {
  if (t <= start_) return home_angle_;
  // A time, start or tempo that is not a number, or a time so far from
  // the start that the distance overflows, gives no place in the swing:
  // the ball stays at home rather than vanish from the stage.
  const double phase = (t - start_) / period_;
  if (!isfinite(phase)) return home_angle_;
  return home_angle_ * cos_pi(phase);
}

}  // namespace core
