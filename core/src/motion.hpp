// The swing of a sounding ball: a cosine of the ball's beat phase, so that
// its ends fall on the ball's beats (beat 0 on the home side) however the
// tempo changes, with a swing that widens or narrows smoothly to the angle
// of a new tempo.
#pragma once

#include "beat_clock.hpp"

namespace core {

class Motion {
 public:
  Motion(double tempo, double start, double home_angle);

  // The ball rests at its home angle until its first beat.
  double angle_at(double t) const;

  // Takes the beat clock of the ball's schedule after a change, and eases
  // the swing from its width at `now` to `home_angle` by one beat after
  // the change has begun.
  void follow(const BeatClock& clock, double home_angle, double now);
  void shift(double dt);

  double start() const { return start_; }
  double period() const { return 60.0 / clock_.last().tempo; }
  double home_angle() const { return to_; }

 private:
  double amplitude_at(double t) const;

  BeatClock clock_;
  double start_;  // beat 0, before which the ball rests at home
  // The swing's width eases from `from_` at `ease_start_` to `to_` at
  // `ease_end_`; signed, the sign telling the home side.
  double from_;
  double to_;
  double ease_start_;
  double ease_end_;
};

}  // namespace core
