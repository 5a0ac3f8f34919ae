#include "gesture.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include <functional>
#include <string>
#include <vector>

namespace core {
namespace {

constexpr double kPi = 3.141592653589793;

// Pivot (200, 0), thread 300, stop distance 120, lengths 60..600, stage
// height 800, trash band 100 high (from y 636 to y 736), grab slop 16.
constexpr GestureSetup kStage{200, 0, 300, 120, 60, 600, 800, 100, 16};

using P = GesturePhase;
using E = GestureEvent;

TEST(GestureCreation, ClampsTheLengthAndHangsStraightDown) {
  GestureSetup setup = kStage;
  setup.length = 10;
  const Gesture g(setup);
  EXPECT_EQ(g.length(), 60);
  EXPECT_EQ(g.angle(), 0);
  EXPECT_EQ(g.bpm(), 1);
  EXPECT_EQ(g.phase(), P::Idle);
  EXPECT_FALSE(g.sounding());
  EXPECT_EQ(g.delete_proximity(), 0);
  EXPECT_EQ(g.anchor_x(), 200);
  EXPECT_EQ(g.anchor_y(), 60);
}

TEST(GestureCreation, RepairsBoundsSoThatMinimumNeverExceedsMaximum) {
  struct Case {
    double min, max, length;
    double want_min, want_max, want_length;
  };
  const Case cases[] = {
      {60, 600, 300, 60, 600, 300},    // ordered: kept
      {300, 200, 250, 200, 200, 200},  // inverted (a very short stage): the maximum wins
      {300, 200, 100, 200, 200, 200},
      {NAN, 500, 100, 500, 500, 500},  // a NaN bound takes the other's value
      {60, NAN, 100, 60, 60, 60},
      {NAN, NAN, 100, 0, 0, 0},
      {1, -INFINITY, 112, 1, 1, 1},  // so does an infinite one: a length stays finite
      {-INFINITY, 600, 300, 600, 600, 600},
      {-INFINITY, INFINITY, 100, 0, 0, 0},
      {60, 600, NAN, 60, 600, 60},  // a length that is not a number: the shortest
  };
  for (const Case& c : cases) {
    GestureSetup setup = kStage;
    setup.min_length = c.min;
    setup.max_length = c.max;
    setup.length = c.length;
    Gesture g(setup);
    EXPECT_EQ(g.min_length(), c.want_min) << c.min << ".." << c.max;
    EXPECT_EQ(g.max_length(), c.want_max) << c.min << ".." << c.max;
    EXPECT_EQ(g.length(), c.want_length) << c.min << ".." << c.max;
    // Pulls keep the length within the repaired bounds, near and far.
    g.on_down(200, 0);
    for (double x : {200.0, 900.0}) {
      g.on_move(x, x == 200.0 ? 1.0 : 300.0);
      EXPECT_GE(g.length(), c.want_min);
      EXPECT_LE(g.length(), c.want_max);
    }
  }
}

// ---- The transition table: every phase against every call.

enum class From {
  Idle,
  Pressed,
  Pulling,
  Swinging,
  Held,
  Stopped,
  DeletingSilent,
  DeletingSounding
};

// Brings a new gesture into a phase the way the stage would. Every held
// phase was pressed at (200, 300), the home position of the new ball.
Gesture reach(From from, bool reposition) {
  Gesture g(kStage);
  g.set_reposition(reposition);
  switch (from) {
    case From::Idle:
      break;
    case From::Pressed:
      g.on_down(200, 300);
      break;
    case From::Pulling:
      g.on_down(200, 300);
      g.on_move(200, 310);
      break;
    case From::Swinging:
      g.start();
      break;
    case From::Held:
      g.start();
      g.on_down(200, 300);
      break;
    case From::Stopped:
      g.set_reposition(false);
      g.start();
      g.on_down(200, 300);
      g.on_move(200, 500);
      g.set_reposition(reposition);
      break;
    case From::DeletingSilent:
      g.on_down(200, 300);
      g.on_move(200, 700);
      break;
    case From::DeletingSounding:
      g.start();
      g.on_down(200, 300);
      g.on_move(200, 700);
      break;
  }
  return g;
}

enum class Call {
  Down,
  MoveWithinSlop,
  MoveUp,
  MoveDownShort,
  MoveFarDown,
  MoveIntoBand,
  Up,
  Start
};

// Returns the event code, or -1 for start, which returns nothing.
int apply(Gesture& g, Call call) {
  switch (call) {
    case Call::Down:
      return static_cast<int>(g.on_down(200, 300));
    case Call::MoveWithinSlop:  // 5 px from the press: within the slop
      return static_cast<int>(g.on_move(205, 300));
    case Call::MoveUp:  // 50 px above the press
      return static_cast<int>(g.on_move(200, 250));
    case Call::MoveDownShort:  // 60 px below home: past the slop, short of the stop distance
      return static_cast<int>(g.on_move(200, 360));
    case Call::MoveFarDown:  // 200 px below home: past the stop distance
      return static_cast<int>(g.on_move(200, 500));
    case Call::MoveIntoBand:  // proximity 0.64
      return static_cast<int>(g.on_move(200, 700));
    case Call::Up:
      return static_cast<int>(g.on_up());
    case Call::Start:
      g.start();
      return -1;
  }
  return -2;
}

struct Transition {
  From from;
  bool reposition;
  Call call;
  P phase;
  int code;
  bool sounding;
};

const char* name(From f) {
  static const char* names[] = {"Idle", "Pressed", "Pulling",          "Swinging",
                                "Held", "Stopped", "Deleting(silent)", "Deleting(sounding)"};
  return names[static_cast<int>(f)];
}

const char* name(Call c) {
  static const char* names[] = {
      "on_down",          "on_move within slop", "on_move up", "on_move down short",
      "on_move far down", "on_move into band",   "on_up",      "start"};
  return names[static_cast<int>(c)];
}

const Transition kTransitions[] = {
    // Idle: only a press or a start do anything; a move is ignored.
    {From::Idle, false, Call::Down, P::Pressed, 1, false},
    {From::Idle, false, Call::MoveUp, P::Idle, 0, false},
    {From::Idle, false, Call::MoveIntoBand, P::Idle, 0, false},
    {From::Idle, false, Call::Up, P::Idle, 0, false},
    {From::Idle, false, Call::Start, P::Swinging, -1, true},
    // Pressed: the first move already pulls.
    {From::Pressed, false, Call::Down, P::Pressed, 0, false},
    {From::Pressed, false, Call::MoveWithinSlop, P::Pulling, 2, false},
    {From::Pressed, false, Call::MoveIntoBand, P::Deleting, 6, false},
    {From::Pressed, false, Call::Up, P::Idle, 3, false},
    {From::Pressed, false, Call::Start, P::Swinging, -1, true},
    // Pulling
    {From::Pulling, false, Call::Down, P::Pulling, 0, false},
    {From::Pulling, false, Call::MoveFarDown, P::Pulling, 2, false},
    {From::Pulling, false, Call::MoveIntoBand, P::Deleting, 6, false},
    {From::Pulling, false, Call::Up, P::Swinging, 4, true},
    {From::Pulling, false, Call::Start, P::Swinging, -1, true},
    // Swinging: not held, so only a stop or the band act on a move.
    {From::Swinging, false, Call::Down, P::Held, 1, true},
    {From::Swinging, false, Call::MoveFarDown, P::Stopped, 5, false},
    {From::Swinging, true, Call::MoveFarDown, P::Swinging, 0, true},
    {From::Swinging, false, Call::MoveUp, P::Swinging, 0, true},
    {From::Swinging, false, Call::MoveIntoBand, P::Deleting, 6, true},
    {From::Swinging, false, Call::Up, P::Swinging, 0, true},
    {From::Swinging, false, Call::Start, P::Swinging, -1, true},
    // Held
    {From::Held, false, Call::Down, P::Held, 0, true},
    {From::Held, false, Call::MoveWithinSlop, P::Held, 0, true},
    {From::Held, false, Call::MoveUp, P::Pulling, 2, false},
    {From::Held, false, Call::MoveDownShort, P::Held, 0, true},
    {From::Held, false, Call::MoveFarDown, P::Stopped, 5, false},
    {From::Held, true, Call::MoveWithinSlop, P::Held, 0, true},
    {From::Held, true, Call::MoveDownShort, P::Pulling, 2, false},
    {From::Held, true, Call::MoveFarDown, P::Pulling, 2, false},
    {From::Held, false, Call::MoveIntoBand, P::Deleting, 6, true},
    {From::Held, false, Call::Up, P::Swinging, 0, true},
    {From::Held, false, Call::Start, P::Swinging, -1, true},
    // Stopped: held silent until released.
    {From::Stopped, false, Call::Down, P::Stopped, 0, false},
    {From::Stopped, false, Call::MoveUp, P::Stopped, 0, false},
    {From::Stopped, false, Call::MoveFarDown, P::Stopped, 0, false},
    {From::Stopped, false, Call::MoveIntoBand, P::Deleting, 6, false},
    {From::Stopped, false, Call::Up, P::Idle, 0, false},
    {From::Stopped, false, Call::Start, P::Swinging, -1, true},
    // Deleting: out of the band again is Held for a sounding ball,
    // Pulling for a silent one; release deletes.
    {From::DeletingSilent, false, Call::Down, P::Deleting, 0, false},
    {From::DeletingSilent, false, Call::MoveUp, P::Pulling, 7, false},
    {From::DeletingSilent, false, Call::MoveIntoBand, P::Deleting, 0, false},
    {From::DeletingSilent, false, Call::Up, P::Idle, 8, false},
    {From::DeletingSilent, false, Call::Start, P::Swinging, -1, true},
    {From::DeletingSounding, false, Call::MoveUp, P::Held, 7, true},
    {From::DeletingSounding, false, Call::MoveFarDown, P::Held, 7, true},
    {From::DeletingSounding, false, Call::Up, P::Idle, 8, false},
};

TEST(GestureTransitions, EveryPhaseAnswersEveryCallAsTabulated) {
  for (const Transition& t : kTransitions) {
    Gesture g = reach(t.from, t.reposition);
    const std::string label =
        std::string(name(t.from)) + (t.reposition ? " (reposition)" : "") + " + " + name(t.call);
    const int code = apply(g, t.call);
    EXPECT_EQ(code, t.code) << label;
    EXPECT_EQ(g.phase(), t.phase) << label;
    EXPECT_EQ(g.sounding(), t.sounding) << label;
  }
}

TEST(GestureTransitions, PressAndReleaseLeaveTheBallAsItWas) {
  Gesture g(kStage);
  EXPECT_EQ(g.on_down(200, 300), E::Grab);
  EXPECT_EQ(g.on_up(), E::Release);
  EXPECT_EQ(g.phase(), P::Idle);
  EXPECT_EQ(g.length(), 300);
  EXPECT_EQ(g.angle(), 0);
  EXPECT_EQ(g.bpm(), 1);
}

TEST(GestureTransitions, MovesInTheBandChangeNeitherLengthNorAngleNorTempo) {
  Gesture g(kStage);
  g.on_down(200, 300);
  g.on_move(350, 400);
  const double length = g.length(), angle = g.angle(), bpm = g.bpm();
  EXPECT_EQ(g.on_move(100, 700), E::DeleteArm);
  EXPECT_EQ(g.on_move(50, 720), E::None);
  EXPECT_EQ(g.on_move(60, 500), E::DeleteDisarm);  // leaving does not pull...
  EXPECT_EQ(g.length(), length);
  EXPECT_EQ(g.angle(), angle);
  EXPECT_EQ(g.bpm(), bpm);
  EXPECT_EQ(g.on_move(60, 500), E::Pull);  // ...the next move does
  EXPECT_NE(g.length(), length);
}

TEST(GestureTransitions, PressAndReleaseResetTheDeleteProximity) {
  Gesture g(kStage);
  g.on_down(200, 300);
  g.on_move(200, 700);
  EXPECT_DOUBLE_EQ(g.delete_proximity(), 0.64);
  g.on_down(200, 700);
  EXPECT_EQ(g.delete_proximity(), 0);
  g.on_move(200, 730);
  EXPECT_DOUBLE_EQ(g.delete_proximity(), 0.94);
  EXPECT_EQ(g.on_up(), E::Delete);
  EXPECT_EQ(g.delete_proximity(), 0);
}

// ---- Pull geometry

TEST(GesturePull, LengthAngleAndTempoFollowThePointerFromThePivot) {
  struct Case {
    const char* what;
    double x, y;
    double length, angle, bpm;
  };
  const double s30 = 300 * sin(kPi / 6), c30 = 300 * cos(kPi / 6);
  const Case cases[] = {
      {"straight below", 200, 400, 400, 0, 1},
      {"one pixel below the press", 200, 301, 301, 0, 1},
      {"30 degrees right", 200 + s30, c30, 300, kPi / 6, 75.75},
      {"30 degrees left", 200 - s30, c30, 300, -kPi / 6, 75.75},
      {"3-4-5 to the right", 500, 400, 500, atan2(300.0, 400.0), -1},
      {"60 degrees right", 200 + 300 * sin(kPi / 3), 300 * cos(kPi / 3), 300, kPi / 3, 300},
      {"level with the pivot", 500, 0, 300, kPi / 2, 300},
      {"on the pivot", 200, 0, 60, kPi / 2, 300},
      {"straight above the pivot", 200, -50, 60, kPi / 2, 300},
      {"above the rail on the left", 100, -10, hypot(100.0, 10.0), -kPi / 2, 300},
      {"above the rail on the right", 300, -10, hypot(100.0, 10.0), kPi / 2, 300},
      {"far to the right", 900, 300, 600, atan2(700.0, 300.0), 300},
  };
  for (const Case& c : cases) {
    Gesture g(kStage);
    g.on_down(200, 300);
    EXPECT_EQ(g.on_move(c.x, c.y), E::Pull) << c.what;
    EXPECT_NEAR(g.length(), c.length, 1e-9) << c.what;
    EXPECT_NEAR(g.angle(), c.angle, 1e-12) << c.what;
    if (c.bpm > 0) {
      EXPECT_NEAR(g.bpm(), c.bpm, 1e-9) << c.what;
    }
    EXPECT_NEAR(g.anchor_x(), 200 + g.length() * sin(g.angle()), 1e-9) << c.what;
    EXPECT_NEAR(g.anchor_y(), g.length() * cos(g.angle()), 1e-9) << c.what;
  }
}

TEST(GesturePull, PointerStraightAboveThePivotLandsOnTheRightSide) {
  // atan2 of a point straight above is -pi/2, so the direction is exactly
  // pi, which the wrap keeps: the ball goes to +90 degrees, not -90.
  Gesture g(kStage);
  g.on_down(200, 300);
  g.on_move(200, -1);
  EXPECT_EQ(g.angle(), kPi / 2);
  EXPECT_EQ(g.bpm(), 300);
}

// ---- Stop distance, grab slop and the trash band, at their boundaries

struct Move {
  const char* what;
  double x, y;
  bool reposition;
  E code;
  P phase;
};

TEST(GestureHeldSwinging, StopDistanceAndGrabSlopBoundaries) {
  // Held at its home position (200, 300), pressed there.
  const Move moves[] = {
      {"exactly the stop distance below home", 200, 420, false, E::None, P::Held},
      {"just past the stop distance", 200, nextafter(420.0, 1e9), false, E::Stop, P::Stopped},
      {"far below with reposition on", 200, 630, true, E::Pull, P::Pulling},
      {"exactly the slop upward", 200, 284, false, E::None, P::Held},
      {"past the slop upward", 200, 283.9, false, E::Pull, P::Pulling},
      {"exactly the slop level", 216, 300, false, E::None, P::Held},
      {"past the slop level", 216.1, 300, false, E::Pull, P::Pulling},
      {"past the slop downward", 200, 316.1, false, E::None, P::Held},
      {"past the slop downward with reposition on", 200, 316.1, true, E::Pull, P::Pulling},
      {"exactly the slop with reposition on", 200, 316, true, E::None, P::Held},
  };
  for (const Move& m : moves) {
    Gesture g(kStage);
    g.set_reposition(m.reposition);
    g.start();
    g.on_down(200, 300);
    EXPECT_EQ(g.on_move(m.x, m.y), m.code) << m.what;
    EXPECT_EQ(g.phase(), m.phase) << m.what;
    EXPECT_EQ(g.sounding(), m.phase == P::Held) << m.what;
  }
}

TEST(GestureHeldSwinging, StopMeasuresFromTheHomeHeightNotFromThePress) {
  Gesture g(kStage);
  g.set_angle(kPi / 3);  // home at y = 150
  g.start();
  g.on_down(200, 100);
  EXPECT_EQ(g.on_move(200, 270), E::None);  // 120 below home
  EXPECT_EQ(g.on_move(200, 271), E::Stop);
  EXPECT_EQ(g.on_up(), E::None);
  EXPECT_EQ(g.phase(), P::Idle);
  EXPECT_FALSE(g.sounding());
}

TEST(GestureTrashBand, ArmsFromProximityTwoHundredthsOn) {
  struct Case {
    double y;
    double proximity;
    E code;
  };
  // Band from y 636 (proximity 0) to y 736 (proximity 1).
  const Case cases[] = {
      {636, 0, E::Pull},        {637, 0.01, E::Pull},   {638, 0.02, E::DeleteArm},
      {686, 0.5, E::DeleteArm}, {736, 1, E::DeleteArm}, {790, 1, E::DeleteArm},
      {-500, 0, E::Pull},
  };
  for (const Case& c : cases) {
    Gesture g(kStage);
    g.on_down(200, 300);
    EXPECT_EQ(g.on_move(200, c.y), c.code) << c.y;
    EXPECT_EQ(g.delete_proximity(), c.proximity) << c.y;
  }
}

TEST(GestureTrashBand, ZeroHeightBandKeepsProximityANumber) {
  GestureSetup setup = kStage;
  setup.delete_margin = 0;  // band line at y 736
  Gesture g(setup);
  g.on_down(200, 300);
  EXPECT_EQ(g.on_move(200, 736), E::Pull);
  EXPECT_EQ(g.delete_proximity(), 0);
  EXPECT_EQ(g.on_move(200, 737), E::DeleteArm);
  EXPECT_EQ(g.delete_proximity(), 1);
}

// ---- set_tempo and set_angle

TEST(GestureSetters, SetTempoClampsAndKeepsTheSideOfTheAngle) {
  struct Case {
    double angle_before;
    double tempo;
    double bpm, angle;
  };
  const double top = 1.0471975511965979;
  const Case cases[] = {
      {0, 0, 1, 0},
      {0, 1000, 300, top},
      {0.3, 1000, 300, top},
      {-0.3, 1000, 300, -top},
      {-0.3, 120, 120, -0.6606424931847971},
      {0.7, 120, 120, 0.6606424931847971},
      {-1, -50, 1, 0},
  };
  for (const Case& c : cases) {
    Gesture g(kStage);
    g.set_angle(c.angle_before);
    g.set_tempo(c.tempo);
    EXPECT_EQ(g.bpm(), c.bpm) << c.angle_before << ", " << c.tempo;
    EXPECT_NEAR(g.angle(), c.angle, 1e-12) << c.angle_before << ", " << c.tempo;
    EXPECT_EQ(g.length(), 300);
  }
}

TEST(GestureSetters, SetAngleClampsToAQuarterTurnAndLeavesTheTempo) {
  struct Case {
    double angle, want;
  };
  const Case cases[] = {{2, kPi / 2}, {-2, -kPi / 2}, {0.25, 0.25}, {-kPi / 2, -kPi / 2}};
  for (const Case& c : cases) {
    Gesture g(kStage);
    g.set_tempo(90);
    g.set_angle(c.angle);
    EXPECT_EQ(g.angle(), c.want) << c.angle;
    EXPECT_EQ(g.bpm(), 90) << c.angle;
  }
}

// The stage reads length, angle and tempo back after every call and draws
// them; a NaN handed in (a broken pointer event, a bad stored value) must
// not turn the ball into one that cannot be drawn or heard.
TEST(GestureSetters, NumbersThatAreNotNumbersChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(Gesture&)> call;
  };
  const Case cases[] = {
      {"a pull to a NaN x", [](Gesture& g) { g.on_move(NAN, 400); }},
      {"a pull to a NaN y", [](Gesture& g) { g.on_move(260, NAN); }},
      {"a NaN tempo", [](Gesture& g) { g.set_tempo(NAN); }},
      {"a NaN angle", [](Gesture& g) { g.set_angle(NAN); }},
  };
  for (const Case& c : cases) {
    Gesture g(kStage);
    g.on_down(200, 300);
    g.on_move(320, 250);  // a pull: length, angle and tempo all off their starts
    const double length = g.length(), angle = g.angle(), bpm = g.bpm();
    c.call(g);
    EXPECT_EQ(g.length(), length) << c.what;
    EXPECT_EQ(g.angle(), angle) << c.what;
    EXPECT_EQ(g.bpm(), bpm) << c.what;
  }
}

TEST(GestureSetters, StartDuringAPullSwingsAndSounds) {
  Gesture g(kStage);
  g.on_down(200, 300);
  g.on_move(260, 300);
  g.start();
  EXPECT_EQ(g.phase(), P::Swinging);
  EXPECT_TRUE(g.sounding());
}

}  // namespace
}  // namespace core
