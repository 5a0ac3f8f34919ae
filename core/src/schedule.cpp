#include "schedule.hpp"

#include <math.h>

#include "tempo_curve.hpp"

namespace core {

Schedule::Schedule(double tempo, double start, uint32_t measure)
    : start_(start), beat_duration_(beat_seconds(tempo)), measure_(measure > 1 ? measure : 1) {}

double Schedule::beat_time(uint64_t k) const {
  return start_ + beat_duration_ * static_cast<double>(k);
}

uint32_t Schedule::due_before(double t) const {
  if (!isfinite(t) || !isfinite(beat_duration_)) return 0;
  if (!(fabs(start_) <= kClockRange)) return 0;  // NaN and infinities included
  if (t > kClockRange) t = kClockRange;
  if (!due(next_index_, t)) return 0;

  // Estimate the count from the distance to the bound, then settle it
  // against the exact beat times: they rise with k, so a few steps either
  // way correct any rounding in the estimate.
  const double ahead = (t - start_) / beat_duration_ - static_cast<double>(next_index_);
  uint32_t count = 1;
  if (ahead >= kMaxBeatsPerCall) {
    count = kMaxBeatsPerCall;
  } else if (ahead > 1.0) {
    count = static_cast<uint32_t>(ceil(ahead));
  }
  while (count > 1 && !due(next_index_ + count - 1, t)) --count;
  while (count < kMaxBeatsPerCall && due(next_index_ + count, t)) ++count;
  return count;
}

void Schedule::hand_out(double* out, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t k = next_index_ + i;
    out[kValuesPerBeat * i] = beat_time(k);
    out[kValuesPerBeat * i + 1] = accented(k) ? 1.0 : 0.0;
  }
  next_index_ += count;
}

}  // namespace core
