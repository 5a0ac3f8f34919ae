#include "beat_clock.hpp"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "motion.hpp"
#include "schedule.hpp"

namespace core {
namespace {

std::vector<double> hand_out_until(Schedule& s, double t) {
  const uint32_t count = s.due_before(t);
  std::vector<double> values(2 * count);
  s.hand_out(values.data(), count);
  std::vector<double> times;
  for (uint32_t i = 0; i < count; ++i) times.push_back(values[2 * i]);
  return times;
}

// Time of beat n on a ramp whose tempo rises linearly with the beats,
// tempo(b) = from + slope * b, until `to`, and holds there: the integral of
// 60 / tempo, written out independently of the clock.
double ramp_closed_form(double from, double slope, double to, double n) {
  const double ramp = (to - from) / slope;
  if (n <= ramp) return 60.0 / slope * log((from + slope * n) / from);
  return 60.0 / slope * log(to / from) + 60.0 / to * (n - ramp);
}

TEST(BeatClock, ATempoChangeKeepsEveryEarlierBeatAndSpacesTheRestAnew) {
  BeatClock c(120, 10.0);
  c.change_at_phase(4, 60);
  const double expected[] = {10, 10.5, 11, 11.5, 12, 13, 14};
  for (int k = 0; k < 7; ++k) EXPECT_DOUBLE_EQ(c.time_of(k), expected[k]) << k;
  // The phase is continuous through the change: the swing does not jump.
  EXPECT_NEAR(c.phase_at(12.0 - 1e-9), 4.0, 1e-8);
  EXPECT_NEAR(c.phase_at(12.5), 4.5, 1e-12);
  // A later call for the same beat replaces the first (a held key).
  c.change_at_phase(4, 240);
  EXPECT_DOUBLE_EQ(c.time_of(6), 12.5);
  EXPECT_EQ(c.size(), 2u);
}

TEST(BeatClock, RampsRisingAndFallingMatchTheirClosedFormWithoutDrift) {
  struct Case {
    double from, slope, to;
  };
  const Case cases[] = {{80, 0.25, 120}, {120, -0.25, 80}, {100, 5.0 / 4, 120}, {60, 0.01, 300}};
  for (const Case& c : cases) {
    BeatClock clock(120, 5.0);
    clock.change_at_phase(8, c.from, c.slope, c.to);
    const double t8 = 5.0 + 8 * 0.5;
    for (double n : {0.0, 1.0, 37.0, 159.0, 160.0, 161.0, 1000.0, 10000.0}) {
      const double expected = t8 + ramp_closed_form(c.from, c.slope, c.to, n);
      // Relative to the whole span: no error grows with the beat count.
      EXPECT_NEAR(clock.time_of(8 + n), expected, 1e-9 * (1 + expected)) << c.from << " " << n;
      EXPECT_NEAR(clock.phase_at(expected), 8 + n, 1e-7) << c.from << " " << n;
    }
    EXPECT_DOUBLE_EQ(clock.tempo_at_phase(8 + 1e6), c.to);
  }
}

TEST(BeatClock, ChangesAtATimeKeepTheRatioOfTwoBallsAtEveryStep) {
  // A lead at 100 and a ball at 150 (3:2), both scaled by the same factor
  // on every bar of the lead (four lead beats), as a trainer steps them.
  BeatClock lead(100, 0.0);
  BeatClock other(150, 0.0);
  double tempo = 100;
  for (int bar = 1; bar <= 5; ++bar) {
    const double t = lead.time_of(4.0 * bar);
    tempo += 5;
    lead.change_at_time(t, tempo);
    other.change_at_time(t, tempo * 1.5);
  }
  for (double t = 0; t < 20; t += 0.37) {
    EXPECT_NEAR(other.phase_at(t), 1.5 * lead.phase_at(t), 1e-9) << t;
  }
  // The lead's bars: 0.6, 0.5714..., 0.5454..., 0.5217... s a beat.
  EXPECT_NEAR(lead.time_of(8) - lead.time_of(7), 60.0 / 105, 1e-12);
  EXPECT_NEAR(lead.time_of(24) - lead.time_of(23), 60.0 / 125, 1e-12);
}

TEST(BeatClock, BadChangesAreRefusedAndOldPiecesMakeRoom) {
  BeatClock c(120, 0.0);
  c.change_at_phase(NAN, 60);
  c.change_at_phase(2, NAN);
  c.change_at_time(INFINITY, 60);
  c.bridge(1, 0.5, 1, 0.4, 60);  // goes nowhere
  EXPECT_EQ(c.size(), 1u);
  // A slope that leads away from its end is a constant tempo.
  c.change_at_phase(2, 100, -1, 200);
  EXPECT_EQ(c.last().slope, 0.0);
  EXPECT_EQ(c.last().end, 100.0);
  for (int k = 3; k < 100; ++k) c.change_at_phase(k, 60 + k);
  EXPECT_EQ(c.size(), BeatClock::kCapacity);
  EXPECT_NEAR(c.time_of(100) - c.time_of(99), 60.0 / 159, 1e-12);
}

TEST(BeatClock, ASlopeTooGentleToTellIsAConstantTempoNotNaN) {
  // 60 / slope overflows for these: the ramp's closed forms would give
  // inf * 0 for every beat and every phase on it.
  for (double slope : {4.9406564584124654e-324, -1e-310, 2e-307}) {
    BeatClock c(120, 0.0);
    c.change_at_phase(2, 150, slope, slope > 0 ? 300 : 1);
    EXPECT_EQ(c.last().slope, 0.0) << slope;
    EXPECT_DOUBLE_EQ(c.time_of(12) - c.time_of(2), 4.0) << slope;
    EXPECT_DOUBLE_EQ(c.phase_at(5.0), 2 + 4 * 2.5) << slope;
  }
}

TEST(Schedule, ATempoChangeTakesEffectFromTheFirstBeatNotHandedOut) {
  Schedule s(120, 10.0, 4);
  EXPECT_EQ(hand_out_until(s, 11.1), (std::vector<double>{10, 10.5, 11}));
  s.set_tempo(60);  // beat 3 still at 11.5, then a second apart
  EXPECT_EQ(hand_out_until(s, 14.6), (std::vector<double>{11.5, 12.5, 13.5, 14.5}));
  EXPECT_DOUBLE_EQ(s.beat_duration(), 1.0);
}

// What the engine is given from `now` on, polling every 25 ms for the beats
// before 0.1 s ahead, until `count` beats have come: (time, accent) pairs.
std::vector<std::pair<double, double>> engine_beats(Schedule& s, double now, size_t count) {
  std::vector<std::pair<double, double>> beats;
  for (double t = now; beats.size() < count; t += 0.025) {
    const uint32_t due = s.due_before(t + 0.1);
    std::vector<double> values(2 * due);
    s.hand_out(values.data(), due);
    for (uint32_t i = 0; i < due; ++i) beats.emplace_back(values[2 * i], values[2 * i + 1]);
  }
  return beats;
}

TEST(Schedule, ATempoChangeAtOnceBringsTheNextBeatWithinOneNewBeat) {
  struct Case {
    const char* what;
    double from, to;
    double now;    // beats at `from` from 10 s on
    double ahead;  // beats were handed out before now + ahead
    double next;   // the next beat, written out
    double slope;  // a ramp from beat 1 (11 s) towards 200 BPM, or none
  };
  const double on_grid = 12 + 2 * (60.0 / 150);
  const Case cases[] = {
      {"a slow ball sped up 4 s after its beat", 2, 52, 74, 0, 70 + 4 * (60.0 / 52), 0},
      {"the same, beats handed out ahead", 2, 52, 74, 0.1, 70 + 4 * (60.0 / 52), 0},
      {"a fast ball slowed to the slowest", 120, 1, 11.2, 0, 71, 0},
      {"a small change", 120, 121, 11.3, 0.1, 11 + 60.0 / 121, 0},
      {"late in a beat: the grid's passed beats are skipped", 60, 300, 12.9, 0, 13, 0},
      {"exactly on a grid beat: that one is skipped", 60, 150, on_grid, 0, 13.2, 0},
      {"a beat handed out, still to sound, keeps its time", 120, 60, 11.45, 0.1, 12.5, 0},
      {"the same at the fastest", 60, 300, 12.95, 0.1, 13.2, 0},
      {"before beat 0, which keeps its time", 120, 60, 9, 0.1, 10, 0},
      // The ramp's beat 3, the last handed out, falls at 11 + 6 ln(80/60).
      {"during a ramp, which the change replaces", 60, 90, 13, 0.1,
       11 + 6 * log(80.0 / 60) + 60.0 / 90, 10},
  };
  for (const Case& c : cases) {
    Schedule s(c.from, 10.0, 4);
    if (c.slope != 0) s.change_at(11.0, 60, c.slope, 200);
    std::vector<double> given = hand_out_until(s, c.now + c.ahead);
    const uint64_t n = s.next_index();
    Motion m(c.from, 10.0, 0.5);
    m.follow(s.clock(), 0.5, c.now);
    const double swing = s.phase_at(c.now);
    const double angle = m.angle_at(c.now);

    s.retempo(c.now, c.to);
    m.follow(s.clock(), 0.3, c.now);

    // The closed form: a grid at the new tempo laid from the last beat
    // handed out (L), its first beat after now next, or the beat after L
    // when L is still to sound; from beat 0 when none was handed out.
    // 1e-9 s: rounding only, a million times below a timing anyone hears.
    const double d = 60.0 / c.to;
    const double L = given.empty() ? 10.0 - d : given.back();
    int k0 = 1;
    while (!(L + k0 * d > c.now)) ++k0;
    const std::vector<std::pair<double, double>> beats = engine_beats(s, c.now, 8);
    ASSERT_GE(beats.size(), 8u) << c.what;
    EXPECT_NEAR(beats[0].first, c.next, 1e-9) << c.what;
    if (n > 0) {
      EXPECT_LE(beats[0].first - fmax(L, c.now), d + 1e-9) << c.what;
    }
    for (size_t j = 0; j < 8; ++j) {
      const double expected = given.empty() ? 10.0 + j * d : L + (k0 + j) * d;
      EXPECT_NEAR(beats[j].first, expected, 1e-9) << c.what << ", beat " << n + j;
      // The count goes on: accents fall where they did.
      EXPECT_EQ(beats[j].second, (n + j) % 4 == 0 ? 1.0 : 0.0) << c.what << ", beat " << n + j;
    }
    // Beats given to the voices never move and are never given again, so
    // nothing sounds between the last of them and the new next beat.
    for (size_t k = 0; k < given.size(); ++k) EXPECT_EQ(s.beat_time(k), given[k]) << c.what;
    EXPECT_EQ(s.next_index(), n + beats.size()) << c.what;

    // No jump at the change, in the phase or the drawn swing (1e-9: far
    // below a pixel), and the swing's ends still fall on the beats, at the
    // new width from the beat after the next. Before beat 0 the ball rests
    // at home: its phase there draws nothing.
    if (n > 0) {
      EXPECT_NEAR(s.phase_at(c.now), swing, 1e-9) << c.what;
    }
    EXPECT_NEAR(m.angle_at(c.now), angle, 1e-9) << c.what;
    EXPECT_NEAR(m.angle_at(beats[1].first), (n + 1) % 2 == 0 ? 0.3 : -0.3, 1e-9) << c.what;
    // At most a few milliradians a millisecond: a frame's step that the
    // eye takes for motion, not a jump.
    double largest = 0;
    for (double t = c.now - 0.1; t < beats[0].first + 1; t += 0.001) {
      largest = fmax(largest, fabs(m.angle_at(t + 0.001) - m.angle_at(t)));
    }
    EXPECT_LT(largest, 0.01) << c.what;
  }
}

TEST(Schedule, ATempoChangeAtOnceAgainOrAfterAStallKeepsTheSwingWhole) {
  struct Case {
    const char* what;
    double tempo;
    double given;                // beats at `tempo` from 10 s handed out before this
    std::vector<double> change;  // (now, tempo) pairs, in order
    std::vector<double> beats;   // then handed out, from the last change on
  };
  const Case cases[] = {
      // Raised to 52, then to 30 before the next beat: the later call wins,
      // its grid laid from the same beat at 70 (72 and 74 are past).
      {"called again before the next beat", 2, 74.1, {74, 52, 74.3, 30}, {76, 78}},
      // The page fell behind: beats 3..20 were due but not handed out. The
      // swing has struck them, so they keep their times (and come at once,
      // as after any stall) and the grid goes on from the one at 20.
      {"after a stall", 120, 11.1, {20.2, 60}, {11.5, 12, 12.5, 13, 13.5, 14, 14.5, 15, 15.5, 16,
                                                16.5, 17, 17.5, 18, 18.5, 19, 19.5, 20, 21,   22}},
      // Beat 3 falls right now, not handed out yet: the swing is on it,
      // so it keeps its time and the new tempo runs from it.
      {"right on a beat not handed out", 120, 11.5, {11.5, 60}, {11.5, 12.5, 13.5}},
  };
  for (const Case& c : cases) {
    Schedule s(c.tempo, 10.0, 4);
    const std::vector<double> given = hand_out_until(s, c.given);
    for (size_t i = 0; i < c.change.size(); i += 2) {
      const double now = c.change[i];
      const double swing = s.phase_at(now);
      s.retempo(now, c.change[i + 1]);
      EXPECT_NEAR(s.phase_at(now), swing, 1e-9) << c.what << " at " << now;
    }
    const std::vector<double> beats = hand_out_until(s, c.beats.back() + 0.01);
    ASSERT_EQ(beats.size(), c.beats.size()) << c.what;
    for (size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(beats[i], c.beats[i], 1e-9) << c.what;
    for (size_t k = 0; k < given.size(); ++k) EXPECT_EQ(s.beat_time(k), given[k]) << c.what;
  }
}

TEST(Schedule, ATempoChangeAtOnceClampsItsTempoAndIgnoresWhatIsNotANumber) {
  struct Case {
    const char* what;
    double now, tempo;
    double next, beat;  // beat 2's time and the beat length after it
  };
  // At 60 BPM from 10 s, beats 10 and 11 handed out, changed at 11.5.
  const Case cases[] = {
      {"too fast", 11.5, 1000, 11.6, 0.2},
      {"infinitely fast", 11.5, INFINITY, 11.6, 0.2},
      {"zero", 11.5, 0, 71, 60},
      {"minus infinity", 11.5, -INFINITY, 71, 60},
      {"NaN tempo", 11.5, NAN, 12, 1},
      {"NaN now", NAN, 120, 12, 1},
      {"infinite now", INFINITY, 120, 12, 1},
      {"minus infinite now", -INFINITY, 120, 12, 1},
  };
  for (const Case& c : cases) {
    Schedule s(60, 10.0, 4);
    ASSERT_EQ(hand_out_until(s, 11.05).size(), 2u);
    s.retempo(c.now, c.tempo);
    EXPECT_NEAR(s.beat_time(2), c.next, 1e-9) << c.what;
    EXPECT_NEAR(s.beat_time(3) - s.beat_time(2), c.beat, 1e-9) << c.what;
    EXPECT_EQ(s.beat_time(1), 11.0) << c.what;
  }
}

TEST(Schedule, RetimingMovesTheGridFromTheNextBeatWithoutCrowdingIt) {
  struct Case {
    double dt;
    std::vector<double> beats;  // handed out after beats 0..2 (10, 10.5, 11)
  };
  const Case cases[] = {
      {0.2, {11.7, 12.2, 12.7}},
      {-0.2, {11.3, 11.8, 12.3}},
      // 0.45 s earlier would put the next beat 0.05 s after the swing's
      // turn (now, 11.05): it comes at the moved grid's following beat.
      {-0.45, {11.55, 12.05, 12.55}},
  };
  for (const Case& c : cases) {
    Schedule s(120, 10.0, 4);
    ASSERT_EQ(hand_out_until(s, 11.1).size(), 3u);
    s.retime(11.05, c.dt);
    const std::vector<double> beats = hand_out_until(s, c.beats.back() + 0.01);
    ASSERT_EQ(beats.size(), c.beats.size()) << c.dt;
    for (size_t i = 0; i < beats.size(); ++i) EXPECT_NEAR(beats[i], c.beats[i], 1e-12) << c.dt;
  }
}

TEST(Schedule, RetimingFarOrBehindTheSwingEndsAndKeepsTheBeatsInOrder) {
  // By a hundred billion seconds at 300 BPM the moved grid's beat is half
  // a trillion beats on: found from the phase, not beat by beat.
  Schedule fast(300, 0.0, 4);
  ASSERT_EQ(hand_out_until(fast, 0.9).size(), 5u);  // 0 .. 0.8
  fast.retime(0.9, -1e11);
  const std::vector<double> next = hand_out_until(fast, 1.1);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_NEAR(next[0], 1.0, 1e-4);

  // The page fell behind: beats 3..20 were due before now (20 s) but not
  // handed out. They keep their times; the swing, at beat 20 now, goes on
  // to beat 21 on the moved grid.
  Schedule behind(120, 10.0, 4);
  ASSERT_EQ(hand_out_until(behind, 11.1).size(), 3u);
  behind.retime(20.0, 0.2);
  const std::vector<double> beats = hand_out_until(behind, 21.25);
  ASSERT_EQ(beats.size(), 20u);
  EXPECT_DOUBLE_EQ(beats[0], 11.5);
  EXPECT_DOUBLE_EQ(beats[17], 20.0);
  EXPECT_NEAR(beats[18], 20.7, 1e-12);
  EXPECT_NEAR(beats[19], 21.2, 1e-12);

  // Right on a beat not handed out (60 s) the bridge starts at that beat:
  // its pace, a beat in a trillion seconds, is no beat length to report.
  Schedule on_beat(60, 0.0, 4);
  ASSERT_EQ(hand_out_until(on_beat, 59.5).size(), 60u);
  on_beat.retime(60.0, 1e12);
  EXPECT_DOUBLE_EQ(on_beat.beat_duration(), 60.0);

  // Out of the clock's range the move is refused: across a bridge of 1e300 s
  // the swing's phase would stand still for hours, and a tempo given later
  // would find its beats behind it and come late by as much.
  Schedule beyond(2, -64.0, 4);
  ASSERT_EQ(hand_out_until(beyond, 2.1).size(), 3u);  // -64, -34, -4
  beyond.retime(0.0, 1e300);
  EXPECT_DOUBLE_EQ(beyond.beat_time(3), 26.0);
  beyond.retempo(5284.0, 300);
  beyond.retempo(5268.5, 300);
  EXPECT_LE(beyond.beat_time(3), 5268.5 + 0.2 + 1e-9);
}

TEST(Schedule, AChangeAtATimeNeverMovesABeatAlreadyHandedOut) {
  Schedule s(60, 0.0, 4);
  ASSERT_EQ(hand_out_until(s, 2.5).size(), 3u);  // 0, 1, 2
  s.change_at(1.5, 120, 0, 0);                   // asked for the past: from beat 3 on
  EXPECT_EQ(hand_out_until(s, 4.1), (std::vector<double>{3, 3.5, 4}));
}

// Time of beat n of a step trainer that starts at `from` and moves by
// `step` BPM every `beats` beats until it holds at `to`, summed segment by
// segment.
double step_closed_form(double from, double to, double step, int beats, long n) {
  const double dir = to > from ? 1.0 : -1.0;
  double t = 0.0;
  double tempo = from;
  while (n > 0) {
    const long run = tempo == to ? n : (n < beats ? n : beats);
    t += run * 60.0 / tempo;
    n -= run;
    tempo = dir > 0 ? fmin(tempo + step, to) : fmax(tempo - step, to);
  }
  return t;
}

TEST(Schedule, AStepTrainerRunAsThePageRunsItKeepsEveryBeatOnItsClosedForm) {
  struct Case {
    double from, to, step;
    int beats_per_step;
  };
  // Rising, falling, and a last step cut short at the target.
  const Case cases[] = {{80, 120, 4, 16}, {120, 80, 7.5, 16}, {100, 120, 5, 4}, {60, 70, 4, 12}};
  for (const Case& c : cases) {
    // The lead, and a ball at 3:2 against it, stepped together by the
    // same factor: each step is given to both clocks half a second before
    // the lead's bar line, while beats are handed out 0.1 s ahead every
    // 25 ms, as the engine does.
    Schedule lead(c.from, 1.0, 4);
    Schedule other(c.from * 1.5, 1.0, 4);
    double tempo = c.from;
    double other_tempo = c.from * 1.5;
    long next_step = c.beats_per_step;
    std::vector<double> lead_times;
    std::vector<double> other_times;
    for (double now = 1.0; lead_times.size() <= 10000; now += 0.025) {
      const double bar_line = lead.beat_time(next_step);
      if (tempo != c.to && bar_line - now <= 0.5) {
        const double next = c.to > c.from ? fmin(tempo + c.step, c.to) : fmax(tempo - c.step, c.to);
        lead.change_at(bar_line, next, 0, 0);
        // Each ball from its own tempo by the step's factor, as the page does.
        other_tempo *= next / tempo;
        other.change_at(bar_line, other_tempo, 0, 0);
        tempo = next;
        next_step += c.beats_per_step;
      }
      for (double t : hand_out_until(lead, now + 0.1)) lead_times.push_back(t);
      for (double t : hand_out_until(other, now + 0.1)) other_times.push_back(t);
    }
    for (long n = 0; n <= 10000; ++n) {
      const double expected = 1.0 + step_closed_form(c.from, c.to, c.step, c.beats_per_step, n);
      ASSERT_NEAR(lead_times[n], expected, 1e-9 * expected) << c.from << " beat " << n;
    }
    // Every third beat of the 3:2 ball falls on every second beat of the lead.
    for (size_t j = 0; 3 * j < other_times.size() && 2 * j < lead_times.size(); ++j) {
      ASSERT_NEAR(other_times[3 * j], lead_times[2 * j], 1e-9 * lead_times[2 * j])
          << c.from << " " << j;
    }
  }
}

TEST(Schedule, ASmoothTrainerKeepsA3To2BallOnItsRatioAndItsClosedForm) {
  // One step's worth per four bars of four lead beats, both ways; the
  // ball at 3:2 ramps by the same BPM per beat of its own.
  for (const double dir : {1.0, -1.0}) {
    const double from = dir > 0 ? 80 : 120;
    const double to = dir > 0 ? 120 : 80;
    const double slope = dir * 4.0 / 16;
    Schedule lead(100, 0.0, 4);
    Schedule other(150, 0.0, 4);
    // A few beats are out already: the trainer starts at the lead's bar 1.
    ASSERT_EQ(hand_out_until(lead, 1.25).size(), 3u);   // 0, 0.6, 1.2
    ASSERT_EQ(hand_out_until(other, 1.25).size(), 4u);  // 0, 0.4, 0.8, 1.2
    const double bar1 = lead.beat_time(4);
    lead.change_at(bar1, from, slope, to);
    other.change_at(bar1, from * 1.5, slope, to * 1.5);
    for (double n : {0.0, 1.0, 100.0, 159.0, 160.0, 161.0, 10000.0}) {
      const double expected = bar1 + ramp_closed_form(from, slope, to, n);
      EXPECT_NEAR(lead.beat_time(4 + static_cast<uint64_t>(n)), expected, 1e-9 * expected) << n;
    }
    for (double t = bar1; t < bar1 + 20000; t += 7.3) {
      EXPECT_NEAR(other.phase_at(t) - 6, 1.5 * (lead.phase_at(t) - 4), 1e-6) << dir << " " << t;
    }
  }
}

TEST(Motion, FollowsItsScheduleThroughATempoChangeWithoutAJump) {
  Schedule s(60, 0.0, 4);
  Motion m(60, 0.0, 0.6);
  ASSERT_EQ(hand_out_until(s, 1.05).size(), 2u);  // beats at 0 and 1
  const double before = m.angle_at(1.2);
  s.set_tempo(120);  // from beat 2 at 2.0
  m.follow(s.clock(), 0.3, 1.2);
  EXPECT_NEAR(m.angle_at(1.2), before, 1e-12);
  // Beat ends stay on the beats, the width easing from 0.6 to 0.3 by one
  // beat after the change (2.5 s), and no faster than a smooth step.
  EXPECT_NEAR(m.angle_at(2.0), 0.6 - 0.3 * (0.8 / 1.3) * (0.8 / 1.3) * (3 - 1.6 / 1.3), 1e-12);
  EXPECT_NEAR(m.angle_at(2.5), -0.3, 1e-12);
  EXPECT_NEAR(m.angle_at(3.0), 0.3, 1e-12);
  double largest = 0;
  for (double t = 1.2; t < 3; t += 0.001) {
    largest = fmax(largest, fabs(m.angle_at(t + 0.001) - m.angle_at(t)));
  }
  EXPECT_LT(largest, 0.01);
}

}  // namespace
}  // namespace core
