// The beat clock of a ball: which beat (a real-valued phase, beat k at
// phase k) falls at which time, as the ball's tempo changes. It is a chain
// of pieces, each starting at a phase and time that lie on the piece before
// it, so a change never moves a beat already given and never makes the
// swing jump. Within a piece the tempo is constant or moves linearly with
// the phase towards an end tempo and then holds there; both have closed
// forms, so every beat time is computed from its piece's start and never
// drifts, however long the ball sounds.
#pragma once

#include <stdint.h>

namespace core {

struct TempoPiece {
  double phase;  // where the piece starts, in beats
  double time;   // when, in seconds
  double tempo;  // BPM at its start
  double slope;  // BPM per beat; 0 for a constant tempo
  double end;    // BPM at which a ramp stops and holds (tempo when slope is 0)
};

class BeatClock {
 public:
  // Pieces kept: the current one, the changes still ahead, and a few past
  // ones for a picture drawn slightly behind the audio clock. A change
  // beyond this drops the oldest piece.
  static constexpr uint32_t kCapacity = 16;

  BeatClock(double tempo, double start);

  double time_of(double phase) const;
  double phase_at(double t) const;
  double tempo_at_phase(double phase) const;

  // From `phase` on the tempo is `tempo`, moving by `slope` BPM per beat
  // until it reaches `end`. The piece starts where the clock now puts that
  // phase; every change planned at or after it is replaced.
  void change_at_phase(double phase, double tempo, double slope = 0.0, double end = 0.0);
  // The same, from the phase the clock puts at time t.
  void change_at_time(double t, double tempo, double slope = 0.0, double end = 0.0);
  // Beat `phase` moves to time `t` (a later or earlier beat grid): the
  // clock goes from (from_phase, from_time), a point on it now, to there at
  // one tempo, then on at `tempo`.
  void bridge(double from_phase, double from_time, double phase, double t, double tempo);

  void shift(double dt);

  uint32_t size() const { return count_; }
  const TempoPiece& piece(uint32_t i) const { return pieces_[i]; }
  // The newest piece: the last change.
  const TempoPiece& last() const { return pieces_[count_ - 1]; }

 private:
  uint32_t piece_for_phase(double phase) const;
  uint32_t piece_for_time(double t) const;
  void append(const TempoPiece& piece);

  TempoPiece pieces_[kCapacity];
  uint32_t count_ = 1;
};

}  // namespace core
