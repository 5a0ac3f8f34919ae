// The swing of a sounding ball: an undamped cosine whose ends fall on the
// ball's beats, beat 0 on the home side.
#pragma once

namespace core {

class Motion {
 public:
  Motion(double tempo, double start, double home_angle);

  // The ball rests at its home angle until its first beat.
  double angle_at(double t) const;

  double start() const { return start_; }
  double period() const { return period_; }
  double home_angle() const { return home_angle_; }

 private:
  double start_;
  double period_;
  double home_angle_;
};

}  // namespace core
