#include "motion.hpp"

#include <math.h>

#include "numeric.hpp"
#include "trig.hpp"

namespace core {
namespace {

// A thread hangs within a quarter turn either side of straight down; a home
// angle that is not a number hangs straight down.
double hanging(double angle) { return isnan(angle) ? 0.0 : clamp(angle, -kHalfPi, kHalfPi); }

}  // namespace

Motion::Motion(double tempo, double start, double home_angle)
    : clock_(tempo, start),
      start_(start),
      from_(hanging(home_angle)),
      to_(hanging(home_angle)),
      ease_start_(start),
      ease_end_(start) {}

double Motion::amplitude_at(double t) const {
  if (!(t < ease_end_)) return to_;
  if (t <= ease_start_) return from_;
  // Smoothstep: the width starts and ends its change without a kink.
  // Rounding can carry it a bit past its end, and a thread eased to a
  // quarter turn past it, so it is held between its ends.
  const double k = (t - ease_start_) / (ease_end_ - ease_start_);
  const double width = from_ + (to_ - from_) * (k * k * (3.0 - 2.0 * k));
  return clamp(width, fmin(from_, to_), fmax(from_, to_));
}

double Motion::angle_at(double t) const {
  if (t <= start_) return amplitude_at(t);
  // A time, start or tempo that is not a number, or a time so far from
  // the start that the phase overflows, gives no place in the swing: the
  // ball stays at home rather than vanish from the stage.
  const double phase = clock_.phase_at(t);
  if (!isfinite(phase)) return amplitude_at(t);
  return amplitude_at(t) * cos_pi(phase);
}

void Motion::follow(const BeatClock& clock, double home_angle, double now) {
  if (!isfinite(home_angle) || !isfinite(now)) return;
  from_ = amplitude_at(now);
  to_ = hanging(home_angle);
  clock_ = clock;
  const double first = clock_.time_of(0.0);
  if (isfinite(first)) start_ = first;
  const TempoPiece& change = clock_.last();
  const double begins = change.time > now ? change.time : now;
  ease_start_ = now;
  ease_end_ = begins + 60.0 / change.tempo;
}

void Motion::shift(double dt) {
  clock_.shift(dt);
  start_ += dt;
  ease_start_ += dt;
  ease_end_ += dt;
}

}  // namespace core
