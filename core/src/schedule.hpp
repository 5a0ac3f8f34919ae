// The beat clock of one sounding ball: the time of every beat, which beats
// open a bar, and each beat handed out exactly once.
#pragma once

#include <stdint.h>

namespace core {

class Schedule {
 public:
  // One call hands out at most this many beats (a list just under 16 MiB
  // with its header). A bound
  // further ahead than that is served over several calls, still in order
  // and each beat once, so even an absurd bound never asks for more
  // memory than this.
  static constexpr uint32_t kMaxBeatsPerCall = (1u << 20) - 1;
  // Each beat is a (time, accent) pair of doubles in the list.
  static constexpr uint32_t kValuesPerBeat = 2;
  // Beats are handed out only at times within this many seconds either
  // side of 0 (2^40 s, some 35,000 years of an audio clock that starts at
  // 0). There a double still tells times a quarter of a millisecond
  // apart, so every beat falls strictly after the one before; further out
  // the steps of the fastest tempo would round away and beats would pile
  // up on one time.
  static constexpr double kClockRange = 1099511627776.0;

  Schedule(double tempo, double start, uint32_t measure);

  // Beat k falls at start + beat_duration * k, computed from k every time
  // so that the times never drift, however long the ball sounds.
  double beat_time(uint64_t k) const;
  bool accented(uint64_t k) const { return k % measure_ == 0; }

  // How many beats before t have not been handed out yet, up to
  // kMaxBeatsPerCall. A beat counts only when its time is a number below
  // t and within kClockRange: a NaN or infinite start, a NaN tempo or a
  // NaN or infinite bound yields no beat at all, so every call ends and
  // allocates nothing, and a start out of range yields none until a shift
  // brings it back.
  uint32_t due_before(double t) const;

  // Writes the next `count` beats as (time, accent) pairs into `out`
  // (2 * count doubles) and marks them handed out. `count` comes from
  // due_before with the same schedule state.
  void hand_out(double* out, uint32_t count);

  void shift(double dt) { start_ += dt; }

  double start() const { return start_; }
  double beat_duration() const { return beat_duration_; }
  uint64_t next_index() const { return next_index_; }
  uint32_t measure() const { return measure_; }

 private:
  bool due(uint64_t k, double t) const { return beat_time(k) < t; }

  double start_;
  double beat_duration_;
  uint64_t next_index_ = 0;
  uint32_t measure_;
};

}  // namespace core
