#include "gesture.hpp"

#include <math.h>

#include "numeric.hpp"
#include "tempo_curve.hpp"
#include "trig.hpp"

namespace core {

namespace {

struct LengthBounds {
  double min;
  double max;
};

// Every length clamp needs ordered bounds that are numbers. The stage's
// bounds invert on a very short window (the minimum grows with the ball,
// the maximum shrinks with the window); there the ball must still fit on
// the stage, so the maximum wins and the minimum is lowered to it. A bound
// that is not a finite number (NaN or infinite: no stage measures that)
// takes the other bound's value; two such bounds become 0. A length is
// then always finite.
LengthBounds repair_bounds(double min, double max) {
  if (!isfinite(min)) min = max;
  if (!isfinite(max)) max = min;
  if (!isfinite(min)) min = max = 0.0;
  if (min > max) min = max;
  return {min, max};
}

}  // namespace

Gesture::Gesture(const GestureSetup& setup)
    : pivot_x_(setup.pivot_x),
      pivot_y_(setup.pivot_y),
      stop_distance_(setup.stop_distance),
      height_(setup.height),
      delete_margin_(setup.delete_margin),
      grab_slop_(setup.grab_slop) {
  const LengthBounds bounds = repair_bounds(setup.min_length, setup.max_length);
  min_length_ = bounds.min;
  max_length_ = bounds.max;
  // A length that is not a number starts at the shortest thread.
  length_ = isnan(setup.length) ? min_length_ : clamp(setup.length, min_length_, max_length_);
}

double Gesture::anchor_x() const { return pivot_x_ + length_ * sine(angle_); }

double Gesture::anchor_y() const { return pivot_y_ + length_ * cosine(angle_); }

GestureEvent Gesture::on_down(double x, double y) {
  delete_proximity_ = 0.0;
  down_x_ = x;
  down_y_ = y;
  switch (phase_) {
    case GesturePhase::Idle:
      phase_ = GesturePhase::Pressed;
      return GestureEvent::Grab;
    case GesturePhase::Swinging:
      phase_ = GesturePhase::Held;
      return GestureEvent::Grab;
    default:
      return GestureEvent::None;
  }
}

GestureEvent Gesture::on_move(double x, double y) {
  if (phase_ == GesturePhase::Idle) return GestureEvent::None;

  // The band runs from (height - 64 - margin), proximity 0, down to
  // (height - 64), proximity 1. A NaN proximity (a zero-height band hit
  // exactly on its line, or a NaN pointer) counts as outside the band so
  // the read-back always stays within 0..1.
  const double band_top = height_ - kTrashFloor - delete_margin_;
  double proximity = (y - band_top) / delete_margin_;
  if (!(proximity > 0.0)) proximity = 0.0;
  if (proximity > 1.0) proximity = 1.0;
  delete_proximity_ = proximity;

  if (proximity >= kDeleteThreshold) {
    if (phase_ == GesturePhase::Deleting) return GestureEvent::None;
    phase_ = GesturePhase::Deleting;
    return GestureEvent::DeleteArm;
  }

  switch (phase_) {
    case GesturePhase::Pressed:
    case GesturePhase::Pulling:
      // A resting ball has no slop: the first move already pulls.
      phase_ = GesturePhase::Pulling;
      pull_to(x, y);
      return GestureEvent::Pull;
    case GesturePhase::Swinging:
    case GesturePhase::Held:
      return move_while_sounding(x, y);
    case GesturePhase::Deleting:
      // Back out of the band; this move does not pull, the next one does.
      phase_ = sounding_ ? GesturePhase::Held : GesturePhase::Pulling;
      return GestureEvent::DeleteDisarm;
    default:
      return GestureEvent::None;
  }
}

GestureEvent Gesture::move_while_sounding(double x, double y) {
  if (!reposition_ && y - anchor_y() > stop_distance_) {
    phase_ = GesturePhase::Stopped;
    sounding_ = false;
    return GestureEvent::Stop;
  }
  if (phase_ != GesturePhase::Held) return GestureEvent::None;
  if (hypot(x - down_x_, y - down_y_) <= grab_slop_) return GestureEvent::None;
  // Moving down past the slop (but not far enough to stop) keeps the ball
  // swinging, unless the stage is paused and every direction takes over.
  if (y - down_y_ > 0.0 && !reposition_) return GestureEvent::None;
  phase_ = GesturePhase::Pulling;
  sounding_ = false;
  pull_to(x, y);
  return GestureEvent::Pull;
}

void Gesture::pull_to(double x, double y) {
  const double dx = x - pivot_x_;
  const double dy = y - pivot_y_;
  // A position that is not a number (a broken event, or a pivot no stage
  // has) pulls nothing: the thread keeps its length, angle and tempo.
  if (isnan(dx) || isnan(dy)) return;
  length_ = clamp(hypot(dx, dy), min_length_, max_length_);

  // Direction from the pivot, 0 straight down, positive towards +x; a
  // pointer above the rail gives a magnitude over 90 degrees.
  double direction = kHalfPi - atan2(dy, dx);
  while (direction > kPi) direction -= kTwoPi;
  while (direction < -kPi) direction += kTwoPi;

  angle_ = clamp(direction, -kHalfPi, kHalfPi);
  bpm_ = tempo_for_angle(fabs(direction));
}

GestureEvent Gesture::on_up() {
  delete_proximity_ = 0.0;
  switch (phase_) {
    case GesturePhase::Pressed:
      phase_ = GesturePhase::Idle;
      return GestureEvent::Release;
    case GesturePhase::Pulling:
      phase_ = GesturePhase::Swinging;
      sounding_ = true;
      return GestureEvent::Start;
    case GesturePhase::Held:
      phase_ = GesturePhase::Swinging;
      return GestureEvent::None;
    case GesturePhase::Stopped:
      phase_ = GesturePhase::Idle;
      return GestureEvent::None;
    case GesturePhase::Deleting:
      phase_ = GesturePhase::Idle;
      sounding_ = false;
      return GestureEvent::Delete;
    default:
      return GestureEvent::None;
  }
}

void Gesture::start() {
  phase_ = GesturePhase::Swinging;
  sounding_ = true;
}

// A tempo that is not a number changes nothing: the ball keeps its own.
void Gesture::set_tempo(double tempo) {
  if (isnan(tempo)) return;
  bpm_ = clamp(tempo, kMinTempo, kMaxTempo);
  const double magnitude = angle_for_tempo(tempo);
  angle_ = angle_ < 0.0 ? -magnitude : magnitude;
}

// An angle that is not a number changes nothing: the thread stays put.
void Gesture::set_angle(double angle) {
  if (isnan(angle)) return;
  angle_ = clamp(angle, -kHalfPi, kHalfPi);
}

}  // namespace core
