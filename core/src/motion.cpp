#include "motion.hpp"

#include "tempo_curve.hpp"
#include "trig.hpp"

namespace core {

Motion::Motion(double tempo, double start, double home_angle)
    : start_(start), period_(beat_seconds(tempo)), home_angle_(home_angle) {}

double Motion::angle_at(double t) const {
  if (t <= start_) return home_angle_;
  return home_angle_ * cos_pi((t - start_) / period_);
}

}  // namespace core
