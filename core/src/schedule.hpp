// The beat clock of one sounding ball: the time of every beat, which beats
// open a bar, and each beat handed out exactly once. A tempo, bar or grid
// change takes effect from the first beat not yet handed out, so nothing
// already given to the voices moves.
#pragma once

#include <math.h>
#include <stdint.h>

#include "beat_clock.hpp"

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

  // Beat k's time, computed from k and the tempo piece it falls in every
  // time, so that the times never drift, however long the ball sounds.
  double beat_time(uint64_t k) const { return clock_.time_of(static_cast<double>(k)); }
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

  void shift(double dt) { clock_.shift(dt); }

  // From the next beat on the ball plays at `tempo` (clamped to 1..300);
  // the beat before it keeps its time. Called again before that beat, the
  // later call wins.
  void set_tempo(double tempo);
  // From the first beat at or after time t, the tempo moves by `slope` BPM
  // a beat from `tempo` towards `end` and holds there.
  void change_at(double t, double tempo, double slope, double end);
  // The grid moves by dt seconds from the next beat on; the swing gets
  // there from `now` without a jump. A move that would take the grid out
  // of kClockRange changes nothing.
  void retime(double now, double dt);
  // A tempo change heard at once: the next beat comes at the first beat
  // after `now` of a grid at `tempo` (clamped to 1..300) laid from the last
  // beat handed out, so at most one new beat away, and the swing goes there
  // from where it is without a jump; a beat handed out but still to sound
  // keeps its time and the new tempo runs from it. With nothing handed out
  // beat 0 keeps its time. Changes planned from there on are replaced; a
  // NaN tempo or a `now` that is not finite changes nothing.
  void retempo(double now, double tempo);
  // The beats handed out at or after time t are taken back (the voices let
  // go of them first): the next call hands them out again, at their times
  // then. A tempo change takes back what has not begun to sound, so that
  // its grid is laid from the last beat struck, not from one a tempo
  // given a moment before scheduled. At most kMaxTakeBack beats go back;
  // a t that is NaN takes none. Returns how many went back.
  static constexpr uint32_t kMaxTakeBack = 1024;
  uint32_t take_back(double t);
  void set_measure(uint32_t measure) { measure_ = measure > 1 ? measure : 1; }

  double phase_at(double t) const { return clock_.phase_at(t); }
  const BeatClock& clock() const { return clock_; }
  // The beat length at the tempo of the next beat to be handed out.
  double beat_duration() const;
  uint64_t next_index() const { return next_index_; }
  uint32_t measure() const { return measure_; }

 private:
  bool due(uint64_t k, double t) const {
    const double time = beat_time(k);
    return fabs(time) <= kClockRange && time < t;  // NaN and infinities are never due
  }

  BeatClock clock_;
  uint64_t next_index_ = 0;
  uint32_t measure_;
};

}  // namespace core
