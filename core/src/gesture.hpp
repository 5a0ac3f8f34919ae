// The pull gesture of one ball: turns the press, moves and release of the
// pointer holding the ball into thread length, home angle, tempo and the
// event codes the stage acts on.
#pragma once

#include <stdint.h>

namespace core {

enum class GesturePhase : uint8_t {
  Idle = 0,      // resting, silent, not held
  Pressed = 1,   // a resting ball was pressed and has not moved yet
  Pulling = 2,   // held and pulled: every move sets length, angle and tempo
  Swinging = 3,  // sounding, not held
  Held = 4,      // a swinging ball is pressed and still sounds
  Stopped = 5,   // a held swinging ball was pulled down and stopped
  Deleting = 6,  // the held ball is in the trash band
};

enum class GestureEvent : uint8_t {
  None = 0,
  Grab = 1,
  Pull = 2,
  Release = 3,
  Start = 4,
  Stop = 5,
  DeleteArm = 6,
  DeleteDisarm = 7,
  Delete = 8,
};

// The measures a gesture is created with, in the order of the module's
// creation call.
struct GestureSetup {
  double pivot_x;
  double pivot_y;
  double length;
  double stop_distance;
  double min_length;
  double max_length;
  double height;
  double delete_margin;
  double grab_slop;
};

class Gesture {
 public:
  // Distance of the trash band's lower edge above the stage bottom.
  static constexpr double kTrashFloor = 64.0;
  // Proximity from which a held ball counts as dropped in the trash band.
  static constexpr double kDeleteThreshold = 0.02;

  explicit Gesture(const GestureSetup& setup);

  GestureEvent on_down(double x, double y);
  GestureEvent on_move(double x, double y);
  GestureEvent on_up();
  void start();
  void set_tempo(double tempo);
  void set_angle(double angle);
  void set_reposition(bool flag) { reposition_ = flag; }

  double anchor_x() const;
  double anchor_y() const;
  double length() const { return length_; }
  double angle() const { return angle_; }
  double bpm() const { return bpm_; }
  double delete_proximity() const { return delete_proximity_; }
  double min_length() const { return min_length_; }
  double max_length() const { return max_length_; }
  GesturePhase phase() const { return phase_; }
  bool sounding() const { return sounding_; }
  bool reposition() const { return reposition_; }

 private:
  GestureEvent move_while_sounding(double x, double y);
  void pull_to(double x, double y);

  double pivot_x_;
  double pivot_y_;
  double down_x_ = 0.0;
  double down_y_ = 0.0;
  double length_;
  double angle_ = 0.0;
  double bpm_ = 1.0;
  double stop_distance_;
  double min_length_;
  double max_length_;
  double height_;
  double delete_margin_;
  double grab_slop_;
  double delete_proximity_ = 0.0;
  GesturePhase phase_ = GesturePhase::Idle;
  bool sounding_ = false;
  bool reposition_ = false;
};

}  // namespace core
