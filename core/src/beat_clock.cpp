#include "beat_clock.hpp"

#include <math.h>

#include "numeric.hpp"
#include "tempo_curve.hpp"

namespace core {
namespace {

// Beats from a ramp's start to where it reaches its end tempo.
double ramp_beats(const TempoPiece& p) { return (p.end - p.tempo) / p.slope; }

// Seconds a ramp takes to reach its end tempo: the integral of 60 / tempo
// over its beats, with the tempo linear in the phase.
double ramp_seconds(const TempoPiece& p) { return 60.0 / p.slope * log(p.end / p.tempo); }

double piece_time(const TempoPiece& p, double phase) {
  const double dp = phase - p.phase;
  // Before its start (only the first piece is asked that) and on a
  // constant piece the beats are evenly spaced: start + beat length * k,
  // the product a plain grid has always been computed with. A piece's
  // tempo is clamped already, except a bridge's, which may lie outside.
  if (p.slope == 0.0 || dp <= 0.0) return p.time + 60.0 / p.tempo * dp;
  const double ramp = ramp_beats(p);
  if (dp <= ramp) return p.time + 60.0 / p.slope * log1p(p.slope * dp / p.tempo);
  return p.time + ramp_seconds(p) + 60.0 / p.end * (dp - ramp);
}

double piece_phase(const TempoPiece& p, double t) {
  const double dt = t - p.time;
  if (p.slope == 0.0 || dt <= 0.0) return p.phase + dt * p.tempo / 60.0;
  const double seconds = ramp_seconds(p);
  if (dt <= seconds) return p.phase + p.tempo / p.slope * expm1(p.slope * dt / 60.0);
  return p.phase + ramp_beats(p) + (dt - seconds) * p.end / 60.0;
}

double piece_tempo(const TempoPiece& p, double phase) {
  const double dp = phase - p.phase;
  if (p.slope == 0.0 || dp <= 0.0) return p.tempo;
  return dp >= ramp_beats(p) ? p.end : p.tempo + p.slope * dp;
}

// A piece from its wishes: tempos within 1..300, and a ramp only when its
// slope is a number that leads from its tempo towards its end. A slope so
// gentle (a denormal, say) that the closed forms' 60 / slope overflows
// would make every time on the ramp inf * 0, a NaN; it changes the tempo by
// nothing over any span a clock can tell, so it is a constant tempo.
TempoPiece make_piece(double phase, double time, double tempo, double slope, double end) {
  const double from = clamp(tempo, kMinTempo, kMaxTempo);
  const double to = clamp(end, kMinTempo, kMaxTempo);
  if (!isfinite(slope) || !isfinite(60.0 * kMaxTempo / slope) || !((to - from) * slope > 0.0)) {
    return {phase, time, from, 0.0, from};
  }
  return {phase, time, from, slope, to};
}

}  // namespace

BeatClock::BeatClock(double tempo, double start) : pieces_{make_piece(0.0, start, tempo, 0, 0)} {}

uint32_t BeatClock::piece_for_phase(double phase) const {
  uint32_t i = count_ - 1;
  while (i > 0 && pieces_[i].phase > phase) --i;
  return i;
}

uint32_t BeatClock::piece_for_time(double t) const {
  uint32_t i = count_ - 1;
  while (i > 0 && pieces_[i].time > t) --i;
  return i;
}

double BeatClock::time_of(double phase) const {
  return piece_time(pieces_[piece_for_phase(phase)], phase);
}

double BeatClock::phase_at(double t) const { return piece_phase(pieces_[piece_for_time(t)], t); }

double BeatClock::tempo_at_phase(double phase) const {
  return piece_tempo(pieces_[piece_for_phase(phase)], phase);
}

void BeatClock::append(const TempoPiece& piece) {
  if (count_ == kCapacity) {
    for (uint32_t i = 1; i < count_; ++i) pieces_[i - 1] = pieces_[i];
    --count_;
  }
  pieces_[count_++] = piece;
}

void BeatClock::change_at_phase(double phase, double tempo, double slope, double end) {
  if (!isfinite(phase) || !isfinite(tempo)) return;
  const double time = time_of(phase);
  if (!isfinite(time)) return;
  // Changes planned from here on are replaced; the first piece always stays
  // unless this one starts where it does.
  while (count_ > 1 && pieces_[count_ - 1].phase >= phase) --count_;
  if (pieces_[0].phase >= phase) count_ = 0;
  append(make_piece(phase, time, tempo, slope, end));
}

void BeatClock::change_at_time(double t, double tempo, double slope, double end) {
  if (!isfinite(t)) return;
  const double phase = phase_at(t);
  change_at_phase(phase, tempo, slope, end);
}

void BeatClock::bridge(double from_phase, double from_time, double phase, double t, double tempo) {
  if (!isfinite(from_phase) || !isfinite(from_time) || !isfinite(phase) || !isfinite(t) ||
      !isfinite(tempo) || !(phase > from_phase) || !(t > from_time)) {
    return;
  }
  const double span = 60.0 * (phase - from_phase) / (t - from_time);
  while (count_ > 1 && pieces_[count_ - 1].phase >= from_phase) --count_;
  if (pieces_[0].phase >= from_phase) count_ = 0;
  // The bridge's own pace may lie outside 1..300 for a moment; it carries
  // no beat of its own, only the swing from one beat to the moved one.
  append({from_phase, from_time, span, 0.0, span});
  append(make_piece(phase, t, tempo, 0, 0));
}

void BeatClock::shift(double dt) {
  for (uint32_t i = 0; i < count_; ++i) pieces_[i].time += dt;
}

}  // namespace core
