/*
 * Squares the clamped share of the top angle into a tempo and takes the root to go back.
 */
#include "tempo_curve.hpp"

#include <math.h>

#include "numeric.hpp"

namespace core {

double tempo_for_angle(double angle) {
  const double share = clamp(angle / kTopAngle, 0.0, 1.0);
  // At 30 degrees the share is 0.5: 1 + 299 * 0.25 = 75.75.
  return kMinTempo + (kMaxTempo - kMinTempo) * share * share;
}

double angle_for_tempo(double tempo) {
  const double clamped = clamp(tempo, kMinTempo, kMaxTempo);
  return kTopAngle * sqrt((clamped - kMinTempo) / (kMaxTempo - kMinTempo));
}

double beat_seconds(double tempo) { return 60.0 / clamp(tempo, kMinTempo, kMaxTempo); }

}  // namespace core
