#include "schedule.hpp"

#include <math.h>

#include "numeric.hpp"
#include "tempo_curve.hpp"

namespace core {

Schedule::Schedule(double tempo, double start, uint32_t measure)
    : clock_(tempo, start), measure_(measure > 1 ? measure : 1) {}

double Schedule::beat_duration() const {
  // Clamped: a retime that finds the swing right on a beat not handed out
  // starts its bridge there, and a bridge's pace is no tempo of the ball.
  return beat_seconds(clock_.tempo_at_phase(static_cast<double>(next_index_)));
}

uint32_t Schedule::due_before(double t) const {
  if (!isfinite(t)) return 0;
  if (t > kClockRange) t = kClockRange;
  if (!due(next_index_, t)) return 0;

  // Estimate the count from the phase at the bound, then settle it against
  // the exact beat times: they rise with k, so a few steps either way
  // correct any rounding in the estimate.
  const double ahead = clock_.phase_at(t) - static_cast<double>(next_index_);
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

void Schedule::set_tempo(double tempo) {
  clock_.change_at_phase(static_cast<double>(next_index_), tempo);
}

void Schedule::change_at(double t, double tempo, double slope, double end) {
  if (!isfinite(t)) return;
  // Never before a beat already handed out: those keep their times.
  const double handed = static_cast<double>(next_index_);
  if (clock_.phase_at(t) < handed) t = clock_.time_of(handed);
  clock_.change_at_time(t, tempo, slope, end);
}

void Schedule::retime(double now, double dt) {
  if (!isfinite(now) || !isfinite(dt) || dt == 0.0) return;
  // Nothing handed out yet: the whole grid, beat 0 included, moves.
  if (next_index_ == 0) {
    clock_.shift(dt);
    return;
  }
  // The swing leaves the old grid at the last beat handed out, or now if
  // that has passed: a point where the picture already is.
  const double last = static_cast<double>(next_index_ - 1);
  double from_phase = last;
  double from_time = clock_.time_of(last);
  if (from_time < now) {
    from_phase = clock_.phase_at(now);
    from_time = now;
  }
  // The next beat goes to the first beat of the moved grid that leaves the
  // swing at least half its pace to get there, so no beat is squeezed
  // against the last one; when that is a later beat of the moved grid, the
  // count of beats (and so the bars) goes on from there one beat later.
  // When the swing has already passed beats not handed out (the page fell
  // behind), those keep their times and the bridge leads to the first
  // beat still ahead of it.
  const double next = static_cast<double>(next_index_);
  const double target = from_phase < next ? next : floor(from_phase) + 1.0;
  if (!(target > from_phase)) return;  // phases too large to tell beats apart
  const double tempo = clock_.tempo_at_phase(target);
  const double need = 0.5 * 60.0 / tempo * (target - from_phase);
  auto leaves_room = [&](double grid) { return clock_.time_of(grid) + dt - from_time >= need; };
  // The grid beat is found from the phase at the time it must not come
  // before, not by stepping: a retime by years at the fastest tempo is
  // billions of beats. A few steps either way settle the rounding.
  double grid = ceil(clock_.phase_at(from_time + need - dt));
  if (!(grid > target)) grid = target;
  for (int i = 0; i < 4 && grid > target && leaves_room(grid - 1.0); ++i) grid -= 1.0;
  for (int i = 0; i < 4 && !leaves_room(grid); ++i) grid += 1.0;
  // A grid moved out of the clock's range is refused: there the swing's
  // phase no longer tells one second from the next, and a bridge laid
  // across it would leave phases that go back in time.
  const double t = clock_.time_of(grid) + dt;
  if (!leaves_room(grid) || !(fabs(t) <= kClockRange)) return;
  clock_.bridge(from_phase, from_time, target, t, tempo);
}

uint32_t Schedule::take_back(double t) {
  if (isnan(t)) return 0;
  uint32_t count = 0;
  while (next_index_ > 0 && count < kMaxTakeBack && !(beat_time(next_index_ - 1) < t)) {
    --next_index_;
    ++count;
  }
  return count;
}

void Schedule::retempo(double now, double tempo) {
  if (isnan(tempo) || !isfinite(now)) return;
  tempo = clamp(tempo, kMinTempo, kMaxTempo);
  if (next_index_ == 0) {
    clock_.change_at_phase(0.0, tempo);
    return;
  }
  // The new grid is laid from the last beat struck: the last handed out,
  // or, when the page fell behind and the swing has already passed beats
  // not handed out, the last of those. They keep their times and come at
  // once, as after any stall; the swing cannot go back to reach them.
  const double swing = clock_.phase_at(now);
  const double next = static_cast<double>(next_index_);
  const double last = swing >= next ? floor(swing) : next - 1.0;
  const double from = clock_.time_of(last);
  if (!isfinite(from)) return;
  // That beat still to sound (or the swing on it, to rounding): the new
  // tempo runs from it.
  if (from >= now || !(swing > last)) {
    clock_.change_at_phase(last, tempo);
    return;
  }
  // The first grid beat strictly after now, found from the time elapsed
  // rather than by stepping: after a retime far ahead the last beat may
  // lie years back. A few steps either way settle the rounding.
  const double beat = 60.0 / tempo;
  double k = floor((now - from) / beat) + 1.0;
  if (!(k >= 1.0)) k = 1.0;
  for (int i = 0; i < 4 && k > 1.0 && from + (k - 1.0) * beat > now; ++i) k -= 1.0;
  for (int i = 0; i < 4 && !(from + k * beat > now); ++i) k += 1.0;
  const double t = from + k * beat;
  if (!(t > now) || !isfinite(t)) return;
  clock_.bridge(swing, now, last + 1.0, t, tempo);
}

}  // namespace core
