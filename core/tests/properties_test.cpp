// Seeded random call sequences against the invariants every caller relies
// on: whatever the pointer does, the gesture's values stay in range, and
// every beat is handed out once, in order, at its own time.
#include <gtest/gtest.h>
#include <math.h>

#include <random>

#include "gesture.hpp"
#include "motion.hpp"
#include "schedule.hpp"

namespace core {
namespace {

constexpr double kHalfPi = 1.5707963267948966;

TEST(Properties, GestureValuesStayInRangeOverRandomCallSequences) {
  // The fixed seed repeats the same sequence on each run, so a failure can be reproduced.
  std::mt19937_64 random(20240611);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(random);
  };
  for (int run = 0; run < 300; ++run) {
    const double height = uniform(100, 1500);
    const double margin = uniform(0, 200);
    // Several ranges reach below zero so that odd setups are tried too. Braces evaluate their
    // values left to right, which keeps the draws in a fixed order.
    GestureSetup setup{uniform(0, 2000),
                       uniform(-50, 50),
                       uniform(-100, 2000),
                       uniform(0, 300),
                       uniform(-10, 600),
                       uniform(-10, 1200),
                       height,
                       margin,
                       uniform(0, 30)};
    Gesture g(setup);
    // The limits are read once, before any call, so a length that drifts outside the initial range
    // fails even if the gesture's own limits moved with it.
    const double min = g.min_length(), max = g.max_length();
    ASSERT_LE(min, max);
    for (int step = 0; step < 400; ++step) {
      const double x = uniform(-3000, 5000), y = uniform(-3000, 3000);
      // Moves take three of the nine outcomes, so that a press is often followed by some dragging
      // before it ends. Calls also come in orders a real pointer would not produce, such as up
      // without down.
      switch (random() % 9) {
        case 0:
          g.on_down(x, y);
          break;
        case 1:
        case 2:
        case 3:
          g.on_move(x, y);
          break;
        case 4:
          g.on_up();
          break;
        case 5:
          g.start();
          break;
        case 6:
          g.set_tempo(uniform(-100, 500));
          break;
        case 7:
          g.set_angle(uniform(-4, 4));
          break;
        case 8:
          g.set_reposition(random() % 2);
          break;
      }
      ASSERT_GE(g.length(), min);
      ASSERT_LE(g.length(), max);
      ASSERT_GE(g.angle(), -kHalfPi);
      ASSERT_LE(g.angle(), kHalfPi);
      ASSERT_GE(g.bpm(), 1);
      ASSERT_LE(g.bpm(), 300);
      ASSERT_GE(g.delete_proximity(), 0);
      ASSERT_LE(g.delete_proximity(), 1);
      ASSERT_LE(static_cast<int>(g.phase()), 6);
    }
  }
}

TEST(Properties, EveryBeatIsHandedOutOnceInOrderAtItsOwnTime) {
  std::mt19937_64 random(77);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(random);
  };
  std::vector<double> values;
  for (int run = 0; run < 200; ++run) {
    const double tempo = uniform(-20, 400);
    double start = uniform(-100, 100);
    const uint32_t measure = static_cast<uint32_t>(random() % 14);
    Schedule s(tempo, start, measure);
    // Works out the beat length independently of the schedule, with the tempo held to 1..300.
    const double duration = 60 / fmin(fmax(tempo, 1), 300);
    // Runs on across calls and shifts, so a beat that is skipped or repeated shows up as a wrong
    // time or index.
    uint64_t expected_next = 0;
    double clock = start - 1;
    double last_time = -INFINITY;
    for (int call = 0; call < 200; ++call) {
      if (random() % 6 == 0) {
        const double dt = uniform(-5, 5);
        s.shift(dt);
        start += dt;
        if (dt < 0) last_time = -INFINITY;  // an earlier beat may follow now
      }
      // The clock gains at most 8 s and a shift pulls beats at most 5 s earlier, so at 0.2 s a
      // beat about 65 fall due at once. Much larger steps could reach the limit on beats per call,
      // and the check below that nothing is held back would then fail.
      clock += uniform(-1, 8);  // mostly forward, sometimes back, sometimes a stall
      const uint32_t count = s.due_before(clock);
      values.resize(2 * count);
      s.hand_out(values.data(), count);
      for (uint32_t i = 0; i < count; ++i) {
        const uint64_t k = expected_next++;
        // The comparison is exact, so a beat's time has to come from one multiplication by its
        // index. Adding up durations would round differently.
        ASSERT_EQ(values[2 * i], start + duration * static_cast<double>(k)) << "beat " << k;
        // Measures 0 and 1 both become 1 here, and k % 1 is 0, so each beat is accented.
        ASSERT_EQ(values[2 * i + 1], k % (measure > 1 ? measure : 1) == 0 ? 1.0 : 0.0);
        ASSERT_LT(values[2 * i], clock);
        ASSERT_GT(values[2 * i], last_time);
        last_time = values[2 * i];
      }
      // Nothing before the bound is held back.
      ASSERT_GE(s.beat_time(s.next_index()), clock);
      ASSERT_EQ(s.next_index(), expected_next);
    }
  }
}

TEST(Properties, SwingNeverExceedsItsHomeAngle) {
  std::mt19937_64 random(5);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<>(lo, hi)(random);
  };
  for (int run = 0; run < 100; ++run) {
    const double home = uniform(-kHalfPi, kHalfPi);
    const Motion m(uniform(-10, 400), uniform(0, 100), home);
    // There is no tolerance: even rounding may not carry the angle past home, including at times
    // up to 1e6 s.
    for (int i = 0; i < 100; ++i) ASSERT_LE(fabs(m.angle_at(uniform(-10, 1e6))), fabs(home));
  }
}

}  // namespace
}  // namespace core
